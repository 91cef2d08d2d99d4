// The device catalogue: /D numbers per edition, what a selection sets,
// families and signatures, and the usage-screen lines.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "catalog/catalog.h"

namespace {

class catalog : public ::testing::Test {
 protected:
  // The selection lives in the global dev, so a row picked in one test would otherwise still be
  // set in the next. defaultrowisthe2051 depends on this reset, since it reads dev without
  // selecting anything.
  void SetUp() override { dev = deviceselect{}; }
};

// A 0 in the expected columns means that findrow gives a null pointer for that edition.
struct numcase {
  int n;
  int mainrow;    // device type in the main edition, 0: none
  int epromrow;   // device type in the EPROM edition, 0: none
};

// The /D number and the device type are separate: /D7 and /D55 both lead to type 13, while 13
// itself is no valid number. A long number can be missing where its short one works, as 515 is in
// the EPROM edition while 5 is accepted there.
const numcase numbers[] = {
  {1, 1, 1},        {1051, 1, 1},   {2, 2, 2},      {2051, 2, 2},   {3, 3, 3},
  {51, 3, 3},       {4, 4, 4},      {52, 4, 4},     {5, 5, 5},      {515, 5, 0},
  {6, 6, 6},        {525, 6, 0},    {7, 13, 13},    {55, 13, 13},   {8, 14, 14},
  {555, 14, 0},     {15, 15, 0},    {4051, 15, 0},  {16, 0, 11},    {21, 0, 11},
  {32, 0, 12},      {22, 0, 12},    {64, 0, 7},     {23, 0, 7},     {128, 0, 8},
  {24, 0, 8},       {256, 0, 9},    {25, 0, 9},     {512, 0, 10},   {26, 0, 10},
  {0, 0, 0},        {9, 0, 0},      {10, 0, 0},     {14, 0, 0},     {-1, 0, 0},
  {13, 0, 0},       {2052, 0, 0},
};

TEST_F(catalog, numbersperedition) {
  for (const numcase& c : numbers) {
    SCOPED_TRACE(c.n);
    const devicerow* m = findrow(c.n, edmain);
    const devicerow* e = findrow(c.n, edeprom);
    EXPECT_EQ(m ? m->devicetype : 0, c.mainrow);
    EXPECT_EQ(e ? e->devicetype : 0, c.epromrow);
  }
}

// Every number each edition accepts, and nothing else up to 65535.
TEST_F(catalog, numbersetsareexactlythese) {
  std::set<int> mainnums, epromnums;
  for (int n = 0; n <= 65535; n++) {
    if (findrow(n, edmain)) mainnums.insert(n);
    if (findrow(n, edeprom)) epromnums.insert(n);
  }
  // Nine microcontroller rows with a short and a long number each make these 18 entries.
  EXPECT_EQ(mainnums, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 15, 51, 52, 55, 515, 525, 555,
                                     1051, 2051, 4051}));
  EXPECT_EQ(epromnums, (std::set<int>{1, 1051, 2, 2051, 3, 51, 4, 52, 5, 6, 7, 55, 8, 16, 21,
                                      22, 32, 23, 64, 24, 128, 25, 256, 26, 512}));
}

// In the mcus table the low signature byte follows the programming voltage of the 40-pin rows: the
// AT89C51 reads 0x1E51FF at 12 V and 0x1E5105 at 5 V. Types 1 and 2 share 0x1E21FF, so the
// signature alone does not separate them.
struct rowcase {
  int type;
  const char* name;
  uint16_t size;
  int16_t upp5v;
  family fam;
  uint32_t sig;
  const char* part;
};

