// The editor through its screen: keys typed, the grid read back.
#include <gtest/gtest.h>

#include "edfixture.h"
#include "editor/actions.h"
#include "editor/keys.h"
#include "editor/texts.h"

using namespace ed;
using namespace edtest;

namespace {

// FFh is the filler in these tests because the editor counts it as empty: a tail of FFh is no
// data, can be trimmed, and is what padding adds.
std::vector<uint8_t> ff(std::size_t n) { return std::vector<uint8_t>(n, 0xFF); }

// The two hex digits and the character a byte shows as.
std::string hexat(const grid& g, const editor& e, uint32_t a) {
  // The address must be in the part scrolled into view, as the row is worked out from e.top.
  const int r = rowof(e, a), i = static_cast<int>(a % 16);
  std::string s;
  utf8(s, g.at(r, hexcol(i)).ch);
  utf8(s, g.at(r, hexcol(i) + 1).ch);
  return s;
}

// A dot can mean byte 2Eh or a code without a glyph; the cell's colour tells them apart, not the
// character.
char32_t charat(const grid& g, const editor& e, uint32_t a) {
  return g.at(rowof(e, a), textcol(static_cast<int>(a % 16))).ch;
}

bool has(const grid& g, int r, const std::string& s) { return g.line(r).find(s) != std::string::npos; }

}  // namespace

TEST(Editing, HexPaneTakesTwoNibblesThenMovesOn) {
  editor e;
  image(e, ff(256));
  keys(e, {kright, kright});
  // The first digit replaces the high half of FFh, giving 4Fh, and the cursor waits on the byte.
  // The second replaces the low half, giving 41h, and moves on.
  type(e, "4");
  grid g = drawn(e);
  EXPECT_EQ(hexat(g, e, 2), "4F");
  EXPECT_EQ(e.cursor, 2u);
  type(e, "1");
  // A grid is a picture of the moment it was drawn, so it is drawn again after the keys before it
  // is read.
  g = drawn(e);
  EXPECT_EQ(hexat(g, e, 2), "41");
  EXPECT_EQ(charat(g, e, 2), U'A');
  EXPECT_EQ(e.cursor, 3u);
  EXPECT_EQ(g.at(rowof(e, 2), hexcol(2)).c, colour::changed);
  EXPECT_EQ(g.at(rowof(e, 3), hexcol(3)).a, reverse);       // the cursor, in the active pane
  EXPECT_EQ(g.at(rowof(e, 3), textcol(3)).a, underline);    // and its twin in the other
  EXPECT_TRUE(has(g, 0, text(tx::modified))) << screen(g);
  // A refused character leaves both the byte and the undo steps as they were, so the Ctrl-Z below
  // takes back the 41h.
  type(e, "x");
  EXPECT_EQ(e.message, text(tx::nothex));
  EXPECT_EQ(e.buf.at(3), 0xFF);
  keys(e, {ctrl('Z')});   // the whole byte comes back in one step
  EXPECT_EQ(e.buf.at(2), 0xFF);
  EXPECT_FALSE(e.buf.modified());
  keys(e, {ctrl('Y')});
  EXPECT_EQ(e.buf.at(2), 0x41);
}

