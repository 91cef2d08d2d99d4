// The three programs as a script or a production line uses them: a
// failed chip never ends with 0, a file that cannot be read never costs
// the chip its contents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

bool has(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// One program and the part and switches it runs with.
struct edition {
  const char* program;
  const char* chip;
  std::vector<std::string> dos;  // after the file name
  const char* firststep;         // the first text of a chip operation
};

const edition editions[] = {
    {VELTRO_BIN, "AT89C2051", {"/E", "/W", "/C"}, "Erasing"},
    {VELTRO_EPROM_BIN, "27C64", {"/E", "/W", "/C", "/D64"}, "Test >FF<"},
    {KANDIP_BIN, "AT89C2051", {"/E", "/W", "/C"}, "Erasing"},
};

class Scripts : public simrun {};

// A mistyped or empty raw image stops the run before the chip is touched:
// the same message and code as before, and the chip keeps what it held.
TEST_F(Scripts, UnreadableRawImageLeavesTheChipAsItWas) {
  writefile(file("empty.bin"), "");
  struct {
    const char* name;
    const char* message;
  } files[] = {{"missing.bin", "for reading"}, {"empty.bin", "File reading error"}};
  for (const edition& e : editions) {
    for (const auto& f : files) {
      SCOPED_TRACE(std::string(e.program) + " " + f.name);
      const std::string chip = pattern(e.chip[0] == '2' ? 8192 : 2048, 9);
      writefile(state(), chip);
      std::vector<std::string> dos = {file(f.name)};
      dos.insert(dos.end(), e.dos.begin(), e.dos.end());
      ptyrun p(e.program, args(e.chip, dos));
      ASSERT_TRUE(p.waitfor("Insert IC"));
      p.send(" ");
      ASSERT_TRUE(p.waitfor(f.message)) << p.text();
      ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
      p.send(" ");
      EXPECT_EQ(p.finish(), 3) << p.text();
      const std::string t = p.text();
      if (f.name == std::string("missing.bin")) {
        EXPECT_TRUE(has(t, "Error in open '" + file(f.name) + "' for reading")) << t;
      }
      EXPECT_FALSE(has(t, e.firststep)) << t;
      EXPECT_EQ(readfile(state()), chip);
      expectclean();
    }
  }
}

}  // namespace
