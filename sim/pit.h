// Channel 0 of the PC's interval timer (8253/8254, 1.193182 MHz) and the
// BIOS tick count it drives (one tick per full count, back to 0 at
// midnight, 1800B0h ticks a day), computed from a clock in ns. Modes 2
// and 3, binary, low-then-high access, and the latch command.
#pragma once
#include <cstdint>

namespace sim {

class pit {
 public:
  static constexpr uint64_t hz = 1193182;
  static constexpr uint32_t ticksperday = 0x1800B0;

  // ticks: the BIOS count at clock time t0 (ns).
  void reset(uint64_t t0, uint32_t ticks);
  void write(uint16_t port, uint8_t value, uint64_t t);   // 40h or 43h
  uint8_t read(uint16_t port, uint64_t t);                // 40h
  uint32_t ticks(uint64_t t) const;                       // 0040:006C

 private:
  // Split at whole seconds so that a clock of days does not overflow.
  uint64_t counts(uint64_t t) const {
    return t / 1000000000ull * hz + t % 1000000000ull * hz / 1000000000ull;
  }
  uint32_t reload() const { return reload_ ? reload_ : 65536u; }
  uint16_t countnow(uint64_t t) const;
  void load(uint64_t t);

  uint64_t loadcount_ = 0;   // input clocks at the last load
  uint64_t baseticks_ = 0;   // ticks (not wrapped) at the last load
  uint16_t reload_ = 0;      // 0 means 65536
  uint8_t mode_ = 3;
  uint8_t access_ = 3;       // 3: low byte then high byte
  bool writehigh_ = false;   // next count byte written is the high one
  bool counting_ = true;
  uint8_t newlow_ = 0;
  bool latched_ = false;
  uint16_t latch_ = 0;
  bool readhigh_ = false;
  uint16_t held_ = 0;        // the count while stopped by a control word
};

}  // namespace sim
