// The device catalogue: every part either edition can program, its /D
// numbers, memory size, programming voltage, family and signature.
#include "catalog/catalog.h"

#include <cstdio>
#include <cstring>

namespace {

// The edition values are single bits, 1 and 2, so this is 3 and a row carrying it passes the &
// test for either edition.
constexpr uint8_t both = edmain | edeprom;

// Signature bytes b0 (manufacturer), b1 (part), b2 (12 V: FFh, 5 V: 05h).
constexpr uint32_t sig(uint32_t b0, uint32_t b1, uint32_t b2) {
  // sig(0x1E, 0x51, 0xFF) gives 0x1E51FF. Nothing is masked, so an argument above FFh would run
  // into the byte next to it. Rows that leave expectedsig out, the EPROMs, keep 0.
  return b0 << 16 | b1 << 8 | b2;
}

// In the order of the usage screens: the microcontrollers, then the EPROMs.
// size is devicesize, or epromsize for an EPROM.
constexpr devicerow rows[] = {
  {.devicetype = type1051, .longnum = 1051, .shortnum = 1, .devicename = "AT89C1051",
   .usagename = "AT89C1051", .size = 1024, .fam = family::pin20,
   .expectedsig = sig(0x1E, 0x21, 0xFF), .part = "AT89C1051", .editions = both},
  {.devicetype = type2051, .longnum = 2051, .shortnum = 2, .devicename = "AT89C2051",
   .usagename = "AT89C2051", .size = 2048, .fam = family::pin20,
   .expectedsig = sig(0x1E, 0x21, 0xFF), .part = "AT89C2051", .editions = both,
   .isdefault = true},
  {.devicetype = type51, .longnum = 51, .shortnum = 3, .devicename = "AT89C51 UPP=12V",
   .usagename = "AT89C51 UPP=12V", .size = 4096, .fam = family::pin40,
   .expectedsig = sig(0x1E, 0x51, 0xFF), .part = "AT89C51", .editions = both},
  {.devicetype = type52, .longnum = 52, .shortnum = 4, .devicename = "AT89C52 UPP=12V",
   .usagename = "AT89C52 UPP=12V", .size = 8192, .fam = family::pin40,
   .expectedsig = sig(0x1E, 0x52, 0xFF), .part = "AT89C52", .editions = both},
  {.devicetype = type51v5, .longnum = 515, .shortnum = 5, .devicename = "AT89C51 UPP=5V",
   .usagename = "AT89C51 UPP= 5V", .size = 4096, .upp5v = 1, .fam = family::pin40,
   .expectedsig = sig(0x1E, 0x51, 0x05), .part = "AT89C51-5", .editions = edmain,
   .shortonly = edeprom},
  {.devicetype = type52v5, .longnum = 525, .shortnum = 6, .devicename = "AT89C52 UPP=5V",
   .usagename = "AT89C52 UPP= 5V", .size = 8192, .upp5v = 1, .fam = family::pin40,
   .expectedsig = sig(0x1E, 0x52, 0x05), .part = "AT89C52-5", .editions = edmain,
   .shortonly = edeprom},
  {.devicetype = type55, .longnum = 55, .shortnum = 7, .devicename = "AT89C55 UPP=12V",
   .usagename = "AT89C55 UPP=12V", .size = 20480, .fam = family::pin40,
   .expectedsig = sig(0x1E, 0x55, 0xFF), .part = "AT89C55", .editions = both,
   .swapa13a14 = true},
  {.devicetype = type55v5, .longnum = 555, .shortnum = 8, .devicename = "AT89C55 UPP=5V",
   .usagename = "AT89C55 UPP= 5V", .size = 20480, .upp5v = 1, .fam = family::pin40,
   .expectedsig = sig(0x1E, 0x55, 0x05), .part = "AT89C55-5", .editions = edmain,
   .shortonly = edeprom, .swapa13a14 = true},
  {.devicetype = type4051, .longnum = 4051, .shortnum = 15, .devicename = "AT89C4051",
   .usagename = "AT89C4051", .size = 4096, .fam = family::pin20,
   .expectedsig = sig(0x1E, 0x41, 0xFF), .part = "AT89C4051", .editions = edmain},
  {.devicetype = type2716, .longnum = 16, .shortnum = 21,
   .devicename = "2716  UPP=external", .usagename = "2716", .size = 2048,
   .fam = family::eprom, .part = "2716", .editions = edeprom},
  {.devicetype = type2732, .longnum = 32, .shortnum = 22,
   .devicename = "2732  UPP=external", .usagename = "2732", .size = 4096,
   .fam = family::eprom, .part = "2732", .editions = edeprom},
  {.devicetype = type27c64, .longnum = 64, .shortnum = 23, .devicename = "27C64 UPP=12,5 V",
   .usagename = "27C64", .size = 8192, .upp125 = 1, .fam = family::eprom, .part = "27C64",
   .editions = edeprom},
  {.devicetype = type27c128, .longnum = 128, .shortnum = 24,
   .devicename = "27C128 UPP=12,5 V", .usagename = "27C128", .size = 16384, .upp125 = 1,
   .fam = family::eprom, .part = "27C128", .editions = edeprom},
  {.devicetype = type27c256, .longnum = 256, .shortnum = 25,
   .devicename = "27C256 UPP=12,5 V", .usagename = "27C256", .size = 32768, .upp125 = 1,
   .fam = family::eprom, .part = "27C256", .editions = edeprom},
  {.devicetype = type27c512, .longnum = 512, .shortnum = 26,
   .devicename = "27C512 UPP=12,5 V", .usagename = "27C512", .size = 65536, .upp125 = 1,
   .fam = family::eprom, .part = "27C512", .editions = edeprom},
};

constexpr int rowcount = sizeof rows / sizeof rows[0];

}  // namespace

