// The EPROMs at their lines: the set-up of each type for reading and for
// programming, the pulse and the read back of each type, the byte walk
// with its four kinds, the check driver that lists every failing byte,
// and pulse programming with the user's pulse parameters.
#include "eprom/eprom.h"

#include "app/conops.h"
#include "app/settings.h"
#include "board/port.h"
#include "board/timing.h"
#include "catalog/catalog.h"
#include "image/image.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/runkeys.h"
#include "platform/timebase.h"


namespace {

// Every switch on the type names the microcontroller types too, so that a
// new type fails the build here; the cycle never runs them.

// The prog line doubles as A14 of the 27C256 and A15 of the 27C512; 0
// for the types whose address the chain carries whole.
uint32_t highboundary() {
  switch (dev.devicetype) {
    case type27c256:
      return 0x4000;
    case type27c512:
      return 0x8000;
    case type27c64:
    case type27c128:
    case type2716:
    case type2732:
    case type1051:
    case type2051:
    case type51:
    case type52:
    case type51v5:
    case type52v5:
    case type55:
    case type55v5:
    case type4051:
      return 0;
  }
  return 0;
}

// Before the byte at the boundary the top address line goes high.
void highaddress(uint32_t a) {
  uint32_t top = highboundary();
  if (top && (a >> 16) == 0 && a == top) progset();
}

// A pulse of t units of 10 us; one longer than the wait counts in one go
// is given in pieces, so it never comes out short.
void pulsewait(uint64_t t) {
  constexpr uint64_t most = 0x7FFFFFFF;
  for (; t > most; t -= most) wait10us(static_cast<int32_t>(most));
  wait10us(static_cast<int32_t>(t));
}

// The first edge of a pulse, written by edge. With --fast the pulse is
// timed on the clock from here: the time the write took effect at the
// latest, so that the pulse never comes out short.
uint64_t firstedge(void (*edge)()) {
  const uint64_t before = pc::clockns();
  edge();
  return pc::writtenby(before);
}

// The time between a pulse's edges: with --fast until t units after its
// first edge, whatever the writes inside it took, so the pulse is its
// requested length; otherwise the original's wait of t units, to which
// those writes add.
void pulsetime(uint64_t start, uint64_t t) {
  if (fasttiming()) pc::waituntil(start + t * 10000);
  else pulsewait(t);
}

// With --fast the data sheets' set-up before a pulse's first edge or hold
// after its second; the original has no wait there.
void edgetime() {
  if (fasttiming()) pc::delayus(fastwait::edgeus);
}

// The outside supply switched by M2 settles: on (the original's 50 ms for
// the whole write of a 2716), or off and discharged.
void extsettle(bool on, bool whole) {
  if (fasttiming()) pc::delayus(on ? fastwait::extonus : fastwait::extoffus);
  else if (whole) pc::delayms(50);
  else wait10us(on ? 5 : 50);
}

// Reading: outputs enabled, the chip's supply at its read level, the top
// address line for where the walk starts.
void readsetup(uint32_t start) {
  poweron();
  dataoutres();
  switch (dev.devicetype) {
    case type27c64:
    case type27c128:
      progset();
      setmode(0);
      xtres();
      return;
    case type27c256:
      if (start < 0x4000) progres(); else progset();
      setmode(0);
      xtres();
      return;
    case type27c512:
      if (start < 0x8000) progres(); else progset();
      setmode(0);
      uppres();
      xtres();
      return;
    case type2716:
      setmode(0);
      upp5set();
      progres();
      xtres();
      return;
    case type2732:
      setmode(0);
      uppres();
      progres();
      return;
    case type1051:
    case type2051:
    case type51:
    case type52:
    case type51v5:
    case type52v5:
    case type55:
    case type55v5:
    case type4051:
      return;
  }
}

}  // namespace

