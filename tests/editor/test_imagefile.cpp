// Image files: raw, Intel HEX and S-records read and saved back in their
// own format; a file over 64 KiB refused; a save that cannot finish
// leaves the old file as it was and the edits in the buffer.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "edfixture.h"
#include "editor/actions.h"
#include "editor/imagefile.h"
#include "editor/texts.h"
#include "tests/testkit.h"

using namespace ed;
namespace fs = std::filesystem;

namespace {

// Each test works in a folder of its own: it writes input files there, runs them through an editor
// or straight through loadimage and saveimage, and reads the result back from disk. Typed keys go
// in through edtest, so the tests need no terminal. The filelimit guard makes a write fail partway
// by lowering the file size limit of the test process for one scope. After a save the tests look
// at the buffer, the message and the folder as well as at the file.
struct scratch : testkit::tempfolder {
  const fs::path& dir = path;
  scratch() : tempfolder("imagedit-test") {}
};

using testkit::readfile;
using testkit::writefile;

// The largest file this process may write, until the end of the scope.
struct filelimit {
  // Both limits as they were, soft and hard, for the destructor to put back.
  rlimit old{};
  // Lowers the soft limit only. The hard one stays, so the destructor may raise the soft limit
  // again without special rights.
  explicit filelimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old);
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with EFBIG instead, the error that save has to report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Starts from the old values so that rlim_max goes back to the kernel unchanged.
    rlimit lim = old;
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~filelimit() {
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
  }
};

}  // namespace

TEST(Imagefile, RawSaveAndReopen) {
  scratch s;
  const std::string name = s.file("rom.bin");
  writefile(name, std::string(2048, '\xFF'));
  editor e;
  e.rows = 24;
  ASSERT_TRUE(openfile(e, name));
  EXPECT_EQ(e.buf.size(), 2048u);
  EXPECT_FALSE(e.readonly);
  // Two hex digits make one byte: A5h at address 0. The other 2047 bytes must come back as FFh.
  edtest::type(e, "A5");
  ASSERT_TRUE(save(e));
  EXPECT_FALSE(e.buf.modified());
  EXPECT_EQ(e.message, "Uloženo do souboru " + name + ".");
  const std::string back = readfile(name);
  ASSERT_EQ(back.size(), 2048u);
  EXPECT_EQ(uint8_t(back[0]), 0xA5);
  EXPECT_EQ(back.substr(1), std::string(2047, '\xFF'));
  // One entry in the folder: the save left no temporary or backup file beside the image.
  EXPECT_EQ(std::distance(fs::directory_iterator(s.dir), fs::directory_iterator{}), 1);
}

// Writes an image, opens it, changes one byte, saves, and opens it a second time, once for each
// text format.
TEST(Imagefile, HexAndSrecordSaveBackInTheirFormat) {
  scratch s;
  for (const char* n : {"rom.hex", "rom.s19"}) {
    SCOPED_TRACE(n);
    const std::string name = s.file(n);
    std::string msg;
    std::vector<uint8_t> bytes(300);
    // 0, 7, 14 and so on modulo 256. A record of either format carries at most 255 data bytes, so
    // 300 bytes take more than one record.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(saveimage(name, lf::formatof(name.c_str()), bytes, "rom", msg)) << msg;
    const std::string text = readfile(name);
    // n[4] is the first letter of the extension, after "rom.": 'h' expects the colon of Intel HEX,
    // 's' the S of an S-record.
    EXPECT_EQ(text[0], n[4] == 'h' ? ':' : 'S');
    editor e;
    ASSERT_TRUE(openfile(e, name)) << e.message;
    EXPECT_EQ(e.fmt, n[4] == 'h' ? lf::format::ihex : lf::format::srec);
    EXPECT_EQ(e.buf.bytes(), bytes);
    // Tab moves to the character column, where ř is stored as its Kamenický code A9h, the value
    // put in bytes[0] below.
    edtest::keys(e, {ktab});
    edtest::type(e, "ř");
    ASSERT_TRUE(save(e)) << e.message;
    // A fresh editor reads the file, so the comparison rests on the disk and not on the first
    // editor's buffer.
    editor again;
    ASSERT_TRUE(openfile(again, name));
    bytes[0] = 0xA9;
    EXPECT_EQ(again.buf.bytes(), bytes);
    EXPECT_EQ(readfile(name)[0], n[4] == 'h' ? ':' : 'S');
  }
}

