// Ctrl-Break and the termination signals: the handlers run at a service
// call, once, never re-entered, and a termination always ends the run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/breaks.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/progexit.h"
#include "test_console_fds.h"
#include "tests/testkit.h"

namespace {

// Written by the two handlers below and read by the tests; SetUp() sets them back for each test.
int breaks = 0;
int terminations = 0;
int lastcode = 0;
enum class inside { nothing, secondbreak, termination };
inside during = inside::nothing;

// Ends the run with code 4, except after a second break, where it returns so that the test sees -1
// and can count the calls.
void onbreak() {
  ++breaks;
  if (during == inside::secondbreak) {
    std::raise(SIGINT);
    pc::servicecheck();
    return;
  }
  if (during == inside::termination) {
    std::raise(SIGTERM);
    // The pending SIGTERM leaves from here through onterminate(), so the progexit(4) below isn't
    // reached and the run ends with 99.
    pc::servicecheck();
  }
  pc::progexit(4);
}

void onterminate(int code) {
  ++terminations;
  lastcode = code;
  // A code unlike onbreak()'s 4 and the 128 + signal codes passed in, so the tests can tell which
  // handler ended the run.
  pc::progexit(99);
}

class Breaks : public ::testing::Test {
 protected:
  void SetUp() override {
    breaks = terminations = lastcode = 0;
    during = inside::nothing;
    pc::breakinit();
    pc::setbreakhandler(onbreak);
    pc::setterminatehandler(onterminate);
  }
  void TearDown() override {
    pc::breakrestore();
    pc::setbreakhandler(nullptr);
    pc::setterminatehandler(nullptr);
  }
  // The code a service call ended the run with, or -1 when the call simply returned.
  static int endcode() { return testkit::endcode(pc::servicecheck); }
};

TEST_F(Breaks, HandlerRunsAtTheServiceCallOnce) {
  std::raise(SIGINT);
  EXPECT_EQ(breaks, 0);
  EXPECT_EQ(endcode(), 4);
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(endcode(), -1);
  EXPECT_EQ(breaks, 1);
}

TEST_F(Breaks, SecondBreakDuringTheHandlerIsDropped) {
  during = inside::secondbreak;
  std::raise(SIGINT);
  EXPECT_EQ(endcode(), -1);
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(endcode(), -1);
  EXPECT_EQ(breaks, 1);
}

TEST_F(Breaks, TerminationEndsEvenDuringTheBreakHandler) {
  during = inside::termination;
  std::raise(SIGINT);
  EXPECT_EQ(endcode(), 99);
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(terminations, 1);
  EXPECT_EQ(lastcode, 128 + SIGTERM);
}

TEST_F(Breaks, TerminationComesBeforeABreak) {
  std::raise(SIGINT);
  std::raise(SIGHUP);
  EXPECT_EQ(endcode(), 99);
  EXPECT_EQ(lastcode, 128 + SIGHUP);
  // The break was raised first, yet only the termination's handler runs.
  EXPECT_EQ(breaks, 0);
}

TEST_F(Breaks, NothingRunsOnTheWayOutAfterTheEnd) {
  std::raise(SIGINT);
  EXPECT_EQ(endcode(), 4);
  std::raise(SIGINT);
  std::raise(SIGTERM);
  // The run has already ended, so neither signal reaches its handler at this service call.
  EXPECT_EQ(endcode(), -1);
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(terminations, 0);
}

TEST_F(Breaks, NothingRunsWhileAnExitUnwinds) {
  try {
    pc::progexit(2);
  } catch (const pc::programend& e) {
    EXPECT_EQ(e.code, 2);
  }
  std::raise(SIGINT);
  std::raise(SIGHUP);
  EXPECT_EQ(endcode(), -1);
  EXPECT_EQ(breaks + terminations, 0);
  pc::setbreakhandler(onbreak);
  std::raise(SIGINT);
  // Setting the handler began a new run. Code 4 and not 99 also shows that the SIGHUP raised
  // during the unwinding isn't still pending.
  EXPECT_EQ(endcode(), 4);
}

// A fault the machine's check reports (the simulator's state file cut)
// ends the run through the terminate handler with its own code, once.
TEST_F(Breaks, FaultCheckEndsThroughTheTerminateHandler) {
  static bool fault = false;
  fault = false;
  pc::setfaultcheck([] { return fault ? 3 : 0; });
  EXPECT_EQ(endcode(), -1);
  fault = true;
  EXPECT_EQ(endcode(), 99);
  EXPECT_EQ(lastcode, 3);
  EXPECT_EQ(terminations, 1);
  // The check still returns 3, but the fault has been reported and isn't taken again.
  EXPECT_EQ(endcode(), -1);
  pc::setfaultcheck(nullptr);
}

// Before the machine is up, a signal taken ends the process as its
// default action does; without one the code stands.
TEST_F(Breaks, EarlyEndTakesThePendingSignalsDefault) {
  EXPECT_EQ(pc::earlyend(7), 7);
  // In a child, since the default action of SIGTERM would end the test program itself.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    pc::breakinit();
    std::raise(SIGTERM);
    pc::earlyend(0);
    // Reached only if earlyend() came back; the normal exit then fails the WIFSIGNALED test below.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

TEST_F(Breaks, WithoutHandlersTheCodeTellsTheSignal) {
  pc::setbreakhandler(nullptr);
  pc::setterminatehandler(nullptr);
  std::raise(SIGINT);
  // 128 plus SIGINT's number, 2.
  EXPECT_EQ(endcode(), 130);
  pc::breakinit();
  std::raise(SIGTERM);
  EXPECT_EQ(endcode(), 128 + SIGTERM);
}

TEST_F(Breaks, ConsoleKeyAndFileCallsAreServiceCalls) {
  fdtest::pipepair out;
  fdtest::redirect redirout{STDOUT_FILENO, out.w};
  fdtest::pipepair in;
  fdtest::redirect redirin{STDIN_FILENO, in.r};
  pc::coninit();
  pc::kbdinit();
  const auto ends = [](auto call) {
    pc::setbreakhandler(onbreak);  // a new run after the last one ended
    std::raise(SIGINT);
    return testkit::endcode(call) == 4;
  };
  EXPECT_TRUE(ends([] { pc::cputs("x"); }));
  EXPECT_TRUE(ends([] { pc::cprintf("%d", 1); }));
  EXPECT_TRUE(ends([] { pc::outputs("x"); }));
  EXPECT_TRUE(ends([] { pc::outprintf("%d", 1); }));
  EXPECT_TRUE(ends([] { pc::kbhit(); }));
  // Nothing is written to `in` and its write end stays open, so a getch() that read before looking
  // for the break would block here.
  EXPECT_TRUE(ends([] { pc::getch(); }));
  EXPECT_TRUE(ends([] { pc::filesize("/"); }));
  EXPECT_TRUE(ends([] {
    pc::binfile f;
    f.open("/dev/null", pc::openmode::read);
  }));
  EXPECT_EQ(breaks, 8);
  pc::conrestore();
  redirout.restore();
  // The break is taken before the text goes out, so none of the four output calls leaves a byte in
  // the pipe.
  EXPECT_EQ(out.drain(), "");
}

TEST_F(Breaks, ClosedPipeGivesAWriteError) {
  fdtest::pipepair p;
  ::close(p.r);
  // Keeps the destructor from closing the same descriptor number twice.
  p.r = -1;
  errno = 0;
  EXPECT_EQ(::write(p.w, "x", 1), -1);
  // Getting here shows that SIGPIPE, whose default action ends the process, doesn't do so after
  // breakinit().
  EXPECT_EQ(errno, EPIPE);
}

}  // namespace
