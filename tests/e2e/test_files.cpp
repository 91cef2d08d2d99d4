// The files the three programs read and write: a read onto an existing
// file that cannot be written to the end (a file-size limit standing for a
// full disk) leaves the old file whole and nothing beside it; a FIFO as
// the output file; an image file whose directory size is 0 although it
// has bytes. Each time with the socket off at the end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

struct edition {
  const char* name;
  const char* program;
  std::vector<std::string> dswitch;
  const char* ready;
};

const char* const veltroready = "READY.   Remove IC and press SPACE (or change IC and press R) ...";

const edition editions[] = {
    {"veltro", VELTRO_BIN, {"/D2"}, veltroready},
    {"veltro-eprom", VELTRO_EPROM_BIN, {"/D2"}, veltroready},
    {"kandip", KANDIP_BIN, {}, "READY.   Remove IC and press space ..."},
};

class OutputFiles : public simrun {
 protected:
  std::vector<std::string> dos(const edition& e, std::vector<std::string> a) const {
    a.insert(a.end(), e.dswitch.begin(), e.dswitch.end());
    return a;
  }
  std::set<std::string> names() const {
    std::set<std::string> n;
    for (const auto& f : std::filesystem::directory_iterator(dir.path()))
      n.insert(f.path().filename().string());
    return n;
  }
};

// O or A onto an old file, and the new bytes stop at the limit: "File
// writing error", code 3, the report written and the old file as it was,
// at its old length. A HEX file too, whose records the library writes
// first: it must not end the run itself when they pass the limit.
TEST_F(OutputFiles, FailedReadToAnExistingFileKeepsTheOldFile) {
  const std::string chip = pattern(2048, 9);
  struct oldfile {
    const char* name;
    std::string bytes;
  } const olds[] = {{"out.bin", pattern(300, 4)},
                    {"out.hex", ":0400000001020304F2\n:00000001FF\n"}};
  options limited;
  limited.filelimit = 1000;
  for (const edition& e : editions) {
    for (const oldfile& o : olds) {
      for (const char* key : {"o", "a"}) {
        SCOPED_TRACE(std::string(e.name) + " " + o.name + " " + key);
        writefile(state(), chip);
        writefile(file(o.name), o.bytes);
        ::remove(reportfile().c_str());
        ptyrun p(e.program, args("AT89C2051", dos(e, {file(o.name), "/R"})), limited);
        ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
        const std::set<std::string> before = names();
        p.send(" ");
        ASSERT_TRUE(p.waitfor("already exists. (O)verwrite (A)ppend (T)erminate ? ")) << p.text();
        p.send(key);
        ASSERT_TRUE(p.waitfor("File writing error")) << p.text();
        ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
        p.send(" ");
        EXPECT_EQ(p.finish(), 3) << p.text();
        EXPECT_EQ(readfile(file(o.name)), o.bytes);
        std::set<std::string> after = names();
        EXPECT_EQ(after.erase("report.txt"), 1u) << "no report";
        EXPECT_EQ(after, before) << "a file left behind";
        EXPECT_EQ(readfile(state()), chip);
        expectclean();
      }
    }
  }
}

