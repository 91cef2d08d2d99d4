// The simulated PC: its I/O space (LPT ports with programmer boards or
// nothing on them, channel 0 of the PC timer), its BIOS data area, its
// speaker and its clock, real or virtual. One machine per process.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// What an LPT port holds. board is the program's own kind (config::own),
// main and small name a kind outright.
enum class portkind { none, empty, board, main, small };

struct faults {
  bool noboard = false;     // the board does not answer the loop-back
  bool nopower = false;     // the board has no supply
  bool neverready = false;  // READY never comes after a write
  std::vector<std::pair<uint16_t, uint8_t>> stuck;  // address, bits held at 1
  int weak = 1;             // write strobes a byte needs before it holds
  bool othersig = false;    // the chip answers sig instead of its own
  std::array<uint8_t, 3> sig{};
  bool noextvpp = false;    // the EPROM adapter's outside supply is missing
  double extvpp = 0;        // its volts; 0 = the part's own
};

// Per address of a chip of size bytes, the bits the stuck faults hold at
// 1; empty when there are none.
std::vector<uint8_t> stuckbits(const faults& f, uint32_t size);

struct config {
  bool virtualtime = false;
  std::string chip;         // part name, "none" for an empty socket, "" = later
  std::string statefile;    // "" = the default beside the user's state
  bool erased = false;      // the chip starts erased (fresh from the UV lamp)
  // The state file stands for one board that several processes share (the
  // ppdev stand-in, whose claims keep them apart): not locked for the run.
  bool sharedstate = false;
  std::array<portkind, 4> ports{portkind::board, portkind::none, portkind::none,
                                portkind::none};
  portkind own = portkind::main;  // what board stands for: main or small
  faults fault;
  std::string reportfile;   // "" = none
  std::string tracefile;    // "" = none
};

// Option values as the command line gives them; false with err on a bad one.
bool parsefaults(const std::string& list, faults& f, std::string& err);
bool parseports(const std::string& list, std::array<portkind, 4>& p, std::string& err);
bool knownchip(const std::string& name);  // includes "none"

bool start(const config& cfg, std::string& err);
// The chip of the selected device row, when --sim-chip did not name one.
bool insertdefault(const std::string& part, std::string& err);
// State synced, report and trace written; false (said on standard error)
// when one of them, or the .meta during the run, could not be written.
bool stop();
bool running();

uint8_t in(uint16_t port);
void out(uint16_t port, uint8_t value);
uint16_t biosword(uint16_t offset);
void holdticks(bool on);      // cli/sti around the tick-count reads

uint64_t now();               // ns since the machine started
bool virtualtime();
void advance(uint64_t ns);    // virtual time only

// The programs' own waits: passes of the counting loop (10 ns each), ms
// delays and waits timed on the clock. On virtual time they advance the
// clock; on either clock they are counted, with the port accesses, for
// the report. On real time the platform adds the host time it spent in
// them and their nominal length: n ms for a delay, its nominal time for
// a calibrated wait, the time spent for a bare loop, which has no length of
// its own, the given time for a timed wait.
void looppasses(uint64_t n);
void delayed(unsigned ms);
void delayedns(uint64_t ns);  // a wait timed on the machine's clock
void waited(uint64_t ns, uint64_t nominalns);

void tone(unsigned hz);
void notone();

}  // namespace sim
