// The device catalogue: one constant row per device, selected by its long
// or short /D number in the edition at hand. The selected row's attributes
// are process-wide, as the programs read them.
#pragma once
#include <cstdint>

enum class family { pin20, pin40, eprom };

// The device types by their fixed numbers, as the programs and their
// usage screens have always numbered them.
enum devtype : int16_t {
  type1051 = 1,
  type2051 = 2,
  type51 = 3,
  type52 = 4,
  type51v5 = 5,    // AT89C51, Upp 5 V
  type52v5 = 6,    // AT89C52, Upp 5 V
  type27c64 = 7,
  type27c128 = 8,
  type27c256 = 9,
  type27c512 = 10,
  type2716 = 11,
  type2732 = 12,
  type55 = 13,
  type55v5 = 14,   // AT89C55, Upp 5 V
  type4051 = 15,
};

enum edition : uint8_t { edmain = 1, edeprom = 2 };

// Fields with a default may be left out of a row; the others may not.
struct devicerow {
  devtype devicetype;
  int16_t longnum;
  int16_t shortnum;
  const char* devicename;     // banner text
  const char* usagename;      // as the usage screen spells it
  uint32_t size;              // devicesize, or epromsize for EPROM rows
  int16_t upp5v = 0;
  int16_t upp125 = 0;
  family fam;
  uint32_t expectedsig = 0;   // b0 * 10000h + b1 * 100h + b2
  const char* part;           // the part in the socket, as the simulator names it
  uint8_t editions;           // editions offering the row by long and short number
  uint8_t shortonly = 0;      // editions offering it by the short number only
  bool isdefault = false;
  bool swapa13a14 = false;    // the part takes A13 and A14 on each other's pins
};

// The selected row, as process-wide values.
struct deviceselect {
  devtype devicetype = type2051;
  const char* devicename = "AT89C2051";
  uint16_t devicesize = 2048;
  uint32_t epromsize = 0;
  int16_t upp5v = 0;
  int16_t upp125 = 0;
  family fam = family::pin20;   // the procedures' branch, asked per byte
  bool swapa13a14 = false;      // the chain send's swap, asked per address
};

extern deviceselect& dev;

const devicerow* findrow(int n, edition ed);      // by /D number; null if none
const devicerow* rowoftype(devtype devicetype);
void selectrow(const devicerow& row);             // sets dev (and the type)
family devicefamily();                            // of dev.devicetype
bool is20pin();
bool is40pin();
bool iseprom(family f);
uint32_t expectedsig();
const devicerow* catalogrows(int& count);         // the whole table, in order
// The row's line on the usage screen of edition ed, into buf.
void usageline(const devicerow& row, edition ed, char* buf, int size);
