// The EPROM chip cycle around the walks and the write: the Ctrl-Q poll,
// the loading of the image, the steps of one cycle with its repeats, and
// the read to file.
#include "app/conops.h"
#include "app/settings.h"
#include "board/port.h"
#include "catalog/catalog.h"
#include "eprom/eprom.h"
#include "image/image.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/outcome.h"
#include "platform/timebase.h"

// A key that is not Ctrl-Q goes back into the buffer for the next ESC
// check, but only once: seen again, it is dropped, so that a Ctrl-Q typed
// after it still reaches the poll. ESC stays in the buffer until an ESC
// check takes it: dropped, it would let a long write run on to READY.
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
  if (key != ep.lastkey || key == pc::esckey) pc::ungetch(key);
  ep.lastkey = key;
  return false;
}

namespace {

void readtoepromfile() {
  pc::textattr(pc::lightcyan);
  pc::cprintf("\rReading\r\n");
  epromreadout();
  saveimage(work.epromimage, dev.epromsize);
  pc::resultdone(pc::resulttext("%u bytes read into %s", dev.epromsize, rs.filename));
}

// One pass of steps 1 to 8; true when a compare error asks for another.
// The check that failed, its first address and how many bytes failed.
void checkfailed(const char* what, const char* many, const char* one) {
  pc::resultfailed(pc::resulttext("%s at %04Xh (%u %s)", what, ep.firstfail, ep.failcount,
                                  ep.failcount == 1 ? one : many));
}

bool epromcycle() {
  run.comperror = 0;
  pc::resultclear();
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
      checkfailed("blank test", "bytes not FFh", "byte not FFh");
    } else {
      pc::resultdone("blank");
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
      checkfailed("programmability test", "bytes cannot be programmed", "byte cannot be programmed");
    } else {
      pc::textattr(pc::lightmagenta);
      pc::cprintf("\rWriting - programming\r\n");
      epromwrite();
      if (ep.cycleok)
        pc::resultdone(pc::resulttext("%u bytes written", workend()));
      else
        pc::resultfailed(pc::resulttext("write at %04Xh (%02Xh programmed, %02Xh read back)",
                                        ep.failaddr, ep.failexpected, ep.failfound));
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
    checkfailed("compare", "differences", "difference");
  } else {
    pc::resultdone("verified");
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

void loadepromimage() { ep.datalength = loadinto(true); }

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
