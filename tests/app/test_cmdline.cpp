// The command-line parser over one table of command lines, and the usage
// screens it ends with.
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/cmdline.h"
#include "apptest.h"

namespace {

using apptest::apptest;

// One command line and its result. The table test applies expect to a fresh runsettings, so a row
// names just the fields that change. For a usage row neither expect nor type is looked at.
struct cmdcase {
  std::vector<std::string> args;                 // after the program name
  bool usage;                                    // ends with the usage screen
  std::function<void(runsettings&)> expect;      // changes from the defaults
  int16_t type = 2;                              // the row selected
};

// The fields that differ, by name; empty when all agree.
std::string differences(const runsettings& a, const runsettings& b) {
  // Builds one text instead of a check per field, so a failing command line reports its wrong
  // fields together, such as "doerase=0 (want 1)". a is the actual side and b the wanted one. A
  // new setting has to be added here, or the table will not notice it.
  std::string d;
  auto field = [&](const char* name, int x, int y) {
    if (x != y) d += std::string(name) + "=" + std::to_string(x) + " (want " + std::to_string(y) + ") ";
  };
  field("doerase", a.doerase, b.doerase);
  field("dowrite", a.dowrite, b.dowrite);
  field("dolock1", a.dolock1, b.dolock1);
  field("dolock2", a.dolock2, b.dolock2);
  field("dolock3", a.dolock3, b.dolock3);
  field("doread", a.doread, b.doread);
  field("docompare", a.docompare, b.docompare);
  field("dosignature", a.dosignature, b.dosignature);
  field("portnumber", a.portnumber, b.portnumber);
  field("portbase", a.portbase, b.portbase);
  field("repeats", a.repeats, b.repeats);
  field("forceall", a.forceall, b.forceall);
  field("generate", a.generate, b.generate);
  field("checksum", a.checksum, b.checksum);
  field("quiet", a.quiet, b.quiet);
  field("commconst", a.commconst, b.commconst);
  field("xtpowerup", a.xtpowerup, b.xtpowerup);
  field("checktype", a.checktype, b.checktype);
  field("overwrite", a.overwrite, b.overwrite);
  field("hwtest", a.hwtest, b.hwtest);
  if (std::strcmp(a.filename, b.filename) != 0)
    d += std::string("filename='") + a.filename + "' (want '" + b.filename + "')";
  return d;
}

auto none = [](runsettings&) {};

// The defaults of a 20-pin row already carry xtpowerup = 0.
const std::string name79(79, 'n');
// One character over the limit: 79 characters and the terminating zero make 80 bytes, and a name
// of 80 characters ends in the usage screen.
const std::string name80(80, 'n');

// Each good row must state xtpowerup according to the device selected last: 0 for the 20-pin
// types, the default for the 40-pin ones unless /O is given. That is why /D1 /D4 expects no change
// and /D51 /D2 expects 0. /An stores n - 1, so /A50 gives 49 repeats, and /A0 and /A1 are refused.
// /W65536 acts like /W0. A bare /T takes the current time constant, while /T0 stores 0.
const std::vector<cmdcase> cases = {
  {{}, true, none},
  {{"-e"}, false, [](runsettings& s) { s.doerase = 1; s.xtpowerup = 0; }},
  {{"/D1", "/d2051"}, false, [](runsettings& s) { s.xtpowerup = 0; }, 2},
  {{"/D1", "/D2051"}, false, [](runsettings& s) { s.xtpowerup = 0; }, 2},
  {{"/D1", "/D2"}, false, [](runsettings& s) { s.xtpowerup = 0; }, 2},
  {{"/D9"}, true, none},
  {{"/D16"}, true, none},
  {{"/Dx"}, true, none},
  {{"/D0"}, true, none},
  {{"/D1", "/D4"}, false, none, 4},
  {{"/D515"}, false, none, 5},
  {{"/D7"}, false, none, 13},
  {{"/D555"}, false, none, 14},
  {{"/D15"}, false, [](runsettings& s) { s.xtpowerup = 0; }, 15},
  {{"/A1"}, true, none},
  {{"/A0"}, true, none},
  {{"/A2"}, false, [](runsettings& s) { s.repeats = 1; s.xtpowerup = 0; }},
  {{"/A50"}, false, [](runsettings& s) { s.repeats = 49; s.xtpowerup = 0; }},
  {{"/A+3"}, false, [](runsettings& s) { s.repeats = 2; s.xtpowerup = 0; }},
  {{"/P0"}, true, none},
  {{"/P5"}, true, none},
  {{"/P1"}, false, [](runsettings& s) { s.portnumber = 1; s.portbase = 0x378; s.xtpowerup = 0; }},
  {{"/P2"}, false, [](runsettings& s) { s.portnumber = 2; s.xtpowerup = 0; }},
  {{"/P3"}, false, [](runsettings& s) { s.portnumber = 3; s.portbase = 0x3BC; s.xtpowerup = 0; }},
  {{"/W0"}, false, [](runsettings& s) { s.dowrite = 1; s.xtpowerup = 0; }},
  {{"/W"}, false, [](runsettings& s) { s.dowrite = 1; s.xtpowerup = 0; }},
  {{"/W65536"}, false, [](runsettings& s) { s.dowrite = 1; s.xtpowerup = 0; }},
  {{"/W 2"}, false, [](runsettings& s) { s.dolock2 = 1; s.xtpowerup = 0; }},
  {{"/w1", "/W3"}, false, [](runsettings& s) { s.dolock1 = 1; s.dolock3 = 1; s.xtpowerup = 0; }},
  {{"/W4"}, true, none},
  {{"/T"}, false, [](runsettings& s) { s.commconst = 1234; s.xtpowerup = 0; }},
  {{"/T0"}, false, [](runsettings& s) { s.commconst = 0; s.xtpowerup = 0; }},
  {{"-t25"}, false, [](runsettings& s) { s.commconst = 25; s.xtpowerup = 0; }},
  {{"/G"}, false, [](runsettings& s) { s.generate = 2; s.xtpowerup = 0; }},
  {{"/G0"}, false, [](runsettings& s) { s.generate = 2; s.xtpowerup = 0; }},
  {{"/G1"}, false, [](runsettings& s) { s.generate = 1; s.xtpowerup = 0; }},
  {{"/G7"}, false, [](runsettings& s) { s.generate = 7; s.xtpowerup = 0; }},
  {{"/L"}, true, none},
  {{"/L1"}, true, none},
  {{"/L3"}, true, none},
  {{"/B"}, true, none},
  {{"/K"}, true, none},
  {{"/V"}, true, none},
  {{"/?"}, true, none},
  {{"/"}, true, none},
  {{"-"}, true, none},
  {{"/E-1"}, true, none},
  {{"/E32768"}, true, none},
  {{"/E65535"}, true, none},
  {{"/X5"}, false, [](runsettings& s) { s.xtpowerup = 0; }},
  {{"/Y", "/z9"}, false, [](runsettings& s) { s.xtpowerup = 0; }},
  {{"a.bin", "b.bin"}, true, none},
  // An absolute path is a file name, not a /T switch with a junk number.
  {{"/tmp/img.bin", "/E"}, false,
   [](runsettings& s) { std::strcpy(s.filename, "/tmp/img.bin"); s.doerase = 1; s.xtpowerup = 0; }},
  {{"/tmp/a.bin", "/tmp/b.bin"}, true, none},
  {{"-tmp/a.bin"}, false, [](runsettings& s) { s.commconst = 0; s.xtpowerup = 0; }},
  {{"a.bin", "/R", "/C", "/S", "/F", "/M", "/Q", "/N", "/U", "/H"}, false,
   [](runsettings& s) {
     std::strcpy(s.filename, "a.bin");
     s.doread = s.docompare = s.dosignature = s.forceall = s.checksum = 1;
     s.quiet = s.overwrite = s.hwtest = 1;
     // /N works the other way round from its neighbours: it clears a setting that is on by
     // default.
     s.checktype = 0;
     s.xtpowerup = 0;
   }},
  {{name79}, false, [](runsettings& s) { std::strcpy(s.filename, name79.c_str()); s.xtpowerup = 0; }},
  {{name80}, true, none},
  {{"/D51"}, false, none, 3},
  {{"/D51", "/O"}, false, [](runsettings& s) { s.xtpowerup = 0; }, 3},
  {{"/D1051"}, false, [](runsettings& s) { s.xtpowerup = 0; }, 1},
  {{"/D4051"}, false, [](runsettings& s) { s.xtpowerup = 0; }, 15},
  {{"/D51", "/D2"}, false, [](runsettings& s) { s.xtpowerup = 0; }, 2},
};

class cmdline : public apptest {
 protected:
  // The output with the build stamp ("Aug 25 1999   10:44:19", the time the
  // parser was compiled) replaced by @stamp, once its form is checked.
  std::string screens() {
    std::string out = output();
    const std::string credit = "Veltro programmer team ";
    // A picture of the stamp: A is a capital, a a small letter, 9 a digit, d a digit or a space,
    // and other characters stand for themselves. The d is needed because the compiler's date pads
    // a one-digit day with a space.
    const std::string form = "Aaa d9 9999   99:99:99\n";
    size_t at = out.find(credit);
    if (at == std::string::npos) return out;
    at += credit.size();
    // The loop below reads form.size() characters from at, so a shorter output is returned
    // unchanged before it can run past the end.
    if (out.size() < at + form.size()) return out;
    for (size_t i = 0; i < form.size(); i++) {
      char c = out[at + i], f = form[i];
      // The casts matter because the character tests are undefined for negative char values, which
      // the bytes of UTF-8 text can be.
      bool ok = f == 'A' ? std::isupper(static_cast<unsigned char>(c))
              : f == 'a' ? std::islower(static_cast<unsigned char>(c))
              : f == '9' ? std::isdigit(static_cast<unsigned char>(c))
              : f == 'd' ? c == ' ' || std::isdigit(static_cast<unsigned char>(c))
              : c == f;
      // A stamp of the wrong form leaves the output as it is, and the comparison with a text
      // containing @stamp then fails and shows the real stamp.
      if (!ok) return out;
    }
    // The picture ends with the newline to make sure nothing follows the time. One character less
    // is replaced, so that the newline stays in the output.
    return out.replace(at, form.size() - 1, "@stamp");
  }

