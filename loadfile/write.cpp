// Writing HEX and S-record files: the bytes go into the library's memory
// image (after an old file's data when appending) and its writer turns
// them into records, 16 bytes each.
#include <srecord/memory/walker/writer.h>
#include <srecord/output/file/intel.h>

#include "loadfile/loadfile.h"
#include "loadfile/srecglue.h"

namespace lf {

namespace {

// Address bytes the records need: 16-bit records (Intel's plain 00/01,
// S1/S9) whenever the top address allows, as the old 8-bit tools expect.
int addressbytes(format fmt, unsigned long top) {
  if (top <= 0xFFFF) return 2;
  if (fmt == format::srec && top <= 0xFFFFFF) return 3;
  return 4;
}

}  // namespace

bool writeimage(format fmt, const uint8_t* data, uint32_t size, const char* header,
                const std::string* old, std::string& text, fault& err) {
  err = fault{};
  srecord::memory mem;
  unsigned long base = 0;
  if (old) {
    if (!loadmemory(fmt, *old, mem, err)) return false;
    base = mem.get_upper_bound();
    if (base + size > 0x100000000UL) {
      err.what = "no room for the data above the file's highest address";
      return false;
    }
  }
  for (uint32_t a = 0; a < size; a++) mem.set(base + a, data[a]);
  if (fmt == format::srec) {
    if (!mem.get_header()) mem.set_header(header);
    if (!mem.get_execution_start_address()) mem.set_execution_start_address(0);
  }
  pipesink file;
  std::string why;
  if (!file.ready(why)) {
    err.what = why;
    return false;
  }
  // The library's writer cannot take a quit handler of ours and ends the
  // process on a write error; into a pipe, with the name checked and the
  // address size fitting the data, it has nothing left to fail on but
  // memory.
  {
    srecord::output::pointer out = fmt == format::ihex
                                       ? srecord::output_file_intel::create(file.name())
                                       : srecord::output_file_motorola::create(file.name());
    out->address_length_set(addressbytes(fmt, mem.get_upper_bound() - 1));
    out->preferred_block_size_set(16);
    mem.walk(srecord::memory_walker_writer::create(out));
  }
  text = file.take();
  return true;
}

}  // namespace lf
