// The UV EPROMs the simulator knows, with their data-sheet figures, and
// the adapter that brings the main board's lines to each one's pins. The
// wiring is a row of data per type, not code.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace sim {

// How a part's control pins are laid out and how it takes a pulse.
enum class epromkind : uint8_t {
  pgm,     // 27C64, 27C128: /CE, /OE, /PGM, VPP; /PGM pulsed low, /OE high
  eg,      // 27C256: /E, /G, VPP; /E pulsed low, /G high
  egvpp,   // 27C512, 2732: /E and /G/VPP; /E pulsed low, /G/VPP at VPP
  cepgm,   // 2716: CE/PGM, /OE, VPP; CE/PGM pulsed high, /OE high
};

// The EPROM pin a board line drives. vpp is the pin that takes the
// programming voltage (/G/VPP on the 27C512 and 2732).
enum class epin : uint8_t { none, vpp, ce, oe, pgm, a14, a15 };

struct wire {
  epin to = epin::none;
  uint8_t pin = 0;          // package pin number
};

// One adapter: main-board line to EPROM pin. Upp off is 0 V at the pin,
// 5 V a logic high. With m2ext, mode line M2 switches the outside supply
// onto the Upp pin in place of the board's Upp.
struct adapter {
  wire upp, prog, xt, m1;
  bool m2ext;
  uint16_t addrmask;        // chain address bits wired to A0 upward
};

struct window {
  uint64_t lo, hi;          // ns
};

// Time a cell's bit needs at VPP before it reads 0, drawn per cell and
// bit: up to fraction `upto` of the cells fall between lo and hi.
struct needband {
  double upto;
  double lo, hi;            // us
};

struct eprompart {
  std::string_view name;
  uint32_t size;
  epromkind kind;
  adapter wiring;
  // Programming voltage: under vmin a pulse programs nothing, vlo-vhi is
  // the data sheet's window (slower below it), over vmax the part is
  // damaged.
  double vmin, vlo, vhi, vmax;
  double extv;                          // the outside supply's volts; 0: not used
  std::array<window, 4> pulses;         // the data sheet's pulse widths ({0, 0} unused)
  std::string_view pulsetext;           // the same for the warnings
  uint64_t addrhold;                    // ns after the pulse
  std::array<needband, 3> need;
};

const eprompart* findeprom(std::string_view name);  // null when unknown

}  // namespace sim
