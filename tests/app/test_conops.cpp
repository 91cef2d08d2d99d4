// The console operations: the two sounds and how a waiting key cuts them
// short, the ESC check, the way out with its prompt, the hardware test's
// key, the break and terminate handlers.
#include <string>

#include "app/conops.h"
#include "apptest.h"
#include "board/port.h"

namespace {

using apptest::apptest;

constexpr const char* removeprompt = "Remove IC and press space ...\r\n";

class conops : public apptest {
 protected:
  // The socket powered as for programming, for the handlers to switch off.
  void powered() {
    setports(0x378);
    poweron();
  }
  // The report line key=value of the simulated machine, once ended.
  std::string report(const char* key) {
    return testkit::reportvalue(contents(path("report")), key, "?");
  }
};

struct sweepcase {
  int count, low, high, up, down, ms;
  unsigned tones;
};

// Every sweep the programs play, and the tone count it takes.
const sweepcase sweeps[] = {
  {1, 300, 3000, 100, 100, 10, 56},
  {1, 1000, 3000, 40, 60, 7, 51 + 34},
  {1, 2000, 5000, 100, 100, 3, 62},
  {2, 300, 3000, 100, 100, 10, 112},
  {5, 500, 4000, 500, 500, 4, 80},
  {5, 100, 3000, 10, 20, 1, 5 * (291 + 146)},
};

TEST_F(conops, sweeps) {
  for (const sweepcase& s : sweeps) {
    for (int16_t quiet : {0, 1}) {
      SCOPED_TRACE(std::to_string(s.low) + (quiet ? " quiet" : ""));
      startsim();
      rs.quiet = quiet;
      uint64_t t0 = sim::now();
      sweep(s.count, s.low, s.high, s.up, s.down, s.ms);
      uint64_t took = sim::now() - t0;
      unsigned want = quiet ? 0 : s.tones;
      // Each tone sounds for its milliseconds, on the machine's clock.
      EXPECT_GE(took, uint64_t{want} * s.ms * 1000000);
      EXPECT_LT(took, uint64_t{want} * s.ms * 1000000 + 1000000);
      EXPECT_EQ(tones(), want);
    }
  }
}

TEST_F(conops, keycutsthesweepandstays) {
  keys({'y'});
  sweep(5, 100, 3000, 10, 20, 1);
  // One tone up and one down, then no further round.
  ASSERT_TRUE(pc::kbhit());
  sweep(1, 300, 3000, 100, 100, 10);
  EXPECT_EQ(pc::getch(), 'y');
  EXPECT_FALSE(pc::kbhit());
  EXPECT_EQ(tones(), 4u);
}

TEST_F(conops, beep) {
  uint64_t t0 = sim::now();
  beep();
  EXPECT_GE(sim::now() - t0, 50000000u);
  rs.quiet = 1;
  beep();
  EXPECT_EQ(tones(), 1u);
}

TEST_F(conops, esccheck) {
  esccheck();
  keys({'x'});
  esccheck();
  EXPECT_FALSE(pc::kbhit());
  keys({'x', 'z'});
  esccheck();
  ASSERT_TRUE(pc::kbhit());
  EXPECT_EQ(pc::getch(), 'z');
  EXPECT_EQ(output(), "");

  powered();
  keys({pc::esckey, ' '});
  EXPECT_EQ(endcode([] { esccheck(); }), rcesc);
  EXPECT_EQ(output(), std::string("\a\n\rTERMINATED\n\r") + removeprompt);
  EXPECT_EQ(pc::textattrnow(), pc::white);
  EXPECT_FALSE(pc::kbhit());
  EXPECT_EQ(tones(), 1u);
  EXPECT_EQ(report("ucc"), "0");
  EXPECT_EQ(report("upp"), "off");
  EXPECT_EQ(report("led"), "off");
}

TEST_F(conops, removeexitwaitsforakeyeveninquiet) {
  rs.quiet = 1;
  setports(0x378);
  ledon();
  keys({'k', 'l'});
  EXPECT_EQ(endcode([] { removeexit(3); }), 3);
  EXPECT_EQ(output(), removeprompt);
  EXPECT_EQ(pc::getch(), 'l');
  EXPECT_EQ(work.epromblock, nullptr);
  EXPECT_EQ(tones(), 0u);
  EXPECT_EQ(report("led"), "off");
}

TEST_F(conops, stepkey) {
  keys({'a', pc::extkey, pc::esckey});
  EXPECT_EQ(stepkey(), 'a');
  EXPECT_EQ(stepkey(), pc::extkey);
  EXPECT_EQ(endcode([] { stepkey(); }), rcusage);
  EXPECT_EQ(output(), "\a\nTERMINATED\n");
}

TEST_F(conops, breakhandler) {
  powered();
  keys({' '});
  EXPECT_EQ(endcode([] { breakhandler(); }), rcbreak);
  EXPECT_EQ(output(), std::string("\r\nVole, don't press CTRL BREAK !!!    ( Use Escape ! )\r\n") +
                          removeprompt);
  // The key cut the sweep short, then answered the prompt.
  EXPECT_EQ(tones(), 2u + 1u);
  EXPECT_EQ(report("ucc"), "0");
  EXPECT_EQ(report("upp"), "off");
}

TEST_F(conops, terminatehandlerendsatonce) {
  powered();
  keys({'k'});
  EXPECT_EQ(endcode([] { terminatehandler(128 + 15); }), 128 + 15);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(pc::getch(), 'k');
  EXPECT_EQ(work.epromblock, nullptr);
  EXPECT_EQ(tones(), 0u);
  EXPECT_EQ(report("ucc"), "0");
  EXPECT_EQ(report("upp"), "off");
}

}  // namespace
