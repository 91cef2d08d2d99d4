// Loading the image for an EPROM row (files shorter and longer than the
// EPROM, a 64 KB one, an empty one, the generated patterns, the checksum
// byte) and the Ctrl-Q poll of the walks and the write.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "eprom/eprom.h"
#include "tests/app/apptest.h"

namespace {

using apptest::apptest;

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char>((i * 31 + 7) & 0xFF);
  return s;
}

struct loadcase {
  const char* what;
  int dnumber;
  size_t filesize;                 // bytes of pattern in the file
  int16_t generate, checksum;
  int code;                        // program end, -1: none
  uint32_t datalength;
  std::string shown;
  std::function<void(const uint8_t*)> check;
};

const std::string exceeded = "\rFile length exceeded EEPROM !\n\r";

const loadcase cases[] = {
    {"short file", 256, 10, 0, 0, -1, 10, "\rFile length: 10 bytes\n\r",
     [](const uint8_t* m) {
       EXPECT_EQ(std::string(reinterpret_cast<const char*>(m), 10), pattern(10));
       EXPECT_EQ(m[10], 0xFF);
     }},
    {"longer than the 27C256", 256, 40000, 0, 0, -1, 32768,
     "\rFile length: 40000 bytes\n\r" + exceeded,
     [](const uint8_t* m) {
       EXPECT_EQ(std::string(reinterpret_cast<const char*>(m), 32768), pattern(32768));
       EXPECT_EQ(m[32768], 0xFF);   // the bytes beyond the EPROM are not read
     }},
    {"64 KB for the 27C512", 512, 65536, 0, 0, -1, 65536, "\rFile length: 65536 bytes\n\r",
     [](const uint8_t* m) {
       EXPECT_EQ(std::string(reinterpret_cast<const char*>(m), 65536), pattern(65536));
     }},
    {"empty file", 64, 0, 0, 0, rcfile, 0,
     "\rFile length: 0 bytes\n\r\a\r\nFile reading error\n\rRemove IC and press space ...\r\n",
     [](const uint8_t*) {}},
    {"/G1 on a 27C128", 128, 0, 1, 0, -1, 16384, "",
     [](const uint8_t* m) {
       for (uint32_t a = 0; a < 16384; a++) ASSERT_EQ(m[a], a % 255) << a;
       EXPECT_EQ(m[16384], 0xFF);
     }},
    {"/G2 on a 2716", 16, 0, 2, 1, -1, 2048, "",   // no checksum with /G
     [](const uint8_t* m) {
       for (uint32_t a = 0; a < 2048; a++) ASSERT_EQ(m[a], 0) << a;
     }},
    {"/M after a short file", 64, 100, 0, 1, -1, 8192, "",
     [](const uint8_t* m) {
       uint8_t sum = 0;
       for (uint32_t a = 0; a < 8192; a++) sum = static_cast<uint8_t>(sum + m[a]);
       EXPECT_EQ(sum, 0);
       EXPECT_NE(m[8191], 0xFF);
     }},
    {"/M with the last byte in use", 16, 2048, 0, 1, -1, 2048,
     "\rFile length: 2048 bytes\n\rCannot set checksum !\r\n",
     [](const uint8_t* m) {
       EXPECT_EQ(std::string(reinterpret_cast<const char*>(m), 2048), pattern(2048));
     }},
};

class epromload : public apptest {};

TEST_F(epromload, table) {
  for (const loadcase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!work.epromimage) {   // an error exit gave it back
      ASSERT_TRUE(reserveworkarea());
    }
    resetstate();
    fillbuffers();
    selectrow(*findrow(c.dnumber, edeprom));
    rs.generate = c.generate;
    rs.checksum = c.checksum;
    rs.quiet = 1;
    std::string name = path("image.bin");
    write(name, pattern(c.filesize));
    std::strcpy(rs.filename, name.c_str());
    if (c.code >= 0) keys({' '});
    mark();
    EXPECT_EQ(endcode([] { loadepromimage(); }), c.code);
    std::string shown = output();
    if (c.checksum && c.filesize == 100) {
      // "Checksum set to: XXh" follows the length line.
      EXPECT_EQ(shown.rfind("\rFile length: 100 bytes\n\rChecksum set to: ", 0), 0u) << shown;
    } else {
      EXPECT_EQ(shown, c.shown);
    }
    if (c.code < 0) {
      EXPECT_EQ(ep.datalength, c.datalength);
    }
    c.check(work.epromimage);
  }
}

