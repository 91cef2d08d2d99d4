// The AT89C flash microcontrollers in a socket, seen at their pins: 20-pin
// parts (address counter inside, programmed through P3.2/PROG) and 40-pin
// parts (address on P1/P2, programmed through ALE/PROG). Memory, lock
// bits, signature, the busy time after a write, and the data sheet's
// rules checked on the edges where they apply.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "sim/chip.h"
#include "sim/machine.h"
#include "sim/parts.h"
#include "sim/state.h"

namespace sim {

class at89 final : public chip {
 public:
  // Write cycle (RDY/BSY low after the strobe): the data sheets give
  // typ. 1.2 ms, max 2.0 ms; the typical value is used.
  static constexpr uint64_t writecycle = 1200000;
  // PROG high to BUSY low on the 40-pin parts: "<= 1 us" (AT89C51/C52
  // sheets, PROG high to BUSY low); the whole 1 us is modelled. Until it
  // has passed RDY/BSY still reads ready though the write has begun, so a
  // look at it then, or at the very moment BUSY shows, races the edge and
  // would let a program go on mid-write: an error. The 20-pin parts' "<= 50
  // ns" is shorter than one port access; no look can come inside it.
  static constexpr uint64_t busydelay40 = 1000;

  at89(const part& p, chipstate& state, const faults& f);

  std::string_view name() const override { return part_.name; }

  // Any change of the socket lines, at time t (ns).
  void update(const socketlines& s, uint64_t t) override;

  bool ready() override;             // RDY/BSY level (high = ready), as a program polls it
  bool readylevel(uint64_t t) const override {
    return !busy_ || !busyshows(t) || (!faults_.neverready && t >= busyuntil_);
  }
  uint64_t readyat() const override { return busyuntil_; }   // the last write cycle ended
  uint64_t busyfrom() const override { return busyfrom_; }   // BUSY showed after the strobe
  uint64_t readywait() const { return readywait_; } // ns spent polling a busy chip
  uint64_t busypolls() const { return busypolls_; } // the reads that found it busy
  bool outputson() const override;
  uint8_t output() override;
  void tracewith(vcdtrace& t, const std::string& scope) override;
  void trace(vcdtrace& t, uint64_t at) override;
  void report(reportstate& r) const override;

  uint16_t address() const;          // the address the chip decodes now
  bool rst() const;                  // RST pin level (high = 1)
  const part& info() const { return part_; }
  const std::array<bool, 3>& locks() const { return state_.locks(); }

 private:
  enum class op : uint8_t { none, byte, lock1, lock2, lock3, erase };

  bool busyat(uint64_t t);
  // RDY/BSY shows the write at t: at once on a 20-pin part, after the
  // whole busydelay40 on a 40-pin one.
  bool busyshows(uint64_t t) const { return part_.pins20 || t > busyfrom_; }
  op writeop() const;
  const char* strobename() const { return part_.pins20 ? "PROG" : "ALE/PROG"; }
  uint8_t busdata() const { return lines_.driving ? lines_.data : 0xFF; }
  uint16_t mapaddress(uint16_t chain) const;
  bool proglevel(uint64_t t);
  void startstrobe(uint64_t t);
  void endstrobe(uint64_t t);
  void abortstrobe(uint64_t t, const char* what);
  void program(uint16_t a, uint8_t d);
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
  uint64_t busyfrom_ = 0;            // RDY/BSY goes low (strobe end + the part's delay)
  uint64_t busyuntil_ = 0;
  bool earlylook_ = false;           // this write's READY was already looked at too early
  bool polled_ = false;              // a READY read found the chip busy
  uint64_t polledat_ = 0;
  uint64_t readywait_ = 0;
  uint64_t busypolls_ = 0;
  uint16_t lastaddr_ = 0;
  uint8_t lastdata_ = 0;

  int rstsig_ = -1;                  // RST in the trace
  uint64_t uppat_ = 0;               // Upp reached its level
  uint64_t dataat_ = 0;              // the bus data last changed
  uint64_t xthighat_ = 0;
  bool contention_ = false;
};

}  // namespace sim
