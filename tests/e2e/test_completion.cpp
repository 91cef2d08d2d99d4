// The bash completion as the shell runs it: the script installed under a
// program's name is loaded into bash, COMP_WORDS and COMP_CWORD are set as
// bash sets them for the line typed (with "=" breaking words, bash's
// default, or not), the function that `complete` registered for the
// program is called and COMPREPLY read back. Beside a table of lines, each
// program's own --help and its refusals hold the completion to what the
// program takes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "programs.h"
#include "simcheck.h"

using namespace e2e;

namespace {

// The completion file of a program, as the package installs it.
std::string script(const std::string& prog) {
  return std::string(VELTRO_BUILD_DIR) + "/completion/completions/" + prog;
}

// Loads the script, finds the function registered for the command word's
// program (bash looks the name up without its folder), sets the words and
// calls the function as bash does: command, current word, previous word.
constexpr const char* driver = R"(source "$1" || exit 90
shift
registered=$(complete -p "${1##*/}") || exit 91
[[ $registered =~ -F\ ([^ ]+) ]] || exit 92
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
"${BASH_REMATCH[1]}" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}"
)";

std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (const auto& w : words) s += (s.empty() ? "" : " ") + ("'" + w + "'");
  return s;
}

// The replies to the line of words, the last the one being completed, run
// in dir with the script installed for the program of the first word (by
// default), or for another.
std::set<std::string> complete(const std::vector<std::string>& words, const std::string& dir = "",
                               std::string prog = "") {
  if (prog.empty()) prog = words[0].substr(words[0].rfind('/') + 1);
  std::vector<std::string> args = {"--norc", "--noprofile", "-c", driver, "bash", script(prog)};
  args.insert(args.end(), words.begin(), words.end());
  options opt;
  opt.dir = dir;
  piperesult r = runpiped(BASH, args, std::nullopt, opt);
  EXPECT_EQ(r.code, 0) << joined(words) << ": " << r.err;
  std::set<std::string> replies;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) replies.insert(line);
  return replies;
}

std::string shown(const std::set<std::string>& s) {
  std::string out;
  for (const auto& w : s) out += " " + w;
  return out.empty() ? " (none)" : out;
}

struct line {
  std::vector<std::string> words;
  std::set<std::string> want;     // each of these among the replies
  std::set<std::string> nowant;   // none of these
  bool exact;                     // nothing but the wanted ones
};

TEST(Completion, SwitchesOptionsValuesAndFilesAsTyped) {
  tempdir dir;
  for (const char* f : {"prog.bin", "prog.hex", "notes.txt"}) writefile(dir.file(f), "x");
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
  const std::string d = dir.path();
  const std::set<std::string> parts = {
      "AT89C1051", "AT89C2051", "AT89C4051", "AT89C51", "AT89C52",   "AT89C55",
      "AT89C51-5", "AT89C52-5", "AT89C55-5", "2716",    "2732",      "2732A",
      "27C64",     "27C128",    "27C256",    "27C512",  "none"};
  const line lines[] = {
      // The DOS switches each program takes, in the case typed.
      {{"veltro", "/W"}, {"/W", "/W1", "/W2", "/W3"}, {}, false},
      {{"kandip", "/w"}, {"/w", "/w1", "/w2"}, {"/w3", "/W", "/W3"}, false},
      {{"veltro", "/D5"}, {"/D51", "/D52", "/D55", "/D515", "/D525", "/D555"}, {"/D512"}, false},
      {{"veltro-eprom", "/d2"}, {"/d2051", "/d256"}, {"/d4051"}, false},
      {{"veltro-eprom", "/X"}, {"/X"}, {}, false},
      {{"veltro", "/X"}, {}, {"/X"}, false},
      {{"veltro", "/O"}, {"/O"}, {}, false},
      {{"veltro-eprom", "/O"}, {}, {"/O"}, false},
      {{"kandip", "/1"}, {"/1"}, {}, false},
      {{"veltro", "-w"}, {"-w", "-w1", "-w2", "-w3"}, {"-W"}, true},
      {{"./build/veltro-eprom", "/Z"}, {"/Z"}, {}, false},
      // A slash that starts a path is a path.
      {{"veltro", d + "/p"}, {d + "/prog.bin", d + "/prog.hex"}, {}, true},
      // Long options, with "=" where a value follows.
      {{"veltro", "--sim-c"}, {"--sim-chip="}, {}, true},
      {{"veltro", "--f"}, {"--fast", "--format="}, {}, true},
      {{"kandip", "--f"}, {"--format="}, {}, true},
      {{"veltro-eprom", "-"}, {"--help", "--version", "--sim", "--sim-erased"}, {"-E"}, false},
      // Values: split at "=" (bash's default) and whole.
      {{"veltro", "--sim-chip", "="}, parts, {}, true},
      {{"kandip", "--sim-chip", "=", "27C"}, {"27C64", "27C128", "27C256", "27C512"}, {}, true},
      {{"veltro-eprom", "--sim-chip=at89c20"}, {"--sim-chip=AT89C2051"}, {}, true},
      {{"veltro", "--sim-time", "=", "v"}, {"virtual"}, {}, true},
      {{"veltro", "--io", "="}, {"ppdev", "direct"}, {}, true},
      {{"veltro", "--format", "="}, {"auto", "raw", "ihex", "srec"}, {}, true},
      {{"veltro", "--sim-ports", "=", "board,m"}, {"board,main"}, {}, true},
      {{"veltro", "--sim-ports=empty,none,s"}, {"--sim-ports=empty,none,small"}, {}, true},
      {{"veltro", "--sim-fault", "=", "noboard,st"}, {"noboard,stuck="}, {}, true},
      {{"veltro-eprom", "--sim-fault", "=", "no"}, {"noboard", "nopower", "noextvpp"}, {}, true},
      // Image files and the simulator's files.
      {{"veltro", "pr"}, {"prog.bin", "prog.hex"}, {}, true},
      {{"kandip", ""}, {"prog.bin", "prog.hex", "notes.txt", "sub"}, {}, true},
      {{"veltro", "prog.bin", "/E", "/W", "n"}, {"notes.txt"}, {}, true},
      {{"veltro", "--sim-state", "=", "p"}, {"prog.bin", "prog.hex"}, {}, true},
      {{"veltro-eprom", "--sim-report=s"}, {"--sim-report=sub"}, {}, true},
      // The editor: long options only, their values also as the next word.
      {{"imagedit", "--c"}, {"--codepage=", "--compare=", "--chip="}, {}, true},
      {{"imagedit", "--codepage", "=", "l"}, {"latin2"}, {}, true},
      {{"imagedit", "--chip", "27C5"}, {"27C512"}, {}, true},
      {{"imagedit", "--chip=at89c55"}, {"--chip=AT89C55", "--chip=AT89C55-5"}, {}, true},
      {{"imagedit", "--compare", "p"}, {"prog.bin", "prog.hex"}, {}, true},
      {{"imagedit", "/E"}, {}, {"/E"}, false},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(joined(l.words));
    std::set<std::string> got = complete(l.words, d, "veltro");
    for (const auto& w : l.want)
      EXPECT_EQ(got.count(w), 1u) << "no " << w << " among:" << shown(got);
    for (const auto& w : l.nowant)
      EXPECT_EQ(got.count(w), 0u) << w << " offered:" << shown(got);
    if (l.exact) {
      EXPECT_EQ(got, l.want) << "offered:" << shown(got);
    }
  }
}

