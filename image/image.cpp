// The image buffers and the EPROM work area, loading or generating the
// image to program with its checksum byte, and opening the files.
#include "image/image.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/conops.h"
#include "app/edition.h"
#include "app/settings.h"
#include "catalog/catalog.h"
#include "loadfile/loadfile.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/progexit.h"

imagestate img;

namespace {

constexpr size_t workarea = 65536;
constexpr size_t workblock = 65560;   // room to start the area at a paragraph

// The console's error, then the file, line and fault on standard error.
[[noreturn]] void fileerror(const char* text, const char* name, const lf::fault* why) {
  pc::textattr(pc::lightred);
  pc::cprintf("%s", text);
  if (why) {
    pc::conflush();
    std::fprintf(stderr, "%s: %s\n", programname,
                 lf::faultline(name, *why).c_str());
  }
  removeexit(rcfile);
}

[[noreturn]] void readingerror(const char* name = nullptr, const lf::fault* why = nullptr) {
  fileerror("\a\r\nFile reading error\n\r", name, why);
}

[[noreturn]] void writingerror(const char* name = nullptr, const lf::fault* why = nullptr) {
  fileerror("\a\r\nFile writing error\n\r", name, why);
}

std::string filetext(const char* name) {
  pc::binfile f;
  openinput(f, name);
  std::string text;
  for (int b; text.size() <= lf::maxtext && (b = f.getbyte()) >= 0;)
    text.push_back(static_cast<char>(b));
  f.close();
  return text;
}

void lengthline(int64_t size) {
  pc::textattr(pc::magenta);
  pc::cprintf("\rFile length: %ld bytes\n\r", static_cast<long>(size));
  if (size > dev.devicesize) {
    sweep(5, 500, 4000, 500, 500, 4);
    pc::textattr(pc::blink | pc::lightred);
    pc::cprintf("\rFile length exceeded \xE6P EEPROM !\n\r");
  }
}

// The last byte makes all devicesize bytes add up to 0 modulo 256, if it
// is still blank.
void setchecksum() {
  uint16_t last = static_cast<uint16_t>(dev.devicesize - 1);
  img.datalength = dev.devicesize;
  uint8_t sum = 0;
  for (uint16_t a = 0; a < last; a++) sum = static_cast<uint8_t>(sum + img.imagebuffer[a]);
  uint8_t k = static_cast<uint8_t>(-sum);
  if (img.imagebuffer[last] == 0xFF) {
    img.imagebuffer[last] = k;
    pc::textattr(pc::lightmagenta);
    pc::cprintf("Checksum set to: %02hX\r\n", static_cast<unsigned short>(k));
    return;
  }
  pc::textattr(pc::lightred);
  pc::cprintf("Cannot set checksum !\r\n");
  sweep(1, 2000, 5000, 100, 100, 3);
  pc::textattr(pc::lightgray);
}

// Records fill the image at their addresses, FFh where the file has none;
// the length is the highest address + 1.
void loadrecords() {
  if (!img.preloaded) preloadimage();
  img.preloaded = false;
  uint32_t size = img.loaded.length;
  img.datalength = size > dev.devicesize ? dev.devicesize : static_cast<uint16_t>(size);
  lengthline(size);
  std::memset(img.imagebuffer, 0xFF, dev.devicesize);
  std::memcpy(img.imagebuffer, img.loaded.bytes.data(), img.loaded.bytes.size());
  if (rs.checksum) setchecksum();
}

}  // namespace

bool reserveworkarea() {
  img.epromblock = static_cast<uint8_t*>(std::malloc(workblock));
  if (!img.epromblock) return false;
  uintptr_t at = reinterpret_cast<uintptr_t>(img.epromblock);
  img.epromimage = img.epromblock + ((16 - at % 16) % 16);
  pc::setexitaction(releaseworkarea);   // every exit gives it back
  return true;
}

void releaseworkarea() {
  std::free(img.epromblock);
  img.epromblock = nullptr;
  img.epromimage = nullptr;
}

