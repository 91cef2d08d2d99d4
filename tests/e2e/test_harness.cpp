// The harness itself: a run that can no longer show the awaited text, or
// can no longer end, fails at once with what it showed instead of sitting
// out the timeout.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

// The failures a statement reports, caught so the test can look at them.
struct caught {
  ::testing::TestPartResultArray results;
  std::string all() const {
    std::string s;
    for (int i = 0; i < results.size(); ++i) s += results.GetTestPartResult(i).message();
    return s;
  }
};

class Harness : public simrun {};

TEST_F(Harness, FailsAtOnceWhenTheTextCanNoLongerCome) {
  {  // At a key prompt with nothing typed.
    ptyrun p(args("AT89C2051", {"/Q"}));
    ASSERT_TRUE(p.waitfor("Insert IC and press space ..."));
    caught c;
    bool found;
    {
      ::testing::ScopedFakeTestPartResultReporter fake(&c.results);
      found = p.waitfor("READY.");
    }
    EXPECT_FALSE(found);
    ASSERT_EQ(c.results.size(), 1);
    EXPECT_NE(c.all().find("waits for a key that nothing will type"), std::string::npos)
        << c.all();
    EXPECT_NE(c.all().find("Insert IC and press space ..."), std::string::npos) << c.all();
    // Typed: the run goes on as before.
    p.send(" ");
    ASSERT_TRUE(p.waitfor("READY."));
    p.send(" ");
    EXPECT_EQ(p.finish(), 0);
  }
  {  // Ended.
    ptyrun p(args("AT89C2051", {"/Q"}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send("\x1b");
    EXPECT_EQ(p.finish(), 2);
    caught c;
    {
      ::testing::ScopedFakeTestPartResultReporter fake(&c.results);
      EXPECT_FALSE(p.waitfor("READY."));
    }
    ASSERT_EQ(c.results.size(), 1);
    EXPECT_NE(c.all().find("the program has ended"), std::string::npos) << c.all();
    EXPECT_NE(c.all().find("Insert IC and press space ..."), std::string::npos) << c.all();
  }
  expectclean();
}

TEST_F(Harness, FinishKillsARunLeftAtAKeyPrompt) {
  ptyrun p(args("AT89C2051", {"/Q"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("READY."));
  caught c;
  int code;
  {
    ::testing::ScopedFakeTestPartResultReporter fake(&c.results);
    code = p.finish();
  }
  EXPECT_EQ(code, -1);
  ASSERT_EQ(c.results.size(), 1);
  EXPECT_NE(c.all().find("waits for a key that nothing will type"), std::string::npos) << c.all();
  EXPECT_NE(c.all().find("Remove IC and press SPACE"), std::string::npos) << c.all();
}

}  // namespace
