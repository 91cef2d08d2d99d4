// The EPROM rows: data-sheet figures (shared across makers where they
// differ, the board's 12.5 V counted inside the 27C window) and each
// type's adapter. Pulse windows: the 27C parts' quick-pulse (100 us) and
// fast (1 ms, then an over-programming pulse of 3 ms per pulse needed)
// algorithms, the National 27C64's 0.5 ms; the 2716 and 2732 take 45-55 ms.
#include "sim/adapters.h"

namespace sim {

namespace {

constexpr uint64_t us = 1000, ms = 1000000;

constexpr std::array<window, 4> fast27c{{{95 * us, 105 * us}, {950 * us, 1050 * us},
                                         {2850 * us, 78750 * us}, {0, 0}}};
constexpr std::array<window, 4> fast27c64{{{95 * us, 105 * us}, {475 * us, 525 * us},
                                           {950 * us, 1050 * us}, {2850 * us, 78750 * us}}};
constexpr std::array<window, 4> nmos{{{45 * ms, 55 * ms}, {0, 0}, {0, 0}, {0, 0}}};
constexpr std::string_view fasttext = "95-105 us, 0.95-1.05 ms or 2.85-78.75 ms";
constexpr std::string_view fast64text = "95-105 us, 0.475-0.525 ms, 0.95-1.05 ms or 2.85-78.75 ms";
constexpr std::string_view nmostext = "45-55 ms";

// The 27C cells after ST's M27C256B and M27C512 sheets: "100 us/byte
// typical" with the 100 us pulses of their quick-pulse algorithm, which
// gives a byte up to 25 of them. So 98.5% of the bits take under one quick
// pulse (about 90% of the bytes of a random image program with one, 1.3
// pulses a byte on average), a tail of bits up to 2.4 ms, within the 25
// pulses; a 1 ms pulse programs nearly every byte, a few take two or
// three. The NMOS parts need tens of ms: one 50 ms pulse does it, 1 ms
// pulses need the final pulse.
constexpr std::array<needband, 3> cmosneed{{{0.985, 30, 90}, {0.997, 90, 600}, {1.0, 600, 2400}}};
constexpr std::array<needband, 3> nmosneed{{{0.5, 10000, 20000}, {0.9, 20000, 30000},
                                            {1.0, 30000, 40000}}};

//                          Upp switch        prog line         xt line          M1               M2 ext  address
constexpr adapter a27c64{{epin::vpp, 1}, {epin::pgm, 27}, {epin::oe, 22}, {}, false, 0x1FFF};
constexpr adapter a27c128{{epin::vpp, 1}, {epin::pgm, 27}, {epin::oe, 22}, {}, false, 0x3FFF};
constexpr adapter a27c256{{epin::vpp, 1}, {epin::a14, 27}, {epin::oe, 22}, {epin::ce, 20}, false, 0x3FFF};
constexpr adapter a27c512{{epin::vpp, 22}, {epin::a15, 1}, {epin::ce, 20}, {}, false, 0x7FFF};
constexpr adapter a2716{{epin::vpp, 21}, {epin::ce, 18}, {epin::oe, 20}, {}, true, 0x07FF};
constexpr adapter a2732{{epin::vpp, 20}, {epin::ce, 18}, {}, {}, true, 0x0FFF};

constexpr std::array<eprompart, 7> eproms{{
    {"2716", 2048, epromkind::cepgm, a2716, 20, 24, 26, 26.5, 25, nmos, nmostext, 2 * us, nmosneed},
    {"2732", 4096, epromkind::egvpp, a2732, 20, 24, 26, 26.5, 25, nmos, nmostext, 0, nmosneed},
    {"2732A", 4096, epromkind::egvpp, a2732, 17, 20.5, 21.5, 22, 21, nmos, nmostext, 0, nmosneed},
    {"27C64", 8192, epromkind::pgm, a27c64, 11.5, 12.5, 13, 14, 0, fast27c64, fast64text, 0,
     cmosneed},
    {"27C128", 16384, epromkind::pgm, a27c128, 11.5, 12.5, 13, 14, 0, fast27c, fasttext, 0,
     cmosneed},
    {"27C256", 32768, epromkind::eg, a27c256, 11.5, 12.5, 13, 14, 0, fast27c, fasttext, 0,
     cmosneed},
    {"27C512", 65536, epromkind::egvpp, a27c512, 11.5, 12.5, 13, 14, 0, fast27c, fasttext, 0,
     cmosneed},
}};

}  // namespace

const eprompart* findeprom(std::string_view name) {
  for (const eprompart& p : eproms)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace sim
