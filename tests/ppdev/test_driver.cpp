// The stand-in holds a program to the rules of the kernel's ppdev driver:
// a probe makes the calls one by one and the table says what the kernel
// answers, and what the claim record shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ppdev/standin.h"

using namespace e2e;

namespace {

const std::string probe = PPDEVPROBE_BIN;

class Driver : public ppdevrun {
 protected:
  // Port 0 holds the board and port 1 is empty; port 2 is not there, which the table uses for
  // ENOENT. extra adds further settings, such as "lp=0".
  piperesult run(const std::string& extra, const std::vector<std::string>& ops) {
    portsetup s;
    s.ports = "board,empty";
    s.extra = extra;
    return runpiped(probe, ops, std::nullopt, through(s));
  }
  // A success reads "claim 0", a failure "claim 0 ENXIO". The order of the events is kept, so the
  // tests check the sequence too.
  std::vector<std::string> record() const {
    std::vector<std::string> v;
    for (const claimevent& e : claims())
      v.push_back(e.event + " " + std::to_string(e.port) + (e.err.empty() ? "" : " " + e.err));
    return v;
  }
};

using lines = std::vector<std::string>;

TEST_F(Driver, RulesOfOneProcess) {
  struct row {
    const char* name;
    const char* extra;
    // An operation and its argument are two strings but give one line of output: "open", "0"
    // prints open=0. Operations without a port act on the device opened last; after its close the
    // one before it is current again, as the row with a second device needs for its release.
    std::vector<std::string> ops;
    const char* out;
    lines record;
  } rows[] = {
      {"registers only while claimed", "",
       {"open", "0", "wdata", "0x55", "rstatus", "claim", "wdata", "0x55", "rdata", "release",
        "rcontrol", "close"},
       "open=0\nwdata=EINVAL\nrstatus=EINVAL\nclaim=0\nwdata=0\nrdata=0x55\nrelease=0\n"
       "rcontrol=EINVAL\nclose=0\n",
       {"open 0", "unclaimed-access 0 EINVAL", "unclaimed-access 0 EINVAL", "claim 0",
        "release 0", "unclaimed-access 0 EINVAL", "close 0"}},
      {"PPEXCL only before the claim", "",
       {"open", "0", "claim", "excl", "release", "close", "open", "0", "excl", "claim", "excl",
        "release", "close"},
       "open=0\nclaim=0\nexcl=EINVAL\nrelease=0\nclose=0\n"
       "open=0\nexcl=0\nclaim=0\nexcl=0\nrelease=0\nclose=0\n",
       {"open 0", "claim 0", "excl 0 EINVAL", "release 0", "close 0", "open 0", "excl 0",
        "claim 0", "release 0", "close 0"}},
      {"no second claim, no release without one", "",
       {"open", "0", "release", "claim", "claim", "release", "close"},
       "open=0\nrelease=EINVAL\nclaim=0\nclaim=EINVAL\nrelease=0\nclose=0\n",
       {"open 0", "release 0 EINVAL", "claim 0", "claim 0 EINVAL", "release 0", "close 0"}},
      {"close releases a forgotten claim", "", {"open", "1", "excl", "claim", "close"},
       "open=0\nexcl=0\nclaim=0\nclose=0\n",
       {"open 1", "excl 1", "claim 1", "release-at-close 1", "close 1"}},
      {"an exit with the claim held is recorded", "", {"open", "1", "claim"},
       "open=0\nclaim=0\n", {"open 1", "claim 1", "held-at-exit 1"}},
      {"no access", "noaccess=0", {"open", "0", "open", "1"}, "open=EACCES\nopen=0\n",
       {"open 0 EACCES", "open 1"}},
      {"no such port", "", {"open", "2", "base", "2", "base", "0"},
       "open=ENOENT\nbase=ENOENT\nbase=888\n", {}},
      {"lp registered: no exclusive access", "lp=0",
       {"open", "0", "excl", "claim", "close", "open", "0", "claim", "release", "close"},
       "open=0\nexcl=0\nclaim=ENXIO\nclose=0\nopen=0\nclaim=0\nrelease=0\nclose=0\n",
       {"open 0", "excl 0", "claim 0 ENXIO", "close 0", "open 0", "claim 0", "release 0",
        "close 0"}},
      {"a second device of the same process", "",
       {"open", "0", "excl", "claim", "open", "0", "claim", "close", "release", "close"},
       "open=0\nexcl=0\nclaim=0\nopen=0\nclaim=ENXIO\nclose=0\nrelease=0\nclose=0\n",
       {"open 0", "excl 0", "claim 0", "open 0", "claim 0 ENXIO", "close 0", "release 0",
        "close 0"}},
      {"four control lines", "",
       {"open", "0", "claim", "wcontrol", "0xFF", "rcontrol", "release", "close"},
       "open=0\nclaim=0\nwcontrol=0\nrcontrol=0x0F\nrelease=0\nclose=0\n",
       {"open 0", "claim 0", "release 0", "close 0"}},
  };
  for (const row& r : rows) {
    // The record is removed before the run: the row "no such port" expects an empty one, which
    // events left from an earlier row could spoil.
    SCOPED_TRACE(r.name);
    ::remove(file("claims.txt").c_str());
    const piperesult p = run(r.extra, r.ops);
    // The probe ends with 0 even when calls are refused; a refusal shows in its output and the
    // record.
    EXPECT_EQ(p.code, 0) << p.err;
    EXPECT_EQ(p.out, r.out);
    EXPECT_EQ(record(), r.record) << readfile(file("claims.txt"));
  }
}

// The gone port: every access after the last one that worked fails.
TEST_F(Driver, AGonePortAnswersNoMore) {
  // COUNT is 1, so the first wdata works and the second fails with ENODEV, as does rstatus. Two
  // accesses fail but "gone 0" is recorded once, and the release still succeeds.
  const piperesult p =
      run("gone=0:1", {"open", "0", "claim", "wdata", "1", "wdata", "2", "rstatus", "release"});
  EXPECT_EQ(p.out, "open=0\nclaim=0\nwdata=0\nwdata=ENODEV\nrstatus=ENODEV\nrelease=0\n");
  EXPECT_EQ(record(), (lines{"open 0", "claim 0", "gone 0", "release 0"}));
}

// Across processes: an exclusive holder keeps every other registration
// out; another port is free; once the holder is gone the port is free.
TEST_F(Driver, OneExclusiveHolderAcrossProcesses) {
  portsetup s;
  s.ports = "board,empty";
  ptyrun holder(probe, {"open", "0", "excl", "claim", "hold", "release", "close"}, through(s));
  // The claim must be in place before the other probes start; without it the rows below would
  // prove nothing, so the test stops here.
  ASSERT_TRUE(holder.waitfor("holding"));
  struct row {
    std::vector<std::string> ops;
    const char* out;
  } rows[] = {
      {{"open", "0", "excl", "claim", "close"}, "open=0\nexcl=0\nclaim=ENXIO\nclose=0\n"},
      {{"open", "0", "claim", "close"}, "open=0\nclaim=ENXIO\nclose=0\n"},
      {{"open", "1", "excl", "claim", "release", "close"},
       "open=0\nexcl=0\nclaim=0\nrelease=0\nclose=0\n"},
  };
  // The open succeeds on a held port; the refusal comes at the claim, even for a process that does
  // not ask for exclusive use.
  for (const row& r : rows) {
    const piperesult p = runpiped(probe, r.ops, std::nullopt, through(s));
    EXPECT_EQ(p.out, r.out);
  }
  // The newline ends the hold; finish() then waits for the exit, so the last probe meets a free
  // port.
  holder.send("\n");
  EXPECT_EQ(holder.finish(), 0) << holder.text();
  const piperesult after = runpiped(probe, {"open", "0", "excl", "claim", "release", "close"},
                                    std::nullopt, through(s));
  EXPECT_EQ(after.out, "open=0\nexcl=0\nclaim=0\nrelease=0\nclose=0\n");
}

}  // namespace