// The user may write the old file but not make a new one in its folder:
// the file is never written in place. "File writing error", code 3, the
// reason on standard error and the old file as it was.
TEST_F(OutputFiles, NoNewFileBesideTheOldOneKeepsTheOldFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  constexpr uid_t user = 65534;
  const std::string chip = pattern(2048, 5);
  const std::string old = "nine byte";
  const std::string folder = file("locked");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
  const std::string out = folder + "/old.bin";
  options asuser;
  asuser.user = user;
  for (const edition& e : editions) {
    SCOPED_TRACE(e.name);
    writefile(state(), chip);
    ASSERT_EQ(::chown(state().c_str(), user, user), 0);
    ::remove(meta().c_str());
    ::chmod(folder.c_str(), 0755);
    writefile(out, old);
    ASSERT_EQ(::chown(out.c_str(), user, user), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ptyrun p(e.program, args("AT89C2051", dos(e, {out, "/R"})), asuser);
    ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
    p.send(" ");
    ASSERT_TRUE(p.waitfor("already exists. (O)verwrite (A)ppend (T)erminate ? ")) << p.text();
    p.send("o");
    ASSERT_TRUE(p.waitfor("File writing error")) << p.text();
    ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 3) << p.text();
    EXPECT_NE(p.text().find("old.bin: no new file can be made beside it (Permission denied): "
                            "the old file is kept"),
              std::string::npos)
        << p.text();
    EXPECT_EQ(readfile(out), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    expectclean();
  }
}

// A link at the output name is followed only as the kernel's
// protected-symlinks rule would let it, whether that guard is on or not:
// another user's link in a shared sticky folder is refused by name, a link
// to nothing never makes a file; the user's own link, and a link in a
// folder that is not sticky, are followed to the file they name.
TEST_F(OutputFiles, PlantedLinksAreFollowedOnlyAsTheKernelRuleAllows) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's link";
  const std::string chip = pattern(2048, 6);
  const std::string victim = file("victim.bin");
  const std::string shared = file("shared");
  const std::string plain = file("plain");
  ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::mkdir(plain.c_str(), 0755), 0);
  struct linkcase {
    const char* what;
    std::string link;
    std::string to;
    uid_t owner;
    bool followed;
    const char* says;  // on a refusal
  } const cases[] = {
      {"another user's link in a sticky folder", shared + "/out.bin", victim, 65534, false,
       "a symbolic link of another user in a shared sticky folder"},
      {"own link in a sticky folder", shared + "/mine.bin", victim, 0, true, ""},
      {"another user's link in a plain folder", plain + "/out.bin", victim, 65534, true, ""},
      {"a link to nothing", plain + "/none.bin", file("made.bin"), 0, false,
       "a symbolic link to nothing: no file is made through it"},
  };
  for (const edition& e : editions) {
    for (const linkcase& c : cases) {
      SCOPED_TRACE(std::string(e.name) + ": " + c.what);
      writefile(state(), chip);
      writefile(victim, "precious");
      ::remove(c.link.c_str());
      ::remove(file("made.bin").c_str());
      ASSERT_EQ(::symlink(c.to.c_str(), c.link.c_str()), 0);
      ASSERT_EQ(::lchown(c.link.c_str(), c.owner, c.owner), 0);
      ptyrun p(e.program, args("AT89C2051", dos(e, {c.link, "/R"})));
      ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
      p.send(" ");
      if (exists(c.to)) {
        ASSERT_TRUE(p.waitfor("already exists. (O)verwrite (A)ppend (T)erminate ? ")) << p.text();
        p.send("o");
      }
      if (c.followed) {
        ASSERT_TRUE(p.waitfor(e.ready)) << p.text();
        p.send(" ");
        EXPECT_EQ(p.finish(), 0) << p.text();
        EXPECT_EQ(readfile(victim), chip);
      } else {
        ASSERT_TRUE(p.waitfor("for writing")) << p.text();
        ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
        p.send(" ");
        EXPECT_EQ(p.finish(), 3) << p.text();
        EXPECT_NE(p.text().find(c.link + ": " + c.says), std::string::npos) << p.text();
        EXPECT_EQ(readfile(victim), "precious");
        EXPECT_FALSE(exists(file("made.bin")));
      }
      struct stat st {};
      EXPECT_EQ(::lstat(c.link.c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself stays";
      expectclean();
    }
  }
}

// A FIFO is there, so the question comes; the answer O sends the bytes
// down it to whoever reads.
TEST_F(OutputFiles, FifoAsTheOutputFile) {
  const std::string chip = pattern(2048, 3);
  const std::string fifo = file("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const edition& e : editions) {
    SCOPED_TRACE(e.name);
    writefile(state(), chip);
    // A reader but no writer: a look at the file that opened it for
    // reading would wait for a writer for ever. The bytes stay in the
    // FIFO for the reader after the program is gone.
    const int r = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(r, 0);
    ptyrun p(e.program, args("AT89C2051", dos(e, {fifo, "/R"})));
    ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
    p.send(" ");
    ASSERT_TRUE(p.waitfor("already exists. (O)verwrite (A)ppend (T)erminate ? ")) << p.text();
    p.send("o");
    ASSERT_TRUE(p.waitfor(e.ready)) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 0) << p.text();
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(r, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    ::close(r);
    EXPECT_EQ(got, chip);
    expectclean();
  }
}

// /proc/version: its directory size is 0, its bytes are there. All of
// them are written and compared, not none.
TEST_F(OutputFiles, ImageWhoseDirectorySizeIsZero) {
  const std::string text = readfile("/proc/version");
  ASSERT_GT(text.size(), 16u);
  ASSERT_LT(text.size(), 2048u);
  struct stat st {};
  ASSERT_EQ(::stat("/proc/version", &st), 0);
  ASSERT_EQ(st.st_size, 0);
  char lastaddress[32];
  std::snprintf(lastaddress, sizeof lastaddress, "Address: %04zXh", text.size() - 1);
  for (const edition& e : editions) {
    SCOPED_TRACE(e.name);
    ::remove(state().c_str());
    ::remove(meta().c_str());
    ptyrun p(e.program, args("AT89C2051", dos(e, {"/proc/version", "/E", "/W", "/C"})));
    ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
    p.send(" ");
    ASSERT_TRUE(p.waitfor(e.ready)) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 0) << p.text();
    EXPECT_EQ(readfile(state()), text + std::string(2048 - text.size(), '\xFF'));
    EXPECT_NE(p.text().find(lastaddress), std::string::npos) << p.text();
    EXPECT_EQ(p.text().find("Compare error"), std::string::npos) << p.text();
    expectclean();
  }
}

}  // namespace

namespace {

// An endless source named as a record file (/dev/zero with --format=ihex)
// is read up to its limit and refused, as a bad file is: "File reading
// error", code 3, the reason on standard error, the chip untouched, instead
// of the memory filling up for ever.
TEST_F(OutputFiles, EndlessRecordFileIsRefused) {
  for (const edition& e : editions) {
    SCOPED_TRACE(e.name);
    const std::string chip = pattern(2048);
    writefile(state(), chip);
    ::remove(meta().c_str());
    ptyrun p(e.program,
             args("AT89C2051", dos(e, {"/dev/zero", "/E", "/W", "/C"}), {"--format=ihex"}));
    ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
    p.send(" ");
    ASSERT_TRUE(p.waitfor("File reading error")) << p.text();
    ASSERT_TRUE(p.waitfor("Remove IC and press")) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 3) << p.text();
    EXPECT_NE(p.text().find("/dev/zero: longer than 64 MB, too long for a record file"),
              std::string::npos)
        << p.text();
    EXPECT_EQ(p.text().find("Erasing"), std::string::npos) << p.text();
    EXPECT_EQ(readfile(state()), chip);
    expectclean();
  }
}

}  // namespace
