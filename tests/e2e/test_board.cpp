// Finding the board, the hardware check, the /H line test, the time
// constant and the quiet switch, end to end on the simulated PC.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

// Plays terminal sessions against simulated machines that differ in their ports, faults and
// switches. Each test builds its arguments with args(), waits for a prompt before it sends the key
// that answers it, then checks the exit code and the collected screen text. Waiting first keeps
// keys and prompts in step. The two hardware-test cases share hwprompts() for the expected
// sequence and walkhwtest() to step through it. Some tests also read the simulator's report once
// the program has ended.
class Board : public simrun {};

TEST_F(Board, PortSearchAndNotFound) {
  struct row {
    const char* ports;
    const char* dos;
    const char* portline;
    bool found;
    // Shows which board was used: with two boards, /P1 picks the one without the chip and reads
    // 0FFh three times, while the search picks LPT2 and reads the real signature.
    const char* signature;  // the chip sits on the highest board
  } rows[] = {
      {"board,board", "/S", "Port: LPT2  (278h)", true, "01Eh 021h 0FFh"},
      {"board,empty,empty,board", "/S", "Port: LPT4  (2BCh)", true, "01Eh 021h 0FFh"},
      {"empty,board", "/S", "Port: LPT2  (278h)", true, "01Eh 021h 0FFh"},
      {"none,none,none,none", "/S", "Port: LPT0  (000h)", false, ""},
      {"empty,empty", "/S", "Port: LPT0  (378h)", false, ""},
      {"board", "/P2", "Port: LPT0  (000h)", false, ""},
      {"board,board", "/P1", "Port: LPT1  (378h)", true, "0FFh 0FFh 0FFh"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.ports) + " " + r.dos);
    // /S is added to every row, so the /P1 row reads a signature too.
    ptyrun p(args("AT89C2051", {r.dos, "/S", "/N"}, {std::string("--sim-ports=") + r.ports}));
    ASSERT_TRUE(p.waitfor(r.portline)) << p.text();
    if (r.found) {
      ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
      p.send(" ");
      ASSERT_TRUE(p.waitfor("READY."));
      p.send(" ");
      EXPECT_EQ(p.finish(), 0);
      EXPECT_NE(p.text().find(std::string("Signature: ") + r.signature), std::string::npos)
          << p.text();
    } else {
      ASSERT_TRUE(p.waitfor("Cann't find LPT port with programmer !  Abort...")) << p.text();
      EXPECT_EQ(p.finish(), 1);
      // The run must give up before it asks for a chip.
      EXPECT_EQ(p.text().find("Insert IC"), std::string::npos);
    }
  }
}

TEST_F(Board, HwErrorOnAPortWithoutABoard) {
  struct row {
    const char* machine;
    const char* dos;
  } rows[] = {
      {"--sim-ports=empty", "/P1"},
      {"--sim-fault=nopower", "/P1"},
      {"--sim-fault=noboard", "/P1"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.machine);
    // With the port given by /P1 the failure is a hardware error with code 3, not the failed
    // search's code 1.
    ptyrun p(args("AT89C2051", {r.dos}, {r.machine}));
    ASSERT_TRUE(p.waitfor("Port: LPT1  (378h)")) << p.text();
    ASSERT_TRUE(p.waitfor("HW error, check connecting and power supply.")) << p.text();
    ASSERT_TRUE(p.waitfor("Remove IC and press space ..."));
    p.send(" ");
    EXPECT_EQ(p.finish(), 3);
  }
}

// Every text of /H that waits for a key, in order. The data walk shows
// In = Out on a working board and the floating line (00) without one.
std::vector<std::string> hwprompts(bool board) {
  std::vector<std::string> v = {
      "ledon", "ledoff", "uccset", "upp5set", "upp12set", "upp12.5set", "uppres", "uccres",
      "xtset (INC)", "xtres", "progset", "progres", "setmode 1 M1", "setmode 2 M2",
      "setmode 4 M3", "setmode 8 M4", "setmode 0", "dataoutset"};
  char line[64];
  for (int k = 0; k < 8; ++k) {
    // For k = 3 this gives "Out: 08  In: 08   D3" with a board and "In: 00" without one.
    std::snprintf(line, sizeof line, "    Out: %02x  In: %02x   D%d", 1 << k, board ? 1 << k : 0,
                  k);
    v.push_back(line);
  }
  v.push_back("dataoutres");
  for (int k = 0; k < 16; ++k) {
    // One address bit at a time, from 0001 for A0 to 8000 for A15.
    std::snprintf(line, sizeof line, "    Adr: %04x   A%d", 1 << k, k);
    v.push_back(line);
  }
  v.push_back("DATA In: ");
  for (const char* s : {"uccset (for FLASH)", "xtset (INC)", "progset", "xtres", "progres",
                        "uccres"})
    v.push_back(s);
  return v;
}

