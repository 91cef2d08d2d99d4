// The buffers and the file side of the small edition: the image to
// write, the image to compare with, and the output file of a read with
// its overwrite or append question.
#include "small/image.h"

#include <cctype>
#include <cstring>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "small/conops.h"
#include "small/settings.h"

namespace kandip {

imagestate img;

namespace {

[[noreturn]] void readingerror() {
  pc::textattr(pc::lightred);
  pc::cprintf("\a\nFile reading error\n\r");
  removeexit(rcfail);
}

// Bytes from address 0 up, at most n; none at all is a reading error.
uint16_t readinto(pc::binfile& f, uint16_t n) {
  uint16_t got = 0;
  for (; got < n; got++) {
    int b = f.getbyte();
    if (b < 0) break;
    img.imagebuffer[got] = static_cast<uint8_t>(b);
  }
  if (got == 0) readingerror();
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
  int64_t size = pc::filesize(rs.filename);
  uint16_t expect = rs.devicesize;
  if (size >= 0) {
    img.datalength = size > rs.devicesize ? rs.devicesize : static_cast<uint16_t>(size);
    expect = img.datalength;
    pc::textattr(pc::magenta);
    pc::cprintf("\rFile length: %ld bytes\n\r", static_cast<long>(size));
    if (size > rs.devicesize) {
      sweep(5, 500, 4000, 500, 500, 4);
      pc::textattr(pc::blink | pc::lightred);
      pc::cprintf("\rFile length exceeded \xE6P EEPROM !\n\r");
    }
  }
  pc::binfile f;
  openinput(f);
  uint16_t got = readinto(f, rs.devicesize);
  f.close();
  if (size < 0 || got != expect) img.datalength = got;
}

void loadforcompare(uint16_t n) {
  pc::binfile f;
  openinput(f);
  uint16_t got = readinto(f, n);
  if (got < n) {
    pc::textattr(pc::magenta);
    pc::cprintf("File length: %d bytes\n\r", got);
    img.datalength = got;
  }
  f.close();
}

void openinput(pc::binfile& f) {
  if (f.open(rs.filename, pc::openmode::read)) return;
  pc::outprintf("\n\aError in open '%s' for reading\a\n", rs.filename);
  removeexit(rcfail);
}

void openoutput(pc::binfile& f) {
  pc::openmode mode = pc::openmode::write;
  pc::binfile probe;
  if (probe.open(rs.filename, pc::openmode::read)) {
    probe.close();
    pc::textattr(pc::white);
    pc::cprintf("\aFile '%s' already exists. (O)verwrite (A)ppend (T)erminate ? ", rs.filename);
    int key = std::toupper(pc::getche());
    pc::cprintf("\n");
    if (key == 'A') {
      mode = pc::openmode::append;
    } else if (key != 'O') {
      pc::textattr(pc::blink | pc::lightgray);
      pc::cprintf("\a\n\rProgram terminated.\n\r");
      removeexit(rcusage);
    }
  }
  if (f.open(rs.filename, mode)) return;
  pc::outprintf("\nError in open '%s' for writing\a\n", rs.filename);
  removeexit(rcfail);
}

}  // namespace kandip