TEST(Editing, CharacterPaneStoresTheCodePagesBytes) {
  editor e;
  image(e, ff(64));
  keys(e, {ktab});
  EXPECT_EQ(e.active, pane::text);
  type(e, "Pří");     // Kamenický: ř is A9h, í A1h
  EXPECT_EQ(e.buf.at(0), 'P');
  EXPECT_EQ(e.buf.at(1), 0xA9);
  EXPECT_EQ(e.buf.at(2), 0xA1);
  grid g = drawn(e);
  EXPECT_EQ(hexat(g, e, 1), "A9");
  EXPECT_EQ(charat(g, e, 1), U'ř');
  EXPECT_NE(g.line(firsttablerow).find("50 A9 A1 FF"), std::string::npos) << screen(g);
  type(e, "ą");       // not in Kamenický
  EXPECT_EQ(e.message, "Znak nelze v kódové stránce Kamenický zapsat.");
  EXPECT_EQ(e.buf.at(3), 0xFF);
  EXPECT_EQ(e.cursor, 3u);
  EXPECT_TRUE(has(drawn(e), 21, "Znak nelze v kódové stránce Kamenický zapsat."));
  // F9 changes how bytes are read and typed, not the bytes stored. The cursor stayed at 3 after
  // the refusal, so the same letter now goes in there.
  keys(e, {kf9});     // Latin 2 holds it: A5h
  type(e, "ą");
  EXPECT_EQ(e.buf.at(3), 0xA5);
  keys(e, {kf9});     // PC ROM
  type(e, "☺");
  EXPECT_EQ(e.buf.at(4), 0x01);
}

TEST(Editing, EachCodePageShowsItsCharacters) {
  // The bytes are picked to tell the pages apart: 87h is č in Kamenický but ç in the other two,
  // and 01h and 7Fh have glyphs in PC ROM alone.
  const std::vector<uint8_t> bytes = {0x01, 0x41, 0x87, 0x9F, 0xA8, 0xE7, 0xFD, 0x7F};
  const struct {
    codepage cp;
    const char* name;
    std::u32string shown;
  } pages[] = {
      {codepage::kamenicky, "Kamenický", U".Ačťšτ²."},
      {codepage::latin2, "Latin 2", U".AçčĘšř."},
      {codepage::rom, "PC ROM", U"☺Açƒ¿τ²⌂"},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.name);
    editor e;
    image(e, bytes);
    e.cp = p.cp;
    grid g = drawn(e);
    std::u32string got;
    for (uint32_t a = 0; a < bytes.size(); ++a) got += charat(g, e, a);
    EXPECT_EQ(got, p.shown);
    // a control code without a glyph is a dimmed dot, not the dot 2Eh
    EXPECT_EQ(g.at(rowof(e, 0), textcol(0)).c, p.cp == codepage::rom ? colour::normal : colour::control);
    EXPECT_TRUE(has(g, 0, p.name)) << screen(g);
  }
  // One editor is switched from page to page without loading again, which shows that the
  // characters are worked out when drawing.
  editor e;
  image(e, bytes);
  e.cp = codepage::kamenicky;
  EXPECT_EQ(charat(drawn(e), e, 2), U'č');
  e.cp = codepage::latin2;
  EXPECT_EQ(charat(drawn(e), e, 2), U'ç');
  e.cp = codepage::rom;
  EXPECT_EQ(charat(drawn(e), e, 0), U'☺');
  EXPECT_EQ(charat(drawn(e), e, 7), U'⌂');
}

TEST(Editing, MovesStayInTheImageAndScroll) {
  editor e;
  image(e, ff(4096));
  // A grid of 24 rows has 19 table rows, so a page is 19 * 16 = 304 bytes. Page up keeps the
  // column where it can: 40 is column 8 and ends at 8. Page down from 4000 would reach 4304 and
  // stops at the last byte, 4095, while a line down from 4090 has no row to go to and stays.
  const struct {
    key k;
    uint32_t from, to;
  } cases[] = {
      {kright, 0, 1},       {kleft, 0, 0},          {kdown, 5, 21},      {kup, 5, 5},
      {kend, 17, 31},       {khome, 31, 16},        {kpgdn, 0, 19 * 16}, {kpgup, 19 * 16 + 3, 3},
      {kpgup, 40, 8},       {kctrlend, 7, 4095},    {kctrlhome, 999, 0}, {kdown, 4090, 4090},
      {kright, 4095, 4095}, {kpgdn, 4000, 4095},
  };
  for (const auto& c : cases) {
    moveto(e, c.from);
    handlekey(e, c.k);
    EXPECT_EQ(e.cursor, c.to) << "key " << uint32_t(c.k) << " from " << c.from;
  }
  moveto(e, 4095);
  grid g = drawn(e);
  // Going to the last byte scrolls just far enough to bring its row to the bottom of the table.
  EXPECT_TRUE(has(g, firsttablerow + tablerows(e) - 1, "0FF0:")) << screen(g);
  EXPECT_TRUE(has(g, 22, "Adresa 0FFFh")) << screen(g);
}

