// The run tables of veltro, veltro-eprom and kandip once more on the ppdev
// path: no --sim, the real port code talking to the stand-in for the
// kernel's driver, the simulated board behind it. The same keys give the
// same screen, the same chip and return code as on --sim; the socket is
// off and the port given back on every way out.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/ppdev/standin.h"

using namespace e2e;

namespace {

constexpr int hangup = -1;

// Wait for a text, then type keys, send a signal or hang the terminal up.
struct step {
  const char* wait;
  const char* keys;
  // 0 sends the keys, hangup (-1) hangs the terminal up, and another value is a signal number; the
  // keys are ignored in the last two cases.
  int signo = 0;
};

struct runcase {
  const char* name;
  const char* program;
  const char* chip;
  std::vector<std::string> dos;  // IMG and OUT stand for the image and the read file
  // Empty for none. The cases use "neverready" to keep a write at address 0000h, so that a key or
  // signal arrives at a known place.
  const char* fault;
  std::vector<step> steps;
  // A run ended by a signal gives 128 plus its number: SIGTERM is 15 and gives 143, SIGHUP is 1
  // and gives 129.
  int code;
  bool same;  // screen as on --sim (false: the text depends on timing)
};

struct outcome {
  int code = -1;
  std::string screen;
  std::string chip;
  std::string out;
};

const char* const veltro = VELTRO_BIN;
const char* const eprom = VELTRO_EPROM_BIN;
const char* const small = KANDIP_BIN;

class Runs : public ppdevrun {
 protected:
  // Apart from the ppdev run's directory, so that the chip files of the two runs cannot mix.
  tempdir simdir;

  // Both runs get the same full paths, so a file name on the screen cannot make the two differ.
  std::vector<std::string> dosargs(const runcase& c) const {
    std::vector<std::string> a;
    for (const std::string& s : c.dos)
      a.push_back(s == "IMG" ? file("prog.bin") : s == "OUT" ? file("out.bin") : s);
    return a;
  }

  outcome play(const runcase& c, const std::vector<std::string>& args, const options& o) {
    ptyrun p(c.program, args, o);
    for (const step& s : c.steps) {
      // EXPECT, because ASSERT needs a void function: a text that does not come is reported with
      // the screen so far, and the remaining steps are still played.
      EXPECT_TRUE(p.waitfor(s.wait)) << s.wait << "\n" << p.text();
      if (s.signo == hangup) {
        // The terminal goes only once the program is reading a key, so the hang-up meets it at the
        // prompt and not in the output before it.
        EXPECT_TRUE(p.waitkeyread());
        p.hangup();
      } else if (s.signo) {
        p.signal(s.signo);
      } else {
        p.send(s.keys);
      }
    }
    outcome r;
    r.code = p.finish();
    r.screen = p.text();
    return r;
  }

  outcome onppdev(const runcase& c) {
    portsetup s;
    s.ports = std::string(c.program) == small ? "small" : "board";
    s.chip = c.chip;
    s.fault = c.fault;
    outcome r = play(c, dosargs(c), through(s));
    r.chip = readfile(state());
    // Read and then removed, since onsim() reads the same path: a leftover would pass for the
    // result of the --sim run.
    r.out = readfile(file("out.bin"));
    ::remove(file("out.bin").c_str());
    return r;
  }

  outcome onsim(const runcase& c) {
    std::vector<std::string> a = {"--sim", "--sim-time=virtual",
                                  "--sim-state=" + simdir.file("chip.bin"),
                                  std::string("--sim-chip=") + c.chip};
    if (*c.fault) a.push_back(std::string("--sim-fault=") + c.fault);
    for (const std::string& s : dosargs(c)) a.push_back(s);
    options o;
    o.dir = simdir.path();
    outcome r = play(c, a, o);
    r.chip = readfile(simdir.file("chip.bin"));
    r.out = readfile(file("out.bin"));
    return r;
  }

