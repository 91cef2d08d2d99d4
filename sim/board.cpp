// The boards' common socket and trace steps, and the one place that maps
// a port's kind to its board model.
#include "sim/board.h"

#include "sim/clock.h"
#include "sim/mainboard.h"
#include "sim/smallboard.h"

namespace sim {

void board::insert(chip* c) {
  chip_ = c;
  if (c) plugin(*c, lines_, trace_, scope_);
}

void board::tracewith(vcdtrace* t, int lpt) {
  trace_ = t;
  scope_ = "lpt" + std::to_string(lpt);
  sigbase_ = declaresignals(*t, scope_, signals());
}

void board::settle() {
  const socketlines l = outputs();
  if (l == lines_) return;
  lines_ = l;
  if (chip_) chip_->update(l, now_);
}

namespace {

std::unique_ptr<board> model(portkind k, portkind own, const faults& f, bool fitted) {
  switch (k) {
    case portkind::none:
      return nullptr;
    case portkind::board:
      return model(own, own, f, fitted);
    // An empty port answers as the program's own board would without one.
    case portkind::empty:
      return model(own, own, f, false);
    case portkind::main:
      return std::make_unique<mainboard>(f, fitted);
    case portkind::small:
      return std::make_unique<smallboard>(f, fitted);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<board> makeboard(portkind k, portkind own, const faults& f) {
  return model(k, own, f, true);
}

}  // namespace sim
