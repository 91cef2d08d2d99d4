// The simulator's own files stand for the chip: a link planted where it
// writes is not followed, a .meta that is no small regular file does not
// hold or flood the start, a file it cannot write is said so and the run
// does not end with 0, and two runs on one state file are kept apart.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

bool has(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

class SimFiles : public simrun {
 protected:
  const char* const ready = "READY.   Remove IC and press SPACE (or change IC and press R) ...";
  // Space at Insert IC and at READY.
  int spaces(ptyrun& p) {
    EXPECT_TRUE(p.waitfor("Insert IC")) << p.text();
    p.send(" ");
    EXPECT_TRUE(p.waitfor(ready)) << p.text();
    p.send(" ");
    return p.finish();
  }
};

// Links planted where the simulator writes: beside the state file as the
// old fixed name of the .meta's new copy, and as the state file itself.
// Neither victim is touched.
TEST_F(SimFiles, PlantedLinksAreNotFollowed) {
  const std::string victim = file("victim.bin");
  const std::string old = pattern(2048, 6);
  writefile(victim, old);
  ASSERT_EQ(::symlink(victim.c_str(), (meta() + ".tmp").c_str()), 0);
  {
    ptyrun p(args("AT89C2051", {"/W1"}));
    EXPECT_EQ(spaces(p), 0);
    EXPECT_EQ(lockline(), "lock=1");
    expectclean();
  }
  EXPECT_EQ(readfile(victim), old);
  ::remove(state().c_str());
  ::remove(meta().c_str());
  ASSERT_EQ(::symlink(victim.c_str(), state().c_str()), 0);
  piperesult r = runpiped(args("AT89C2051", {"/E"}), std::string(" "));
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(has(r.err, "state file " + state() + " is a symbolic link")) << r.err;
  EXPECT_FALSE(has(r.out, "Insert IC")) << r.out;
  EXPECT_EQ(readfile(victim), old);
  struct stat st {};
  EXPECT_NE(::stat(meta().c_str(), &st), 0) << "no .meta made for a refused state file";
}

// A .meta that is a FIFO (it would hold the start) or a link to
// /dev/zero (it would fill the memory): refused at once with its name.
TEST_F(SimFiles, MetaThatIsNoSmallRegularFile) {
  const std::string chip = pattern(2048, 2);
  struct row {
    const char* what;
    bool fifo;
  } rows[] = {{"FIFO", true}, {"link to /dev/zero", false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    writefile(state(), chip);
    ::remove(meta().c_str());
    if (r.fifo) ASSERT_EQ(::mkfifo(meta().c_str(), 0600), 0);
    else ASSERT_EQ(::symlink("/dev/zero", meta().c_str()), 0);
    const auto t0 = std::chrono::steady_clock::now();
    piperesult res = runpiped(args("AT89C2051", {"/E"}), std::string(" "), {}, 20);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_EQ(res.code, 1);
    EXPECT_TRUE(has(res.err, meta())) << res.err;
    EXPECT_EQ(readfile(state()), chip);
  }
  ::remove(meta().c_str());
  std::string big = "chip=AT89C2051\nlock=1\n" + std::string(8000, '#') + "\n";
  writefile(meta(), big);
  piperesult res = runpiped(args("AT89C2051", {"/E"}), std::string(" "));
  EXPECT_EQ(res.code, 1);
  EXPECT_TRUE(has(res.err, meta())) << res.err;
  EXPECT_EQ(readfile(meta()), big);
}

// Files the simulator cannot write: each is named on standard error, no
// half-made file is left, and a run that did its work ends with 3, not 0.
TEST_F(SimFiles, WriteFailuresAreNeverSilent) {
  const std::string chip = pattern(2048, 8);
  {
    SCOPED_TRACE("report on a full device");
    writefile(state(), chip);
    for (const char* program : {VELTRO_BIN, KANDIP_BIN}) {
      SCOPED_TRACE(program);
      ptyrun p(program, args("AT89C2051", {"/S"}, {"--sim-report=/dev/full"}));
      ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
      p.send(" ");
      ASSERT_TRUE(p.waitfor("READY.   Remove IC and press ")) << p.text();
      p.send(" ");
      EXPECT_EQ(p.finish(), 3) << p.text();
      EXPECT_TRUE(has(p.text(), "simulator: cannot write report /dev/full")) << p.text();
    }
  }
  {
    SCOPED_TRACE("trace past the file-size limit");
    writefile(state(), chip);
    options limited;
    limited.filelimit = 4000;
    ptyrun p(args("AT89C2051", {"/E"}, {"--sim-trace=" + file("t.vcd")}), limited);
    EXPECT_EQ(spaces(p), 3) << p.text();
    EXPECT_TRUE(has(p.text(), "simulator: cannot write trace " + file("t.vcd"))) << p.text();
    EXPECT_FALSE(exists(file("t.vcd"))) << "a cut trace left behind";
    EXPECT_EQ(readfile(state()), std::string(2048, '\xFF'));
    expectclean();
  }
  {
    SCOPED_TRACE("new state file past the file-size limit");
    options limited;
    limited.filelimit = 4000;
    piperesult r = runpiped(args("AT89C52", {"/E", "/D4"}, {"--sim-state=" + file("new.bin")}),
                            std::string(" "), limited);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.err, file("new.bin"))) << r.err;
    EXPECT_FALSE(exists(file("new.bin"))) << "a cut state file left behind";
    for (const auto& e : std::vector<std::string>{file("new.bin.meta")})
      EXPECT_FALSE(exists(e));
    piperesult again = runpiped(args("AT89C52", {"/S", "/D4"}, {"--sim-state=" + file("new.bin")}),
                                std::string(" "));
    EXPECT_EQ(readfile(file("new.bin")), std::string(8192, '\xFF')) << again.err;
  }
  {
    SCOPED_TRACE(".meta that cannot be rewritten when a lock bit is set");
    writefile(state(), chip);
    ::remove(meta().c_str());
    ptyrun p(args("AT89C2051", {"/W1"}));
    ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
    ASSERT_EQ(::remove(meta().c_str()), 0);
    ASSERT_EQ(::mkdir(meta().c_str(), 0700), 0);  // the new .meta cannot take its name
    ASSERT_EQ(::mkdir((meta() + "/keep").c_str(), 0700), 0);
    p.send(" ");
    ASSERT_TRUE(p.waitfor(ready)) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 3) << p.text();
    EXPECT_TRUE(has(p.text(), "simulator: cannot write " + meta())) << p.text();
    expectclean();
    ::rmdir((meta() + "/keep").c_str());
    ::rmdir(meta().c_str());
  }
}