  // Each case on the ppdev path, then (when its screen does not depend on
  // timing) on --sim: the same code, screen, chip and read file.
  void same(const std::vector<runcase>& cases) {
    // 256 bytes reach from 0000h to 00FFh, so a case that waits for address 0020h breaks in with
    // most of the write still to come.
    writefile(file("prog.bin"), pattern(256, 4));
    for (const runcase& c : cases) {
      SCOPED_TRACE(c.name);
      for (const char* f : {"chip.bin", "chip.bin.meta", "claims.txt", "report.txt", "out.bin"})
        ::remove(file(f).c_str());
      ::remove(simdir.file("chip.bin").c_str());
      ::remove(simdir.file("chip.bin.meta").c_str());
      const outcome real = onppdev(c);
      EXPECT_EQ(real.code, c.code) << real.screen;
      EXPECT_EQ(count("claim"), 1) << readfile(file("claims.txt"));
      expectclean();
      // The code, the claim and the state left behind are checked by now; a case that depends on
      // timing skips only the comparison.
      if (!c.same) continue;
      const outcome sim = onsim(c);
      EXPECT_EQ(real.screen, sim.screen);
      EXPECT_EQ(real.chip, sim.chip);
      EXPECT_EQ(real.out, sim.out);
    }
  }
};

const char* const insert = "Insert IC and press space ...";
const char* const ready = "READY.   Remove IC and press SPACE (or change IC and press R) ...";
const char* const smallready = "READY.   Remove IC and press space ...";
// Also the tail of smallready, so the text alone does not tell kandip's two endings apart; the
// return code does, 0 after READY and 3 after a file error.
const char* const removeic = "Remove IC and press space ...";

// During a write, ESC and Ctrl-C lead to the remove prompt and return 2 and 4, while SIGTERM and
// SIGHUP end the run with no further key.
TEST_F(Runs, VeltroAsOnTheSimulator) {
  same({
      {"typical x051", veltro, "AT89C2051", {"IMG", "/E", "/W", "/C", "/W2"}, "",
       {{insert, " "}, {ready, " "}}, 0, true},
      {"typical 40-pin", veltro, "AT89C52", {"IMG", "/E", "/W", "/C", "/W2", "/D4"}, "",
       {{insert, " "}, {ready, " "}}, 0, true},
      {"signature and read", veltro, "AT89C2051", {"/S", "/R", "OUT"}, "",
       {{insert, " "}, {ready, " "}}, 0, true},
      {"ESC at Insert IC", veltro, "AT89C2051", {"IMG", "/W"}, "", {{insert, "\x1b"}}, 2, true},
      {"file error", veltro, "AT89C2051", {"missing.bin", "/W"}, "",
       {{insert, " "}, {removeic, " "}}, 3, true},
      {"ESC while the chip is busy", veltro, "AT89C2051", {"IMG", "/E", "/W"}, "neverready",
       {{insert, " "}, {"Address: 0000h", "\x1b"}, {removeic, " "}}, 2, true},
      {"Ctrl-C in a write", veltro, "AT89C2051", {"IMG", "/W", "/Q"}, "",
       {{insert, " "}, {"Address: 0020h", "\x03"}, {removeic, " "}}, 4, false},
      {"SIGTERM in a write", veltro, "AT89C2051", {"IMG", "/W"}, "neverready",
       {{insert, " "}, {"Address: 0000h", "", SIGTERM}}, 128 + SIGTERM, true},
      {"SIGHUP in a write", veltro, "AT89C2051", {"IMG", "/W"}, "neverready",
       {{insert, " "}, {"Address: 0000h", "", SIGHUP}}, 128 + SIGHUP, true},
      {"hang-up at Insert IC", veltro, "AT89C2051", {"IMG", "/W"}, "",
       {{insert, "", hangup}}, 128 + SIGHUP, false},
  });
}

// The Ctrl-C case has no fault to stop the write, so the address reached when the key is taken can
// vary; its screen is therefore not compared.
TEST_F(Runs, EpromEditionAsOnTheSimulator) {
  same({
      {"eprom: typical x051", eprom, "AT89C2051", {"IMG", "/E", "/W", "/C", "/W2"}, "",
       {{insert, " "}, {ready, " "}}, 0, true},
      {"eprom: typical 40-pin", eprom, "AT89C52", {"IMG", "/E", "/W", "/C", "/D4"}, "",
       {{insert, " "}, {ready, " "}}, 0, true},
      {"eprom: ESC at Insert IC", eprom, "AT89C2051", {"IMG", "/W"}, "", {{insert, "\x1b"}}, 2,
       true},
      {"eprom: file error", eprom, "AT89C2051", {"missing.bin", "/W"}, "",
       {{insert, " "}, {removeic, " "}}, 3, true},
      {"eprom: Ctrl-C in a write", eprom, "AT89C2051", {"IMG", "/W", "/Q"}, "",
       {{insert, " "}, {"Address: 0020h", "\x03"}, {removeic, " "}}, 4, false},
      {"eprom: SIGTERM in a write", eprom, "AT89C2051", {"IMG", "/W"}, "neverready",
       {{insert, " "}, {"Address: 0000h", "", SIGTERM}}, 128 + SIGTERM, true},
      {"eprom: SIGHUP in a write", eprom, "AT89C2051", {"IMG", "/W"}, "neverready",
       {{insert, " "}, {"Address: 0000h", "", SIGHUP}}, 128 + SIGHUP, true},
      {"eprom: hang-up at Insert IC", eprom, "AT89C2051", {"IMG", "/W"}, "",
       {{insert, "", hangup}}, 128 + SIGHUP, false},
  });
}

// Ctrl-C ends this program without the remove prompt and gives 128 + SIGINT, 130, where the other
// two ask for the chip and return 4.
TEST_F(Runs, KandipAsOnTheSimulator) {
  same({
      {"kandip: typical", small, "AT89C2051", {"IMG", "/E", "/W", "/C", "/W2", "/S"}, "",
       {{insert, " "}, {smallready, " "}}, 0, true},
      {"kandip: read", small, "AT89C2051", {"OUT", "/R"}, "",
       {{insert, " "}, {smallready, " "}}, 0, true},
      {"kandip: ESC at the insert prompt", small, "AT89C2051", {"/E"}, "", {{insert, "\x1b"}}, 2,
       true},
      {"kandip: file error", small, "AT89C2051", {"missing.bin", "/W"}, "",
       {{insert, " "}, {removeic, " "}}, 3, true},
      {"kandip: Ctrl-C in a write", small, "AT89C2051", {"IMG", "/W"}, "neverready",
       {{insert, " "}, {"Address: 0000h", "\x03"}}, 128 + SIGINT, true},
      {"kandip: SIGTERM in a write", small, "AT89C2051", {"IMG", "/W"}, "neverready",
       {{insert, " "}, {"Address: 0000h", "", SIGTERM}}, 128 + SIGTERM, true},
      {"kandip: SIGHUP in a write", small, "AT89C2051", {"IMG", "/W"}, "neverready",
       {{insert, " "}, {"Address: 0000h", "", SIGHUP}}, 128 + SIGHUP, true},
      {"kandip: hang-up at the insert prompt", small, "AT89C2051", {"/E"}, "",
       {{insert, "", hangup}}, 128 + SIGHUP, false},
  });
}

}  // namespace
