// The image buffers and the EPROM work area, loading or generating the
// image to program with its checksum byte, and opening the files: the
// messages and the run's decisions around the file layer of imagefile.
#include "image/image.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "app/conops.h"
#include "app/settings.h"
#include "catalog/catalog.h"
#include "image/imagefile.h"
#include "loadfile/loadfile.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/outcome.h"
#include "platform/progexit.h"
#include "platform/progname.h"

epromwork work;

namespace {

constexpr size_t workarea = 65536;
constexpr size_t workblock = 65560;   // room to start the area at a paragraph

// The console's error, then the file, line and fault on standard error.
[[noreturn]] void fileerror(const char* text, const char* verb, const char* name,
                            const lf::fault* why) {
  pc::textattr(pc::lightred);
  pc::cprintf("%s", text);
  if (why) {
    pc::errprintf("%s: %s\n", pc::progname(), lf::faultline(name, *why).c_str());
    pc::resultreason(lf::faultline(name, *why));
  }
  pc::resultreason(pc::resulttext("cannot %s '%s'", verb, rs.filename));
  removeexit(rcfile);
}

[[noreturn]] void readingerror(const char* name = nullptr, const lf::fault* why = nullptr) {
  fileerror("\a\r\nFile reading error\n\r", "read", name, why);
}

[[noreturn]] void writingerror(const char* name = nullptr, const lf::fault* why = nullptr) {
  fileerror("\a\r\nFile writing error\n\r", "write", name, why);
}

[[noreturn]] void notopened(const char* name) {
  pc::outprintf("\n\aError in open '%s' for reading\a\r\n", name);
  pc::resultreason(pc::resulttext("cannot open '%s' for reading", name));
  removeexit(rcfile);
}

std::string filetext(const char* name) {
  std::string text;
  if (!imagefile::readtext(name, text)) notopened(name);
  return text;
}

// The length read, and the warning for a file longer than the chip; an
// EPROM's warning does not say microcontroller.
void lengthline(int64_t size, uint32_t capacity, bool eprom) {
  pc::textattr(pc::magenta);
  pc::cprintf("\rFile length: %ld bytes\n\r", static_cast<long>(size));
  if (size > capacity) {
    sweep(5, 500, 4000, 500, 500, 4);
    pc::textattr(pc::blink | pc::lightred);
    if (eprom)
      pc::cprintf("\rFile length exceeded EEPROM !\n\r");
    else
      pc::cprintf("\rFile length exceeded \xE6P EEPROM !\n\r");
  }
}

// The last byte makes all size bytes add up to 0 modulo 256, if it is
// still blank; an EPROM's line shows the value with its h.
void setchecksum(uint8_t* buffer, uint32_t size, bool eprom) {
  const uint32_t last = size - 1;
  uint8_t sum = 0;
  for (uint32_t a = 0; a < last; a++) sum = static_cast<uint8_t>(sum + buffer[a]);
  const uint8_t k = static_cast<uint8_t>(-sum);
  if (buffer[last] == 0xFF) {
    buffer[last] = k;
    pc::textattr(pc::lightmagenta);
    if (eprom)
      pc::cprintf("Checksum set to: %02Xh\r\n", static_cast<unsigned>(k));
    else
      pc::cprintf("Checksum set to: %02X\r\n", static_cast<unsigned>(k));
    return;
  }
  pc::textattr(pc::lightred);
  pc::cprintf("Cannot set checksum !\r\n");
  sweep(1, 2000, 5000, 100, 100, 3);
  pc::textattr(pc::lightgray);
}

// Records fill the image at their addresses, FFh where the file has none;
// the length is the highest address + 1.
uint32_t loadrecords(uint8_t* buffer, uint32_t capacity, bool eprom) {
  if (!img.preloaded) preloadimage();
  img.preloaded = false;
  lengthline(img.loaded.length, capacity, eprom);
  return imagefile::placerecords(img.loaded, buffer, capacity);
}

// Without a directory entry (a pipe, a device), or when the entry's size
// is not what the read brings, the length is what was read, never more
// than the chip holds.
uint32_t loadraw(uint8_t* buffer, uint32_t capacity, bool eprom) {
  if (!img.preloaded) preloadimage();
  if (img.sniffed) return loadrecords(buffer, capacity, eprom);
  img.preloaded = false;
  const int64_t size = pc::filesize(rs.filename);
  if (size >= 0) lengthline(size, capacity, eprom);
  const uint32_t got = static_cast<uint32_t>(
      std::min<size_t>(img.loaded.bytes.size(), capacity));
  std::memcpy(buffer, img.loaded.bytes.data(), got);
  return imagefile::rawlength(size, got, capacity);
}

// The bytes of a raw image, at most the chip's size. A name that cannot
// be opened, or a file without a byte, ends the run here, before the
// socket is powered: a mistyped name must not cost the chip its contents.
void preloadraw(uint32_t capacity, bool eprom) {
  img.sniffed = false;
  img.loaded = lf::image{};
  img.loaded.bytes.resize(capacity);
  uint32_t got = 0;
  if (!imagefile::readraw(rs.filename, img.loaded.bytes.data(), capacity, got))
    notopened(rs.filename);
  img.loaded.bytes.resize(got);
  if (got == 0) {
    const int64_t size = pc::filesize(rs.filename);
    if (size >= 0) lengthline(size, capacity, eprom);
    readingerror();
  }
  img.loaded.length = static_cast<uint32_t>(img.loaded.bytes.size());
  img.preloaded = true;
  // A HEX or S-record file under another name (prog.txt) is read as what
  // it is, never programmed as its ASCII text; --format=raw keeps it raw.
  const uint8_t first = img.loaded.bytes[0];
  if (!lf::formatisauto() || (first != ':' && first != 'S')) return;
  std::string text;
  lf::image records;
  lf::format fmt;
  if (!imagefile::readtext(rs.filename, text) || !lf::readsniffed(text, capacity, records, fmt))
    return;
  img.loaded = std::move(records);
  img.sniffed = true;
  if (img.toldformat) return;
  img.toldformat = true;
  pc::reasonline(std::string(rs.filename) + ": read as " + lf::formatlabel(fmt));
}

}  // namespace