TEST(Editing, SearchHexAndTextWithWrap) {
  std::vector<uint8_t> b = ff(1024);
  const std::string at89 = "AT89";
  std::copy(at89.begin(), at89.end(), b.begin() + 0x100);
  std::copy(at89.begin(), at89.end(), b.begin() + 0x300);
  b[0x200] = 0x02, b[0x201] = 0x00, b[0x202] = 0x30;
  editor e;
  image(e, b);
  keys(e, {kf7});
  // Quotes make the pattern text, encoded with the current code page; without them it is read as
  // hex bytes.
  type(e, "\"AT89\"");
  keys(e, {kenter});
  EXPECT_EQ(e.cursor, 0x100u);
  EXPECT_EQ(e.message, "");
  keys(e, {ctrl('F')});
  EXPECT_EQ(e.cursor, 0x300u);
  keys(e, {ctrl('F')});
  EXPECT_EQ(e.cursor, 0x100u);
  EXPECT_EQ(e.message, text(tx::wrapfwd));
  EXPECT_TRUE(has(drawn(e), 21, "Hledání pokračuje od začátku."));
  keys(e, {ctrl('R')});   // backwards from 100h: wraps to the last one
  EXPECT_EQ(e.cursor, 0x300u);
  EXPECT_EQ(e.message, text(tx::wrapback));
  keys(e, {kf7});
  // Emptied by hand so that the pattern typed next stands alone, whatever the line held when the
  // prompt opened.
  e.input.clear();
  type(e, "02 00 30");
  keys(e, {kenter});
  EXPECT_EQ(e.cursor, 0x200u);
  keys(e, {kf7});
  e.input.clear();
  type(e, "123456");
  keys(e, {kenter});
  // A search that finds nothing leaves the cursor where it was.
  EXPECT_EQ(e.cursor, 0x200u);
  EXPECT_EQ(e.message, text(tx::notfound));
  keys(e, {kf7});
  e.input.clear();
  type(e, "\"ř\"");       // Kamenický A9h: not there
  keys(e, {kenter});
  EXPECT_EQ(e.message, text(tx::notfound));
  // Two steps of F9 lead from Kamenický to PC ROM. A text the page can't encode gets a message of
  // its own, as there are no bytes to look for.
  keys(e, {kf9, kf9, kf7});  // PC ROM has no ř
  e.input.clear();
  type(e, "\"ř\"");
  keys(e, {kenter});
  EXPECT_EQ(e.message, "Hledaný text nelze v kódové stránce PC ROM zapsat.");
  keys(e, {kf7});
  e.input.clear();
  type(e, "0G");
  keys(e, {kenter});
  EXPECT_TRUE(e.error);
}

TEST(Editing, GotoAbsoluteAndRelative) {
  editor e;
  image(e, ff(0x8000));
  // Numbers are hex with or without 0x or h, in either case, and a sign makes them relative to the
  // cursor: 1F00h and +10 give 1F10h. The long minus sign U+2212 works like the hyphen. 8000 is
  // refused because the last address is 7FFFh, and -6 from 5 because it falls below 0.
  const struct {
    uint32_t from;
    const char* in;
    uint32_t to;
    bool ok;
  } cases[] = {
      {0, "1F00", 0x1F00, true},   {0x1F00, "+10", 0x1F10, true}, {0x1F10, "-20", 0x1EF0, true},
      {0x1EF0, "−F0", 0x1E00, true}, {5, "7fffh", 0x7FFF, true},  {5, "0x10", 0x10, true},
      {5, "8000", 5, false},       {5, "-6", 5, false},           {5, "zz", 5, false},
      {5, "", 5, false},
  };
  for (const auto& c : cases) {
    // Set before each case, so that one failed jump doesn't upset those after it.
    moveto(e, c.from);
    keys(e, {kf5});
    type(e, c.in);
    keys(e, {kenter});
    EXPECT_EQ(e.cursor, c.to) << c.in;
    EXPECT_EQ(e.error, !c.ok) << c.in << ": " << e.message;
  }
}

