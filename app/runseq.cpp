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
#include "platform/outcome.h"
#include "platform/progexit.h"
#include "platform/runkeys.h"
#include "platform/timebase.h"

// An EPROM fails by its blank test, its programmability test, its write
// or its compare; an AT89C part by its verify.
bool chipfailed() {
  // `ep` is defined only in the EPROM edition. The `if constexpr` discards this use in the other
  // build, which therefore links without it.
  if constexpr (epromedition)
    if (iseprom(devicefamily())) return ep.cycleok == 0;
  // programmingcycle() clears this flag at its start, so a part that fails in one cycle and
  // compares equal in the next counts as good.
  return run.comperror != 0;
}

namespace {

// Y/N after a warning: anything but Y ends the run.
// After the answer, detail (when given) says on standard error what the
// question was about.
void askcontinue(const char* question, int count, int low, int high, int up, int down,
                 int ms, const std::string& detail = "") {
  pc::textattr(pc::lightred);
  pc::cprintf("%s", question);
  pc::textattr(pc::lightgray);
  sweep(count, low, high, up, down, ms);
  int key = pc::getch();
  if (!detail.empty()) pc::reasonline(detail);
  // A lower-case y is accepted too; ESC and every other key count as no. removeexit() does not
  // return, so a caller that gets control back knows the answer was yes.
  if (std::toupper(key) != 'Y') {
    pc::resultreason(detail.empty() ? "a question answered no" : "type mismatch: " + detail);
    pc::cprintf("TERMINATED\r\n");
    removeexit(rcusage);
  }
}

// "1Eh 51h FFh (AT89C51)": the bytes, and the parts that answer with them.
std::string signaturetext(uint32_t sig) {
  // The signature is packed into 24 bits, first byte on top: 1E51FFh gives 1Eh, 51h, FFh.
  std::string text = pc::resulttext("%02Xh %02Xh %02Xh", (sig >> 16) & 0xFF, (sig >> 8) & 0xFF,
                                    sig & 0xFF);
  int count;
  const devicerow* rows = catalogrows(count);
  std::string parts;
  // Several parts can share a signature, so all matching rows are collected and joined with "or".
  // EPROM rows are left out; with no match only the bytes are returned.
  for (int i = 0; i < count; i++)
    if (!iseprom(rows[i].fam) && rows[i].expectedsig == sig)
      parts += (parts.empty() ? "" : " or ") + std::string(rows[i].part);
  return parts.empty() ? text : text + " (" + parts + ")";
}

// What the socket answered against what the row expects.
std::string mismatchtext(uint32_t found) {
  // All ones or all zeros in the three bytes are reported as silence and not decoded as a
  // signature.
  if (found == 0xFFFFFF || found == 0) return "no answer: is the socket empty?";
  return "found " + signaturetext(found) + ", expected " + signaturetext(expectedsig());
}

void startup(int argc, char** argv) {
  // This default is set before parsecommandline(), so a row selected by /D is applied after it and
  // not overwritten.
  dev.devicename = "AT89C2051";
  pc::textattr(pc::lightgray);
  if (!reserveworkarea()) {
    pc::cprintf("\a\r\nError: not enough memory\r\n");
    pc::progexit(rcusage);
  }
  pc::setbreakhandler(breakhandler);
  pc::setterminatehandler(terminatehandler);
  pc::delayms(10);
  // Calibration must precede parsing, because a /T without a number copies the calibrated constant
  // while the switches are read.
  calibrate();
  pc::setblink(true);
  parsecommandline(argc, argv);
  pc::resultpart(rowoftype(dev.devicetype)->part);

  std::string msg;
  // The part is final only after parsing, so the platform is asked about it here. If it objects,
  // its message goes both to standard error and into the recorded result.
  if (!pc::devicechosen(rowoftype(dev.devicetype)->part, msg)) {
    pc::errprintf("%s\n", msg.c_str());
    pc::resultreason(msg);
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
  // These checks run before fillbuffers(), portinit() and the insert prompt, so a contradictory
  // command line ends the run before any chip is asked for.
  if (rs.doread && rs.docompare) {
    pc::textattr(pc::lightred);
    pc::cprintf("\aError !   Cannot read and compare simultaneously\n\n\r");
    pc::resultreason("cannot read and compare at once");
    pc::progexit(rcusage);
  }
  if (rs.doread && rs.dowrite) {
    pc::textattr(pc::lightred);
    pc::cprintf("\aError !   Cannot read and write simultaneously\n\n\r");
    pc::resultreason("cannot read and write at once");
    pc::progexit(rcusage);
  }
}

void verifypass() {
  // With /W, programmingcycle() has already loaded the image for the write; a compare on its own
  // has to load it here.
  if (!rs.dowrite) loadimage();
  pc::textattr(pc::lightcyan);
  pc::cprintf("\rReading              \r\n");
  readpass();
  pc::cprintf("\rComparing            \r\n");
  // Without /F only the bytes of the image are compared: a 500-byte file in a 2048-byte part
  // checks 500 addresses, and /F checks all 2048.
  uint16_t n = rs.forceall ? dev.devicesize : img.datalength;
  uint32_t first = 0, differences = 0;
  for (uint32_t a = 0; a < n; a++) {
    pc::cprintf("\rAddress: %04Xh", a);
    if (img.imagebuffer[a] == img.readbuffer[a]) continue;
    // Only the first differing address is kept for the summary: differences at 0010h and 0020h are
    // reported as "compare at 0010h (2 differences)".
    if (differences++ == 0) first = a;
    pc::textattr(pc::lightred);
    pc::cprintf("\rAddress: %04Xh", a);
    pc::cprintf(":   Expected: %02Xh Found: %02Xh\r\n", img.imagebuffer[a], img.readbuffer[a]);
    // The flag makes this block run once per cycle, at the first difference. It must be set before
    // repeatallowed() is asked, since that function requires a compare error.
    if (!run.comperror) {
      run.comperror = 1;
      if (repeatallowed()) {
        sweep(1, 2000, 5000, 100, 100, 3);
        // Another cycle is coming, so listing the remaining differences is skipped and the summary
        // reports just this one.
        break;
      }
      sweep(2, 300, 3000, 100, 100, 10);
      pc::textattr(pc::lightgray);
      pc::cprintf("\rAny key...\r");
      pc::getch();
      pc::cprintf("\r            \r");
    }
    // The listing can be stopped here; the summary then counts only the differences found up to
    // this address.
    if (!pc::listingkey()) break;
  }
  if (differences == 0)
    pc::resultdone("verified");
  else
    pc::resultfailed(pc::resulttext("compare at %04Xh (%u difference%s)", first, differences,
                                    differences == 1 ? "" : "s"));
}

// One programming cycle: erase, load and write, verify. True when the
// verify pass asks for another cycle.
bool programmingcycle() {
  run.comperror = 0;
  // Results noted by an earlier cycle are dropped, so the report describes the last cycle only.
  pc::resultclear();
  // The preload is done ahead of the erase, while the chip is still unchanged.
  if (rs.dowrite || rs.docompare) preloadimage();
  ledon();
  pc::outputs("\n");
  if (rs.doerase) {
    pc::textattr(pc::yellow);
    pc::cprintf("Erasing\r\n");
    chiperase();
    pc::resultdone("erased");
  }
  // ESC is looked at between the steps, so a stop made here falls after the erase and before the
  // write.
  esccheck();
  if (rs.dowrite) {
    loadimage();
    pc::textattr(pc::lightmagenta);
    pc::cprintf("\rWriting - programming\r\n");
    writepass();
    pc::resultdone(pc::resulttext("%u bytes written",
                                  rs.forceall ? dev.devicesize : img.datalength));
  }
  esccheck();
  if (rs.docompare) {
    verifypass();
    if (run.comperror) {
      pc::textattr(pc::blink | pc::lightred);
      pc::cprintf("\rCompare error !!!\r\n");
    }
    // With /A3 the repeats go 2, 1, 0: the first two failing cycles return true and announce
    // cycles 2 and 3, and the third returns false even if it fails.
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
  // Only the highest lock bit asked for is looked at, and the lower ones are written before it:
  // /W3 alone writes 1, 2 and 3 in that order, and /W2 writes 1 and 2.
  if (rs.dolock3) {
    pc::cprintf("\rWriting PROGRAM LOCK BIT 3\r\n");
    writelock(1);
    writelock(2);
    writelock(3);
    pc::resultdone(is20pin() ? "lock bits 1, 2 written" : "lock bits 1, 2, 3 written");
  } else if (rs.dolock2) {
    pc::cprintf("\rWriting PROGRAM LOCK BIT 2\r\n");
    writelock(1);
    writelock(2);
    pc::resultdone("lock bits 1, 2 written");
  } else if (rs.dolock1) {
    pc::cprintf("\rWriting LOCK 1\r\n");
    writelock(1);
    pc::resultdone("lock bit 1 written");
  }
  esccheck();
}

void readtofile() {
  pc::textattr(pc::lightcyan);
  pc::cprintf("\rReading\r\n");
  readpass();
  // A read covers the whole part and saves all of it, with or without /F.
  saveimage(img.readbuffer, dev.devicesize);
  pc::resultdone(pc::resulttext("%u bytes read into %s", dev.devicesize, rs.filename));
}

void showsignature() {
  pc::textattr(pc::lightblue);
  pc::cprintf("\rReading signature\r\n");
  readsignature();
  // The wider type matches the %lX conversions below.
  unsigned long sig = chip.devicesig;
  pc::cprintf("\rSignature: 0%02lXh 0%02lXh 0%02lXh\r\n", sig >> 16, (sig >> 8) & 0xFF,
              sig & 0xFF);
  pc::resultdone(pc::resulttext("signature %02lXh %02lXh %02lXh", sig >> 16, (sig >> 8) & 0xFF,
                                sig & 0xFF));
}

void typecheck() {
  // /N clears this setting, and then the signature is not read here at all.
  if (!rs.checktype) return;
  readsignature();
  // A mismatch is a question and not a refusal; control goes on to the erase or write only after a
  // Y.
  if (chip.devicesig != expectedsig())
    askcontinue("\r\nType of device doesn't match, continue anyway (Y/N) ?\r\n", 1, 300,
                3000, 100, 100, 10, mismatchtext(chip.devicesig));
}

// One AT89C part: type check, programming cycles, lock bits, read to
// file, signature. The EPROM edition takes an ESC during the signature
// step as the answer to the READY prompt: no check after it.
void at89chip() {
  // The type is checked before the first cycle, so a wrong part can be turned down before it is
  // erased or written.
  typecheck();
  // All the work is in the condition: the loop runs until a cycle asks for no repeat. The lock
  // bits follow it, so they are written once and not in every cycle.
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
      // `if constexpr` drops this call from the main edition, where an EPROM row would get no work
      // done.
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
  // The hardware test replaces the normal run: it ends with code 0 before hwcheck() and the insert
  // prompt.
  if (rs.hwtest) {
    // The test waits for keys from a person watching the board, so batch mode is refused before
    // anything is switched.
    if (pc::batchmode()) {
      pc::resultreason("the hardware test (/H) needs someone at the board, not --batch");
      pc::reasonline(pc::outcome.reason);
      pc::progexit(rcusage);
    }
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
  // Counting starts at 1 because the repeat message shows the number after adding one, so the
  // first repeat is announced as cycle 2.
  run.cycle = 1;
  // ESC here leaves with code 2 before any work on a chip, and without the "Remove IC" prompt of
  // removeexit().
  if (pc::getch() == pc::esckey) {
    ledon();
    pc::progexit(rcesc);
  }

  for (;;) {
    chipwork();
    beep();
    pc::textattr(pc::lightgreen);
    pc::cprintf("\rREADY.   Remove IC and press SPACE (or change IC and press R) ...");
    // R or r handles another chip with the same settings; any other key, ESC included, ends the
    // loop.
    if (std::toupper(pc::getch()) != 'R') break;
  }
  pc::cprintf("\r\n");
  pc::normalcursor();
  pc::textattr(pc::lightgray);
  // The code reflects the last chip only: if the first fails its compare and a second, started
  // with R, passes, the run returns 0.
  pc::progexit(chipfailed() ? rccompare : rcok);
}
