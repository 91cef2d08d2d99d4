// The programmer's main line: start-up, port choice, banner, the checks
// before work, the per-device loop with its programming cycles and verify
// pass, the READY question and the return code.
#include "app/runseq.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "app/cmdline.h"
#include "app/conops.h"
#include "app/edition.h"
#include "app/settings.h"
#include "board/detect.h"
#include "board/port.h"
#include "board/timing.h"
#include "catalog/catalog.h"
#include "devices/at89.h"
#include "eprom/eprom.h"
#include "image/image.h"
#include "platform/breaks.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/progexit.h"
#include "platform/runkeys.h"
#include "platform/timebase.h"

// An EPROM fails by its blank test, its programmability test, its write
// or its compare; an AT89C part by its verify.
bool chipfailed() {
  if constexpr (epromedition)
    if (iseprom(devicefamily())) return ep.cycleok == 0;
  return run.comperror != 0;
}

namespace {

// Y/N after a warning: anything but Y ends the run.
void askcontinue(const char* question, int count, int low, int high, int up, int down,
                 int ms) {
  pc::textattr(pc::lightred);
  pc::cprintf("%s", question);
  pc::textattr(pc::lightgray);
  sweep(count, low, high, up, down, ms);
  int key = pc::getch();
  if (std::toupper(key) != 'Y') {
    pc::cprintf("TERMINATED\r\n");
    removeexit(rcusage);
  }
}

void startup(int argc, char** argv) {
  dev.devicename = "AT89C2051";
  pc::textattr(pc::lightgray);
  if (!reserveworkarea()) {
    pc::cprintf("\a\r\nError: not enough memory\r\n");
    pc::progexit(rcusage);
  }
  pc::setbreakhandler(breakhandler);
  pc::setterminatehandler(terminatehandler);
  pc::delayms(10);
  calibrate();
  pc::setblink(true);
  parsecommandline(argc, argv);

  std::string msg;
  if (!pc::devicechosen(rowoftype(dev.devicetype)->part, msg)) {
    pc::conflush();
    std::fprintf(stderr, "%s\n", msg.c_str());
    pc::progexit(rcusage);
  }
}

void banner() {
  pc::textattr(pc::white);
  pc::cprintf("\n\rVeltro Programmer   V ");
  pc::cprintf("%s", version);
  pc::cprintf("  Device: ");
  pc::textattr(pc::yellow);
  pc::cprintf("%s", dev.devicename);
  portline();
  settlecommconst();
  pc::textattr(pc::white);
}

void conflicts() {
  if (rs.doread && rs.docompare) {
    pc::textattr(pc::lightred);
    pc::cprintf("\aError !   Cannot read and compare simultaneously\n\n\r");
    pc::progexit(rcusage);
  }
  if (rs.doread && rs.dowrite) {
    pc::textattr(pc::lightred);
    pc::cprintf("\aError !   Cannot read and write simultaneously\n\n\r");
    pc::progexit(rcusage);
  }
}

void verifypass() {
  if (!rs.dowrite) loadimage();
  pc::textattr(pc::lightcyan);
  pc::cprintf("\rReading              \r\n");
  readpass();
  pc::cprintf("\rComparing            \r\n");
  uint16_t n = rs.forceall ? dev.devicesize : img.datalength;
  for (uint32_t a = 0; a < n; a++) {
    pc::cprintf("\rAddress: %04Xh", a);
    if (img.imagebuffer[a] == img.readbuffer[a]) continue;
    pc::textattr(pc::lightred);
    pc::cprintf("\rAddress: %04Xh", a);
    pc::cprintf(":   Expected: %02Xh Found: %02Xh\r\n", img.imagebuffer[a], img.readbuffer[a]);
    if (!run.comperror) {
      run.comperror = 1;
      if (repeatallowed()) {
        sweep(1, 2000, 5000, 100, 100, 3);
        break;
      }
      sweep(2, 300, 3000, 100, 100, 10);
      pc::textattr(pc::lightgray);
      pc::cprintf("\rAny key...\r");
      pc::getch();
      pc::cprintf("\r            \r");
    }
    if (!pc::listingkey()) break;
  }
}

// One programming cycle: erase, load and write, verify. True when the
// verify pass asks for another cycle.
bool programmingcycle() {
  run.comperror = 0;
  if (rs.dowrite || rs.docompare) preloadimage();
  ledon();
  pc::outputs("\n");
  if (rs.doerase) {
    pc::textattr(pc::yellow);
    pc::cprintf("Erasing\r\n");
    chiperase();
  }
  esccheck();
  if (rs.dowrite) {
    loadimage();
    pc::textattr(pc::lightmagenta);
    pc::cprintf("\rWriting - programming\r\n");
    writepass();
  }
  esccheck();
  if (rs.docompare) {
    verifypass();
    if (run.comperror) {
      pc::textattr(pc::blink | pc::lightred);
      pc::cprintf("\rCompare error !!!\r\n");
    }
    if (repeatallowed()) {
      rs.repeats--;
      run.cycle++;
      pc::textattr(pc::white);
      pc::cprintf("\rRepeating - %d.cycle\r", run.cycle);
      return true;
    }
    pc::textattr(pc::lightgray);
  }
  esccheck();
  return false;
}

void lockbits() {
  pc::textattr(pc::lightmagenta);
  if (rs.dolock3) {
    pc::cprintf("\rWriting PROGRAM LOCK BIT 3\r\n");
    writelock(1);
    writelock(2);
    writelock(3);
  } else if (rs.dolock2) {
    pc::cprintf("\rWriting PROGRAM LOCK BIT 2\r\n");
    writelock(1);
    writelock(2);
  } else if (rs.dolock1) {
    pc::cprintf("\rWriting LOCK 1\r\n");
    writelock(1);
  }
  esccheck();
}

void readtofile() {
  pc::textattr(pc::lightcyan);
  pc::cprintf("\rReading\r\n");
  readpass();
  saveimage(img.readbuffer, dev.devicesize);
}

void showsignature() {
  pc::textattr(pc::lightblue);
  pc::cprintf("\rReading signature\r\n");
  readsignature();
  unsigned long sig = chip.devicesig;
  pc::cprintf("\rSignature: 0%02lXh 0%02lXh 0%02lXh\r\n", sig >> 16, (sig >> 8) & 0xFF,
              sig & 0xFF);
}

void typecheck() {
  if (!rs.checktype) return;
  readsignature();
  if (chip.devicesig != expectedsig())
    askcontinue("\r\nType of device doesn't match, continue anyway (Y/N) ?\r\n", 1, 300,
                3000, 100, 100, 10);
}

// One AT89C part: type check, programming cycles, lock bits, read to
// file, signature. The EPROM edition takes an ESC during the signature
// step as the answer to the READY prompt: no check after it.
void at89chip() {
  typecheck();
  while (programmingcycle()) {
  }
  lockbits();
  if (rs.doread) readtofile();
  esccheck();
  if (rs.dosignature) showsignature();
  if constexpr (!epromedition) esccheck();
  ledoff();
  if constexpr (!epromedition) esccheck();
  ledoff();
}

// The work on the part in the socket, by its family.
void chipwork() {
  switch (devicefamily()) {
    case family::pin20:
    case family::pin40:
      at89chip();
      break;
    case family::eprom:
      if constexpr (epromedition) epromchipcycle();
      break;
  }
}

}  // namespace

void programmain(int argc, char** argv) {
  startup(argc, argv);
  portsearch();
  banner();
  conflicts();
  fillbuffers();
  portinit();
  if (rs.hwtest) {
    hwtest();
    pc::progexit(rcok);
  }
  hwcheck();
  if constexpr (!epromedition)
    if (rs.checktype && windowscheck())
      askcontinue(
          "This program can not run properly under WINDOWS, continue anyway (Y/N) ?\r\n", 1,
          1000, 3000, 40, 60, 7);

  pc::textattr(pc::lightgreen);
  pc::hidecursor();
  pc::cprintf("Insert IC and press space ...");
  beep();
  run.cycle = 1;
  if (pc::getch() == pc::esckey) {
    ledon();
    pc::progexit(rcesc);
  }

  for (;;) {
    chipwork();
    beep();
    pc::textattr(pc::lightgreen);
    pc::cprintf("\rREADY.   Remove IC and press SPACE (or change IC and press R) ...");
    if (std::toupper(pc::getch()) != 'R') break;
  }
  pc::cprintf("\r\n");
  pc::normalcursor();
  pc::textattr(pc::lightgray);
  pc::progexit(chipfailed() ? rccompare : rcok);
}
