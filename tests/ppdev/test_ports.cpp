// The ppdev backend's own paths, through the stand-in for the kernel's
// driver: a port the user may not open or that another driver holds is
// named with its fix and the search goes on as for a missing port; only
// the ports the search looks at are claimed, and only the board's port is
// kept; a port that goes away in the middle of a run stops it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ppdev/standin.h"

using namespace e2e;

namespace {

const std::string veltro = VELTRO_BIN;
const std::string small = KANDIP_BIN;

const char* const insert = "Insert IC and press space ...";
const char* const notfound = "Cann't find LPT port with programmer !  Abort...";
const char* const noaccess =
    "LPT1 (/dev/parport0): Permission denied: add your user to the 'lp' group"
    " (sudo usermod -aG lp $USER) and log in again";
const char* const held =
    "LPT1 (/dev/parport0): No such device or address: another driver or program holds the"
    " port; unload the printer driver (sudo rmmod lp) or stop the program that uses the port";
const char* const held2 =
    "LPT2 (/dev/parport1): No such device or address: another driver or program holds the"
    " port; unload the printer driver (sudo rmmod lp) or stop the program that uses the port";
const char* const nodevice =
    "LPT1 (/dev/parport0): no device file: load the ppdev driver (sudo modprobe ppdev)";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class Ports : public ppdevrun {
 protected:
  void clear() {
    for (const char* f : {"chip.bin", "chip.bin.meta", "claims.txt", "report.txt"})
      ::remove(file(f).c_str());
  }
  // The events of one port in the record, in order: "claim", "release"...
  std::vector<std::string> of(int port) const {
    std::vector<std::string> v;
    for (const claimevent& e : claims())
      if (e.port == port) v.push_back(e.err.empty() ? e.event : e.event + " " + e.err);
    return v;
  }
};

using events = std::vector<std::string>;

// A port that cannot be had is named once on standard error with its fix;
// the run goes on as the search finds the ports: no board, or the board on
// another port.
TEST_F(Ports, RefusedPortsAreNamedAndSkipped) {
  struct row {
    const char* name;
    std::string program;
    const char* ports;
    const char* extra;
    const char* message;
    bool found;  // the board is on another port: the run reaches Insert IC
    events port0;
  } rows[] = {
      {"no access", veltro, "board", "noaccess=0", noaccess, false, {"open EACCES"}},
      {"held by lp", veltro, "board", "lp=0", held, false,
       {"open", "excl", "claim ENXIO", "close"}},
      {"no device file", veltro, "board", "nodevice=0", nodevice, false, {}},
      {"held by lp, board on LPT1", veltro, "board,empty", "lp=1", held2, true,
       {"open", "excl", "claim", "release", "close"}},
      {"kandip: held by lp", small, "small", "lp=0", held, false,
       {"open", "excl", "claim ENXIO", "close"}},
      {"kandip: no access", small, "small", "noaccess=0", noaccess, false, {"open EACCES"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    clear();
    portsetup s;
    s.ports = r.ports;
    s.extra = r.extra;
    ptyrun p(r.program, {"/E"}, through(s));
    if (r.found) {
      ASSERT_TRUE(p.waitfor(insert)) << p.text();
      p.send("\x1b");
    }
    const int code = p.finish();
    const std::string text = p.text();
    EXPECT_EQ(code, r.found ? 2 : 1) << text;
    const std::size_t at = text.find(r.message);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(r.message, at + 1), std::string::npos) << "named once\n" << text;
    EXPECT_EQ(has(text, notfound), !r.found) << text;
    EXPECT_EQ(of(0), r.port0) << readfile(file("claims.txt"));
    if (r.found) expectclean();
    EXPECT_EQ(count("held-at-exit"), 0);
    EXPECT_EQ(count("unclaimed-access", "EINVAL"), 0);
  }
}

// Only what the port search looks at is claimed; the ports without the
// board are given back as soon as it is found; the usage screen and
// --help touch no port, and name no port's problem above their text.
TEST_F(Ports, OnlyTheBoardsPortIsKept) {
  struct row {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    const char* ports;
    const char* extra;
    bool prompt;      // Insert IC comes: the record is read there, then ESC
    events port0, port1;  // the record at the prompt, else at the end
    int code;
  } rows[] = {
      {"board on LPT1, LPT2 searched first", veltro, {"/E"}, "board,empty", "", true,
       {"open", "excl", "claim"}, {"open", "excl", "claim", "release", "close"}, 2},
      {"board on LPT2: LPT1 never claimed", veltro, {"/E"}, "empty,board", "", true,
       {"open", "close"}, {"open", "excl", "claim"}, 2},
      {"/P2: only LPT2", veltro, {"/E", "/P2"}, "board,board", "", true,
       {"open", "close"}, {"open", "excl", "claim"}, 2},
      {"usage screen", veltro, {}, "board,empty", "noaccess=1", false,
       {"open", "close"}, {"open EACCES"}, 1},
      {"--help", veltro, {"--help"}, "board,empty", "noaccess=1", false, {}, {}, 0},
      {"kandip: board on LPT1", small, {"/E"}, "small,empty", "", true,
       {"open", "excl", "claim"}, {"open", "excl", "claim", "release", "close"}, 2},
      {"kandip: usage screen", small, {}, "small", "lp=0", false, {"open", "close"}, {}, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    clear();
    portsetup s;
    s.ports = r.ports;
    s.extra = r.extra;
    ptyrun p(r.program, r.args, through(s));
    if (r.prompt) {
      ASSERT_TRUE(p.waitfor(insert)) << p.text();
      EXPECT_EQ(of(0), r.port0) << readfile(file("claims.txt"));
      EXPECT_EQ(of(1), r.port1) << readfile(file("claims.txt"));
      p.send("\x1b");
    } else {
      // The usage screen waits for a key; --help does not.
      if (r.args.empty()) {
        EXPECT_TRUE(p.waitkeyread()) << p.text();
        p.send("x");
      }
    }
    EXPECT_EQ(p.finish(), r.code) << p.text();
    if (!r.prompt) {
      EXPECT_EQ(of(0), r.port0) << readfile(file("claims.txt"));
      EXPECT_EQ(of(1), r.port1) << readfile(file("claims.txt"));
      EXPECT_FALSE(has(p.text(), ": LPT")) << p.text();
    }
    EXPECT_EQ(count("claim"), count("release")) << readfile(file("claims.txt"));
    EXPECT_EQ(count("open"), count("close")) << readfile(file("claims.txt"));
    EXPECT_EQ(count("unclaimed-access", "EINVAL"), 0);
  }
}

// A second program started while the first holds the board's port: it is
// told that another program holds LPT1; a port the first has given back
// (no board on it) it may claim.
TEST_F(Ports, ASecondProgramWhileTheFirstWrites) {
  writefile(file("prog.bin"), pattern(64));
  portsetup first;
  first.ports = "board,empty";
  first.fault = "neverready";
  ptyrun a(veltro, {file("prog.bin"), "/W"}, through(first));
  ASSERT_TRUE(a.waitfor(insert)) << a.text();
  a.send(" ");
  ASSERT_TRUE(a.waitfor("Address: 0000h")) << a.text();

  struct row {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    const char* message;  // "" for none
    const char* shown;
    int code;
  } rows[] = {
      {"veltro searching", veltro, {"/E"}, held, notfound, 1},
      {"kandip searching", small, {"/E"}, held, notfound, 1},
      {"veltro on the given-back LPT2", veltro, {"/E", "/P2"}, "",
       "HW error, check connecting and power supply.", 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    portsetup second = first;
    second.state = file("second.bin");
    ptyrun b(r.program, r.args, through(second, file("second.txt")));
    ASSERT_TRUE(b.waitfor(r.shown)) << b.text();
    if (r.code == 3) {
      ASSERT_TRUE(b.waitfor("Remove IC and press space ...")) << b.text();
      b.send(" ");
    }
    EXPECT_EQ(b.finish(), r.code) << b.text();
    EXPECT_EQ(has(b.text(), "(/dev/parport"), *r.message != 0) << b.text();
    if (*r.message) {
      EXPECT_TRUE(has(b.text(), r.message)) << b.text();
    }
  }

  a.send("\x1b");
  ASSERT_TRUE(a.waitfor("Remove IC and press space ...")) << a.text();
  a.send(" ");
  EXPECT_EQ(a.finish(), 2) << a.text();
  expectclean();
}

// The port goes away in the middle of a write (an adapter pulled, the
// driver unloaded): the run stops at once with the port named and the
// code of a hardware failure, and the claim is still given back.
TEST_F(Ports, APortThatGoesAwayStopsTheRun) {
  const std::string lost =
      "LPT1 (/dev/parport0): No such device: the port stopped answering; the socket may still"
      " be powered: switch the board off before you take out the chip";
  writefile(file("prog.bin"), pattern(256));
  for (const std::string& program : {veltro, small}) {
    SCOPED_TRACE(program);
    clear();
    portsetup s;
    s.ports = program == small ? "small" : "board";
    s.extra = "gone=0:3000";
    ptyrun p(program, {file("prog.bin"), "/W"}, through(s));
    ASSERT_TRUE(p.waitfor(insert)) << p.text();
    p.send(" ");
    ASSERT_TRUE(p.waitfor(lost)) << p.text();
    EXPECT_EQ(p.finish(), 3) << p.text();
    EXPECT_FALSE(has(p.text(), "READY")) << p.text();
    EXPECT_EQ(count("gone"), 1) << readfile(file("claims.txt"));
    EXPECT_EQ(of(0), (events{"open", "excl", "claim", "gone", "release", "close"}))
        << readfile(file("claims.txt"));
    // The simulated board still has what the last access left: the socket
    // was powered for the write.
    EXPECT_EQ(report().get("ucc"), "1") << report().text;
  }
}

}  // namespace
