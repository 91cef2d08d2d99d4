// The device catalogue: one constant row per device, selected by its long
// or short /D number in the edition at hand. The selected row's attributes
// are process-wide, as the programs read them.
#pragma once
#include <cstdint>

enum class family { pin20, pin40, eprom };

enum edition : uint8_t { edmain = 1, edeprom = 2 };

struct devicerow {
  int16_t devicetype;
  int16_t longnum;
  int16_t shortnum;
  const char* devicename;     // banner text
  const char* usagename;      // as the usage screen spells it
  uint32_t size;              // devicesize, or epromsize for EPROM rows
  int16_t upp5v;
  int16_t upp125;
  family fam;
  uint32_t expectedsig;       // b0 * 10000h + b1 * 100h + b2
  const char* part;           // the part in the socket, as the simulator names it
  uint8_t editions;           // editions offering the row by long and short number
  uint8_t shortonly;          // editions offering it by the short number only
  bool isdefault;
};

// The selected row, as process-wide values.
struct deviceselect {
  int16_t devicetype = 2;
  const char* devicename = "AT89C2051";
  uint16_t devicesize = 2048;
  uint32_t epromsize = 0;
  int16_t upp5v = 0;
  int16_t upp125 = 0;
  family fam = family::pin20;   // the procedures' branch, asked per byte
};

extern deviceselect dev;

const devicerow* findrow(int n, edition ed);      // by /D number; null if none
const devicerow* rowoftype(int16_t devicetype);
void selectrow(const devicerow& row);             // sets dev (and the type)
family devicefamily();                            // of dev.devicetype
bool is20pin();
bool is40pin();
uint32_t expectedsig();
const devicerow* catalogrows(int& count);         // the whole table, in order
// The row's line on the usage screen of edition ed, into buf.
void usageline(const devicerow& row, edition ed, char* buf, int size);
