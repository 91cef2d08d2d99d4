// Reading and writing image files without a word on the console: raw
// bytes, HEX and S-record text, through the platform's files (a file
// written anew replaces the old one only once it is whole).
#include "image/imagefile.h"

#include <cstring>

namespace imagefile {

bool readtext(const char* name, std::string& text) {
  pc::binfile f;
  if (!f.open(name, pc::openmode::read)) return false;
  text = pc::readtext(f, lf::maxtext);
  return true;
}

// A failed open leaves got as the caller had it; it is zeroed only once the file is open.
bool readraw(const char* name, uint8_t* buffer, uint32_t capacity, uint32_t& got) {
  pc::binfile f;
  if (!f.open(name, pc::openmode::read)) return false;
  got = 0;
  for (; got < capacity; got++) {
    const int b = f.getbyte();
    // A negative value ends the loop early, and got counts just the bytes stored before it.
    if (b < 0) break;
    buffer[got] = static_cast<uint8_t>(b);
  }
  f.close();
  return true;
}

uint32_t rawlength(int64_t size, uint32_t got, uint32_t capacity) {
  if (size < 0) return got;
  // The comparison is made in 64 bits before the cast, so a size above 4 GB is cut to capacity
  // instead of wrapping to a small number.
  const uint32_t length = size > capacity ? capacity : static_cast<uint32_t>(size);
  return got != length ? got : length;
}

// records must have been read with a limit no greater than capacity, since the copy takes all of
// records.bytes without a check of its own.
uint32_t placerecords(const lf::image& records, uint8_t* buffer, uint32_t capacity) {
  std::memset(buffer, 0xFF, capacity);
  std::memcpy(buffer, records.bytes.data(), records.bytes.size());
  // length also counts data above the read limit, so it can exceed what was copied: records up to
  // address 7FFFh in a buffer of 4096 give 4096, not 32768.
  return records.length > capacity ? capacity : records.length;
}

namespace {

saved putall(pc::binfile& f, const uint8_t* data, size_t size) {
  for (size_t a = 0; a < size; a++)
    if (!f.putbyte(data[a])) return saved::writefault;
  return f.close() ? saved::ok : saved::writefault;
}

}  // namespace

saved saveraw(const char* name, pc::openmode mode, const uint8_t* data, uint32_t size) {
  pc::binfile f;
  if (!f.open(name, mode)) return saved::cantopen;
  return putall(f, data, size);
}

saved saverecords(const char* name, lf::format fmt, const uint8_t* data, uint32_t size,
                  const char* header, const std::string* old, lf::fault& why) {
  std::string text;
  // The text is built before the file is opened, so a fault in old or in the records returns with
  // the file on disk untouched.
  if (!lf::writeimage(fmt, data, size, header, old, text, why)) return saved::recordfault;
  pc::binfile f;
  if (!f.open(name, pc::openmode::write)) return saved::cantopen;
  return putall(f, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace imagefile
