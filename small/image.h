// The small edition's two 2048-byte buffers, the loading of the file to
// write or compare, and the opening of the files with the output file's
// question.
#pragma once
#include <cstdint>

#include "platform/files.h"

namespace kandip {

constexpr int buffersize = 2048;

struct imagestate {
  uint8_t imagebuffer[buffersize];
  uint8_t readbuffer[buffersize];
  uint16_t datalength = buffersize;
};

extern imagestate img;

void fillbuffers();              // both buffers all FFh
void loadforwrite();             // the file's length line, then its bytes
void loadforcompare(uint16_t n); // at most n bytes; a shorter file sets datalength
void openinput(pc::binfile& f);
void openoutput(pc::binfile& f);

}  // namespace kandip
