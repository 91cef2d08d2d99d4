// imagedit: the image editor of the family. Options GNU style, the image
// loaded (or made, all FFh), then the full screen, or with --print the
// table on standard output. Exit codes: 0, 1 usage, 3 file error.
#include <getopt.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/actions.h"
#include "editor/imagefile.h"
#include "editor/render.h"
#include "editor/texts.h"
#include "editor/tui.h"
#include "loadfile/loadfile.h"

namespace {

// Turns the command line into a filled editor state, loads one image into it, and hands it to the
// table printer or the full screen. Options are checked as they are met, so the first bad one ends
// the run before the image is loaded. The order after that matters: the format option must be
// handled before formatof is asked, and the size must be known before loading, since a missing
// file is replaced by a blank image only when there is a size.
constexpr int exitusage = 1;
constexpr int exitfile = 3;

int usageerror(const std::string& msg) {
  std::fprintf(stderr, "%s\n", msg.c_str());
  return exitusage;
}

// 1 to 65536 bytes: decimal, 0x hexadecimal, or with K (1024).
bool parsesize(const char* s, uint32_t& out) {
  char* end = nullptr;
  errno = 0;
  // Base 0 accepts the 0x prefix; it also reads a leading 0 as octal, so 010 is 8. strtoul would
  // take a minus sign and wrap the value, hence the separate test for it.
  const unsigned long v = std::strtoul(s, &end, 0);
  if (errno || end == s || *s == '-') return false;
  unsigned long n = v;
  if (*end == 'k' || *end == 'K') {
    n = v * 1024;
    ++end;
  }
  // Nothing may follow the number or its single K: 64K gives 65536, 64KB is refused. Zero is
  // refused too, which lets main use a size of 0 to mean that none was given.
  if (*end || n == 0 || n > ed::maxsize) return false;
  out = static_cast<uint32_t>(n);
  return true;
}

std::string chipnames() {
  int n = 0;
  const devicerow* rows = ed::chiprows(n);
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(i ? ", " : "") + rows[i].part;
  return s;
}

// The format through loadfile's own option, so that the extensions and
// the choice are the programmers'.
bool setformat(const char* v) {
  for (const char* f : {"auto", "raw", "ihex", "srec"})
    if (std::strcmp(v, f) == 0) {
      // takeformat works on an argument count and vector, so it gets a small command line of its
      // own, in writable strings and ended by a null pointer like a real one.
      std::string arg = std::string("--format=") + v;
      char prog[] = "imagedit";
      char* argv[] = {prog, arg.data(), nullptr};
      int argc = 2;
      std::string msg;
      return lf::takeformat(argc, argv, msg);
    }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // With the signal ignored, writing to a closed pipe returns an error instead of killing the
  // process, so --print can end with the file error code.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit: a write error, not the end
  // Values from 256 up cannot collide with the characters getopt_long itself returns, ':' and '?'.
  enum { optcodepage = 256, optformat, optreadonly, optcompare, optsize, optchip, optprint,
         opthelp, optversion };
  static const option longopts[] = {
      {"codepage", required_argument, nullptr, optcodepage},
      {"format", required_argument, nullptr, optformat},
      {"read-only", no_argument, nullptr, optreadonly},
      {"compare", required_argument, nullptr, optcompare},
      {"size", required_argument, nullptr, optsize},
      {"chip", required_argument, nullptr, optchip},
      {"print", no_argument, nullptr, optprint},
      {"help", no_argument, nullptr, opthelp},
      {"version", no_argument, nullptr, optversion},
      {nullptr, 0, nullptr, 0},
  };
  ed::editor e;
  bool readonly = false, print = false;
  std::string compare;
  uint32_t size = 0;
  const devicerow* chip = nullptr;
  opterr = 0;
  for (;;) {
    // The leading ':' in the short option string makes a missing value come back as ':' rather
    // than '?', so the two errors get different texts; opterr at 0 keeps getopt_long from printing
    // its own.
    const int c = getopt_long(argc, argv, ":", longopts, nullptr);
    if (c == -1) break;
    switch (c) {
      case optcodepage:
        if (!ed::cpfromoption(optarg, e.cp)) return usageerror(ed::textf(ed::tx::badcodepage, optarg));
        break;
      case optformat:
        if (!setformat(optarg)) return usageerror(ed::textf(ed::tx::badformat, optarg));
        break;
      case optreadonly: readonly = true; break;
      case optcompare: compare = optarg; break;
      case optsize:
        // Size and chip exclude each other in whichever order they come; each case tests whether
        // the other was already set.
        if (chip) return usageerror(ed::text(ed::tx::sizechip));
        if (!parsesize(optarg, size)) return usageerror(ed::textf(ed::tx::badsize, optarg));
        break;
      case optchip:
        if (size) return usageerror(ed::text(ed::tx::sizechip));
        chip = ed::chipbyname(optarg);
        if (!chip) return usageerror(ed::textf(ed::tx::badchip, optarg, chipnames().c_str()));
        break;
      case optprint: print = true; break;
      case opthelp:
        std::fputs(ed::text(ed::tx::usage), stdout);
        std::fputs(ed::text(ed::tx::options), stdout);
        return 0;
      case optversion: std::printf("%s\n", ed::text(ed::tx::version)); return 0;
      case ':':
        return usageerror(ed::textf(ed::tx::needvalue, argv[optind - 1]));
      default:
        return usageerror(ed::textf(ed::tx::badoption, argv[optind - 1]));
    }
  }
  if (optind >= argc) return usageerror(ed::text(ed::tx::nofile));
  if (optind + 1 < argc) return usageerror(ed::text(ed::tx::manyfiles));

  const std::string name = argv[optind];
  e.name = name;
  e.fmt = lf::formatof(name.c_str());
  if (chip) {
    e.chipsize = chip->size;
    e.chipname = chip->part;
  } else if (size) {
    e.chipsize = size;
  }
  std::vector<uint8_t> bytes;
  std::string msg;
  switch (ed::loadimage(name, e.fmt, bytes, msg)) {
    case ed::loaded::ok:
      e.buf.load(std::move(bytes));
      break;
    case ed::loaded::missing:
      // Without a size there is no telling how large a new image should be, so a missing file is
      // an error. With --size=2K it becomes 2048 bytes of FFh.
      if (!e.chipsize) {
        std::fprintf(stderr, "imagedit: %s\n", msg.c_str());
        return exitfile;
      }
      e.buf.load(std::vector<uint8_t>(e.chipsize, 0xFF));
      e.buf.markunsaved();   // a new file: not on disk until saved
      break;
    case ed::loaded::failed:
      std::fprintf(stderr, "imagedit: %s\n", msg.c_str());
      return exitfile;
  }
  e.readonly = readonly || !ed::writable(name);
  if (!compare.empty() && !ed::opencompare(e, compare)) {
    std::fprintf(stderr, "imagedit: %s\n", e.message.c_str());
    return exitfile;
  }

  if (print) {
    const std::string table = ed::printtable(e);
    // Output is buffered, so a full disk may show only at the flush; both results must be good
    // before 0 is returned.
    const bool ok = std::fwrite(table.data(), 1, table.size(), stdout) == table.size() &&
                    std::fflush(stdout) == 0;
    return ok ? 0 : exitfile;
  }
  ed::utf8locale();
  return ed::runtui(e);
}
