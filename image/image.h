// The work area and the two image buffers, the loading (or generating) of
// the image to program with its checksum byte, and the opening of the
// files with the output file's question.
#pragma once
#include <cstdint>
#include "platform/files.h"

constexpr int buffersize = 21000;

struct imagestate {
  uint8_t imagebuffer[buffersize];
  uint8_t readbuffer[buffersize];
  uint16_t datalength = 0;
  uint8_t* epromimage = nullptr;   // 65536 bytes at a 16-byte boundary
  uint8_t* epromblock = nullptr;   // the reserved block of 65560 bytes
};

extern imagestate img;

bool reserveworkarea();          // false when memory cannot be had
void releaseworkarea();
void fillbuffers();              // both buffers and epromimage all FFh
void loadimage();
void openinput(pc::binfile& f, const char* name);
void openoutput(pc::binfile& f, const char* name);
