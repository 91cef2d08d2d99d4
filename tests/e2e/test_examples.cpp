// Every example of README.md and the manual pages, run as written, so that
// none can drift from the programs. An example is a fenced block whose
// lines start with "$ ": each such line is a command (a trailing "\"
// continues it on the next line), and the lines after it up to the next
// command are what it prints, compared line by line with its output as a
// terminal shows it (escape sequences gone, a progress line at its last
// state, trailing spaces trimmed); a line "..." stands for any lines.
// Each command runs in bash with a space at every key prompt and its
// standard error beside its output, and must end with 0: an example that
// shows a failure shows its code (echo $?). A document's examples run in
// order in one fresh folder holding build/ (the programs, also on PATH)
// and examples/ (the shipped images); HOME is that folder, so the
// simulator's chips are kept there. A command that opens the editor's full
// screen (imagedit without --print, --help or --version) runs on an 80x25
// terminal instead: once its key bar is up F10 ends it, with N (do not
// save) when the image was changed; its screen is not compared. A block that runs one of the programs
// without "$ " is an example no test runs, and fails; only a synopsis
// ("[filename]") and a command for root (sudo) are left alone.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "programs.h"
#include "simcheck.h"

using namespace e2e;

namespace {

struct command {
  int line = 0;                    // of its "$ " in the document
  std::string text;                // as bash gets it
  std::vector<std::string> shown;  // the output the document shows
  int shownat = 0;                 // the document's line of shown[0]
};

struct document {
  std::string name;                 // README.md, man/veltro.1.scd
  std::vector<command> commands;    // in order
  std::vector<std::string> strays;  // "file:line: text" of unmarked examples
};

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// A line that runs one of the programs: its first word is one, or one in
// build/.
bool runsprogram(const std::string& line) {
  std::istringstream in(line);
  std::string first;
  in >> first;
  for (const auto& prog : programs())
    if (first == prog || first == "./build/" + prog) return true;
  return false;
}

document parse(const std::string& name) {
  document doc{name, {}, {}};
  const bool scdoc = name.size() > 4 && name.substr(name.size() - 4) == ".scd";
  std::istringstream in(readfile(std::string(VELTRO_SOURCE_DIR) + "/" + name));
  std::vector<std::pair<int, std::string>> block;
  bool inblock = false;
  int n = 0;
  auto finish = [&] {
    bool runnable = false;
    for (const auto& [at, l] : block)
      if (!l.empty()) {
        runnable = l.rfind("$ ", 0) == 0;
        break;
      }
    if (!runnable) {
      for (const auto& [at, l] : block)
        if (runsprogram(l) && l.find(" [") == std::string::npos)
          doc.strays.push_back(name + ":" + std::to_string(at) + ": " + l);
      return;
    }
    command* cur = nullptr;
    bool continued = false;
    auto trimshown = [&] {
      if (cur)
        while (!cur->shown.empty() && cur->shown.back().empty()) cur->shown.pop_back();
    };
    for (const auto& [at, l] : block) {
      if (continued) {
        cur->text += "\n" + l;
        continued = !l.empty() && l.back() == '\\';
      } else if (l.rfind("$ ", 0) == 0) {
        trimshown();
        doc.commands.push_back({at, l.substr(2), {}});
        cur = &doc.commands.back();
        continued = l.back() == '\\';
      } else {
        if (cur->shown.empty()) cur->shownat = at;
        cur->shown.push_back(rtrim(l));
      }
    }
    trimshown();
  };
  for (std::string l; std::getline(in, l);) {
    ++n;
    if (l.rfind("```", 0) == 0) {
      if (inblock) finish();
      block.clear();
      inblock = !inblock;
      continue;
    }
    if (!inblock) continue;
    // scdoc writes a backslash as two.
    if (scdoc)
      for (auto at = l.find("\\\\"); at != std::string::npos; at = l.find("\\\\", at + 1))
        l.erase(at, 1);
    block.emplace_back(n, l);
  }
  return doc;
}

// A command that opens the editor's screen, which only a terminal and a
// key end.
bool fullscreen(const std::string& text) {
  std::istringstream in(text);
  bool editor = false;
  for (std::string w; in >> w;) {
    if (w == "imagedit" || w == "./build/imagedit") editor = true;
    if (w == "--print" || w == "--help" || w == "--version") return false;
  }
  return editor;
}

std::vector<std::string> documents() {
  std::vector<std::string> names = {"README.md"};
  for (const auto& prog : programs()) names.push_back("man/" + prog + ".1.scd");
  return names;
}

// The output as the terminal leaves it, trailing blank lines dropped.
std::vector<std::string> printed(const std::string& out) {
  std::vector<std::string> lines;
  for (const auto& l : screenlines(stripansi(out))) lines.push_back(rtrim(l));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string numbered(const std::vector<std::string>& lines) {
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i)
    s += "  " + std::to_string(i + 1) + "| " + lines[i] + "\n";
  return s;
}

// The first shown line that the printed ones do not have where it stands,
// with the output; empty when they agree. The shown lines before the
// first "..." begin the output, those after the last one end it, those
// between come in order.
std::string differs(const command& c, const std::string& name, const std::string& where,
                    const std::vector<std::string>& got) {
  struct part {
    std::size_t first;  // index in c.shown
    std::vector<std::string> lines;
  };
  std::vector<part> parts(1);
  for (std::size_t i = 0; i < c.shown.size(); ++i) {
    if (c.shown[i] == "...") parts.push_back({i + 1, {}});
    else parts.back().lines.push_back(c.shown[i]);
  }
  auto fits = [&](const part& p, std::size_t at) {
    return at + p.lines.size() <= got.size() &&
           std::equal(p.lines.begin(), p.lines.end(), got.begin() + long(at));
  };
  auto report = [&](const part& p, std::size_t at) {
    std::size_t i = 0;
    while (i < p.lines.size() && at + i < got.size() && p.lines[i] == got[at + i]) ++i;
    std::ostringstream m;
    m << where << "\n";
    if (i < p.lines.size())
      m << name << ":" << c.shownat + int(p.first + i) << ": shows \"" << p.lines[i]
        << "\"; the program printed "
        << (at + i < got.size() ? "\"" + got[at + i] + "\" (its line " + std::to_string(at + i + 1) + ")"
                                : "nothing more");
    else
      m << name << ":" << c.shownat + int(c.shown.size()) - 1
        << ": the shown output ends; the program printed more, from its line " << at + i + 1
        << ": \"" << got[at + i] << "\"";
    return m.str() + "\nprinted:\n" + numbered(got);
  };
  if (parts.size() == 1)
    return fits(parts[0], 0) && parts[0].lines.size() == got.size() ? "" : report(parts[0], 0);
  if (!fits(parts[0], 0)) return report(parts[0], 0);
  std::size_t at = parts[0].lines.size();
  for (std::size_t p = 1; p + 1 < parts.size(); ++p) {
    std::size_t s = at;
    while (s < got.size() && !fits(parts[p], s)) ++s;
    if (s >= got.size() && !parts[p].lines.empty()) return report(parts[p], at);
    at = s + parts[p].lines.size();
  }
  const part& tail = parts.back();
  if (got.size() < at + tail.lines.size()) return report(tail, at);
  if (!fits(tail, got.size() - tail.lines.size())) return report(tail, got.size() - tail.lines.size());
  return "";
}

TEST(Examples, EveryExampleOfTheReadmeAndTheManualPagesRunsAsShown) {
  for (const auto& name : documents()) {
    SCOPED_TRACE(name);
    document doc = parse(name);
    for (const auto& s : doc.strays)
      ADD_FAILURE() << s << "\nan example that no test runs: write it as \"$ \" lines";
    if (doc.commands.empty()) continue;
    tempdir dir;
    ASSERT_EQ(::symlink(VELTRO_BUILD_DIR, dir.file("build").c_str()), 0);
    ASSERT_EQ(::symlink(VELTRO_SOURCE_DIR "/examples", dir.file("examples").c_str()), 0);
    options opt;
    opt.dir = dir.path();
    const char* path = std::getenv("PATH");
    opt.env = {"HOME=" + dir.path(), "XDG_STATE_HOME=" + dir.file(".local/state"),
               std::string("PATH=") + VELTRO_BUILD_DIR + ":" + (path ? path : "/usr/bin:/bin")};
    for (const auto& c : doc.commands) {
      const std::string where = name + ":" + std::to_string(c.line) + ": $ " + c.text;
      if (fullscreen(c.text)) {
        ptyrun run(BASH, {"--norc", "--noprofile", "-c", c.text}, opt);
        if (run.waitfor("10Konec")) {  // the key bar, drawn last
          const bool changed = run.screen().find("Změněno") != std::string::npos;
          run.send("\x1b[21~");  // F10
          if (changed && run.waitfor("(N)e")) run.send("N");
        }
        const int code = run.finish();
        EXPECT_EQ(code, 0) << where << ": ended with " << code << "\nscreen:\n" << run.screen();
        continue;
      }
      piperesult r = runpiped(BASH, {"--norc", "--noprofile", "-c", "exec 2>&1\n" + c.text},
                              std::string(64, ' '), opt);
      std::vector<std::string> got = printed(r.out + r.err);
      EXPECT_EQ(r.code, 0) << where << ": ended with " << r.code << "\nprinted:\n"
                           << numbered(got);
      if (c.shown.empty()) continue;
      const std::string d = differs(c, name, where, got);
      if (!d.empty()) ADD_FAILURE() << d;
    }
  }
}

}  // namespace
