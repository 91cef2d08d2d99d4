// The small programmer board on one LPT port, at register and pin level:
// the control latch and the data latch loaded from the data register by
// their clocks on control-register pins 17 and 14, PROG and XTAL1 straight
// from control pins 1 and 16, the Ucc switch and the one Upp switch, the
// LED, the data latch driving P1 in reversed bit order, the nibble
// read-back through status bits 4-7 and READY on status bit 3. An empty
// port and a dead board answer as floating pins.
#pragma once
#include <cstdint>
#include <string>

#include "sim/chip.h"
#include "sim/machine.h"
#include "sim/trace.h"

namespace sim {

class smallboard {
 public:
  smallboard(portkind kind, const faults& f)
      : kind_(kind), noboard_(f.noboard), nopower_(f.nopower), lines_(outputs()) {}

  void insert(chip* c);                  // null: empty socket; its pins join the trace
  const chip* socket() const { return chip_; }
  void tracewith(vcdtrace* t, int lpt);
  void trace(uint64_t t);

  void write(uint8_t reg, uint8_t value);  // reg 0 data, 1 status, 2 control
  uint8_t read(uint8_t reg);

  const socketlines& lines() const { return lines_; }
  bool ledlit() const { return live() && !(ctrllatch_ & 0x02); }
  uint8_t controllatch() const { return ctrllatch_; }
  uint8_t datalatch() const { return datalatch_; }

 private:
  bool live() const { return kind_ == portkind::small && !nopower_; }
  void control(uint8_t v);
  socketlines outputs() const;
  void settle();
  uint8_t bus();
  uint8_t status(bool polled);

  portkind kind_;
  bool noboard_;
  bool nopower_;
  chip* chip_ = nullptr;

  uint8_t datareg_ = 0;
  uint8_t ctrlreg_ = 0;
  // The latches come up as a reset leaves them: LED dark, data driver
  // off, supply, Upp and mode lines at 0.
  uint8_t ctrllatch_ = 0x12;
  uint8_t datalatch_ = 0;
  socketlines lines_;

  vcdtrace* trace_ = nullptr;
  std::string scope_;
  int sigbase_ = 0;
};

const smallboard* smallboardat(int lpt);   // LPT1..LPT4; null unless a small board is there

}  // namespace sim
