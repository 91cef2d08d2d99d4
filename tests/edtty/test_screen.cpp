// imagedit end to end in tmux: what a person sees and what lands on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "tmuxterm.h"

using namespace tty;
namespace fs = std::filesystem;

namespace {

// Starts the editor in a tmux window, sends it keys, and checks the text on the screen, the files
// on disk and the report written when it ends. The editor is another process and draws in its own
// time, so waitfor comes before checks that read the screen just once. ended() waits for the
// report, whose "konec=" carries the exit code; a file is compared after that or after the message
// that the save is done. Tests that end without saving expect the image byte for byte as it was.
std::string erased(std::size_t n) { return std::string(n, '\xFF'); }

// Counts the files that are not the test terminal's own, which sit in the same folder under names
// starting with "tty-". With one image, 1 means that no temporary file was left; 2 would mean a
// stray one.
int filesin(const scratch& s) {
  int n = 0;
  for (const auto& f : fs::directory_iterator(s.dir)) {
    const std::string name = f.path().filename();
    if (name.rfind("tty-", 0) != 0) ++n;
  }
  return n;
}

// The bottom line of the screen. Waiting for it also tells that the editor has started and drawn
// itself.
const std::string keybar = "1Nápověda2Uložit3Otevřít4Porovnat5Přejít6Blok7Hledat8Vyplnit9Kód. stránka10Konec";

}  // namespace