bool reserveworkarea() {
  work.epromblock = static_cast<uint8_t*>(std::malloc(workblock));
  if (!work.epromblock) return false;
  uintptr_t at = reinterpret_cast<uintptr_t>(work.epromblock);
  work.epromimage = work.epromblock + ((16 - at % 16) % 16);
  pc::setexitaction(releaseworkarea);   // every exit gives it back
  return true;
}

void releaseworkarea() {
  std::free(work.epromblock);
  work.epromblock = nullptr;
  work.epromimage = nullptr;
}

void fillbuffers() {
  std::memset(img.imagebuffer, 0xFF, sizeof img.imagebuffer);
  std::memset(img.readbuffer, 0xFF, sizeof img.readbuffer);
  if (work.epromimage) std::memset(work.epromimage, 0xFF, workarea);
}

uint32_t loadinto(bool eprom) {
  uint8_t* const buffer = eprom ? work.epromimage : img.imagebuffer;
  const uint32_t capacity = eprom ? dev.epromsize : dev.devicesize;
  if (rs.generate != 0) {
    for (uint32_t a = 0; a < capacity; a++)
      buffer[a] = rs.generate == 1 ? static_cast<uint8_t>(a % 255) : 0;
    return capacity;
  }
  const uint32_t length = lf::formatof(rs.filename) != lf::format::raw
                              ? loadrecords(buffer, capacity, eprom)
                              : loadraw(buffer, capacity, eprom);
  if (!rs.checksum) return length;
  setchecksum(buffer, capacity, eprom);
  return capacity;
}

void loadimage() { img.datalength = static_cast<uint16_t>(loadinto(false)); }

void preloadimage() {
  if (rs.generate != 0) return;
  const bool eprom = iseprom(devicefamily());
  const uint32_t limit = eprom ? dev.epromsize : dev.devicesize;
  lf::format fmt = lf::formatof(rs.filename);
  if (fmt == lf::format::raw) {
    preloadraw(limit, eprom);
    return;
  }
  std::string text = filetext(rs.filename);
  lf::fault why;
  if (!lf::readimage(fmt, text, limit, img.loaded, why)) readingerror(rs.filename, &why);
  img.preloaded = true;
}

void openinput(pc::binfile& f, const char* name) {
  if (!f.open(name, pc::openmode::read)) notopened(name);
}

namespace {

// The question for an existing file, unless /U: the mode to open it in.
pc::openmode outputmode(const char* name) {
  pc::openmode mode = pc::openmode::write;
  if (!rs.overwrite) {
    if (pc::fileexists(name) && !pc::isfolder(name)) {
      pc::textattr(pc::white);
      pc::cprintf("\aFile '%s' already exists. (O)verwrite (A)ppend (T)erminate ? ", name);
      int key = std::toupper(pc::getche());
      pc::cprintf("\n");
      if (key == 'A') {
        mode = pc::openmode::append;
      } else if (key != 'O') {
        pc::textattr(pc::blink | pc::lightgray);
        pc::cprintf("\a\r\n\rProgram terminated.\n\r");
        pc::resultreason(pc::resulttext("'%s' exists (/U overwrites it)", name));
        removeexit(rcusage);
      }
    }
  }
  return mode;
}

[[noreturn]] void notcreated(const char* name) {
  pc::outprintf("\nError in open '%s' for writing\a\r\n", name);
  pc::resultreason(pc::resulttext("cannot open '%s' for writing", name));
  removeexit(rcfile);
}

void openoutputas(pc::binfile& f, const char* name, pc::openmode mode) {
  if (!f.open(name, mode)) notcreated(name);
}

// What the user sees of a save that failed.
void aftersave(imagefile::saved s, const char* name, const lf::fault& why) {
  switch (s) {
    case imagefile::saved::ok:
      return;
    case imagefile::saved::cantopen:
      notcreated(name);
    case imagefile::saved::writefault:
      writingerror();
    case imagefile::saved::recordfault:
      writingerror(name, &why);
  }
}

}  // namespace

void openoutput(pc::binfile& f, const char* name) { openoutputas(f, name, outputmode(name)); }

// A HEX or S-record file cannot grow at its end, past its end record: A
// puts the new dump after the data the file holds (as appending does to
// a raw file) and writes the file anew, one valid file with both.
void saveimage(const uint8_t* data, uint32_t size) {
  const char* name = rs.filename;
  lf::format fmt = lf::formatof(name);
  pc::openmode mode = outputmode(name);
  lf::fault why;
  if (fmt == lf::format::raw) {
    aftersave(imagefile::saveraw(name, mode, data, size), name, why);
    return;
  }
  std::string old;
  if (mode == pc::openmode::append) old = filetext(name);
  aftersave(imagefile::saverecords(name, fmt, data, size, dev.devicename,
                                   mode == pc::openmode::append ? &old : nullptr, why),
            name, why);
}
