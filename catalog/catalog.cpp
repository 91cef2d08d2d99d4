// The device catalogue: every part either edition can program, its /D
// numbers, memory size, programming voltage, family and signature, and
// the selected row's values that the procedures read.
#include "catalog/catalog.h"

#include <cstdio>
#include <cstring>

deviceselect dev;

namespace {

constexpr uint8_t both = edmain | edeprom;

// Signature bytes b0 (manufacturer), b1 (part), b2 (12 V: FFh, 5 V: 05h).
constexpr uint32_t sig(uint32_t b0, uint32_t b1, uint32_t b2) {
  return b0 << 16 | b1 << 8 | b2;
}

// In the order of the usage screens: the microcontrollers, then the EPROMs.
// Columns: type, /D long, /D short, banner name, usage-screen name, size
// (devicesize, or epromsize for an EPROM), upp5v, upp125, family, expected
// signature, simulator part, editions by both numbers, editions by the
// short number only, default row.
constexpr devicerow rows[] = {
  {1, 1051, 1, "AT89C1051", "AT89C1051", 1024, 0, 0, family::pin20,
   sig(0x1E, 0x21, 0xFF), "AT89C1051", both, 0, false},
  {2, 2051, 2, "AT89C2051", "AT89C2051", 2048, 0, 0, family::pin20,
   sig(0x1E, 0x21, 0xFF), "AT89C2051", both, 0, true},
  {3, 51, 3, "AT89C51 UPP=12V", "AT89C51 UPP=12V", 4096, 0, 0, family::pin40,
   sig(0x1E, 0x51, 0xFF), "AT89C51", both, 0, false},
  {4, 52, 4, "AT89C52 UPP=12V", "AT89C52 UPP=12V", 8192, 0, 0, family::pin40,
   sig(0x1E, 0x52, 0xFF), "AT89C52", both, 0, false},
  {5, 515, 5, "AT89C51 UPP=5V", "AT89C51 UPP= 5V", 4096, 1, 0, family::pin40,
   sig(0x1E, 0x51, 0x05), "AT89C51-5", edmain, edeprom, false},
  {6, 525, 6, "AT89C52 UPP=5V", "AT89C52 UPP= 5V", 8192, 1, 0, family::pin40,
   sig(0x1E, 0x52, 0x05), "AT89C52-5", edmain, edeprom, false},
  {13, 55, 7, "AT89C55 UPP=12V", "AT89C55 UPP=12V", 20480, 0, 0, family::pin40,
   sig(0x1E, 0x55, 0xFF), "AT89C55", both, 0, false},
  {14, 555, 8, "AT89C55 UPP=5V", "AT89C55 UPP= 5V", 20480, 1, 0, family::pin40,
   sig(0x1E, 0x55, 0x05), "AT89C55-5", edmain, edeprom, false},
  {15, 4051, 15, "AT89C4051", "AT89C4051", 4096, 0, 0, family::pin20,
   sig(0x1E, 0x41, 0xFF), "AT89C4051", edmain, 0, false},
  {11, 16, 21, "2716  UPP=external", "2716", 2048, 0, 0, family::eprom, 0, "2716",
   edeprom, 0, false},
  {12, 32, 22, "2732  UPP=external", "2732", 4096, 0, 0, family::eprom, 0, "2732",
   edeprom, 0, false},
  {7, 64, 23, "27C64 UPP=12,5 V", "27C64", 8192, 0, 1, family::eprom, 0, "27C64",
   edeprom, 0, false},
  {8, 128, 24, "27C128 UPP=12,5 V", "27C128", 16384, 0, 1, family::eprom, 0, "27C128",
   edeprom, 0, false},
  {9, 256, 25, "27C256 UPP=12,5 V", "27C256", 32768, 0, 1, family::eprom, 0, "27C256",
   edeprom, 0, false},
  {10, 512, 26, "27C512 UPP=12,5 V", "27C512", 65536, 0, 1, family::eprom, 0, "27C512",
   edeprom, 0, false},
};

constexpr int rowcount = sizeof rows / sizeof rows[0];

}  // namespace

const devicerow* findrow(int n, edition ed) {
  for (const devicerow& r : rows) {
    if ((r.editions & ed) && (n == r.longnum || n == r.shortnum)) return &r;
    if ((r.shortonly & ed) && n == r.shortnum) return &r;
  }
  return nullptr;
}

const devicerow* rowoftype(int16_t devicetype) {
  for (const devicerow& r : rows)
    if (r.devicetype == devicetype) return &r;
  return nullptr;
}

// An EPROM row keeps devicesize: the microcontroller buffers stay as they
// were. Only the 27C rows switch the 12.5 V programming supply in; every
// row sets the flag, so /D64 /D51 programs the AT89C51 at 12 V.
void selectrow(const devicerow& row) {
  dev.devicetype = row.devicetype;
  dev.fam = row.fam;
  dev.devicename = row.devicename;
  dev.upp125 = row.upp125;
  if (row.fam == family::eprom) {
    dev.epromsize = row.size;
    dev.upp5v = 0;
  } else {
    dev.devicesize = static_cast<uint16_t>(row.size);
    dev.upp5v = row.upp5v;
  }
}

family devicefamily() { return dev.fam; }

bool is20pin() { return devicefamily() == family::pin20; }

bool is40pin() { return devicefamily() == family::pin40; }

uint32_t expectedsig() { return rowoftype(dev.devicetype)->expectedsig; }

const devicerow* catalogrows(int& count) {
  count = rowcount;
  return rows;
}

// "  /D1051   /D1..AT89C1051": the long form in nine columns (blank where
// the edition offers only the short number), the short form filled with
// dots to five columns (six for the EPROMs), then the name.
void usageline(const devicerow& row, edition ed, char* buf, int size) {
  char longform[16] = "";
  if (row.editions & ed) std::snprintf(longform, sizeof longform, "/D%d", row.longnum);
  char shortform[16];
  int n = std::snprintf(shortform, sizeof shortform, "/D%d", row.shortnum);
  int width = row.fam == family::eprom ? 6 : 5;
  for (; n < width; n++) shortform[n] = '.';
  shortform[n] = '\0';
  std::snprintf(buf, static_cast<size_t>(size), "  %-9s%s%s%s", longform, shortform,
                row.usagename, row.isdefault ? " (default)" : "");
}
