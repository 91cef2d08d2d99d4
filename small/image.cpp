// The buffers and the file side of the small edition: the image to
// write, the image to compare with, and the output file of a read with
// its overwrite or append question.
#include "small/image.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/outcome.h"
#include "platform/progname.h"
#include "small/conops.h"
#include "small/settings.h"

namespace kandip {


namespace {

// The console's error, then the file, line and fault on standard error.
[[noreturn]] void fileerror(const char* text, const char* verb, const lf::fault* why) {
  pc::textattr(pc::lightred);
  pc::cprintf("%s", text);
  if (why) {
    pc::errprintf("%s: %s\n", pc::progname(), lf::faultline(rs.filename, *why).c_str());
    pc::resultreason(lf::faultline(rs.filename, *why));
  }
  pc::resultreason(pc::resulttext("cannot %s '%s'", verb, rs.filename));
  removeexit(rcfail);
}

[[noreturn]] void readingerror(const lf::fault* why = nullptr) {
  fileerror("\a\nFile reading error\n\r", "read", why);
}

[[noreturn]] void writingerror(const lf::fault* why = nullptr) {
  fileerror("\a\nFile writing error\n\r", "write", why);
}

std::string filetext() {
  pc::binfile f;
  openinput(f);
  return pc::readtext(f, lf::maxtext);
}

// Records fill the buffer at their addresses, FFh where the file has
// none; the length is the highest address + 1.
// The image is records: by its name or --format, or by its text.
bool recordfile() {
  if (lf::formatof(rs.filename) != lf::format::raw) return true;
  if (!img.preloaded) preloadimage();
  return img.sniffed;
}

uint32_t takerecords() {
  if (!img.preloaded) preloadimage();
  img.preloaded = false;
  std::memset(img.imagebuffer, 0xFF, sizeof img.imagebuffer);
  std::memcpy(img.imagebuffer, img.loaded.bytes.data(), img.loaded.bytes.size());
  return img.loaded.length;
}

void lengthline(int64_t size) {
  pc::textattr(pc::magenta);
  pc::cprintf("\rFile length: %ld bytes\n\r", static_cast<long>(size));
  if (size > rs.devicesize) {
    sweep(5, 500, 4000, 500, 500, 4);
    pc::textattr(pc::blink | pc::lightred);
    pc::cprintf("\rFile length exceeded \xE6P EEPROM !\n\r");
  }
}

// The bytes read ahead, at most n of them, from address 0 up.
uint16_t takeraw(uint16_t n) {
  if (!img.preloaded) preloadimage();
  img.preloaded = false;
  const uint16_t got = static_cast<uint16_t>(std::min<size_t>(img.loaded.bytes.size(), n));
  std::memcpy(img.imagebuffer, img.loaded.bytes.data(), got);
  return got;
}

}  // namespace

void fillbuffers() {
  std::memset(img.imagebuffer, 0xFF, sizeof img.imagebuffer);
  std::memset(img.readbuffer, 0xFF, sizeof img.readbuffer);
}

// The length line shows the file's size as it is. Without a directory
// entry (a pipe), or when the entry's size is not what the read brings,
// the length is what was read.
void loadforwrite() {
  if (recordfile()) {
    uint32_t size = takerecords();
    img.datalength = size > rs.devicesize ? rs.devicesize : static_cast<uint16_t>(size);
    lengthline(size);
    return;
  }
  int64_t size = pc::filesize(rs.filename);
  uint16_t expect = rs.devicesize;
  if (size >= 0) {
    img.datalength = size > rs.devicesize ? rs.devicesize : static_cast<uint16_t>(size);
    expect = img.datalength;
    lengthline(size);
  }
  uint16_t got = takeraw(rs.devicesize);
  if (size < 0 || got != expect) img.datalength = got;
}

void loadforcompare(uint16_t n) {
  if (recordfile()) {
    uint32_t size = takerecords();
    if (size < n) {
      pc::textattr(pc::magenta);
      pc::cprintf("File length: %d bytes\n\r", static_cast<int>(size));
      img.datalength = static_cast<uint16_t>(size);
    }
    return;
  }
  uint16_t got = takeraw(n);
  if (got < n) {
    pc::textattr(pc::magenta);
    pc::cprintf("File length: %d bytes\n\r", got);
    img.datalength = got;
  }
}

void openinput(pc::binfile& f) {
  if (f.open(rs.filename, pc::openmode::read)) return;
  pc::outprintf("\n\aError in open '%s' for reading\a\n", rs.filename);
  pc::resultreason(pc::resulttext("cannot open '%s' for reading", rs.filename));
  removeexit(rcfail);
}

// A raw image is read ahead too, at most the chip's size: a name that
// cannot be opened, or a file without a byte, ends the run before the
// socket is powered, so a mistyped name costs the chip nothing.
namespace {

// A HEX or S-record file under another name (prog.txt) is read as what
// it is, never programmed as its ASCII text; --format=raw keeps it raw.
void sniff() {
  img.sniffed = false;
  const uint8_t first = img.loaded.bytes[0];
  if (!lf::formatisauto() || (first != ':' && first != 'S')) return;
  lf::image records;
  lf::format fmt;
  if (!lf::readsniffed(filetext(), rs.devicesize, records, fmt)) return;
  img.loaded = std::move(records);
  img.sniffed = true;
  if (img.toldformat) return;
  img.toldformat = true;
  pc::reasonline(std::string(rs.filename) + ": read as " + lf::formatlabel(fmt));
}

}  // namespace

void preloadimage() {
  lf::format fmt = lf::formatof(rs.filename);
  if (fmt == lf::format::raw) {
    pc::binfile f;
    openinput(f);
    img.loaded = lf::image{};
    for (int b; img.loaded.bytes.size() < buffersize && (b = f.getbyte()) >= 0;)
      img.loaded.bytes.push_back(static_cast<uint8_t>(b));
    f.close();
    if (img.loaded.bytes.empty()) {
      const int64_t size = pc::filesize(rs.filename);
      if (size >= 0 && rs.dowrite) lengthline(size);
      readingerror();
    }
    img.loaded.length = static_cast<uint32_t>(img.loaded.bytes.size());
    img.preloaded = true;
    sniff();
    return;
  }
  std::string text = filetext();
  lf::fault why;
  if (!lf::readimage(fmt, text, rs.devicesize, img.loaded, why)) readingerror(&why);
  img.preloaded = true;
}

namespace {

// The question for an existing file: the mode to open it in.
pc::openmode outputmode() {
  pc::openmode mode = pc::openmode::write;
  if (pc::fileexists(rs.filename) && !pc::isfolder(rs.filename)) {
    pc::textattr(pc::white);
    pc::cprintf("\aFile '%s' already exists. (O)verwrite (A)ppend (T)erminate ? ", rs.filename);
    int key = std::toupper(pc::getche());
    pc::cprintf("\n");
    if (key == 'A') {
      mode = pc::openmode::append;
    } else if (key != 'O') {
      pc::textattr(pc::blink | pc::lightgray);
      pc::cprintf("\a\n\rProgram terminated.\n\r");
      pc::resultreason(pc::resulttext("'%s' exists", rs.filename));
      removeexit(rcusage);
    }
  }
  return mode;
}

void openoutputas(pc::binfile& f, pc::openmode mode) {
  if (f.open(rs.filename, mode)) return;
  pc::outprintf("\nError in open '%s' for writing\a\n", rs.filename);
  pc::resultreason(pc::resulttext("cannot open '%s' for writing", rs.filename));
  removeexit(rcfail);
}

}  // namespace

void openoutput(pc::binfile& f) { openoutputas(f, outputmode()); }

// A HEX or S-record file cannot grow past its end record: A puts the new
// dump after the data the file holds (as appending does to a raw file)
// and writes the file anew, one valid file with both.
void saveimage(const uint8_t* data, uint16_t size) {
  lf::format fmt = lf::formatof(rs.filename);
  pc::openmode mode = outputmode();
  pc::binfile f;
  if (fmt == lf::format::raw) {
    openoutputas(f, mode);
    for (uint16_t a = 0; a < size; a++)
      if (!f.putbyte(data[a])) writingerror();
    if (!f.close()) writingerror();
    return;
  }
  std::string old;
  if (mode == pc::openmode::append) old = filetext();
  std::string text;
  lf::fault why;
  const char* header = size == 1024 ? "AT89C1051" : "AT89C2051";
  if (!lf::writeimage(fmt, data, size, header, mode == pc::openmode::append ? &old : nullptr,
                      text, why))
    writingerror(&why);
  openoutputas(f, pc::openmode::write);
  for (char c : text)
    if (!f.putbyte(static_cast<uint8_t>(c))) writingerror();
  if (!f.close()) writingerror();
}

}  // namespace kandip
