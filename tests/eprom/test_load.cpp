// Loading the image for an EPROM row (files shorter and longer than the
// EPROM, a 64 KB one, an empty one, the generated patterns, the checksum
// byte) and the Ctrl-Q poll of the walks and the write.
#include <cstring>
#include <functional>
#include <string>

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
    if (!img.epromimage) {   // an error exit gave it back
      ASSERT_TRUE(reserveworkarea());
    }
    fillbuffers();
    rs = runsettings{};
    ep = epromstate{};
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
    c.check(img.epromimage);
  }
}

// Ctrl-Q stops the operation; another key goes back once for the ESC
// check, and is dropped when the poll meets it again.
TEST_F(epromload, ctrlqpoll) {
  EXPECT_FALSE(ctrlqpoll());
  keys({ctrlq});
  mark();
  EXPECT_TRUE(ctrlqpoll());
  EXPECT_EQ(output(), "\a\r\nTERMINATED\r\n");
  EXPECT_FALSE(pc::kbhit());

  keys({pc::esckey});
  EXPECT_FALSE(ctrlqpoll());
  ASSERT_TRUE(pc::kbhit());                 // pushed back
  EXPECT_FALSE(ctrlqpoll());                // seen again: dropped
  EXPECT_FALSE(pc::kbhit());
  EXPECT_EQ(ep.lastkey, pc::esckey);

  keys({'a', ctrlq});                        // a Ctrl-Q behind another key
  EXPECT_FALSE(ctrlqpoll());
  EXPECT_FALSE(ctrlqpoll());
  EXPECT_TRUE(ctrlqpoll());
}

}  // namespace
