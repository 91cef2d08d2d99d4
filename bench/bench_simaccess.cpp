// Cost of one simulated register access: sim::out of a chain clock write
// and sim::in of the status register, on virtual and on real time, beside
// a plain volatile store, with an AT89C and with EPROMs in the socket (the
// 2716's chain sends switch its outside supply through M2). Prints the
// median ns per access and the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/medianns.h"
#include "sim/breaches.h"
#include "sim/machine.h"

namespace {

using bench::medianns;

volatile uint8_t sink;

}  // namespace

int main() {
  char dir[] = "/tmp/veltro-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string state = std::string(dir) + "/chip.bin";

  const double store = medianns([](int i) { sink = static_cast<uint8_t>(i); });
  std::printf("%-46s %7.2f ns\n", "volatile store", store);

  for (const char* chip : {"AT89C2051", "27C512", "27C256", "2716"}) {
    for (bool virt : {true, false}) {
      sim::config cfg;
      cfg.virtualtime = virt;
      cfg.chip = chip;
      cfg.statefile = state;
      std::string err;
      if (!sim::start(cfg, err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
      }
      sim::out(0x37A, 0x03);               // outputs on, control input high
      const std::string clk = std::string(chip) + ", " + (virt ? "virtual" : "real");
      // The data-side shift clock, up and down: no edge reaches the chip.
      const double out = medianns([](int i) { sim::out(0x378, static_cast<uint8_t>(0xA0 | (i & 1))); });
      const double in = medianns([](int) { sink = sim::in(0x379); });
      // A whole latch cycle: the outputs change and reach the chip (mode
      // lines toggle between two read modes, Ucc on).
      const double send = medianns([](int i) {
        for (int bit = 7; bit >= 0; --bit) {
          const bool one = bit == 0 || (bit == 6 && (i & 1)) || (bit == 5 && (i & 1)) ||
                           (bit == 4 && !(i & 1));
          sim::out(0x37A, one ? 0x01 : 0x03);
          sim::out(0x37A, one ? 0x05 : 0x07);
          sim::out(0x378, 0xA1);
          sim::out(0x378, 0xA0);
        }
        sim::out(0x378, 0xE0);
        sim::out(0x378, 0xA0);
      }) / 34;
      const std::string o = std::string("sim::out chain clock (") + clk + ")";
      const std::string n = std::string("sim::in status (") + clk + ")";
      const std::string s = std::string("sim::out in a chain send (") + clk + ")";
      std::printf("%-46s %7.2f ns  x%.1f of a store\n", o.c_str(), out, out / store);
      std::printf("%-46s %7.2f ns  x%.1f of a store\n", n.c_str(), in, in / store);
      std::printf("%-46s %7.2f ns  x%.1f of a store\n", s.c_str(), send, send / store);
      // A rule the sends broke would put its logging into the figures.
      if (const unsigned b = sim::breaches().errors() + sim::breaches().warnings())
        std::printf("  (%u breaches on the way)\n", b);
      sim::stop();
      std::remove(state.c_str());
      std::remove((state + ".meta").c_str());
    }
  }
  std::remove(dir);
  return 0;
}