const rowcase mcus[] = {
  {1, "AT89C1051", 1024, 0, family::pin20, 0x1E21FF, "AT89C1051"},
  {2, "AT89C2051", 2048, 0, family::pin20, 0x1E21FF, "AT89C2051"},
  {3, "AT89C51 UPP=12V", 4096, 0, family::pin40, 0x1E51FF, "AT89C51"},
  {4, "AT89C52 UPP=12V", 8192, 0, family::pin40, 0x1E52FF, "AT89C52"},
  {5, "AT89C51 UPP=5V", 4096, 1, family::pin40, 0x1E5105, "AT89C51-5"},
  {6, "AT89C52 UPP=5V", 8192, 1, family::pin40, 0x1E5205, "AT89C52-5"},
  {13, "AT89C55 UPP=12V", 20480, 0, family::pin40, 0x1E55FF, "AT89C55"},
  {14, "AT89C55 UPP=5V", 20480, 1, family::pin40, 0x1E5505, "AT89C55-5"},
  {15, "AT89C4051", 4096, 0, family::pin20, 0x1E41FF, "AT89C4051"},
};

TEST_F(catalog, microcontrollerrows) {
  for (const rowcase& c : mcus) {
    SCOPED_TRACE(c.type);
    dev = deviceselect{};
    // Starts from the opposite of the expected value, so the check below passes only if selectrow
    // writes the field. For type 3, which wants 0, it begins as 1.
    dev.upp5v = c.upp5v ? 0 : 1;
    const devicerow* r = rowoftype(devtype(c.type));
    ASSERT_NE(r, nullptr);
    selectrow(*r);
    EXPECT_EQ(dev.devicetype, c.type);
    EXPECT_STREQ(dev.devicename, c.name);
    EXPECT_EQ(dev.devicesize, c.size);
    EXPECT_EQ(dev.upp5v, c.upp5v);
    EXPECT_EQ(devicefamily(), c.fam);
    EXPECT_EQ(is20pin(), c.fam == family::pin20);
    EXPECT_EQ(is40pin(), c.fam == family::pin40);
    EXPECT_EQ(expectedsig(), c.sig);
    EXPECT_STREQ(r->part, c.part);
    // The largest row, the AT89C55, has 20480 bytes, so a new microcontroller row may not exceed
    // this bound without the test being changed too.
    EXPECT_LE(dev.devicesize, 21000);
  }
}

// An EPROM row sets its own size and leaves the microcontroller size; the
// 27C rows switch to 12.5 V, the 27xx rows take Upp from outside.
TEST_F(catalog, epromrowsleavethedevicesize) {
  struct {
    int n;
    int type;
    const char* name;
    // Wider than the 16-bit size of the microcontroller rows, because the 27C512 has 65536 bytes,
    // one more than 16 bits can hold.
    uint32_t size;
    int16_t upp125;
    const char* part;
  } eproms[] = {
    {16, 11, "2716  UPP=external", 2048, 0, "2716"},
    {32, 12, "2732  UPP=external", 4096, 0, "2732"},
    {64, 7, "27C64 UPP=12,5 V", 8192, 1, "27C64"},
    {128, 8, "27C128 UPP=12,5 V", 16384, 1, "27C128"},
    {256, 9, "27C256 UPP=12,5 V", 32768, 1, "27C256"},
    {512, 10, "27C512 UPP=12,5 V", 65536, 1, "27C512"},
  };
  for (auto& c : eproms) {
    SCOPED_TRACE(c.n);
    dev = deviceselect{};
    // Number 5 is the 5 V AT89C51 with 4096 bytes. Selecting it first makes two things visible:
    // the EPROM row must keep devicesize at 4096, which is not the 2048 of a fresh dev, and must
    // bring upp5v back from 1 to 0.
    selectrow(*findrow(5, edeprom));
    selectrow(*findrow(c.n, edeprom));
    EXPECT_EQ(dev.devicetype, c.type);
    EXPECT_STREQ(dev.devicename, c.name);
    EXPECT_EQ(dev.epromsize, c.size);
    EXPECT_EQ(dev.devicesize, 4096);
    EXPECT_EQ(dev.upp5v, 0);
    EXPECT_EQ(dev.upp125, c.upp125);
    EXPECT_EQ(devicefamily(), family::eprom);
    EXPECT_FALSE(is20pin());
    EXPECT_FALSE(is40pin());
    EXPECT_STREQ(findrow(c.n, edeprom)->part, c.part);
  }
}