  // Runs the parser on args; the usage screen's key is waiting for it.
  int parse(const std::vector<std::string>& args) {
    // store owns the characters that argv points to. It must be complete before the first data()
    // is taken, because a growing vector moves its strings and would leave the pointers dangling.
    std::vector<std::string> store = {"VELTRO"};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    // argv ends with a null pointer as in main, and the count passed below does not include it.
    argv.push_back(nullptr);
    keys({'x'});
    // Gives the exit code if the parser ends the program, or -1 if it returns normally.
    return endcode([&] { parsecommandline(static_cast<int>(store.size()), argv.data()); });
  }
};

TEST_F(cmdline, table) {
  for (const cmdcase& c : cases) {
    std::string line;
    // Cuts the arguments to 12 characters, which keeps the 79 and 80 character names from flooding
    // the trace.
    for (const std::string& a : c.args) line += a.substr(0, 12) + " ";
    SCOPED_TRACE("VELTRO " + line);
    // The parser writes into globals, so each row has to start from the defaults, or switches of
    // the row before would show up as differences.
    rs = runsettings{};
    dev = deviceselect{};
    // This is the value the bare /T row expects to find in commconst.
    timing.timeconst = 1234;
    int code = parse(c.args);
    if (c.usage) {
      EXPECT_EQ(code, rcusage);
      continue;
    }
    ASSERT_EQ(code, -1);
    runsettings want;
    c.expect(want);
    EXPECT_EQ(differences(rs, want), "");
    EXPECT_EQ(dev.devicetype, c.type);
    // Looks the row up by the expected type and compares the rest of dev with it, so a selection
    // that changed the type but left an old size or voltage is caught.
    const devicerow* row = rowoftype(devtype(c.type));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(dev.devicesize, row->size);
    EXPECT_EQ(dev.upp5v, row->upp5v);
    EXPECT_STREQ(dev.devicename, row->devicename);
    // A good command line leaves the waiting key for the program.
    EXPECT_TRUE(pc::kbhit());
    // Takes the key out again, so it is not still waiting when the next row queues its own.
    pc::getch();
  }
}

// /P takes the BIOS entry as it is when the switch is read.
TEST_F(cmdline, portfromthebiostable) {
  ASSERT_EQ(parse({"/P2"}), -1);
  // With no entry for port 2 the parser still accepts the switch and stores base 0.
  EXPECT_EQ(rs.portbase, 0);
  // Restarts the machine with a second and a fourth port, which fills their table entries. The
  // same /P2 then has to give 0x278 instead of 0.
  startsim({sim::portkind::none, sim::portkind::empty, sim::portkind::none,
            sim::portkind::board});
  rs = runsettings{};
  ASSERT_EQ(parse({"/P2"}), -1);
  EXPECT_EQ(rs.portbase, 0x278);
  // rs is not reset in between, so this also shows that a later /P replaces both the number and
  // the base.
  ASSERT_EQ(parse({"/P4"}), -1);
  EXPECT_EQ(rs.portbase, 0x2BC);
  EXPECT_EQ(rs.portnumber, 4);
}

// The device lines are the ones the catalogue test expects for the main edition, so a changed row
// has to be changed in both places. @stamp is what screens() puts in place of the build time.
const std::string firstscreen =
    "Veltro Programmer  V 4.1 \n"
    "Veltro programmer team @stamp\n"
    "\aCommand line:\n"
    "VELTRO [filename] [/E] [/W] [/R] [/C] [/W1] [/W2] [/W3] [/S]\n"
    "                  [/Pn] [/Dn] [/An] [/F] [/H] [/Q] [/N] [/U]...\n"
    "/E....Erase\n"
    "/W....Write\n"
    "/R....Read\n"
    "/C....Compare\n"
    "/W1...Write memory lock bit 1\n"
    "/W2...Write memory lock bit 2\n"
    "/W3...Write memory lock bit 3 (for AT89C51 and above)\n"
    "/S....read Signature\n"
    "/Dn...Device:\n"
    "  /D1051   /D1..AT89C1051\n"
    "  /D2051   /D2..AT89C2051 (default)\n"
    "  /D51     /D3..AT89C51 UPP=12V\n"
    "  /D52     /D4..AT89C52 UPP=12V\n"
    "  /D515    /D5..AT89C51 UPP= 5V\n"
    "  /D525    /D6..AT89C52 UPP= 5V\n"
    "  /D55     /D7..AT89C55 UPP=12V\n"
    "  /D555    /D8..AT89C55 UPP= 5V\n"
    "  /D4051   /D15.AT89C4051\n"
    "                                            Press space for extra options...\n";

// As the console shows it: the CP437 \xF3 arrives as the UTF-8 sign.
const std::string secondscreen =
    "Extra options\n\n"
    "/Pn...LPT Port 1\u2264n\u22644 (default connected port)\n"
    "/An...repeAt if compare error; 1\u2264n\u226410 (default 0)\n"
    "/F....Force all range of memory\n"
    "/Gn...Generate data n=1..test  n=2 or n=0..>00<\n"
    "/M ...generate checksuM (last byte of memory)\n"
    "/Q....Quiet (no sound)\n"
    "/Tn...Time constant for communication\n"
    "/O....OE=LOW while Ucc up\n"
    "/N....No check IO type and Windows\n"
    "/L....Append file without prompting\n"
    "/Ln...No wait for insert IC (1-start, 2-end)\n"
    "/L3...Do not test programmable\n"
    "/U....Overwrite file without asking\n"
    "/H....Test HW\n"
    "\nReturn code = 0 if OK.\n\n"
    "                                                              Press key...\n";

TEST_F(cmdline, usagescreens) {
  // The first screen reads one key, and a space leads to the second screen, which reads one more.
  // With space, y and z typed, y ends the second screen and z is left over.
  struct {
    std::vector<int> keys;
    std::string shown;
    bool keyleft;
  } waits[] = {
    {{'x', 'y'}, firstscreen, true},          // any key but space ends at once
    {{pc::esckey, 'y'}, firstscreen, true},
    {{' ', 'y', 'z'}, firstscreen + secondscreen, true},
    {{' ', ' '}, firstscreen + secondscreen, false},
  };
  for (auto& s : waits) {
    SCOPED_TRACE(s.keys.size());
    mark();
    pc::kbdinit();
    // ungetch puts a key in front of those already waiting, so the keys are pushed in reverse to
    // be read in the order listed.
    for (auto k = s.keys.rbegin(); k != s.keys.rend(); ++k) pc::ungetch(*k);
    EXPECT_EQ(endcode([] { usagescreen(); }), rcusage);
    EXPECT_EQ(screens(), s.shown);
    EXPECT_EQ(pc::kbhit(), s.keyleft);
  }
}

// A bad switch after good ones: the screen comes at once, with the
// settings read so far kept.
TEST_F(cmdline, usageatthefirstbadargument) {
  // /L is the argument that stops the parser. /E and /Q before it have taken effect, and /R after
  // it is never reached, so doread stays 0.
  EXPECT_EQ(parse({"/E", "/Q", "/L", "/R"}), rcusage);
  EXPECT_EQ(rs.doerase, 1);
  EXPECT_EQ(rs.quiet, 1);
  EXPECT_EQ(rs.doread, 0);
  EXPECT_EQ(screens(), firstscreen);
}

TEST_F(cmdline, helptextwaitsfornokey) {
  keys({'k'});
  usagetext();
  // --help: both screens without the bell and without the key prompts.
  auto without = [](std::string s, const std::string& part) {
    // A part that is not found leaves the text unchanged instead of failing here. The two checks
    // on help further down catch that case, since the bell or the prompt would still be in it.
    const std::size_t at = s.find(part);
    return at == std::string::npos ? s : s.erase(at, part.size());
  };
  // The expected help is derived from the two screens, so their wording is kept in one place.
  const std::string help =
      without(without(firstscreen, "\a"),
              "                                            Press space for extra options...\n") +
      without(secondscreen,
              "                                                              Press key...\n");
  EXPECT_EQ(screens(), help);
  EXPECT_EQ(help.find('\a'), std::string::npos);
  EXPECT_EQ(help.find("Press"), std::string::npos);
  ASSERT_TRUE(pc::kbhit());
  EXPECT_EQ(pc::getch(), 'k');
}

// The usage screen ends the run: the work area goes with it.
TEST_F(cmdline, usagereleasestheworkarea) {
  // Makes sure there is a work area to begin with, as the null pointers checked below would
  // otherwise prove nothing.
  ASSERT_NE(work.epromblock, nullptr);
  EXPECT_EQ(parse({"/J"}), rcusage);
  EXPECT_EQ(work.epromblock, nullptr);
  EXPECT_EQ(work.epromimage, nullptr);
}

}  // namespace