// Records for an EPROM row: FFh wherever the file has none, even where an
// earlier load put bytes; the length shown is the highest address + 1,
// data past the EPROM takes the exceeded warning.
TEST_F(epromload, records) {
  struct block {
    unsigned base;
    size_t size;
  };
  struct reccase {
    const char* what;
    const char* name;
    const char* bfd;
    int dnumber;
    std::vector<block> blocks;   // more than one only for HEX
    int16_t checksum;
    uint32_t datalength;
    std::string shown;
  } cases[] = {
      {"27C512 from HEX with gaps", "a.hex", "ihex", 512, {{0, 100}, {0x8000, 50}, {0xFFF0, 16}},
       0, 65536, "\rFile length: 65536 bytes\n\r"},
      {"HEX short of the 27C256", "a.ihx", "ihex", 256, {{0x100, 40}}, 0, 0x128,
       "\rFile length: 296 bytes\n\r"},
      {"S19 past the 27C64", "a.s19", "srec", 64, {{0x1FF8, 16}}, 0, 8192,
       "\rFile length: 8200 bytes\n\r" + exceeded},
      {"S28 above the 27C512", "a.s28", "srec", 512, {{0xFF00, 0x200}}, 0, 65536,
       "\rFile length: 65792 bytes\n\r" + exceeded},
      {"HEX with /M on a 2716", "a.hex", "ihex", 16, {{0x10, 20}}, 1, 2048,
       "\rFile length: 36 bytes\n\rChecksum set to: "},
  };
  unsigned n = 0;
  for (const reccase& c : cases) {
    SCOPED_TRACE(c.what);
    ep = epromstate{};
    rs = runsettings{};
    rs.checksum = c.checksum;
    rs.quiet = 1;
    selectrow(*findrow(c.dnumber, edeprom));
    std::memset(work.epromimage, 0x5A, 65536);   // an earlier load
    std::string text, expect(c.blocks.back().base + c.blocks.back().size, '\xFF');
    for (const block& b : c.blocks) {
      std::string bytes = pattern(b.size + n).substr(n);
      n += 7;
      expect.replace(b.base, b.size, bytes);
      std::string part = contents(objcopied(*this, c.name, c.bfd, bytes, b.base));
      // One start address (03) and end record, the last part's.
      if (&b != &c.blocks.back())
        part.erase(std::min(part.find(":04000003"), part.find(":00000001FF")));
      text += part;
    }
    std::string name = path(c.name);
    write(name, text);
    std::strcpy(rs.filename, name.c_str());
    mark();
    EXPECT_EQ(endcode([] { loadepromimage(); }), -1);
    EXPECT_EQ(output().substr(0, c.shown.size()), c.shown);
    EXPECT_EQ(ep.datalength, c.datalength);
    expect.resize(dev.epromsize, '\xFF');
    std::string got(reinterpret_cast<const char*>(work.epromimage), dev.epromsize);
    if (c.checksum) {
      uint8_t sum = 0;
      for (char b : got) sum = static_cast<uint8_t>(sum + b);
      EXPECT_EQ(sum, 0);
      expect.back() = got.back();
    }
    EXPECT_EQ(got, expect);
  }
}

// A bad record file ends the EPROM cycle before the socket is powered:
// no line of the cycle, the reading error, code 3, the image untouched.
TEST_F(epromload, badrecordfilestopsthecycle) {
  for (bool erase : {false, true}) {
    SCOPED_TRACE(erase ? "/E /W" : "/W");
    if (!work.epromimage) {
      ASSERT_TRUE(reserveworkarea());
    }
    fillbuffers();
    rs = runsettings{};
    ep = epromstate{};
    rs.doerase = erase;
    rs.dowrite = 1;
    rs.quiet = 1;
    selectrow(*findrow(64, edeprom));
    std::string text = contents(objcopied(*this, "bad.hex", "ihex", pattern(40), 0));
    text.erase(text.find(":00000001FF"));
    write(path("bad.hex"), text);
    std::strcpy(rs.filename, path("bad.hex").c_str());
    keys({' '});
    mark();
    EXPECT_EQ(endcode([] { epromchipcycle(); }), rcfile);
    EXPECT_EQ(output(), "\a\r\nFile reading error\n\rRemove IC and press space ...\r\n");
  }
}

// Ctrl-Q stops the operation; another key goes back once for the ESC
// check, and is dropped when the poll meets it again; ESC is never dropped.
TEST_F(epromload, ctrlqpoll) {
  EXPECT_FALSE(ctrlqpoll());
  keys({ctrlq});
  mark();
  EXPECT_TRUE(ctrlqpoll());
  EXPECT_EQ(output(), "\a\r\nTERMINATED\r\n");
  EXPECT_FALSE(pc::kbhit());

  keys({'x'});
  EXPECT_FALSE(ctrlqpoll());
  ASSERT_TRUE(pc::kbhit());                 // pushed back
  EXPECT_FALSE(ctrlqpoll());                // seen again: dropped
  EXPECT_FALSE(pc::kbhit());
  EXPECT_EQ(ep.lastkey, 'x');

  keys({pc::esckey});                       // ESC stays for the ESC check
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(ctrlqpoll());
    ASSERT_TRUE(pc::kbhit());
  }
  EXPECT_EQ(ep.lastkey, pc::esckey);
  EXPECT_EQ(pc::getch(), pc::esckey);

  keys({'a', ctrlq});                        // a Ctrl-Q behind another key
  EXPECT_FALSE(ctrlqpoll());
  EXPECT_FALSE(ctrlqpoll());
  EXPECT_TRUE(ctrlqpoll());
}

}  // namespace
