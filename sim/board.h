// The main programmer board on one LPT port, at register and pin level:
// the port's data, status and control registers (the port inverts pins
// 1, 14, 17 and 11), the serial chain (three data-side shift registers,
// the control-side one, the latch), the output enable, the switches and
// lines they drive, the read-back shift register, READY and the
// loop-back. An empty port and a dead board answer as floating pins.
#pragma once
#include <cstdint>
#include <string>

#include "sim/chip.h"
#include "sim/machine.h"
#include "sim/trace.h"

namespace sim {

class board {
 public:
  board(portkind kind, const faults& f)
      : kind_(kind), noboard_(f.noboard), nopower_(f.nopower), lines_(outputs()) {}

  void insert(chip* c);                  // null: empty socket; its pins join the trace
  const chip* socket() const { return chip_; }
  void tracewith(vcdtrace* t, int lpt);  // declares the board's signals
  void trace(uint64_t t);                // every traced line's level at t

  void write(uint8_t reg, uint8_t value);  // reg 0 data, 1 status, 2 control
  uint8_t read(uint8_t reg);

  const socketlines& lines() const { return lines_; }
  bool ledlit() const { return live() && enabled() && !(ctrlout_ & 0x80); }
  uint8_t shiftdata() const { return srdata_; }
  uint16_t shiftaddr() const { return static_cast<uint16_t>(sraddrhi_ << 8 | sraddrlo_); }
  uint8_t shiftctrl() const { return srctrl_; }
  uint8_t readback() const { return readback_; }

 private:
  bool live() const { return kind_ == portkind::main && !nopower_; }
  bool enabled() const { return ctrlreg_ & 0x01; }   // pin 1 low: outputs on
  void data(uint8_t v);
  void control(uint8_t v);
  socketlines outputs() const;
  void settle();                                     // lines to the socket
  uint8_t bus();
  uint8_t status(bool polled);                       // polled: a program's read

  portkind kind_;
  bool noboard_;
  bool nopower_;
  chip* chip_ = nullptr;

  uint8_t datareg_ = 0;
  uint8_t ctrlreg_ = 0;
  // Chain shift registers and their latched outputs.
  uint8_t srdata_ = 0, sraddrlo_ = 0, sraddrhi_ = 0, srctrl_ = 0;
  uint8_t dataout_ = 0, ctrlout_ = 0;
  uint16_t addrout_ = 0;
  uint8_t readback_ = 0xFF;
  socketlines lines_;

  vcdtrace* trace_ = nullptr;
  std::string scope_;
  int sigbase_ = 0;
};

}  // namespace sim