TEST(Imagefile, RefusesWhatItCannotHold) {
  scratch s;
  std::string msg;
  std::vector<uint8_t> bytes;
  // One byte over the limit; full.bin below has exactly 65536 bytes and must still load.
  writefile(s.file("big.bin"), std::string(65537, '\0'));
  EXPECT_EQ(loadimage(s.file("big.bin"), lf::format::raw, bytes, msg), loaded::failed);
  EXPECT_NE(msg.find("je větší než 64 KiB"), std::string::npos) << msg;
  writefile(s.file("full.bin"), std::string(65536, '\0'));
  EXPECT_EQ(loadimage(s.file("full.bin"), lf::format::raw, bytes, msg), loaded::ok);
  EXPECT_EQ(bytes.size(), 65536u);
  // a record above 64 KiB: an extended linear address of 1
  writefile(s.file("high.hex"), ":020000040001F9\n:0100000055AA\n:00000001FF\n");
  // The single data byte, 55h, lands at 10000h, one past FFFFh. The file is refused for the
  // address, though it holds only one byte.
  EXPECT_EQ(loadimage(s.file("high.hex"), lf::format::ihex, bytes, msg), loaded::failed);
  EXPECT_NE(msg.find("je větší než 64 KiB"), std::string::npos) << msg;
  writefile(s.file("bad.hex"), ":0100000055AB\n:00000001FF\n");
  EXPECT_EQ(loadimage(s.file("bad.hex"), lf::format::ihex, bytes, msg), loaded::failed);
  // rfind from position 0 tests the beginning only; the wording after the line number is left
  // open.
  EXPECT_EQ(msg.rfind("Chybný soubor " + s.file("bad.hex") + ", řádek 1", 0), 0u) << msg;
  // A missing file has a result of its own, apart from failed, and its message names the option
  // that creates a new image.
  EXPECT_EQ(loadimage(s.file("none.bin"), lf::format::raw, bytes, msg), loaded::missing);
  EXPECT_NE(msg.find("--size=N"), std::string::npos);
  EXPECT_EQ(loadimage(s.dir.string(), lf::format::raw, bytes, msg), loaded::failed);
  EXPECT_EQ(msg, s.dir.string() + " je adresář.");
}

TEST(Imagefile, FailedSaveKeepsTheOldFileAndTheEdits) {
  scratch s;
  const std::string name = s.file("ROM.BIN");
  std::string old(4096, '\0');
  // A pattern of 0, 13, 26 and so on, so that a shortened or shifted file would not compare equal.
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i * 13);
  writefile(name, old);
  editor e;
  ASSERT_TRUE(openfile(e, name));
  // Four digits, two bytes: FFh at address 0 and EEh at address 1.
  edtest::type(e, "FFEE");
  {
    // 1000 bytes are fewer than the 4096 to be written, so the save runs into the limit. The inner
    // scope lifts it again before the second save.
    filelimit limit(1000);
    EXPECT_FALSE(save(e));
  }
  EXPECT_EQ(readfile(name), old);
  EXPECT_TRUE(e.buf.modified());
  EXPECT_EQ(e.buf.at(1), 0xEE);
  EXPECT_TRUE(e.error);
  EXPECT_EQ(e.message, "Chyba zápisu souboru " + name +
                           ": soubor je větší, než je dovoleno. Soubor zůstal beze změny.");
  EXPECT_EQ(std::distance(fs::directory_iterator(s.dir), fs::directory_iterator{}), 1);
  ASSERT_TRUE(save(e)) << e.message;  // the limit gone, the same edits go out
  EXPECT_EQ(uint8_t(readfile(name)[1]), 0xEE);
  // a folder that is gone
  e.name = s.file("gone/ROM.BIN");
  // The folder in the new name does not exist, so this save fails for another reason, and the
  // message must carry that one.
  EXPECT_FALSE(save(e));
  EXPECT_EQ(e.message, "Chyba zápisu souboru " + e.name + ": soubor neexistuje. Soubor zůstal beze změny.");
}