TEST(Editing, BlockFillEraseAreOneStepEach) {
  editor e;
  std::vector<uint8_t> b(256);
  // Each byte holds its own address, so any byte that a fill or an undo gets wrong shows up in the
  // comparison.
  for (int i = 0; i < 256; ++i) b[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
  image(e, b);
  moveto(e, 0x10);
  keys(e, {kf6});
  // Moving after F6 stretches the block, and both ends belong to it: 10h to 2Fh is 32 bytes, so
  // row 20h is coloured and row 30h is not.
  moveto(e, 0x2F);
  grid g = drawn(e);
  EXPECT_EQ(g.at(rowof(e, 0x20), hexcol(0)).c, colour::block);
  EXPECT_EQ(g.at(rowof(e, 0x30), hexcol(0)).c, colour::normal);
  keys(e, {kf6, kf8});
  EXPECT_EQ(e.input, "FF");
  keys(e, {kenter});
  for (uint32_t a = 0; a < 256; ++a) EXPECT_EQ(e.buf.at(a), a >= 0x10 && a <= 0x2F ? 0xFF : a) << a;
  EXPECT_EQ(e.message, "Vyplněno 0010h–002Fh hodnotou FFh.");
  // The fill prompt opens with FF in it, and two backspaces make room for the new value. The block
  // is still set after the first fill, so the second covers the same range.
  keys(e, {kf8, kbackspace, kbackspace});
  type(e, "5a");
  keys(e, {kenter});
  EXPECT_EQ(e.buf.at(0x1F), 0x5A);
  keys(e, {ctrl('Z')});
  EXPECT_EQ(e.buf.at(0x1F), 0xFF);
  keys(e, {kf8});
  // Written straight into the input line, past the key handling. 100h is more than a byte holds,
  // so it must be refused without an undo step.
  e.input = "100";
  keys(e, {kenter});
  EXPECT_TRUE(e.error);
  keys(e, {kesc});   // block off: F8 fills the whole image
  // A start below 0 means that no block is set.
  EXPECT_LT(e.blockstart, 0);
  keys(e, {kf8});
  e.input = "00";
  keys(e, {kenter});
  // 00h counts as data, so the end of data is the last address; when all bytes are FFh there is
  // none, and the value is -1.
  EXPECT_EQ(e.buf.endofdata(), 255);
  EXPECT_EQ(e.buf.sum(), 0);
  EXPECT_TRUE(has(drawn(e), 22, "Součet 00h (v pořádku)")) << screen(drawn(e));
  keys(e, {ctrl('W')});
  EXPECT_EQ(e.buf.endofdata(), -1);
  // Three steps are left to undo: the erase, the fill with 00h and the first fill with FFh. The
  // 5Ah was taken back earlier and the refused 100 left no step.
  keys(e, {ctrl('Z'), ctrl('Z'), ctrl('Z')});
  for (uint32_t a = 0; a < 256; ++a) ASSERT_EQ(e.buf.at(a), a) << a;
}

TEST(Editing, PadToAChipAndTrimTheTail) {
  editor e;
  image(e, {1, 2, 3, 0xFF, 0xFF});
  keys(e, {ctrl('O')});
  int n = 0;
  const devicerow* rows = chiprows(n);
  // Five bytes fit the smallest chip, so the list opens on 1024 bytes and the test walks down from
  // there.
  EXPECT_EQ(rows[e.choice].size, 1024u);    // the smallest part that holds it
  while (std::string(rows[e.choice].part) != "27C512") handlekey(e, kdown);
  grid g = drawn(e);
  EXPECT_TRUE(has(g, 21, "27C512 65536 B")) << screen(g);
  keys(e, {kenter});
  EXPECT_EQ(e.buf.size(), 65536u);
  EXPECT_EQ(e.buf.at(65535), 0xFF);
  EXPECT_TRUE(has(drawn(e), 0, "65536 B / 27C512 65536 B")) << screen(drawn(e));
  keys(e, {ctrl('T')});
  // Trimming takes the padding and also the two FFh that were in the image from the start, which
  // is why 3 bytes remain and not 5.
  EXPECT_EQ(e.buf.size(), 3u);
  EXPECT_EQ(e.message, "Odstraněno FFh na konci: délka 3 B.");
  // With nothing to trim no undo step is made, so the two undos below take back the trim and then
  // the padding.
  keys(e, {ctrl('T')});
  EXPECT_EQ(e.message, text(tx::nothingtrim));
  keys(e, {ctrl('Z')});
  EXPECT_EQ(e.buf.size(), 65536u);
  keys(e, {ctrl('Z')});
  EXPECT_EQ(e.buf.size(), 5u);
  EXPECT_FALSE(e.buf.modified());
  // Chip names are found whatever the case of their letters; an unknown name gives a null pointer.
  const devicerow* small = chipbyname("at89c1051");
  ASSERT_NE(small, nullptr);
  image(e, ff(2048));
  // 2048 bytes don't fit in 1024. padto refuses with a message and false rather than cut the
  // image.
  EXPECT_FALSE(padto(e, *small));
  EXPECT_EQ(e.message, "Obraz je delší než čip AT89C1051.");
  EXPECT_EQ(chipbyname("27C513"), nullptr);
}

TEST(Editing, ChecksumByTheProgrammersRule) {
  editor e;
  image(e, {0x10, 0x20, 0x30, 0xFF});
  keys(e, {ctrl('K')});
  EXPECT_EQ(e.buf.at(3), 0xA0);   // 10h + 20h + 30h = 60h, 100h - 60h
  EXPECT_EQ(e.buf.sum(), 0);
  EXPECT_EQ(e.cursor, 3u);
  EXPECT_EQ(e.message, "Kontrolní součet nastaven: 0003h = A0h, součet je 00h.");
  // The last byte is now A0h. The sum goes only into a byte that is still FFh, so data there is
  // not overwritten.
  keys(e, {ctrl('K')});
  EXPECT_EQ(e.message, "Kontrolní součet nelze nastavit: poslední bajt není FFh.");
  EXPECT_EQ(e.buf.at(3), 0xA0);
  // shorter than the chip: the chip's last byte, padded in the same step
  image(e, {0x01, 0x02});
  e.chipsize = 1024;
  e.chipname = "AT89C1051";
  keys(e, {ctrl('K')});
  EXPECT_EQ(e.buf.size(), 1024u);
  EXPECT_EQ(e.buf.sum(), 0);
  // The two bytes add up to 3, and 1021 bytes of padding lie between them and the last one. 3 +
  // 1021 * 255 has the low byte 06h, so the last byte must be 100h - 06h = FAh.
  EXPECT_EQ(e.buf.at(1023), static_cast<uint8_t>(256 - ((3 + 1021 * 0xFF) & 0xFF)));
  keys(e, {ctrl('Z')});
  EXPECT_EQ(e.buf.size(), 2u);
  // a sum of 0 before the last byte gives 00h
  image(e, {0x80, 0x80, 0xFF});
  keys(e, {ctrl('K')});
  EXPECT_EQ(e.buf.at(2), 0x00);
}

TEST(Editing, CompareCountsAndWalksTheDifferences) {
  editor e;
  std::vector<uint8_t> a = ff(512), b = ff(512);
  a[0x10] = 1, a[0x80] = 2, a[0x1FF] = 3;
  image(e, a);
  // The second image is put in directly, with no file read; comparing has to be set along with it.
  e.other = b;
  e.comparing = true;
  grid g = drawn(e);
  EXPECT_TRUE(has(g, 22, "Rozdílů: 3")) << screen(g);
  EXPECT_EQ(g.at(rowof(e, 0x10), hexcol(0)).c, colour::differ);
  keys(e, {ctrl('D')});
  EXPECT_EQ(e.cursor, 0x10u);
  keys(e, {ctrl('D'), ctrl('D')});
  EXPECT_EQ(e.cursor, 0x1FFu);
  // The walk doesn't wrap as the search does: at the last difference it gives a message and stays,
  // and so Ctrl-U then finds 80h.
  keys(e, {ctrl('D')});
  EXPECT_EQ(e.message, text(tx::nodiff));
  keys(e, {ctrl('U')});
  EXPECT_EQ(e.cursor, 0x80u);
  e.other.resize(256);   // a shorter one: the missing bytes count as FFh
  // 10h and 80h lie inside the shorter image, and 1FFh holds 3 against the FFh assumed there. The
  // other bytes past the end are FFh on both sides and don't count.
  EXPECT_EQ(diffcount(e), 3);
  e.other = b;
  e.other.resize(600, 0x00);
  // Now the second image is the longer one: 600 - 512 = 88 bytes of 00h, each set against FFh.
  EXPECT_EQ(diffcount(e), 3 + 88);
  editor f;
  image(f, a);
  keys(f, {ctrl('D')});
  EXPECT_EQ(f.message, text(tx::nocompare));
}

TEST(Editing, DataRunsAndEndOfData) {
  std::vector<uint8_t> b = ff(256);
  // Gives three runs of data: 10h to 12h, 40h alone, and 90h to 91h.
  for (uint32_t a : {0x10u, 0x11u, 0x12u, 0x40u, 0x90u, 0x91u}) b[a] = 0;
  editor e;
  image(e, b);
  // Ctrl-N goes to the start of the next run, so from 11h, inside the first, it goes to 40h.
  // Ctrl-P from inside a run goes to the start of the one before, 91h to 40h, but from the gap at
  // 13h to 10h, the run just passed. With no further run the cursor stays.
  const struct {
    key k;
    uint32_t from, to;
  } cases[] = {
      {ctrl('N'), 0, 0x10},    {ctrl('N'), 0x10, 0x40}, {ctrl('N'), 0x11, 0x40},
      {ctrl('N'), 0x40, 0x90}, {ctrl('N'), 0x91, 0x91}, {ctrl('P'), 0x91, 0x40},
      {ctrl('P'), 0x50, 0x40}, {ctrl('P'), 0x40, 0x10}, {ctrl('P'), 0x10, 0x10},
      {ctrl('P'), 0x13, 0x10}, {ctrl('E'), 0, 0x91},
  };
  for (const auto& c : cases) {
    moveto(e, c.from);
    handlekey(e, c.k);
    EXPECT_EQ(e.cursor, c.to) << std::hex << c.from << " key " << uint32_t(c.k);
  }
  EXPECT_TRUE(has(drawn(e), 22, "Konec dat 0091h"));
}

TEST(Editing, ScreenLinesAndTheKeyBar) {
  editor e;
  image(e, {0x41, 0x42});
  grid g = drawn(e);
  // The ten labels fill the 80 columns exactly, with no blank between them, so a label longer by
  // one letter would no longer fit.
  EXPECT_EQ(g.line(23), "1Nápověda2Uložit3Otevřít4Porovnat5Přejít6Blok7Hledat8Vyplnit9Kód. stránka10Konec");
  EXPECT_EQ(g.at(23, 0).c, colour::keynum);
  EXPECT_EQ(g.at(23, 1).c, colour::keylabel);
  EXPECT_TRUE(has(g, 0, "ROM.BIN  binární  2 B")) << screen(g);
  EXPECT_FALSE(has(g, 0, text(tx::modified)));
  EXPECT_EQ(g.line(2).substr(0, 12), "0000: 41 42 ");
  EXPECT_TRUE(has(g, 22, "Adresa 0000h  41h 65 'A'  Součet 83h  Konec dat 0001h")) << g.line(22);
  e.readonly = true;
  type(e, "0");
  EXPECT_EQ(e.message, text(tx::rofile));
  EXPECT_TRUE(has(drawn(e), 0, text(tx::readonly)));
  // wider and taller: more rows, the key bar spread
  resize(e, 40, 120);
  g = drawn(e);
  // Five rows go to the lines around the table, so 40 rows leave 35, as 24 leave 19.
  EXPECT_EQ(tablerows(e), 35);
  EXPECT_EQ(g.line(39).find("1Nápověda"), 0u);
  EXPECT_NE(g.line(39).find("Konec"), std::string::npos);
  // The 40 extra columns are shared among ten keys, four blanks after each label.
  EXPECT_NE(g.line(39).find("1Nápověda    2Uložit"), std::string::npos) << g.line(39);
  // The first two sizes fall short of 24 by 80 by one row or one column, so either alone must
  // bring up the notice. The row below it is checked to be blank, as no part of the table may be
  // drawn.
  for (auto [rows, cols] : {std::pair{23, 80}, std::pair{24, 79}, std::pair{20, 60}}) {
    resize(e, rows, cols);
    g = drawn(e);
    EXPECT_EQ(g.line(0).find(text(tx::toosmall)), 0u) << rows << "x" << cols;
    EXPECT_EQ(g.line(1).find_first_not_of(' '), std::string::npos);
  }
}

TEST(Editing, QuitAsksWhenModified) {
  editor e;
  image(e, ff(16));
  keys(e, {kf10});
  EXPECT_TRUE(e.quit);
  // image() puts a new editor in place of the old one, which also clears the quit flag set above.
  image(e, ff(16));
  type(e, "00");
  keys(e, {kf10});
  EXPECT_FALSE(e.quit);
  EXPECT_EQ(e.m, mode::question);
  EXPECT_TRUE(has(drawn(e), 21, "Soubor byl změněn. Uložit změny? (A)no / (N)e / (S)torno"));
  // A key that is no answer leaves the question open, so a slip can't drop the changes.
  keys(e, {'x'});
  EXPECT_EQ(e.m, mode::question);
  keys(e, {'s'});
  EXPECT_EQ(e.m, mode::table);
  EXPECT_FALSE(e.quit);
  // Ctrl-C asks the same question as F10, and N then quits with the changes unsaved.
  keys(e, {ctrl('C'), 'n'});
  EXPECT_TRUE(e.quit);
}

TEST(Editing, HelpScreenAndPrintedTable) {
  editor e;
  image(e, {0x50, 0xA9, 0xA1, 0x01, 0x20});
  keys(e, {kf1});
  grid g = drawn(e);
  EXPECT_TRUE(has(g, 1, "imagedit: klávesy")) << screen(g);
  keys(e, {'x'});
  EXPECT_EQ(e.m, mode::table);
  EXPECT_EQ(e.buf.at(0), 0x50);   // the key closed the help, typed nothing
  // Blanks stand in for the eleven missing bytes, so the bar keeps its column on a short last row.
  // The text part is filled up in the same way: five characters and eleven blanks make 16.
  const std::string hex = "0000: 50 A9 A1 01 20" + std::string(36, ' ');
  EXPECT_EQ(printtable(e), hex + "│Pří. " + std::string(11, ' ') + "│\n");
  // The bytes stay the same and only the page differs: A9h turns from ř into ⌐, and 01h from a dot
  // into its glyph, while A1h is í in both.
  e.cp = codepage::rom;
  EXPECT_EQ(printtable(e), hex + "│P⌐í☺ " + std::string(11, ' ') + "│\n");
}
