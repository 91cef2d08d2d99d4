// The small programmer board on one LPT port, at register and pin level:
// the control latch and the data latch loaded from the data register by
// their clocks on control-register pins 17 and 14, PROG and XTAL1 straight
// from control pins 1 and 16, the Ucc switch and the one Upp switch, the
// LED, the data latch driving P1 in reversed bit order, the nibble
// read-back through status bits 4-7 and READY on status bit 3. An empty
// port and a dead board answer as floating pins.
#pragma once
#include <cstdint>

#include "sim/board.h"

namespace sim {

class smallboard final : public board {
 public:
  smallboard(const faults& f, bool fitted) : board(f, fitted) { lines_ = outputs(); }

  void trace(uint64_t t) override;
  void write(uint8_t reg, uint8_t value) override;
  uint8_t read(uint8_t reg) override;
  bool ledlit() const override;

  uint8_t controllatch() const { return ctrllatch_; }
  uint8_t datalatch() const { return datalatch_; }

 private:
  std::span<const signaldecl> signals() const override;
  socketlines outputs() const override;
  void control(uint8_t v);
  uint8_t bus();
  uint8_t status(bool polled);

  uint8_t datareg_ = 0;
  // As a PC's BIOS leaves the port: /INIT high, SELECT IN set (0Ch), so
  // the program's first control write lowers pin 17 and loads the latch.
  uint8_t ctrlreg_ = 0x0C;
  // The latches come up as a reset leaves them: LED dark, data driver
  // off, supply, Upp and mode lines at 0.
  uint8_t ctrllatch_ = 0x12;
  uint8_t datalatch_ = 0;
};

}  // namespace sim
