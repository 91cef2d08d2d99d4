// The three code pages against the reference file's tables and test
// vectors, and IBM 437 and 852 against glibc's iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "editor/codepage.h"

using ed::codepage;

namespace {

// Section name -> byte -> code point, from the reference tables.
std::map<std::string, std::map<int, char32_t>> reference() {
  std::ifstream in(VELTRO_SOURCE_DIR "/tests/editor/codepages.txt");
  EXPECT_TRUE(in.good());
  std::map<std::string, std::map<int, char32_t>> t;
  std::string section;
  // Takes upper case digits only, and an empty string passes; the callers hand it pieces of fixed
  // length from lines already measured.
  const auto hex = [](const std::string& s) { return s.find_first_not_of("0123456789ABCDEF") == std::string::npos; };
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) {
      // The name runs from behind "## " to the first blank or colon, so "## CP852: x" gives CP852.
      // With neither in the line, the count is still huge and substr takes all the rest.
      section = line.substr(3, line.find_first_of(" :", 3) - 3);
      continue;
    }
    // "80<TAB>U+010C<TAB>..." rows
    if (line.size() < 10 || line[2] != '\t' || line.compare(3, 2, "U+") != 0 || line[9] != '\t') continue;
    // Text that merely has the tabs in the right places is dropped here, before stoi and stoul,
    // which throw when they find no number.
    if (!hex(line.substr(0, 2)) || !hex(line.substr(5, 4))) continue;
    // Rows are filed under the last heading read, and a byte listed twice in a section keeps its
    // later code point.
    t[section][std::stoi(line.substr(0, 2), nullptr, 16)] =
        static_cast<char32_t>(std::stoul(line.substr(5, 4), nullptr, 16));
  }
  return t;
}

std::string bytesof(const std::string& hex) {
  std::istringstream in(hex);
  std::string out;
  for (std::string b; in >> b;) out += static_cast<char>(std::stoi(b, nullptr, 16));
  return out;
}

const std::string pangram = "Příliš žluťoučký kůň úpěl ďábelské ódy";

// Characters the page doesn't hold are left out of the result and counted in refused, which starts
// again from 0 on each call.
std::string encoded(codepage cp, const std::string& s, int& refused) {
  std::string out;
  refused = 0;
  for (std::size_t i = 0; i < s.size();) {
    const int b = ed::encode(cp, ed::utf8next(s, i));
    if (b < 0) ++refused;
    else out += static_cast<char>(b);
  }
  return out;
}

}  // namespace

TEST(Codepages, UpperHalvesAreTheReferenceTables) {
  auto t = reference();
  const struct {
    codepage cp;
    const char* section;
  } pages[] = {{codepage::kamenicky, "KAMENICKY"}, {codepage::latin2, "CP852"}, {codepage::rom, "CP437"}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.section);
    // The size is asserted first because operator[] on a map adds a missing byte with code point
    // 0, which would hide a gap in the table.
    ASSERT_EQ(t[p.section].size(), 128u);
    for (int b = 0x80; b < 0x100; ++b) {
      EXPECT_EQ(ed::glyph(p.cp, static_cast<uint8_t>(b)), t[p.section][b]) << std::hex << b;
      // every glyph of the page types as its own byte
      EXPECT_EQ(ed::encode(p.cp, t[p.section][b]), b) << std::hex << b;
    }
    // Stops before 7Fh, which is not the same on the three pages; the next test looks at it.
    for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(ed::glyph(p.cp, static_cast<uint8_t>(b)), char32_t(b));
  }
}

TEST(Codepages, RomFontShowsControlGlyphsTheOthersDoNot) {
  auto t = reference();
  ASSERT_EQ(t["ROM-CONTROL"].size(), 33u);
  for (int b = 1; b < 0x20; ++b) {
    EXPECT_EQ(ed::glyph(codepage::rom, static_cast<uint8_t>(b)), t["ROM-CONTROL"][b]) << b;
    EXPECT_EQ(ed::encode(codepage::rom, t["ROM-CONTROL"][b]), b) << b;
    // A glyph of 0 says that the page has nothing to show for the byte.
    EXPECT_EQ(ed::glyph(codepage::kamenicky, static_cast<uint8_t>(b)), 0u);
    EXPECT_EQ(ed::glyph(codepage::latin2, static_cast<uint8_t>(b)), 0u);
  }
  EXPECT_EQ(ed::glyph(codepage::rom, 0x7F), t["ROM-CONTROL"][0x7F]);
  // Byte 0 shows as a blank on the ROM page, so it is compared with a space and not with the
  // table.
  EXPECT_EQ(ed::glyph(codepage::rom, 0), U' ');
  EXPECT_EQ(ed::glyph(codepage::latin2, 0x7F), 0u);
  EXPECT_EQ(ed::encode(codepage::kamenicky, U'\u263A'), -1);
}

