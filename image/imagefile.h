// The image files themselves, for any program that loads or saves an
// image (the programmers, the image editor): open and read a file's
// bytes, the length a raw file gives, the records placed in a buffer, and
// a file saved anew whole. Every failure is returned, never shown: what
// the user sees and what the run does next is the caller's.
#pragma once
#include <cstdint>
#include <string>

#include "loadfile/loadfile.h"
#include "platform/files.h"

namespace imagefile {

// The file's text up to one byte past lf::maxtext (so that a longer file
// is seen as such); false when it cannot be opened.
bool readtext(const char* name, std::string& text);
// Up to capacity bytes of the file into buffer, got of them; false when
// it cannot be opened.
bool readraw(const char* name, uint8_t* buffer, uint32_t capacity, uint32_t& got);
// A raw file's length from its directory size (-1 without an entry) and
// the bytes the read brought: a size the directory gives wrong (a file in
// /proc says 0) or none gives way to what was read; never past capacity.
uint32_t rawlength(int64_t size, uint32_t got, uint32_t capacity);
// The records in buffer at their addresses, FFh where they have none;
// the length they give (the highest address + 1), cut to capacity.
uint32_t placerecords(const lf::image& records, uint8_t* buffer, uint32_t capacity);

enum class saved { ok, cantopen, writefault, recordfault };

// size bytes of data as a raw file, written anew or appended (mode).
saved saveraw(const char* name, pc::openmode mode, const uint8_t* data, uint32_t size);
// size bytes as a HEX or S-record file with header, after the records of
// old when it is given, written anew whole; a record fault in why.
saved saverecords(const char* name, lf::format fmt, const uint8_t* data, uint32_t size,
                  const char* header, const std::string* old, lf::fault& why);

}  // namespace imagefile
