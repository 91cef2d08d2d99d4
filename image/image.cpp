// The image buffers and the EPROM work area, loading or generating the
// image to program with its checksum byte, and opening the files.
#include "image/image.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/conops.h"
#include "app/settings.h"
#include "catalog/catalog.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/progexit.h"

imagestate img;

namespace {

constexpr size_t workarea = 65536;
constexpr size_t workblock = 65560;   // room to start the area at a paragraph

[[noreturn]] void readingerror() {
  pc::textattr(pc::lightred);
  pc::cprintf("\a\r\nFile reading error\n\r");
  removeexit(rcfile);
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

// Without a directory entry (a pipe, a device) the length is what the
// read brings, never more than the device holds.
void loadimage() {
  if (rs.generate != 0) {
    img.datalength = dev.devicesize;
    for (uint16_t a = 0; a < dev.devicesize; a++)
      img.imagebuffer[a] = rs.generate == 1 ? static_cast<uint8_t>(a % 255) : 0;
    return;
  }
  int64_t size = pc::filesize(rs.filename);
  if (size >= 0) {
    img.datalength = size > dev.devicesize ? dev.devicesize : static_cast<uint16_t>(size);
    pc::textattr(pc::magenta);
    pc::cprintf("\rFile length: %ld bytes\n\r", static_cast<long>(size));
    if (size > dev.devicesize) {
      sweep(5, 500, 4000, 500, 500, 4);
      pc::textattr(pc::blink | pc::lightred);
      pc::cprintf("\rFile length exceeded \xE6P EEPROM !\n\r");
    }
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
  if (size < 0) img.datalength = got;
  if (rs.checksum) setchecksum();
}

void openinput(pc::binfile& f, const char* name) {
  if (f.open(name, pc::openmode::read)) return;
  pc::outprintf("\n\aError in open '%s' for reading\a\r\n", name);
  removeexit(rcfile);
}

void openoutput(pc::binfile& f, const char* name) {
  pc::openmode mode = pc::openmode::write;
  if (!rs.overwrite) {
    pc::binfile probe;
    if (probe.open(name, pc::openmode::read)) {
      probe.close();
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
  if (f.open(name, mode)) return;
  pc::outprintf("\nError in open '%s' for writing\a\r\n", name);
  removeexit(rcfile);
}
