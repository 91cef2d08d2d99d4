// The main programmer board on one LPT port, at register and pin level:
// the port's data, status and control registers (the port inverts pins
// 1, 14, 17 and 11), the serial chain (three data-side shift registers,
// the control-side one, the latch), the output enable, the switches and
// lines they drive, the read-back shift register, READY and the
// loop-back. An empty port and a dead board answer as floating pins.
#pragma once
#include <cstdint>

#include "sim/board.h"

namespace sim {

class mainboard final : public board {
 public:
  mainboard(const faults& f, bool fitted) : board(f, fitted) { lines_ = outputs(); }

  void trace(uint64_t t) override;
  void write(uint8_t reg, uint8_t value) override;
  uint8_t read(uint8_t reg) override;
  bool ledlit() const override;

  uint8_t shiftdata() const { return srdata_; }
  uint16_t shiftaddr() const { return static_cast<uint16_t>(sraddrhi_ << 8 | sraddrlo_); }
  uint8_t shiftctrl() const { return srctrl_; }
  uint8_t readback() const { return readback_; }

 private:
  std::span<const signaldecl> signals() const override;
  socketlines outputs() const override;
  bool enabled() const;                  // pin 1 low: outputs on
  void data(uint8_t v);
  void control(uint8_t v);
  uint8_t bus();
  uint8_t status(bool polled);           // polled: a program's read

  uint8_t datareg_ = 0;
  uint8_t ctrlreg_ = 0;
  // Chain shift registers and their latched outputs.
  uint8_t srdata_ = 0, sraddrlo_ = 0, sraddrhi_ = 0, srctrl_ = 0;
  uint8_t dataout_ = 0, ctrlout_ = 0;
  uint16_t addrout_ = 0;
  uint8_t readback_ = 0xFF;
};

}  // namespace sim
