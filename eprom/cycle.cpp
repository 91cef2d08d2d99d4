// The EPROM chip cycle around the walks and the write: the Ctrl-Q poll,
// the loading (or generating) of the image with its checksum byte, the
// steps of one cycle with its repeats, and the read to file.
#include <cstring>

#include "app/conops.h"
#include "app/runseq.h"
#include "app/settings.h"
#include "board/port.h"
#include "catalog/catalog.h"
#include "eprom/eprom.h"
#include "image/image.h"
#include "loadfile/loadfile.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/progexit.h"
#include "platform/timebase.h"

// A key that is not Ctrl-Q goes back into the buffer for the next ESC
// check, but only once: seen again, it is dropped, so that a Ctrl-Q typed
// after it still reaches the poll.
bool ctrlqpoll() {
  if (!pc::kbhit()) return false;
  int key = pc::getch();
  if (key == ctrlq) {
    pc::delayms(50);
    pc::textattr(pc::blink | pc::lightgray);
    pc::cprintf("\a\r\nTERMINATED\r\n");
    pc::delayms(50);
    return true;
  }
  if (key != ep.lastkey) pc::ungetch(key);
  ep.lastkey = key;
  return false;
}

namespace {

// The last byte makes the whole EPROM add up to 0 modulo 256, if it is
// still blank.
void setepromchecksum() {
  ep.datalength = dev.epromsize;
  const uint32_t last = dev.epromsize - 1;
  uint8_t sum = 0;
  for (uint32_t a = 0; a < last; a++) sum = static_cast<uint8_t>(sum + img.epromimage[a]);
  const uint8_t k = static_cast<uint8_t>(-sum);
  if (img.epromimage[last] == 0xFF) {
    pc::textattr(pc::lightmagenta);
    pc::cprintf("Checksum set to: %02Xh\r\n", k);
    img.epromimage[last] = k;
    return;
  }
  pc::textattr(pc::lightred);
  pc::cprintf("Cannot set checksum !\r\n");
  sweep(1, 2000, 5000, 100, 100, 3);
  pc::textattr(pc::lightgray);
}

void readtoepromfile() {
  pc::textattr(pc::lightcyan);
  pc::cprintf("\rReading\r\n");
  epromreadout();
  saveimage(img.epromimage, dev.epromsize);
}

void epromlengthline(int64_t size) {
  pc::textattr(pc::magenta);
  pc::cprintf("\rFile length: %ld bytes\n\r", static_cast<long>(size));
  if (size > dev.epromsize) {
    sweep(5, 500, 4000, 500, 500, 4);
    pc::textattr(pc::blink | pc::lightred);
    pc::cprintf("\rFile length exceeded EEPROM !\n\r");
  }
}

// Records fill the EPROM image at their addresses, FFh where the file has
// none; the length is the highest address + 1.
void loadepromrecords() {
  if (!img.preloaded) preloadimage();
  img.preloaded = false;
  const uint32_t size = img.loaded.length;
  ep.datalength = size > dev.epromsize ? dev.epromsize : size;
  epromlengthline(size);
  std::memset(img.epromimage, 0xFF, dev.epromsize);
  std::memcpy(img.epromimage, img.loaded.bytes.data(), img.loaded.bytes.size());
  if (rs.checksum) setepromchecksum();
}

// The end of the write, the programmability test and the compare.
uint32_t workend() { return rs.forceall ? dev.epromsize : ep.datalength; }

// One pass of steps 1 to 8; true when a compare error asks for another.
bool epromcycle() {
  run.comperror = 0;
  if (rs.dowrite || rs.docompare) preloadimage();
  ledon();
  pc::outputs("\n");
  if (rs.doerase) {
    pc::textattr(pc::yellow);
    pc::cprintf("Test >FF<\r\n");
    epromblanktest();
    ep.blankok = run.comperror ? 0 : 1;
    if (run.comperror) {
      pc::textattr(pc::blink | pc::lightred);
      pc::cprintf("\rCheck empty error !!!\r\n");
      ep.cycleok = 0;
    }
  }
  esccheck();
  if (rs.dowrite && ep.cycleok == 1) {
    loadepromimage();
    run.comperror = 0;
    if (ep.blankok == 0) {
      pc::textattr(pc::yellow);
      pc::cprintf("\rTest programmable     \r\n");
      epromcheck(workend(), walkprogrammable);
    }
    if (run.comperror) {
      pc::textattr(pc::blink | pc::lightred);
      pc::cprintf("\rCan not be programmed !\r\n");
      ep.cycleok = 0;
    } else {
      pc::textattr(pc::lightmagenta);
      pc::cprintf("\rWriting - programming\r\n");
      epromwrite();
    }
  }
  esccheck();
  if (!rs.docompare || ep.cycleok == 0) return false;
  if (!rs.dowrite) loadepromimage();
  pc::textattr(pc::lightcyan);
  pc::cprintf("\rComparing            \r\n");
  epromcheck(workend(), walkcompare);
  if (run.comperror) {
    pc::textattr(pc::blink | pc::lightred);
    pc::cprintf("\rCompare error !!!\r\n");
    ep.cycleok = 0;
  }
  if (repeatallowed()) {
    ep.cycleok = 1;
    rs.repeats--;
    run.cycle++;
    pc::textattr(pc::white);
    pc::cprintf("\rRepeating - %d.cycle\r", run.cycle);
    return true;
  }
  pc::textattr(pc::lightgray);
  return false;
}

}  // namespace

// From a file, or the /G pattern (0 to 254 over and over, or all 00h). A
// file the directory does not list (a pipe), or lists with another size,
// is as long as what it gives, never longer than the EPROM. HEX and
// S-record files by their records.
void loadepromimage() {
  if (rs.generate != 0) {
    ep.datalength = dev.epromsize;
    for (uint32_t a = 0; a < dev.epromsize; a++)
      img.epromimage[a] = rs.generate == 1 ? static_cast<uint8_t>(a % 255) : 0;
    return;
  }
  if (lf::formatof(rs.filename) != lf::format::raw) {
    loadepromrecords();
    return;
  }
  const int64_t size = pc::filesize(rs.filename);
  if (size >= 0) {
    ep.datalength = size > dev.epromsize ? dev.epromsize : static_cast<uint32_t>(size);
    epromlengthline(size);
  }
  pc::binfile f;
  openinput(f, rs.filename);
  uint32_t got = 0;
  for (; got < dev.epromsize; got++) {
    const int b = f.getbyte();
    if (b < 0) break;
    img.epromimage[got] = static_cast<uint8_t>(b);
  }
  if (got == 0) {
    pc::textattr(pc::lightred);
    pc::cprintf("\a\r\nFile reading error\n\r");
    removeexit(rcfile);
  }
  f.close();
  if (size < 0 || got != ep.datalength) ep.datalength = got;
  if (rs.checksum) setepromchecksum();
}

// No signature, no type check, no lock bits for an EPROM.
void epromchipcycle() {
  ep.cycleok = 1;
  while (epromcycle()) {
  }
  esccheck();
  if (rs.doread) readtoepromfile();
  esccheck();
  ledoff();
}