// The whole job on a 27C512 image: find "AT89", change bytes in hex and as
// Kamenický characters, fill a block with FFh, set the checksum, compare
// with a read-back, save; every step on the screen.
TEST(Screen, AChipImageFromFindToSave) {
  scratch s;
  std::string img = erased(65536);
  // Four bytes replace four, so the image keeps its 65536 bytes.
  img.replace(0x1230, 4, "AT89");
  img.replace(0x2000, 8, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  writefile(s.file("rom.bin"), img);
  std::string readback = img;
  // A difference of the read-back's own, besides those that the edits below bring about.
  readback[0x10] = 0x00;
  writefile(s.file("readback.bin"), readback);
  term t(s, opened({"rom.bin"}));
  ASSERT_TRUE(t.waitfor(keybar));
  EXPECT_NE(t.row(0).find("rom.bin  binární  65536 B"), std::string::npos) << t.screen();
  EXPECT_NE(t.row(0).find("Kamenický"), std::string::npos);
  // The table begins on the third line of the screen, two lines below the one with the file name.
  EXPECT_EQ(t.row(2).rfind("0000: FF FF", 0), 0u) << t.screen();

  t.keys({"F7"});
  ASSERT_TRUE(t.waitfor("Hledat (bajty"));
  t.type("\"AT89\"");
  t.keys({"Enter"});
  ASSERT_TRUE(t.waitfor("Adresa 1230h  41h 65 'A'"));
  ASSERT_TRUE(t.waitfor("1230: 41 54 38 39 FF"));

  t.keys({"Right", "Right", "Right", "Right"});   // in hex: 1234h
  t.type("C5");
  ASSERT_TRUE(t.waitfor("1230: 41 54 38 39 C5 FF"));
  EXPECT_TRUE(t.waitfor("Změněno"));
  // the changed byte highlighted (yellow), the cursor reversed on the next
  EXPECT_NE(t.styled().find("\x1b[33mC5\x1b[39m \x1b[7mFF"), std::string::npos) << t.styled();
  // Two digits finished byte 1234h and moved the cursor on, so the characters go to 1235h and
  // 1236h.
  t.keys({"Tab"});
  t.type("řž");                                   // Kamenický A9h 91h
  ASSERT_TRUE(t.waitfor("1230: 41 54 38 39 C5 A9 91 FF"));
  ASSERT_TRUE(t.waitfor("│AT89┼řž"));

  // the block 2002h-2005h filled with FFh
  t.keys({"F5"});
  t.type("2002");
  // The first F6 starts the block at 2002h, three steps right reach 2005h, and the second F6 ends
  // it. Both ends belong to the block: four bytes.
  t.keys({"Enter", "F6", "Right", "Right", "Right", "F6"});
  ASSERT_TRUE(t.waitfor("Blok 2002h–2005h označen"));
  EXPECT_NE(t.styled().find("\x1b[42m03"), std::string::npos) << t.styled();   // the block, green
  t.keys({"F8"});
  ASSERT_TRUE(t.waitfor("Vyplnit hodnotou (hex): FF"));
  // FF is already offered, so Enter alone accepts it.
  t.keys({"Enter"});
  ASSERT_TRUE(t.waitfor("2000: 01 02 FF FF FF FF 07 08"));
  ASSERT_TRUE(t.waitfor("Vyplněno 2002h–2005h hodnotou FFh."));

  // The bytes before FFFFh add up to 23h modulo 256, so the last byte must become DDh to bring the
  // sum to 00h. It is the DD looked for in red after the comparison.
  t.keys({"C-k"});
  ASSERT_TRUE(t.waitfor("Kontrolní součet nastaven: FFFFh ="));
  ASSERT_TRUE(t.waitfor("Součet 00h (v pořádku)"));

  t.keys({"F4"});
  ASSERT_TRUE(t.waitfor("Porovnat se souborem:"));
  t.type("readback.bin");
  t.keys({"Enter"});
  ASSERT_TRUE(t.waitfor("Rozdílů: 9"));  // 10h, 1234h-1236h, 2002h-2005h, FFFFh
  EXPECT_NE(t.styled().find("\x1b[41mDD"), std::string::npos) << t.styled();   // red: differs
  // From address 0 the next difference is 10h, the byte changed in the read-back.
  t.keys({"C-Home", "C-d"});
  ASSERT_TRUE(t.waitfor("Adresa 0010h"));

  t.keys({"F2"});
  ASSERT_TRUE(t.waitfor("Uloženo do souboru rom.bin."));
  EXPECT_TRUE(t.waitgone("Změněno"));
  const std::string saved = readfile(s.file("rom.bin"));
  ASSERT_EQ(saved.size(), 65536u);
  EXPECT_EQ(saved.substr(0x1230, 7), "AT89\xC5\xA9\x91");
  EXPECT_EQ(saved.substr(0x2000, 8), std::string("\x01\x02\xFF\xFF\xFF\xFF\x07\x08", 8));
  // Adds up the saved file anew, so the checksum is proved on disk and not only by the editor's
  // own message.
  unsigned sum = 0;
  for (unsigned char c : saved) sum += c;
  EXPECT_EQ(sum % 256, 0u);
  t.keys({"F10"});
  EXPECT_NE(t.ended().find("konec=0"), std::string::npos);

  // opened again: the saved bytes on the screen
  term again(s, opened({"rom.bin"}));
  again.keys({"F5"});
  again.type("1230");
  again.keys({"Enter"});
  EXPECT_TRUE(again.waitfor("1230: 41 54 38 39 C5 A9 91 FF"));
  EXPECT_EQ(again.screen().find("Změněno"), std::string::npos);
}

TEST(Screen, EachCodePageShowsThePangram) {
  scratch s;
  // 32 bytes, two rows of the table; l2 holds the same words in Latin 2 codes for the next two
  // rows.
  const std::string kam = "\x50\xa9\xa1\x6c\x69\xa8\x20\x91\x6c\x75\x9f\x6f\x75\x87\x6b\x98"
                          "\x20\x6b\x96\xa4\x20\xa3\x70\x88\x6c\x20\x83\xa0\x62\x65\x6c\x73";
  const std::string l2 = "\x50\xfd\xa1\x6c\x69\xe7\x20\xa7\x6c\x75\x9c\x6f\x75\x9f\x6b\xec"
                         "\x20\x6b\x85\xe5\x20\xa3\x70\xd8\x6c\x20\xd4\xa0\x62\x65\x6c\x73";
  // 32 + 32 + 5 + 27 = 96 bytes, six full rows. Each text starts at the beginning of a row, so its
  // page shows it as two whole lines between the bars. The length 5 is given because the string is
  // built from raw bytes.
  std::string img = kam + l2 + std::string("\x01\x02\x7f\xb0\xdb", 5) + erased(27);
  writefile(s.file("pangram.bin"), img);
  // a locale that is not UTF-8: the editor switches its own to C.UTF-8
  launch l = opened({"pangram.bin"});
  l.env = {"LANG=C", "LC_ALL="};
  term t(s, l);
  ASSERT_TRUE(t.waitfor(keybar));
  EXPECT_TRUE(t.waitfor("│Příliš žluťoučký│"));
  EXPECT_TRUE(t.waitfor("│ kůň úpěl ďábels│"));
  EXPECT_TRUE(t.waitfor("│...░█"));          // no glyphs for control codes
  // F9 goes round the pages: Kamenický, Latin 2, PC ROM and Kamenický again. The pangram is now
  // legible in the other pair of rows.
  t.keys({"F9"});
  ASSERT_TRUE(t.waitfor("Latin 2"));
  EXPECT_TRUE(t.waitfor("│Příliš žluťoučký│"));
  EXPECT_TRUE(t.waitfor("│ kůň úpěl ďábels│"));
  t.keys({"F9"});
  ASSERT_TRUE(t.waitfor("PC ROM"));
  EXPECT_TRUE(t.waitfor("│☺☻⌂░█"));
  // 437: only í á é ó ú of the Czech letters
  EXPECT_NE(t.screen().find("│P⌐íli¿ æluƒouçkÿ│"), std::string::npos) << t.screen();
  t.keys({"F9"});
  EXPECT_TRUE(t.waitfor("Kamenický"));
  t.keys({"Tab"});
  t.type("ą");
  EXPECT_TRUE(t.waitfor("Znak nelze v kódové stránce Kamenický zapsat."));
  // Latin 2 has a code for ą, A5h. The refused character left the cursor at address 0, and two
  // Tabs lead to the hex column and back to the characters.
  t.keys({"F9", "Tab", "Tab"});
  t.type("ą");
  EXPECT_TRUE(t.waitfor("0000: A5"));
  // Ctrl-C asks about the changes like F10 and does not kill the editor.
  t.keys({"C-c"});
  EXPECT_TRUE(t.waitfor("Soubor byl změněn. Uložit změny? (A)no / (N)e / (S)torno"));
  t.keys({"n"});
  EXPECT_NE(t.ended().find("konec=0"), std::string::npos);
  EXPECT_EQ(readfile(s.file("pangram.bin")), img);
}

// A save that cannot finish (the file may grow to 1 KiB only): the old
// file stays byte for byte, the edits stay on the screen.
TEST(Screen, FailedSaveKeepsTheOldFileAndTheEdits) {
  scratch s;
  std::string img(8192, '\0');
  // Multiples of 7 modulo 256: the third byte is 0Eh, the first one on the screen that the typed
  // ABCD leaves alone.
  for (std::size_t i = 0; i < img.size(); ++i) img[i] = static_cast<char>(i * 7);
  writefile(s.file("rom.bin"), img);
  launch l = opened({"rom.bin"});
  // In units of 1 KiB, as the shell's ulimit counts; the image needs 8.
  l.filelimit = 1;
  term t(s, l);
  ASSERT_TRUE(t.waitfor(keybar));
  t.type("ABCD");
  ASSERT_TRUE(t.waitfor("0000: AB CD 0E"));
  t.keys({"F2"});
  // too long for one line: it takes the last table row too
  ASSERT_TRUE(t.waitfor("Chyba zápisu souboru rom.bin: soubor je větší, než je dovoleno. Soubor zůstal\n"
                        "beze změny."));
  EXPECT_EQ(readfile(s.file("rom.bin")), img);
  // The unfinished new file must be gone as well.
  EXPECT_EQ(filesin(s), 1);
  EXPECT_NE(t.screen().find("Změněno"), std::string::npos);
  EXPECT_NE(t.screen().find("0000: AB CD 0E"), std::string::npos);
  t.keys({"F10"});
  ASSERT_TRUE(t.waitfor("Uložit změny? (A)no"));
  // Had the editor quit after this failed save, the edits would be lost. They must still be there
  // for another try.
  t.keys({"a"});   // yes: the save fails again, the editor stays
  ASSERT_TRUE(t.waitfor("Chyba zápisu souboru rom.bin"));
  EXPECT_NE(t.screen().find("0000: AB CD 0E"), std::string::npos);
  t.keys({"F10"});
  ASSERT_TRUE(t.waitfor("Uložit změny? (A)no"));
  t.keys({"n"});
  EXPECT_NE(t.ended().find("konec=0"), std::string::npos);
  EXPECT_EQ(readfile(s.file("rom.bin")), img);
  EXPECT_EQ(filesin(s), 1);
}

// Plays each answer in a fresh folder and editor, then reads the first byte on disk: 12h if saved,
// FFh if not.
TEST(Screen, QuitWithChangesAndEachAnswer) {
  const struct {
    std::vector<std::string> answer;
    bool saved;
  } cases[] = {
      {{"a"}, true}, {{"A"}, true}, {{"n"}, false}, {{"N"}, false},
      {{"s", "F10", "n"}, false}, {{"Escape", "F10", "a"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer[0]);
    scratch s;
    writefile(s.file("x.bin"), erased(256));
    term t(s, opened({"x.bin"}));
    ASSERT_TRUE(t.waitfor(keybar));
    t.type("12");
    ASSERT_TRUE(t.waitfor("0000: 12 FF"));
    t.keys({"F10"});
    ASSERT_TRUE(t.waitfor("Soubor byl změněn. Uložit změny? (A)no / (N)e / (S)torno"));
    t.keys({c.answer[0]});
    // A longer list begins with a cancelling key, then has F10 and a final answer.
    if (c.answer.size() > 1) {
      // The question must leave the screen first. Otherwise the wait after the second F10 could
      // find the old one and pass too early.
      ASSERT_TRUE(t.waitgone("Uložit změny?"));
      EXPECT_NE(t.screen().find("0000: 12 FF"), std::string::npos);
      t.keys({c.answer[1]});
      ASSERT_TRUE(t.waitfor("Uložit změny?"));
      t.keys({c.answer[2]});
    }
    EXPECT_NE(t.ended().find("konec=0"), std::string::npos);
    EXPECT_EQ(readfile(s.file("x.bin"))[0], c.saved ? '\x12' : '\xFF');
  }
  // without changes: no question
  scratch s;
  writefile(s.file("x.bin"), erased(16));
  term t(s, opened({"x.bin"}));
  ASSERT_TRUE(t.waitfor(keybar));
  t.keys({"F10"});
  EXPECT_NE(t.ended().find("konec=0"), std::string::npos);
}

TEST(Screen, ResizeLaysTheScreenOutAnew) {
  scratch s;
  writefile(s.file("x.bin"), erased(4096));
  term t(s, opened({"x.bin"}));
  ASSERT_TRUE(t.waitfor(keybar));
  // The table starts at row 2, so row 20 is its nineteenth line: 18 × 16 = 288 = 120h.
  EXPECT_NE(t.row(20).find("0120:"), std::string::npos) << t.screen();  // 19 rows of the table
  t.resize(120, 40);
  // 40 lines less the same five around the table leave 35, and the last begins at 34 × 16 = 544 =
  // 220h.
  ASSERT_TRUE(t.waitfor("0220:"));   // 35 rows
  EXPECT_EQ(t.row(39).rfind("1Nápověda", 0), 0u) << t.screen();
  EXPECT_NE(t.row(39).find("10Konec"), std::string::npos);
  EXPECT_NE(t.row(0).find("Kamenický"), std::string::npos);
  EXPECT_EQ(t.row(0).size() > 100, true) << t.row(0);
  t.resize(60, 20);
  ASSERT_TRUE(t.waitfor("Okno je příliš malé (nejméně 80×24)."));
  EXPECT_EQ(t.screen().find("0000:"), std::string::npos);
  // Nothing of the table is visible now; the digits are looked for once the window is large enough
  // again.
  t.type("77");   // keys still work while it is small
  t.resize(80, 24);
  ASSERT_TRUE(t.waitfor(keybar));
  EXPECT_TRUE(t.waitfor("0000: 77 FF"));
  EXPECT_EQ(t.screen().find("Okno je příliš malé"), std::string::npos);
  t.keys({"F10", "n"});
  EXPECT_NE(t.ended().find("konec=0"), std::string::npos);
}

// An Intel HEX file made by objcopy, edited, saved as HEX again and read
// back by objcopy.
TEST(Screen, HexFileRoundTrip) {
  scratch s;
  std::string bin(512, '\0');
  // The values 0 to 255 twice over, so 0100h holds 00h again, with 01 and 02 after it.
  for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = static_cast<char>(i);
  writefile(s.file("in.bin"), bin);
  // objcopy makes the input and later reads the result, so the format is checked by a tool other
  // than the editor's own reader and writer.
  ASSERT_EQ(std::system(("objcopy -I binary -O ihex " + s.file("in.bin") + " " + s.file("rom.hex")).c_str()), 0);
  const std::string before = readfile(s.file("rom.hex"));
  term t(s, opened({"rom.hex"}));
  ASSERT_TRUE(t.waitfor(keybar));
  EXPECT_NE(t.row(0).find("rom.hex  Intel HEX  512 B"), std::string::npos) << t.screen();
  t.keys({"F5"});
  t.type("100");
  t.keys({"Enter"});
  t.type("EE");
  ASSERT_TRUE(t.waitfor("0100: EE 01 02"));
  // Answering yes on the way out both saves and quits.
  t.keys({"F10", "a"});
  EXPECT_NE(t.ended().find("konec=0"), std::string::npos);
  const std::string after = readfile(s.file("rom.hex"));
  EXPECT_EQ(after[0], ':');
  EXPECT_NE(after, before);
  ASSERT_EQ(std::system(("objcopy -I ihex -O binary " + s.file("rom.hex") + " " + s.file("out.bin")).c_str()), 0);
  // The same single change made by hand; all the other bytes must have survived both conversions.
  bin[0x100] = '\xEE';
  EXPECT_EQ(readfile(s.file("out.bin")), bin);
}

// SIGTERM in the middle of an edit: the terminal back in its modes, the
// file as it was, no half file beside it.
TEST(Screen, SigtermMidEditRestoresTheTerminal) {
  for (int signo : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    scratch s;
    writefile(s.file("rom.bin"), erased(1024));
    term t(s, opened({"rom.bin"}));
    ASSERT_TRUE(t.waitfor(keybar));
    // Only the first digit of a byte, so the signal comes while the byte is half typed.
    t.type("5");
    ASSERT_TRUE(t.waitfor("0000: 5F"));
    // The editor's process and not the shell's: the shell has to live on to write the report.
    const int pid = t.pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, signo), 0);
    const std::string end = t.ended();
    // 128 plus the signal number: 143 for SIGTERM, 129 for SIGHUP.
    EXPECT_NE(end.find("konec=" + std::to_string(128 + signo)), std::string::npos) << end;
    EXPECT_NE(end.find("icanon echo"), std::string::npos) << end;   // cooked again
    // Needed besides the line above, since "-icanon echo" contains "icanon echo" too.
    EXPECT_EQ(end.find("-icanon"), std::string::npos) << end;
    EXPECT_EQ(readfile(s.file("rom.bin")), erased(1024));
    EXPECT_EQ(filesin(s), 1);
  }
}

