// A chip in the main board's socket, seen at its pins: the AT89C 20-pin
// parts (address counter inside, programmed through P3.2/PROG) and 40-pin
// parts (address on P1/P2, programmed through ALE/PROG). Memory, lock
// bits, signature, the busy time after a write, and the data sheet's
// rules checked on the edges where they apply.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "sim/machine.h"
#include "sim/parts.h"
#include "sim/state.h"

namespace sim {

enum class upp : uint8_t { off, v5, v12, v125 };

// The board's lines at the socket, before the family's wiring.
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
  // Write cycle (RDY/BSY low after the strobe): the data sheets give
  // typ. 1.2 ms, max 2.0 ms; the typical value is used.
  static constexpr uint64_t writecycle = 1200000;

  chip(const part& p, chipstate& state, const faults& f);

  // Any change of the socket lines, at time t (ns).
  void update(const socketlines& s, uint64_t t);

  bool ready();                      // RDY/BSY level (high = ready), as a program polls it
  bool readylevel(uint64_t t) const {  // the same level, seen without polling
    return !busy_ || (!faults_.neverready && t >= busyuntil_);
  }
  uint64_t readyat() const { return busyuntil_; }   // when the last write cycle ended
  uint64_t readywait() const { return readywait_; } // ns spent polling a busy chip
  uint64_t busypolls() const { return busypolls_; } // the reads that found it busy
  bool outputson() const;            // the chip drives the data bus
  uint8_t output();                  // what it drives
  uint16_t address() const;          // the address the chip decodes now
  bool rst() const;                  // RST pin level (high = 1)
  const part& info() const { return part_; }
  const std::array<bool, 3>& locks() const { return state_.locks(); }

 private:
  enum class op : uint8_t { none, byte, lock1, lock2, lock3, erase };

  bool busyat(uint64_t t);
  op writeop() const;
  const char* strobename() const { return part_.pins20 ? "PROG" : "ALE/PROG"; }
  uint8_t busdata() const { return lines_.driving ? lines_.data : 0xFF; }
  uint16_t mapaddress(uint16_t chain) const;
  bool proglevel(uint64_t t);
  void startstrobe(uint64_t t);
  void endstrobe(uint64_t t);
  void abortstrobe(uint64_t t, const char* what);
  void program(uint16_t a, uint8_t d);
  void erase();
  uint8_t cell(uint16_t a) const;

  const part& part_;
  chipstate& state_;
  const faults faults_;
  std::vector<uint8_t> stuck_;       // per address: bits held at 1
  std::vector<uint16_t> strobes_;    // per address: write strobes had (weak cells)

  socketlines lines_;
  uint16_t counter_ = 0;             // 20-pin address counter

  bool strobe_ = false;              // a programming strobe is running
  op strobeop_ = op::none;
  uint64_t strobeat_ = 0;
  uint16_t strobeaddr_ = 0;
  uint8_t strobedata_ = 0;
  bool strobed_ = false;             // strobeend_ is valid
  uint64_t strobeend_ = 0;

  bool busy_ = false;
  uint64_t busyuntil_ = 0;
  bool polled_ = false;              // a READY read found the chip busy
  uint64_t polledat_ = 0;
  uint64_t readywait_ = 0;
  uint64_t busypolls_ = 0;
  uint16_t lastaddr_ = 0;
  uint8_t lastdata_ = 0;

  uint64_t uppat_ = 0;               // Upp reached its level
  uint64_t dataat_ = 0;              // the bus data last changed
  uint64_t xthighat_ = 0;
  bool contention_ = false;
};

}  // namespace sim