// Long and short numbers share one number space and the first matching row wins, so a new row must
// not reuse a number already offered in the same edition. In either edition 51 and 3 both reach
// the AT89C51 row.
const devicerow* findrow(int n, edition ed) {
  for (const devicerow& r : rows) {
    if ((r.editions & ed) && (n == r.longnum || n == r.shortnum)) return &r;
    // Rows with a shortonly bit lack that bit in editions, so the test above passes them by: in
    // the EPROM edition 5 finds the 5 V AT89C51, while 515 finds nothing.
    if ((r.shortonly & ed) && n == r.shortnum) return &r;
  }
  // Reached for an unknown number and also for a part the edition does not offer, such as 21 with
  // edmain.
  return nullptr;
}

// Searches by type whatever the edition. expectedsig() dereferences the result at once, so each
// devtype a selection can hold needs its row here.
const devicerow* rowoftype(devtype devicetype) {
  for (const devicerow& r : rows)
    if (r.devicetype == devicetype) return &r;
  return nullptr;
}

bool iseprom(family f) {
  switch (f) {
    case family::eprom:
      return true;
    case family::pin20:
    case family::pin40:
      return false;
  }
  // The switch has no default, which lets a compiler warn when a new family is not handled; this
  // return covers a value outside the enumerators.
  return false;
}

// The rows are static constants, so the pointer stays valid and is not to be freed. They are not
// filtered: the caller picks by editions and shortonly.
const devicerow* catalogrows(int& count) {
  count = rowcount;
  return rows;
}

// "  /D1051   /D1..AT89C1051": the long form in nine columns (blank where
// the edition offers only the short number), the short form filled with
// dots to five columns (six for the EPROMs), then the name.
void usageline(const devicerow& row, edition ed, char* buf, int size) {
  // Stays empty when the row lacks the edition's bit, and %-9s then prints nine blanks, keeping
  // the short forms aligned.
  char longform[16] = "";
  if (row.editions & ed) std::snprintf(longform, sizeof longform, "/D%d", row.longnum);
  char shortform[16];
  // The returned length excludes the terminator, so n is the index where the first dot goes: "/D1"
  // gives 3 and becomes "/D1..", "/D21" gives 4 and becomes "/D21..".
  int n = std::snprintf(shortform, sizeof shortform, "/D%d", row.shortnum);
  int width = iseprom(row.fam) ? 6 : 5;
  for (; n < width; n++) shortform[n] = '.';
  // The first dot overwrote the terminator, so the string must be closed again before it is
  // printed.
  shortform[n] = '\0';
  // A line too long for buf is cut and still terminated. size must be positive, since the cast
  // would turn a negative one into a huge limit. The AT89C2051 line takes 35 characters plus the
  // terminator.
  std::snprintf(buf, static_cast<size_t>(size), "  %-9s%s%s%s", longform, shortform,
                row.usagename, row.isdefault ? " (default)" : "");
}