TEST(Screen, NewFileFromAChipSize) {
  scratch s;
  term t(s, opened({"--chip=AT89C2051", "new.bin"}));
  ASSERT_TRUE(t.waitfor(keybar));
  // The new image counts as changed before any key, as it is not on disk yet.
  EXPECT_NE(t.row(0).find("new.bin  binární  2048 B / AT89C2051 2048 B  Změněno"), std::string::npos)
      << t.screen();
  // 2048 bytes end at 7FFh.
  t.keys({"C-End"});
  ASSERT_TRUE(t.waitfor("Adresa 07FFh"));
  t.keys({"F2"});
  ASSERT_TRUE(t.waitfor("Uloženo do souboru new.bin."));
  // Saved without an edit: a new image is written full of FFh.
  EXPECT_EQ(readfile(s.file("new.bin")), erased(2048));
  t.keys({"F10"});
  EXPECT_NE(t.ended().find("konec=0"), std::string::npos);
}

TEST(Screen, ReadOnlyRefusesEveryChange) {
  scratch s;
  writefile(s.file("rom.bin"), erased(256));
  term t(s, opened({"--read-only", "rom.bin"}));
  ASSERT_TRUE(t.waitfor(keybar));
  EXPECT_NE(t.row(0).find("Jen pro čtení"), std::string::npos) << t.screen();
  t.type("12");
  ASSERT_TRUE(t.waitfor("Soubor je jen pro čtení."));
  // The refused digits must not reach the buffer, so the first bytes still show as FF.
  EXPECT_NE(t.screen().find("0000: FF FF"), std::string::npos);
  t.keys({"C-w"});
  t.keys({"F2"});
  ASSERT_TRUE(t.waitfor("Soubor je jen pro čtení."));
  EXPECT_EQ(t.screen().find("Změněno"), std::string::npos);
  t.keys({"F10"});
  EXPECT_NE(t.ended().find("konec=0"), std::string::npos);
  EXPECT_EQ(readfile(s.file("rom.bin")), erased(256));
}