TEST(Imagefile, CzechReasons) {
  const struct {
    int err;
    const char* text;
  } cases[] = {
      {ENOSPC, "na disku není místo"}, {EACCES, "přístup odepřen"}, {EROFS, "disk je jen pro čtení"},
      {ENOENT, "soubor neexistuje"},   {EISDIR, "je to adresář"},   {EIO, "chyba vstupu/výstupu"},
      {EFBIG, "soubor je větší, než je dovoleno"}, {12345, "chyba č. 12345"},
  };
  // 12345 is not an error known to the table, so it shows the fallback that prints the bare
  // number.
  for (const auto& c : cases) EXPECT_EQ(reason(c.err), c.text);
  EXPECT_EQ(textf(tx::saveerr, "ROM.BIN", reason(ENOSPC).c_str()),
            "Chyba zápisu souboru ROM.BIN: na disku není místo. Soubor zůstal beze změny.");
}

TEST(Imagefile, CompareWithAReadBack) {
  scratch s;
  writefile(s.file("a.bin"), std::string(256, '\x11'));
  std::string rb(256, '\x11');
  // Two differences, at 5 and 200, which diffcount must find.
  rb[5] = 0, rb[200] = 0;
  writefile(s.file("rb.bin"), rb);
  editor e;
  e.rows = 24;
  ASSERT_TRUE(openfile(e, s.file("a.bin")));
  edtest::keys(e, {kf4});
  edtest::type(e, s.file("rb.bin"));
  edtest::keys(e, {kenter});
  EXPECT_TRUE(e.comparing) << e.message;
  EXPECT_EQ(diffcount(e), 2);
  edtest::keys(e, {kf4, kenter});  // the same name offered again
  EXPECT_EQ(diffcount(e), 2);
  edtest::keys(e, {kf4});
  // Sets the input line directly, replacing the name offered from the last comparison; typing
  // would depend on how the prompt treats that name.
  e.input = s.file("nothing.bin");
  edtest::keys(e, {kenter});
  EXPECT_TRUE(e.error);
}

TEST(Imagefile, OpenAnotherAsksAboutTheChangesFirst) {
  scratch s;
  writefile(s.file("a.bin"), std::string(32, '\x11'));
  writefile(s.file("b.hex"), ":0400000001020304F2\n:00000001FF\n");
  editor e;
  e.rows = 24;
  ASSERT_TRUE(openfile(e, s.file("a.bin")));
  // One changed byte is enough for F3 to ask before it offers the name prompt.
  edtest::type(e, "22");
  edtest::keys(e, {kf3});
  EXPECT_EQ(e.m, mode::question);
  EXPECT_NE(edtest::screen(edtest::drawn(e)).find("Uložit změny před otevřením jiného?"), std::string::npos);
  edtest::keys(e, {'n'});
  EXPECT_EQ(e.m, mode::prompt);
  edtest::type(e, s.file("b.hex"));
  edtest::keys(e, {kenter});
  EXPECT_EQ(e.name, s.file("b.hex")) << e.message;
  EXPECT_EQ(e.fmt, lf::format::ihex);
  EXPECT_EQ(e.buf.bytes(), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_FALSE(e.buf.modified());
  EXPECT_EQ(readfile(s.file("a.bin")), std::string(32, '\x11'));   // "no": not saved
  edtest::keys(e, {kf3});   // unchanged: straight to the name
  EXPECT_EQ(e.m, mode::prompt);
  edtest::type(e, s.file("none.bin"));
  edtest::keys(e, {kenter});
  EXPECT_TRUE(e.error);
  EXPECT_EQ(e.name, s.file("b.hex"));   // a file that fails to open leaves the image as it was
}
