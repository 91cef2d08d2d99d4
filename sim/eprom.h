// A UV EPROM on its adapter in the main board's socket, seen at its pins:
// read, output disable, standby, program, program verify and inhibit as
// each part's mode table has them; pulse programming that charges the
// addressed cells bit by bit; the outside programming supply switched in
// by M2, and its fall when M2 switches it off; and the data sheet's rules
// checked on the edges where they apply.
#pragma once
#include <cstdint>
#include <vector>

#include "sim/adapters.h"
#include "sim/chip.h"
#include "sim/machine.h"
#include "sim/state.h"

namespace sim {

class eprom final : public chip {
 public:
  // The outside supply's fall when M2 switches it off: no data sheet
  // gives it, it is the adapter's. Its switched VPP line keeps the charge
  // of its decoupling capacitor and falls through the line's bleeder: we
  // take 100 nF and 1 kOhm, a time constant of 100 us (the bleeder draws
  // 25 mA at 25 V, well within such a supply). From 25 V the pin is under
  // a logic high (2.0 V) 253 us after M2 (21 V on a 2732A: 235 us), and
  // within 1 % of its fall after five time constants, 500 us, where it
  // counts as settled at the board's level. The 2732's 500 us wait before
  // its read back meets that twice over. Until the pin is under a logic
  // high, the 2732's /E (its read back, or a pulse at a falling /G/VPP) or
  // the 2716's CE/PGM (a pulse) must not move, and VCC must stay on: each
  // is an error.
  static constexpr uint64_t supplyfall = 100000;   // ns, the time constant

  eprom(const eprompart& p, chipstate& state, const faults& f);

  std::string_view name() const override { return part_.name; }
  void update(const socketlines& s, uint64_t t) override;
  bool outputson() const override { return on_; }
  uint8_t output() override;
  // No RDY/BSY pin: the board's pull-up reads ready.
  bool ready() override { return true; }
  bool readylevel(uint64_t) const override { return true; }
  uint64_t readyat() const override { return 0; }
  uint64_t busyfrom() const override { return 0; }
  void tracewith(vcdtrace& t, const std::string& scope) override;
  void trace(vcdtrace& t, uint64_t at) override;
  void report(reportstate& r) const override;

  // The pins as they stand, for tests.
  double vpp() const { return pins_.vpp; }        // volts at the VPP pin
  bool extvpp() const { return pins_.ext; }       // the outside supply is on it
  uint32_t address() const { return pins_.addr; }
  bool damaged() const { return state_.damaged(); }
  const eprompart& info() const { return part_; }

 private:
  // Pin levels: true is high. oe is /OE or /G (on the egvpp parts the
  // logic level of /G/VPP); ce is /CE, /E or CE/PGM.
  struct pins {
    bool vcc = false;
    double vpp = 0;
    double board = 0;       // what the board's own Upp puts on the VPP pin
    bool ext = false;       // the outside supply reaches the VPP pin
    bool both = false;      // board Upp on while M2 switches the outside supply
    bool ce = false, oe = false, pgm = true;
    uint32_t addr = 0;
    uint8_t bus = 0xFF;     // what the board puts on the data pins
    bool driving = false;
  };

  pins decode(const socketlines& s, uint64_t t) const;
  double fallen(double board, uint64_t t) const;   // the VPP pin while the supply falls
  uint64_t fallsto(double v) const;                // when the falling pin reaches v
  void fallrules(const pins& old, const pins& p, uint64_t t);
  bool pulsestate(const pins& p) const;
  bool outputsfor(const pins& p) const;
  uint8_t pulsepin() const;                // the pin that times the pulse
  uint8_t controls(const pins& p) const;   // every control pin as bits
  double rate(double v) const;             // charge speed at v volts
  void supplyrules(const pins& old, const pins& p, uint64_t t);
  void startpulse(const pins& p, uint64_t t, bool cut);
  void endpulse(uint64_t t);
  void cutpulse(uint64_t t, const char* what);
  void charge(uint64_t ns);
  void holdrules(const pins& old, const pins& p, uint64_t t);
  double needus(uint32_t a, int bit) const;
  const char* pulsename() const;

  const eprompart& part_;
  chipstate& state_;
  const faults faults_;
  std::vector<uint8_t> stuck_;        // per address: bits that never program
  std::vector<float> charge_;         // per cell bit: us at VPP so far (this run only)
  double extv_;                       // the outside supply; 0 when missing
  bool falling_ = false;              // the outside supply went off and its charge falls
  uint64_t fallat_ = 0;               // when M2 switched it off
  double fallfrom_ = 0;               // the pin's volts then
  bool fallerror_ = false;            // this fall already gave its error

  pins pins_;
  bool on_ = false;                   // outputs driving the data pins

  bool pulse_ = false;                // a programming pulse is running
  bool pulsecut_ = false;             // it goes on after a cut: no width or set-up rules
  uint64_t pulseat_ = 0;
  uint32_t pulseaddr_ = 0;
  uint8_t pulsedata_ = 0xFF;
  double pulserate_ = 1;
  uint64_t pulses_ = 0;               // pulses ended so far, for the report
  uint64_t pulsens_ = 0;              // and their lengths
  bool pulsed_ = false;               // pulseend_ is valid
  uint64_t pulseend_ = 0;
  bool deadwarned_ = false;           // a dead pulse already said so at this level
  bool levelwarned_ = false;          // the VPP level was already warned about

  uint64_t addrat_ = 0, dataat_ = 0, oeat_ = 0, vppat_ = 0;
  uint64_t vppfellat_ = 0;            // /G/VPP left the programming voltage
  bool vppfell_ = false;
  bool contention_ = false;

  socketlines lines_;
  int sigbase_ = -1;                  // the trace's pin signals
  int linesig_[3] = {-1, -1, -1};     // prog, xt and M1 where wired
  int addrsig_ = -1;                  // A, then Q
};

}  // namespace sim