// Answers each prompt with a space up to the one named (all when empty).
void walkhwtest(ptyrun& p, bool board, const std::string& upto = "") {
  // A failed ASSERT here leaves only this helper; the calling test carries on.
  ASSERT_TRUE(p.waitfor("T E S T  !")) << p.text();
  for (const std::string& prompt : hwprompts(board)) {
    ASSERT_TRUE(p.waitfor(prompt)) << prompt << "\n" << p.text();
    // Returns before answering, so the caller chooses the key for this step. A name that matches
    // no prompt walks the whole test.
    if (prompt == upto) return;
    p.send(" ");
  }
  ASSERT_TRUE(p.waitfor("END T E S T  !")) << p.text();
}

TEST_F(Board, HardwareTestWalksEveryStep) {
  for (bool board : {true, false}) {
    SCOPED_TRACE(board ? "board" : "no board");
    std::vector<std::string> m;
    // Even without power /H must run to its end with code 0 and no "HW error", unlike a normal
    // start on such a port.
    if (!board) m.push_back("--sim-fault=nopower");
    ptyrun p(args("none", {"/H", "/P1"}, m));
    walkhwtest(p, board);
    EXPECT_EQ(p.finish(), 0);
    EXPECT_EQ(p.text().find("HW error"), std::string::npos);
  }
}

TEST_F(Board, EscAtAHardwareTestStep) {
  // At "uppres" Ucc is on and Upp at 12.5 V: switched off before the end.
  for (const char* at : {"ledon", "upp12set", "uppres", "setmode 4 M3", "DATA In: "}) {
    SCOPED_TRACE(at);
    ptyrun p(args("none", {"/H"}));
    walkhwtest(p, true, at);
    p.send("\x1b");
    ASSERT_TRUE(p.waitfor("TERMINATED")) << p.text();
    EXPECT_EQ(p.finish(), 1);
    EXPECT_EQ(p.text().find("Remove IC"), std::string::npos);
    // Checked inside the loop because each run uses the same report path.
    expectclean();
  }
}

TEST_F(Board, BareTShowsTheSameNumberTwice) {
  ptyrun p(args("AT89C2051", {"/T", "/N"}));
  ASSERT_TRUE(p.waitfor("Time constant for 10 \xC2\xB5s: ")) << p.text();
  ASSERT_TRUE(p.waitfor("Insert IC"));
  // ESC at the insert prompt ends the run with 2, so no chip work is needed to see the constant.
  p.send("\x1b");
  EXPECT_EQ(p.finish(), 2);
  std::string t = p.text();
  auto at = t.find("Time constant for 10 \xC2\xB5s: ");
  // Different start values, so that two numbers that were never read cannot compare equal.
  int a = -1, b = -2;
  ASSERT_EQ(std::sscanf(t.c_str() + at, "Time constant for 10 \xC2\xB5s: %d, setting: %d", &a, &b),
            2);
  EXPECT_EQ(a, b);
  EXPECT_GT(a, 0);

  // An explicit /T0 must show up as the setting, zero included.
  ptyrun q(args("AT89C2051", {"/T0", "/N"}));
  ASSERT_TRUE(q.waitfor("Insert IC"));
  q.send("\x1b");
  EXPECT_EQ(q.finish(), 2);
  EXPECT_NE(q.text().find(", setting: 0"), std::string::npos) << q.text();

  // Without /T the constant must not be mentioned at all.
  ptyrun r(args("AT89C2051", {"/N"}));
  ASSERT_TRUE(r.waitfor("Insert IC"));
  r.send("\x1b");
  EXPECT_EQ(r.finish(), 2);
  EXPECT_EQ(r.text().find("Time constant"), std::string::npos);
}

TEST_F(Board, QuietMakesNoTone) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "/Q" : "sound");
    std::vector<std::string> dos = {"/S"};
    if (quiet) dos.push_back("/Q");
    // /N is left out here, since the type check has to run for the question to appear.
    ptyrun p(args("AT89C4051", dos));  // the wrong type: a sweep, then the question
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("(Y/N) ?"));
    p.send("y");
    ASSERT_TRUE(p.waitfor("READY."));
    p.send(" ");
    EXPECT_EQ(p.finish(), 0);
    // A report without this key gives -1, which fails both the quiet and the sound check.
    long tones = report().num("tones");
    if (quiet)
      EXPECT_EQ(tones, 0);
    else
      EXPECT_GT(tones, 2);
  }
}

}  // namespace
