// A chip model in a socket whose board lines a test sets one by one, with
// its own time, and the breaches the model recorded.
#pragma once
#include <algorithm>
#include <optional>
#include <string>

#include "sim/breaches.h"
#include "sim/clock.h"
#include "sim/chip.h"
#include "sim/state.h"
#include "simtest.h"

namespace simtest {

template <typename model, typename partinfo>
struct pinsocket {
  static constexpr uint64_t step = 10000;   // ns between changes unless said
  tempdir dir;
  sim::chipstate state;
  std::optional<model> c;
  sim::socketlines l;
  uint64_t t = 0;
  const partinfo& p;

  pinsocket(const partinfo& part, const sim::faults& f) : p(part) {
    sim::breaches().clear();
    std::string err;
    EXPECT_TRUE(state.open(dir.file("chip.bin"), std::string(part.name), part.size, err)) << err;
    c.emplace(part, state, f);
  }
  // The chip reads the machine clock where it needs a time (READY, data
  // polling): the socket's time is that clock.
  void apply(uint64_t dt = step) {
    t += dt;
    sim::clock::virt = true;
    sim::clock::vnow = t;
    c->update(l, t);
  }
  unsigned errors() const { return sim::breaches().errors(); }
  unsigned warnings() const { return sim::breaches().warnings(); }
  bool logged(const std::string& text) const {
    const auto& v = sim::breaches().lines();
    return std::any_of(v.begin(), v.end(),
                       [&](const sim::breach& b) { return b.text.find(text) != std::string::npos; });
  }
};

}  // namespace simtest
