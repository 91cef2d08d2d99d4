// What sits in a board's socket, as the board sees it: the lines it
// drives into the socket, and the one small interface every chip model
// (AT89C, EPROM on its adapter) offers the board: line changes in, the
// data bus and READY out, its own pins in the trace and the report.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

class vcdtrace;
struct reportstate;

enum class upp : uint8_t { off, v5, v12, v125 };

constexpr double uppvolts(upp v) {
  switch (v) {
    case upp::off: return 0;
    case upp::v5: return 5;
    case upp::v12: return 12;
    case upp::v125: return 12.5;
  }
  return 0;
}

// The board's lines at the socket, before the chip's (or adapter's) wiring.
struct socketlines {
  bool ucc = false;
  upp vpp = upp::off;
  uint8_t mode = 0;         // M1 (bit 0) .. M4 (bit 3)
  bool prog = false;        // PROG line level
  bool xt = false;          // XT line level
  uint16_t addr = 0;        // latched chain address
  bool driving = false;     // board data driver on the bus
  uint8_t data = 0;         // latched chain data
  bool operator==(const socketlines&) const = default;
};

class chip {
 public:
  virtual ~chip() = default;

  virtual std::string_view name() const = 0;
  // Any change of the socket lines, at time t (ns).
  virtual void update(const socketlines& s, uint64_t t) = 0;
  virtual bool outputson() const = 0;         // the chip drives the data bus
  virtual uint8_t output() = 0;               // what it drives
  virtual bool ready() = 0;                   // READY input as a program polls it (high = ready)
  virtual bool readylevel(uint64_t t) const = 0;  // the same level, seen without polling
  virtual uint64_t readyat() const = 0;       // when READY last rose
  virtual uint64_t busyfrom() const = 0;      // when READY last fell (BUSY showed)

  // The chip's own pins in the trace: declared once, then their levels at t.
  virtual void tracewith(vcdtrace& t, const std::string& scope) = 0;
  virtual void trace(vcdtrace& t, uint64_t at) = 0;
  // Its lines of the report.
  virtual void report(reportstate& r) const = 0;
};

}  // namespace sim
