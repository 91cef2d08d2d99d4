// A programmer board on one LPT port, as the machine sees it: register
// writes and reads, the socket it drives, its LED, and its signals in the
// trace. Each board model is one class on this interface; makeboard
// builds the one a port holds.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "sim/chip.h"
#include "sim/clock.h"
#include "sim/machine.h"
#include "sim/socket.h"
#include "sim/trace.h"

namespace sim {

class board {
 public:
  virtual ~board() = default;

  void insert(chip* c);                  // null: empty socket; its pins join the trace
  const chip* socket() const { return chip_; }
  void tracewith(vcdtrace* t, int lpt);  // declares the board's signals
  virtual void trace(uint64_t t) = 0;    // every traced line's level at t

  virtual void write(uint8_t reg, uint8_t value) = 0;  // reg 0 data, 1 status, 2 control
  virtual uint8_t read(uint8_t reg) = 0;

  const socketlines& lines() const { return lines_; }
  virtual bool ledlit() const = 0;

 protected:
  // fitted: a board is on the port; else the port's pins float.
  board(const faults& f, bool fitted)
      : fitted_(fitted), noboard_(f.noboard), nopower_(f.nopower) {}
  bool live() const { return fitted_ && !nopower_; }
  virtual std::span<const signaldecl> signals() const = 0;
  virtual socketlines outputs() const = 0;
  void settle();                         // the outputs to the socket, when they changed
  // The access under way starts: its time, taken before the chip does any
  // work, stamps every line it changes.
  uint64_t accessat() { return now_ = clock::now(); }

  bool fitted_;
  bool noboard_;
  bool nopower_;
  chip* chip_ = nullptr;
  socketlines lines_;
  vcdtrace* trace_ = nullptr;
  std::string scope_;
  int sigbase_ = 0;
  uint64_t now_ = 0;                     // the time of the access under way
};

// The board a port of kind k holds, own being the program's own kind:
// null for none; an empty port is the own kind's model with no board fitted.
std::unique_ptr<board> makeboard(portkind k, portkind own, const faults& f);

}  // namespace sim