// Each program's file registers it; every long option its --help lists is
// offered ("=" where a value follows); every switch offered on "/" and
// every part offered for --sim-chip or --chip is one the program takes.
TEST(Completion, KeepsUpWithWhatEachProgramTakes) {
  ASSERT_FALSE(programs().empty());
  tempdir dir;
  for (const auto& prog : programs()) {
    SCOPED_TRACE(prog);
    ASSERT_TRUE(exists(script(prog))) << "no completion for " << prog;
    piperesult help = runpiped(built(prog), {"--help"});
    ASSERT_EQ(help.code, 0) << help.err;
    const std::set<std::string> names = listed(help.out);
    const std::set<std::string> longs = complete({prog, "--"}, dir.path());
    for (const auto& name : names) {
      if (name.rfind("--", 0) != 0) continue;
      const bool value = help.out.find(name + "=") != std::string::npos;
      EXPECT_EQ(longs.count(value ? name + "=" : name), 1u)
          << "the completion does not offer " << name << (value ? "=" : "") << " (from " << prog
          << " --help):" << shown(longs);
    }
    for (const auto& o : longs) {
      const std::string name = o.back() == '=' ? o.substr(0, o.size() - 1) : o;
      EXPECT_EQ(names.count(name), 1u) << o << " offered, not in " << prog << " --help";
    }

    for (const std::string opt : {"--sim-chip", "--chip"}) {
      if (!names.count(opt)) continue;
      for (const auto& part : complete({prog, opt, "="}, dir.path())) {
        piperesult r = runpiped(built(prog), {opt + "=" + part, "--help"});
        EXPECT_EQ(r.code, 0) << opt << "=" << part << " refused: " << r.err;
      }
      EXPECT_NE(runpiped(built(prog), {opt + "=27C999", "--help"}).code, 0);
    }

    // A refused switch shows the usage screen; a taken one goes on to the
    // port search, which finds no port here.
    auto takes = [&](const std::string& sw) {
      piperesult r = runpiped(built(prog), {sw, "--sim", "--sim-ports=none"});
      return r.out.find("Command line:") == std::string::npos &&
             r.out.find("Cann't find LPT port") != std::string::npos;
    };
    if (names.count("/E")) {
      for (const auto& sw : complete({prog, "/"}, dir.path()))
        if (!exists(sw)) {  // a folder of / is offered too
          EXPECT_TRUE(takes(sw)) << sw << " offered, but " << prog << " refuses it";
        }
      EXPECT_FALSE(takes("/K9")) << "the refusal is not seen";
    }
  }
}

}  // namespace
