// The small edition's two 2048-byte buffers, the loading of the file to
// write or compare, and the opening of the files with the output file's
// question. Beside raw images, Intel HEX and S-record files (by --format
// or the name's extension).
#pragma once
#include <cstdint>

#include "loadfile/loadfile.h"
#include "platform/files.h"

namespace kandip {

constexpr int buffersize = 2048;

struct imagestate {
  uint8_t imagebuffer[buffersize];
  uint8_t readbuffer[buffersize];
  uint16_t datalength = buffersize;
  lf::image loaded;                // the image file read ahead of the cycle
  bool preloaded = false;
  bool sniffed = false;            // a raw name whose text is a record file
  bool toldformat = false;         // its line said so, once a run
};

extern imagestate& img;

void fillbuffers();              // both buffers all FFh
// The image file (raw, HEX or S-records) is read and checked before the
// cycle powers the socket, erase included: a file that cannot be opened
// or read, or a bad record file, stops the run with nothing erased or
// programmed. The loads then take what it read.
void preloadimage();
void loadforwrite();             // the file's length line, then its bytes
void loadforcompare(uint16_t n); // at most n bytes; a shorter file sets datalength
void openinput(pc::binfile& f);
void openoutput(pc::binfile& f);
// The chip's size bytes into the output file (a read), in the file's format.
void saveimage(const uint8_t* data, uint16_t size);

}  // namespace kandip
