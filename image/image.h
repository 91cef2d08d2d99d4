// The work area and the two image buffers, the loading (or generating) of
// the image to program with its checksum byte, and the opening of the
// files with the output file's question. Beside raw images, Intel HEX and
// S-record files (by --format or the name's extension).
#pragma once
#include <cstdint>
#include "loadfile/loadfile.h"
#include "platform/files.h"

constexpr int buffersize = 21000;

struct imagestate {
  uint8_t imagebuffer[buffersize];
  uint8_t readbuffer[buffersize];
  uint16_t datalength = 0;
  lf::image loaded;                // the image file read ahead of the cycle
  bool preloaded = false;
  bool sniffed = false;            // a raw name whose text is a record file
  bool toldformat = false;         // its line said so, once a run
};

extern imagestate& img;

// The EPROM work area: memory reserved once at start-up and given back at
// every exit, not state a run resets.
struct epromwork {
  uint8_t* epromimage = nullptr;   // 65536 bytes at a 16-byte boundary
  uint8_t* epromblock = nullptr;   // the reserved block of 65560 bytes
};

extern epromwork work;

bool reserveworkarea();          // false when memory cannot be had
void releaseworkarea();
void fillbuffers();              // both buffers and epromimage all FFh
// The image file (raw, HEX or S-records) is read and checked before the
// programming cycle powers the socket, erase included: a file that cannot
// be opened or read, or a bad record file, stops the run with nothing
// erased or programmed. loadimage then takes what it read.
void preloadimage();
// The image to program, from the file or the /G pattern (0 to 254 over
// and over, or all 00h), with the checksum byte on /M: into imagebuffer
// for the AT89C part, or into epromimage for an EPROM (with the EPROM
// edition's texts); returns the data length.
uint32_t loadinto(bool eprom);
void loadimage();                // the AT89C image into imagebuffer
void openinput(pc::binfile& f, const char* name);
void openoutput(pc::binfile& f, const char* name);
// The device's size bytes into the output file (/R), in the file's format.
void saveimage(const uint8_t* data, uint32_t size);