// A second run on a state file that a run holds is refused at once; the
// first goes on and its chip is as it wrote it.
TEST_F(SimFiles, SecondRunOnOneStateFileIsRefused) {
  const std::string image = pattern(2048, 5);
  writefile(file("p.bin"), image);
  ptyrun first(args("AT89C2051", {file("p.bin"), "/E", "/W"}));
  ASSERT_TRUE(first.waitfor("Insert IC")) << first.text();
  writefile(file("q.bin"), pattern(2048, 11));
  piperesult second = runpiped(args("AT89C2051", {file("q.bin"), "/E", "/W"}), std::string(" "));
  EXPECT_EQ(second.code, 1);
  EXPECT_TRUE(has(second.err, "state file " + state() + " is in use by another run"))
      << second.err;
  EXPECT_FALSE(has(second.out, "Insert IC")) << second.out;
  first.send(" ");
  ASSERT_TRUE(first.waitfor(ready)) << first.text();
  first.send(" ");
  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(readfile(state()), image);
  expectclean();
}

// The state file cut by another program during a real-time write (its
// pages are mapped): the run stops at once with a message that names the
// file, code 3, the socket off and the report written.
TEST_F(SimFiles, StateFileCutDuringTheRunStopsIt) {
  const std::string image = pattern(2048, 8);
  writefile(file("p.bin"), image);
  const struct {
    const char* program;
    std::vector<std::string> dos;
  } runs[] = {{VELTRO_BIN, {file("p.bin"), "/E", "/W", "/D2"}},
              {VELTRO_EPROM_BIN, {file("p.bin"), "/E", "/W", "/D2"}},
              {KANDIP_BIN, {file("p.bin"), "/E", "/W"}}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.program);
    ::remove(state().c_str());
    ::remove(meta().c_str());
    ::remove(reportfile().c_str());
    ptyrun p(run.program, args("AT89C2051", run.dos, {"--sim-time=real"}));
    ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
    p.send(" ");
    ASSERT_TRUE(p.waitfor("Address: 0040h")) << p.text();
    ASSERT_EQ(::truncate(state().c_str(), 0), 0);
    EXPECT_EQ(p.finish(), 3) << p.text();
    EXPECT_TRUE(has(p.text(), "simulator: state file " + state() +
                                  " was cut by another program during the run"))
        << p.text();
    EXPECT_FALSE(has(p.text(), "READY")) << p.text();
    ASSERT_TRUE(exists(reportfile()));
    expectclean();
  }
}

}  // namespace