// Programming, once per write: the 27C64, 27C128 and 27C256 stay at
// 12.5 V throughout, the 27C512 and 2732 wait at 5 V for their pulses,
// the 2716 takes the outside supply for the whole write.
void writesetup() {
  poweron();
  switch (dev.devicetype) {
    case type27c64:
    case type27c128:
      setmode(0);
      xtset();
      progset();
      uccuppon();
      return;
    case type27c256:
      setmode(1);
      xtset();
      progres();
      uccuppon();
      return;
    case type27c512:
      setmode(0);
      xtset();
      progres();
      dev.upp5v = 1;
      uccuppon();
      return;
    case type2716:
      setmode(0);
      xtset();
      progres();
      uppoff();
      setmode(2);
      extsettle(true, true);
      return;
    case type2732:
      setmode(0);
      progset();
      dev.upp5v = 1;
      uccuppon();
      return;
    case type1051:
    case type2051:
    case type51:
    case type52:
    case type51v5:
    case type52v5:
    case type55:
    case type55v5:
    case type4051:
      return;
  }
}

namespace {

// One pulse of t units, from driving the data to releasing it. The
// 27C512 gets 12.5 V only inside the pulse; after its final pulse Upp
// stays up until the final read back takes it off.
void pulse(uint64_t t, bool final) {
  dataoutset();
  uint64_t start = 0;
  switch (dev.devicetype) {
    case type27c64:
    case type27c128:
      edgetime();
      start = firstedge(progres);
      pulsetime(start, t);
      progset();
      edgetime();
      break;
    case type27c256:
      // /E is the mode line M1, whose edges are latch strobes of the
      // chain. With --fast the mode value after the pulse is shifted in
      // while it runs and latched at its end, so the chain's transfer
      // does not lengthen it.
      if (fasttiming()) {
        const uint64_t valid = pc::clockns();
        shiftmode(0);
        pc::waituntil(valid + fastwait::edgeus * 1000);
        start = firstedge(chainlatch);
        shiftmode(1);
        pulsetime(start, t);
        chainlatch();
        edgetime();
      } else {
        setmode(0);
        pulsewait(t);
        setmode(1);
      }
      break;
    case type27c512:
      dev.upp5v = 0;
      uppon();
      start = firstedge(xtres);
      pulsetime(start, t);
      xtset();
      dev.upp5v = 1;
      edgetime();
      if (!final) uppoff();
      break;
    case type2716:
      edgetime();
      start = firstedge(progset);
      pulsetime(start, t);
      progres();
      edgetime();
      break;
    case type2732:
      uppoff();
      setmode(2);
      extsettle(true, false);
      start = firstedge(progres);
      pulsetime(start, t);
      progset();
      edgetime();
      setmode(0);
      extsettle(false, false);
      break;
    case type1051:
    case type2051:
    case type51:
    case type52:
    case type51v5:
    case type52v5:
    case type55:
    case type55v5:
    case type4051:
      break;
  }
  dataoutres();
}

// The byte just programmed. The 27C512 verifies with VPP removed and
// goes back to 5 V after its final read back.
uint8_t readback(bool final) {
  uint8_t b = 0;
  switch (dev.devicetype) {
    case type27c64:
    case type27c128:
    case type27c256:
    case type2716:
      xtres();
      b = datain();
      xtset();
      return b;
    case type27c512:
      if (final) uppoff();
      xtres();
      b = datain();
      xtset();
      if (final) uppon();
      return b;
    case type2732:
      progres();
      b = datain();
      progset();
      return b;
    case type1051:
    case type2051:
    case type51:
    case type52:
    case type51v5:
    case type52v5:
    case type55:
    case type55v5:
    case type4051:
      return b;
  }
  return b;
}

void writeend() {
  switch (dev.devicetype) {
    case type2716:
      uppoff();
      setmode(0);
      extsettle(false, true);
      return;
    case type2732:
    case type27c64:
    case type27c128:
    case type27c256:
    case type27c512:
    case type1051:
    case type2051:
    case type51:
    case type52:
    case type51v5:
    case type52v5:
    case type55:
    case type55v5:
    case type4051:
      uppres();
      return;
  }
}

// The byte against what the kind expects; false on a failure.
bool evaluate(walkkind kind, uint16_t a, uint8_t b, uint8_t& expected) {
  switch (kind) {
    case walkread:
      work.epromimage[a] = b;
      return true;
    case walkblank:
      expected = 0xFF;
      return b == 0xFF;
    case walkprogrammable:
      expected = work.epromimage[a];
      return (expected & ~b) == 0;
    case walkcompare:
      expected = work.epromimage[a];
      return b == expected;
  }
  return true;
}

}  // namespace