TEST(Codepages, CzechPangramGivesTheReferenceBytes) {
  int refused = 0;
  EXPECT_EQ(encoded(codepage::kamenicky, pangram, refused),
            bytesof("50 a9 a1 6c 69 a8 20 91 6c 75 9f 6f 75 87 6b 98 20 6b 96 a4 20 a3 70 88 6c "
                    "20 83 a0 62 65 6c 73 6b 82 20 a2 64 79"));
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(encoded(codepage::latin2, pangram, refused),
            bytesof("50 fd a1 6c 69 e7 20 a7 6c 75 9c 6f 75 9f 6b ec 20 6b 85 e5 20 a3 70 d8 6c "
                    "20 d4 a0 62 65 6c 73 6b 82 20 a2 64 79"));
  EXPECT_EQ(refused, 0);
  // 437 holds only í á é ó ú of the pangram's accented letters
  EXPECT_EQ(encoded(codepage::rom, pangram, refused),
            "P\xA1li luouk k \xA3pl \xA0" "belsk\x82 \xA2" "dy");
  EXPECT_EQ(refused, 10);
  for (char32_t c : {U'ř', U'š', U'ž', U'ť', U'č', U'ý', U'ů', U'ň', U'ě', U'ď'})
    EXPECT_EQ(ed::encode(codepage::rom, c), -1) << uint32_t(c);
}

TEST(Codepages, Ibm437And852AgreeWithIconv) {
  const struct {
    codepage cp;
    const char* name;
  } pages[] = {{codepage::latin2, "IBM852"}, {codepage::rom, "IBM437"}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.name);
    iconv_t cd = iconv_open("UTF-8", p.name);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0x20; b < 0x100; ++b) {
      // To iconv 7Fh is the DEL control code, while the ROM page draws a glyph for it. The loop
      // starts at 20h for the same reason.
      if (b == 0x7F) continue;
      char in = static_cast<char>(b);
      char out[8] = {};
      // iconv moves both pointers and lowers both counts, so they are set anew for each byte.
      // Afterwards op marks the end of what was written, and out up to op is the UTF-8 text.
      char* ip = &in;
      char* op = out;
      std::size_t il = 1, ol = sizeof out;
      ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<std::size_t>(-1)) << b;
      std::string ours;
      ed::utf8(ours, ed::glyph(p.cp, static_cast<uint8_t>(b)));
      EXPECT_EQ(std::string(out, op), ours) << std::hex << b;
    }
    iconv_close(cd);
  }
}

TEST(Codepages, Utf8BothWays) {
  // Chosen to cover each UTF-8 length: one byte for A, two for ř and U+00A0, three for the line
  // character and four for U+1F600.
  const std::u32string cps = {U'A', U'ř', U'─', U'\U0001F600', U'\u00A0'};
  std::string s;
  for (char32_t c : cps) ed::utf8(s, c);
  EXPECT_EQ(s, "Ař─\xF0\x9F\x98\x80\xC2\xA0");
  std::u32string back;
  for (std::size_t i = 0; i < s.size();) back += ed::utf8next(s, i);
  EXPECT_EQ(back, cps);
  std::size_t i = 0;
  EXPECT_EQ(ed::utf8next(std::string("\xC5"), i), 0xFFFDu);  // cut short
  // The index has to move on bad input too, or the loops that step by utf8next would not end.
  EXPECT_EQ(i, 1u);
}

TEST(Codepages, OptionNamesAndCycle) {
  codepage cp{};
  for (codepage c : {codepage::kamenicky, codepage::latin2, codepage::rom}) {
    ASSERT_TRUE(ed::cpfromoption(ed::cpoption(c), cp));
    EXPECT_EQ(cp, c);
  }
  EXPECT_FALSE(ed::cpfromoption("cp852", cp));
  // Three steps come back to the start. Together with the next line this fixes the order as
  // Kamenický, Latin 2, PC ROM.
  EXPECT_EQ(ed::nextcp(ed::nextcp(ed::nextcp(codepage::latin2))), codepage::latin2);
  EXPECT_EQ(ed::nextcp(codepage::kamenicky), codepage::latin2);
}
