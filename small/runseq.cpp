// The small edition's main line: start-up, the port and its banner, the
// refusals, the hardware test or the presence test, "Insert IC", then the
// cycle (erase, load and write, compare with repeats), lock bits, read
// to file, signature and the READY prompt.
#include "small/runseq.h"

#include <cstdio>
#include <string>

#include "platform/bios.h"
#include "platform/breaks.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/ioport.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/progexit.h"
#include "platform/runkeys.h"
#include "platform/timebase.h"
#include "small/at89.h"
#include "small/conops.h"
#include "small/detect.h"
#include "small/hwtest.h"
#include "small/image.h"
#include "small/port.h"
#include "small/settings.h"
#include "platform/outcome.h"

namespace kandip {


namespace {

// A repeat needs the full erase, write and compare run. compare() and cycle() both ask before the
// count goes down, so they get the same answer for one mismatch.
bool repeatallowed() {
  return rs.doerase && rs.dowrite && rs.docompare && !rs.doread && rs.repeats > 0;
}

// Ask again after a load, which may change datalength. With forceall the bytes past the file's end
// count too, as the FFh the buffer holds there.
uint16_t worklength() { return rs.forceall ? rs.devicesize : img.datalength; }

// On the simulator the socket takes the part the size names, unless
// --sim-chip chose one.
void simchip() {
  std::string msg;
  if (pc::devicechosen(rs.devicesize == 1024 ? "AT89C1051" : "AT89C2051", msg)) return;
  pc::errprintf("%s\n", msg.c_str());
  pc::resultreason(msg);
  pc::progexit(rcusage);
}

// Does not return when portnumber is 0, so the steps after it can rely on a chosen port.
void banner() {
  pc::textattr(pc::white);
  pc::cprintf("\n\rKandip Programmer V ");
  pc::cprintf("1.5 ");
  pc::cprintf("              Port: LPT%1d  (%03Xh)\n\r", rs.portnumber, rs.portbase);
  if (rs.portnumber != 0) return;
  pc::textattr(pc::lightred);
  pc::cprintf("\a\nCann't find LPT port with programmer !  Abort...\r\n");
  pc::resultreason("no LPT port with the programmer");
  pc::noporthint();
  pc::textattr(pc::lightgray);
  pc::progexit(rcusage);
}

// There is one filename for both directions: a read saves to it, while write and compare load from
// it.
void conflicts() {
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

// A port given by /Pn gets its first test here, since portsearch() takes it untested. Either way
// looptest() ends with the socket powered down.
void presencecheck() {
  if (looptest()) return;
  pc::textattr(pc::lightred);
  pc::cprintf("\n\aHW error, check connecting and power supply.\n\r");
  pc::resultreason("the programmer does not answer (HW error)");
  ledon();
  pc::progexit(rcfail);
}

void compare() {
  // After a write the image is still in the buffer; loading again would read the file a second
  // time.
  if (!rs.dowrite) loadforcompare(worklength());
  // Taken after the load: a 300-byte file lowers datalength from 2048 to 300, and only those bytes
  // are compared unless forceall is set.
  uint16_t n = worklength();
  uint32_t first = 0, differences = 0;
  pc::textattr(pc::lightcyan);
  pc::cprintf("\rReading              \r\n");
  readpass(n);
  pc::cprintf("\rComparing            \r\n");
  for (uint16_t a = 0; a < n; a++) {
    pc::cprintf("\rAddress: %04Xh", a);
    if (img.imagebuffer[a] == img.readbuffer[a]) continue;
    if (differences++ == 0) first = a;
    pc::textattr(pc::lightred);
    pc::cprintf("\rAddress: %04Xh", a);
    pc::cprintf(":   Expected: %02Xh Found: %02Xh\r\n", img.imagebuffer[a], img.readbuffer[a]);
    if (!run.comperror) {
      run.comperror = 1;
      // With a repeat to come, one mismatch is enough and the count stays at 1. Otherwise the
      // listing goes on after a key.
      if (repeatallowed()) {
        sweep(1, 2000, 5000, 100, 100, 3);
        break;
      }
      sweep(2, 300, 3000, 100, 100, 10);
      pc::textattr(pc::lightgray);
      pc::cprintf("\rAny key...\r");
      pc::getch();
    }
    if (!pc::listingkey()) break;
  }
  if (differences == 0)
    pc::resultdone("verified");
  else
    pc::resultfailed(pc::resulttext("compare at %04Xh (%u difference%s)", first, differences,
                                    differences == 1 ? "" : "s"));
}

// One cycle: erase, load and write, compare. True when a repeat follows.
bool cycle() {
  // Cleared per cycle, so the exit code reflects the last compare only: a mismatch in cycle 1 and
  // a match in cycle 2 end with 0.
  run.comperror = 0;
  pc::resultclear();
  // The loads clear the preloaded flag, so each repeat reads the file afresh, still ahead of its
  // erase.
  if (rs.dowrite || rs.docompare) preloadimage();
  ledon();
  pc::outputs("\n");
  if (rs.doerase) {
    pc::textattr(pc::yellow);
    pc::cprintf("Erasing\r\n");
    chiperase();
    pc::resultdone("erased");
  }
  esccheck();
  if (rs.dowrite) {
    loadforwrite();
    pc::textattr(pc::lightmagenta);
    pc::cprintf("\rWriting - programming\r\n");
    writepass(worklength());
    pc::resultdone(pc::resulttext("%u bytes written", worklength()));
  }
  esccheck();
  if (rs.docompare) {
    compare();
    if (run.comperror) {
      pc::textattr(pc::blink | pc::lightred);
      pc::cprintf("\rCompare error !!!\r\n");
    }
    if (repeatallowed() && run.comperror) {
      // With repeats at 2 there are at most three cycles; in the third the count is 0, so a
      // mismatch is listed in full.
      rs.repeats--;
      pc::textattr(pc::white);
      run.cycle++;
      pc::cprintf("\rRepeating - %d.cycle\r", run.cycle);
      return true;
    }
    pc::textattr(pc::lightgray);
  }
  esccheck();
  return false;
}

// LOCK 2 includes LOCK 1, written first, so dolock1 makes no difference when dolock2 is set.
void lockbits() {
  if (rs.dolock2) {
    pc::textattr(pc::lightmagenta);
    pc::cprintf("\rWriting LOCK 2\r\n");
    writelock(modelock1);
    writelock(modelock2);
    pc::resultdone("lock bits 1, 2 written");
  } else if (rs.dolock1) {
    pc::textattr(pc::lightmagenta);
    pc::cprintf("\rWriting LOCK 1\r\n");
    writelock(modelock1);
    pc::resultdone("lock bit 1 written");
  }
  esccheck();
}

void readtofile() {
  pc::textattr(pc::lightcyan);
  pc::cprintf("\rReading\r\n");
  readpass(rs.devicesize);
  // The overwrite or append question comes only now, after the chip has been read; refusing it
  // ends the run there.
  saveimage(img.readbuffer, rs.devicesize);
  pc::resultdone(pc::resulttext("%u bytes read into %s", rs.devicesize, rs.filename));
}

}  // namespace

void programmain(int argc, char** argv) {
  // Set before a port is known: until setports() runs, dataport is 0 and the handlers skip the
  // power-off.
  pc::setbreakhandler(breakhandler);
  pc::setterminatehandler(terminatehandler);
  pc::delayms(10);
  parsecommandline(argc, argv);
  pc::resultpart(rs.devicesize == 1024 ? "AT89C1051" : "AT89C2051");
  simchip();
  portsearch();
  banner();
  conflicts();
  fillbuffers();
  // portsearch() writes nothing to a port given by /Pn, so this brings both latch strobes to their
  // idle 1 before the first latch load.
  pc::outportb(brd.ctrlport, brd.ctrlshadow);
  // Placed before the presence check, so a board that fails it can still be stepped through line
  // by line.
  if (rs.hwtest) {
    if (pc::batchmode()) {
      pc::resultreason("the hardware test (/T) needs someone at the board, not --batch");
      pc::reasonline(pc::outcome.reason);
      pc::progexit(rcusage);
    }
    hwtest();
    pc::progexit(rcok);
  }
  presencecheck();

  pc::textattr(pc::lightgreen);
  pc::cprintf("Insert IC and press space ...");
  beep();
  run.cycle = 1;
  // The socket is already off after the presence check, so ESC only has to light the LED and
  // leave.
  if (pc::getch() == pc::esckey) {
    ledon();
    pc::progexit(rcesc);
  }

  // Each true return has used up one repeat, so the loop ends.
  while (cycle()) {
  }
  lockbits();
  if (rs.doread) readtofile();
  esccheck();
  if (rs.dosignature) {
    pc::textattr(pc::lightblue);
    pc::cprintf("\rReading signature\r\n");
    readsignature();
  }
  ledoff();
  beep();
  pc::textattr(pc::lightgreen);
  pc::cprintf("\rREADY.   Remove IC and press space ...");
  pc::getch();
  ledon();
  pc::textattr(pc::lightgray);
  pc::cprintf("\r\n");
  pc::progexit(run.comperror ? rccompare : rcok);
}

}  // namespace kandip