// Formats the rows one edition shows, in catalogue order, so the expected lists below also fix the
// order of the table. eproms chooses between the EPROM rows and the microcontroller rows.
std::vector<std::string> usagelines(edition ed, bool eproms) {
  std::vector<std::string> lines;
  int count;
  const devicerow* rows = catalogrows(count);
  for (int i = 0; i < count; i++) {
    // Editions are bits. A row that an edition knows by its short number alone still gets a line,
    // with the long number's column left blank: in the EPROM edition type 5 appears as /D5 without
    // /D515. The AT89C4051 matches neither mask there and is left out.
    if (!((rows[i].editions | rows[i].shortonly) & ed)) continue;
    if ((rows[i].fam == family::eprom) != eproms) continue;
    char buf[64];
    usageline(rows[i], ed, buf, sizeof buf);
    lines.push_back(buf);
  }
  return lines;
}

TEST_F(catalog, mainusagelines) {
  // The part names line up because the dots fill a fixed width: /D1 is followed by two dots and
  // /D15 by one.
  EXPECT_EQ(usagelines(edmain, false), (std::vector<std::string>{
      "  /D1051   /D1..AT89C1051",
      "  /D2051   /D2..AT89C2051 (default)",
      "  /D51     /D3..AT89C51 UPP=12V",
      "  /D52     /D4..AT89C52 UPP=12V",
      "  /D515    /D5..AT89C51 UPP= 5V",
      "  /D525    /D6..AT89C52 UPP= 5V",
      "  /D55     /D7..AT89C55 UPP=12V",
      "  /D555    /D8..AT89C55 UPP= 5V",
      "  /D4051   /D15.AT89C4051",
  }));
  EXPECT_TRUE(usagelines(edmain, true).empty());
}

TEST_F(catalog, epromeditionusagelines) {
  EXPECT_EQ(usagelines(edeprom, false), (std::vector<std::string>{
      "  /D1051   /D1..AT89C1051",
      "  /D2051   /D2..AT89C2051 (default)",
      "  /D51     /D3..AT89C51 UPP=12V",
      "  /D52     /D4..AT89C52 UPP=12V",
      "           /D5..AT89C51 UPP= 5V",
      "           /D6..AT89C52 UPP= 5V",
      "  /D55     /D7..AT89C55 UPP=12V",
      "           /D8..AT89C55 UPP= 5V",
  }));
  EXPECT_EQ(usagelines(edeprom, true), (std::vector<std::string>{
      "  /D16     /D21..2716",
      "  /D32     /D22..2732",
      "  /D64     /D23..27C64",
      "  /D128    /D24..27C128",
      "  /D256    /D25..27C256",
      "  /D512    /D26..27C512",
  }));
}

TEST_F(catalog, defaultrowisthe2051) {
  int count;
  const devicerow* rows = catalogrows(count);
  int defaults = 0;
  // Adds the flags up, so a catalogue with two default rows, or with none, fails the check below.
  for (int i = 0; i < count; i++) defaults += rows[i].isdefault;
  EXPECT_EQ(defaults, 1);
  // dev still holds the initial values of deviceselect here. The checks tie those values to the
  // row marked as default, so changing one without the other fails.
  const devicerow* d = rowoftype(dev.devicetype);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isdefault);
  EXPECT_STREQ(dev.devicename, d->devicename);
  EXPECT_EQ(dev.devicesize, d->size);
}

}  // namespace

// A later /D wins wholly: a 12 V microcontroller after a 27C row is
// programmed at 12 V, not at the EPROM's 12.5 V.
TEST(catalogselect, laterrowsetsupp125) {
  // This test runs outside the fixture and has to reset dev itself.
  dev = deviceselect{};
  selectrow(*findrow(64, edeprom));
  EXPECT_EQ(dev.upp125, 1);
  selectrow(*findrow(51, edeprom));
  EXPECT_EQ(dev.upp125, 0);
  // The same must hold between two EPROM rows: the 27C256 sets upp125 to 1 and the 2716, with its
  // external Upp, has to clear it again.
  selectrow(*findrow(256, edeprom));
  selectrow(*findrow(16, edeprom));
  EXPECT_EQ(dev.upp125, 0);
}