void fillbuffers() {
  std::memset(img.imagebuffer, 0xFF, sizeof img.imagebuffer);
  std::memset(img.readbuffer, 0xFF, sizeof img.readbuffer);
  if (img.epromimage) std::memset(img.epromimage, 0xFF, workarea);
}

// Without a directory entry (a pipe, a device), or when the entry's size
// is not what the read brings, the length is what was read, never more
// than the device holds.
void loadimage() {
  if (rs.generate != 0) {
    img.datalength = dev.devicesize;
    for (uint16_t a = 0; a < dev.devicesize; a++)
      img.imagebuffer[a] = rs.generate == 1 ? static_cast<uint8_t>(a % 255) : 0;
    return;
  }
  if (lf::formatof(rs.filename) != lf::format::raw) {
    loadrecords();
    return;
  }
  int64_t size = pc::filesize(rs.filename);
  if (size >= 0) {
    img.datalength = size > dev.devicesize ? dev.devicesize : static_cast<uint16_t>(size);
    lengthline(size);
  }
  pc::binfile f;
  openinput(f, rs.filename);
  uint16_t got = 0;
  for (; got < dev.devicesize; got++) {
    int b = f.getbyte();
    if (b < 0) break;
    img.imagebuffer[got] = static_cast<uint8_t>(b);
  }
  if (got == 0) readingerror();
  f.close();
  // A size the directory gives wrong (a file in /proc says 0) gives way
  // to what the read brought.
  if (size < 0 || got != img.datalength) img.datalength = got;
  if (rs.checksum) setchecksum();
}

void preloadimage() {
  lf::format fmt = lf::formatof(rs.filename);
  if (rs.generate != 0 || fmt == lf::format::raw) return;
  std::string text = filetext(rs.filename);
  const uint32_t limit = devicefamily() == family::eprom ? dev.epromsize : dev.devicesize;
  lf::fault why;
  if (!lf::readimage(fmt, text, limit, img.loaded, why)) readingerror(rs.filename, &why);
  img.preloaded = true;
}

void openinput(pc::binfile& f, const char* name) {
  if (f.open(name, pc::openmode::read)) return;
  pc::outprintf("\n\aError in open '%s' for reading\a\r\n", name);
  removeexit(rcfile);
}

namespace {

// The question for an existing file, unless /U: the mode to open it in.
pc::openmode outputmode(const char* name) {
  pc::openmode mode = pc::openmode::write;
  if (!rs.overwrite) {
    if (pc::fileexists(name)) {
      pc::textattr(pc::white);
      pc::cprintf("\aFile '%s' already exists. (O)verwrite (A)ppend (T)erminate ? ", name);
      int key = std::toupper(pc::getche());
      pc::cprintf("\n");
      if (key == 'A') {
        mode = pc::openmode::append;
      } else if (key != 'O') {
        pc::textattr(pc::blink | pc::lightgray);
        pc::cprintf("\a\r\n\rProgram terminated.\n\r");
        removeexit(rcusage);
      }
    }
  }
  return mode;
}

void openoutputas(pc::binfile& f, const char* name, pc::openmode mode) {
  if (f.open(name, mode)) return;
  pc::outprintf("\nError in open '%s' for writing\a\r\n", name);
  removeexit(rcfile);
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
  pc::binfile f;
  if (fmt == lf::format::raw) {
    openoutputas(f, name, mode);
    for (uint32_t a = 0; a < size; a++)
      if (!f.putbyte(data[a])) writingerror();
    if (!f.close()) writingerror();
    return;
  }
  std::string old;
  if (mode == pc::openmode::append) old = filetext(name);
  std::string text;
  lf::fault why;
  if (!lf::writeimage(fmt, data, size, dev.devicename,
                      mode == pc::openmode::append ? &old : nullptr, text, why))
    writingerror(name, &why);
  openoutputas(f, name, pc::openmode::write);
  for (char c : text)
    if (!f.putbyte(static_cast<uint8_t>(c))) writingerror();
  if (!f.close()) writingerror();
}