int epromwalk(uint32_t start, uint32_t end, walkkind kind) {
  int failed = 0;
  readsetup(start);
  for (uint32_t a = start; a < end; a++) {
    highaddress(a);
    chain.chainaddr = static_cast<uint16_t>(a);
    chainsend();
    pc::cprintf("\r%04Xh", static_cast<unsigned>(chain.chainaddr));
    uint8_t b = datain();
    uint8_t expected = 0;
    if (!evaluate(kind, chain.chainaddr, b, expected)) {
      ep.failaddr = a;
      ep.failfound = b;
      ep.failexpected = expected;
      failed = 1;
    }
    // The failing byte is polled too; a Ctrl-Q there keeps the failure.
    if (ctrlqpoll() || failed) break;
  }
  pc::cprintf("\r");
  poweroff();
  return failed;
}

// Each failing byte restarts the walk after it, set-up and all. When no
// repeat follows, the first failure waits for a key.
void epromcheck(uint32_t end, walkkind kind) {
  uint32_t from = 0;
  ep.failcount = 0;
  while (epromwalk(from, end, kind)) {
    if (ep.failcount++ == 0) ep.firstfail = ep.failaddr;
    pc::textattr(pc::lightred);
    pc::cprintf("\r%04Xh", static_cast<unsigned>(ep.failaddr & 0xFFFF));
    pc::cprintf(":   Expected: %02Xh Found: %02Xh\r\n", ep.failexpected, ep.failfound);
    if (!run.comperror) {
      run.comperror = 1;
      if (repeatallowed()) {
        sweep(1, 2000, 5000, 100, 100, 3);
      } else {
        sweep(2, 300, 3000, 100, 100, 10);
        pc::textattr(pc::lightgray);
        pc::cprintf("\rAny key...\r");
        pc::getch();
        pc::cprintf("\r            \r");
      }
    }
    if (!pc::listingkey()) return;
    from = ep.failaddr + 1;
  }
}

uint32_t workend() { return rs.forceall ? dev.epromsize : ep.datalength; }

void epromblanktest() { epromcheck(dev.epromsize, walkblank); }

void epromreadout() { epromwalk(0, dev.epromsize, walkread); }

// Pulses of pulselength tenths of a millisecond until the byte reads back
// right, at most maxpulses; then the over-programming pulse of n times
// pulselength times lastpulsefactor; the final read back decides.
void epromwrite() {
  const uint32_t end = workend();
  writesetup();
  ep.maxused = 0;
  ep.maxtime = 0;
  const uint64_t looppulse = static_cast<uint64_t>(rs.pulselength) * 10;
  for (uint32_t a = 0; a < end; a++) {
    highaddress(a);
    chain.chainaddr = static_cast<uint16_t>(a);
    uint8_t b = work.epromimage[chain.chainaddr];
    pc::cprintf("\r%04lXh ", static_cast<unsigned long>(a));
    if (b == 0xFF) continue;
    setdata(b);
    int16_t n = 0;
    while (n < rs.maxpulses) {
      pulse(looppulse, false);
      uint8_t got = readback(false);
      n++;
      if (got == b) break;
    }
    if (n > ep.maxused) {
      ep.maxused = n;
      ep.maxtime = static_cast<int16_t>(n * rs.pulselength);
    }
    maxtrunning(ep.maxtime);
    if (rs.lastpulsefactor != 0)
      pulse(static_cast<uint64_t>(n) * looppulse * static_cast<uint64_t>(rs.lastpulsefactor),
            true);
    uint8_t got = readback(true);
    if (got != b) {
      pc::textattr(pc::lightred);
      pc::cprintf("\r\n%04X: Expected: %02X  Found: %02X\r\n",
                  static_cast<unsigned>(chain.chainaddr), b, got);
      sweep(2, 300, 3000, 100, 100, 10);
      ep.cycleok = 0;
      ep.failaddr = a;
      ep.failexpected = b;
      ep.failfound = got;
      break;
    }
    if (ctrlqpoll()) break;
  }
  pc::cprintf("\r");
  pc::clreol();
  maxtclosing(ep.maxtime);
  writeend();
  dataoutres();
  poweroff();
}
