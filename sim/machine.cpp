// The simulated PC: I/O dispatch to the boards and the timer, the BIOS
// data area, the speaker count, the clock, and bringing the socket's chip
// and its state up and down.
#include "sim/machine.h"

#include <ctime>
#include <memory>
#include <optional>

#include "sim/adapters.h"
#include "sim/at89.h"
#include "sim/board.h"
#include "sim/breaches.h"
#include "sim/clock.h"
#include "sim/eprom.h"
#include "sim/inspect.h"
#include "sim/pit.h"
#include "sim/report.h"
#include "sim/state.h"
#include "sim/trace.h"

namespace sim {

namespace {

constexpr std::array<uint16_t, 4> lptbase{0x378, 0x278, 0x3BC, 0x2BC};
constexpr uint64_t accessns = 1000;     // one I/O access on virtual time
constexpr uint64_t passns = 10;         // one pass of the counting loop
constexpr uint32_t noon = pit::ticksperday / 2;
constexpr uint8_t pitcode = 0x80;       // port map: 4 * (slot + 1) + register, or the timer

struct machine {
  config cfg;
  bool running = false;
  std::array<uint8_t, 0x400> portmap{};
  std::array<std::unique_ptr<board>, 4> boards;   // per LPT port; null for none
  int chipslot = -1;                    // the board whose socket takes the chip
  std::optional<chipstate> state;
  std::unique_ptr<chip> socketchip;
  pit timer;
  bool holding = false;
  uint32_t heldticks = 0;
  unsigned tones = 0;
  uint64_t accesses = 0;                // port accesses, passes and ms the
  uint64_t passes = 0;                  // line sequence spent
  uint64_t delayms = 0;
  uint64_t delayns = 0;                 // waits timed on the clock
  uint64_t waitns = 0;                  // real time spent in those waits
  uint64_t nominalns = 0;               // and their nominal lengths
  vcdtrace trace;
  int speakersig = 0;
};

machine m;

// Ticks of the host's local time of day, for real time.
uint32_t ticksnow() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  const double secs = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                      static_cast<double>(ts.tv_nsec) / 1e9;
  return static_cast<uint32_t>(secs * pit::ticksperday / 86400.0) % pit::ticksperday;
}

const char* uppname(upp v) {
  static constexpr const char* volts[] = {"off", "5", "12", "12.5"};
  return volts[static_cast<int>(v)];
}

bool insertchip(const std::string& name, std::string& err) {
  const part* p = findpart(name);
  const eprompart* e = p ? nullptr : findeprom(name);
  if (!p && !e) {
    err = "the simulator has no chip " + name;
    return false;
  }
  if (m.chipslot < 0) return true;      // no board, no socket
  const std::string partname(p ? p->name : e->name);
  std::string path = m.cfg.statefile;
  if (path.empty()) {
    path = defaultstate(partname, err);
    if (path.empty()) return false;
  }
  m.state.emplace();
  if (!m.state->open(path, partname, p ? p->size : e->size, err, m.cfg.sharedstate)) {
    m.state.reset();
    return false;
  }
  if (m.cfg.erased) m.state->erase();
  if (p) m.socketchip = std::make_unique<at89>(*p, *m.state, m.cfg.fault);
  else m.socketchip = std::make_unique<eprom>(*e, *m.state, m.cfg.fault);
  m.boards[m.chipslot]->insert(m.socketchip.get());
  return true;
}

void teardown() {
  for (auto& b : m.boards) b.reset();
  m.socketchip.reset();
  m.state.reset();
  m.portmap.fill(0);
  m.running = false;
}

}  // namespace

bool start(const config& cfg, std::string& err) {
  if (m.running) stop();
  m.cfg = cfg;
  breaches().clear();
  clock::startclock(cfg.virtualtime);
  m.timer.reset(clock::now(), cfg.virtualtime ? noon : ticksnow());
  m.holding = false;
  m.tones = 0;
  m.accesses = m.passes = m.delayms = m.delayns = m.waitns = m.nominalns = 0;
  m.chipslot = -1;
  m.portmap.fill(0);
  m.portmap[0x40] = pitcode;
  m.portmap[0x43] = pitcode;
  // The socket is on the last board of the program's own kind, else on
  // the last board there is.
  int ownslot = -1;
  for (int i = 0; i < 4; ++i) {
    const portkind k = cfg.ports[i] == portkind::board ? cfg.own : cfg.ports[i];
    if (k == portkind::none) continue;
    m.boards[i] = makeboard(k, cfg.own, cfg.fault);
    for (uint8_t r = 0; r < 3; ++r) m.portmap[lptbase[i] + r] = static_cast<uint8_t>(4 * (i + 1) + r);
    if (k == portkind::main || k == portkind::small) m.chipslot = i;
    if (k == cfg.own) ownslot = i;
  }
  if (ownslot >= 0) m.chipslot = ownslot;
  if (!cfg.tracefile.empty()) {
    if (!m.trace.open(cfg.tracefile, err)) {
      teardown();
      return false;
    }
    for (int i = 0; i < 4; ++i)
      if (m.boards[i]) m.boards[i]->tracewith(&m.trace, i + 1);
    m.speakersig = m.trace.add("pc", "speaker_hz", 0);
    for (auto& b : m.boards)
      if (b) b->trace(0);
    m.trace.setreal(m.speakersig, 0, 0);
  }
  // A refused chip still leaves the report of the run it ends: nothing in
  // the socket, the lines off.
  if (!cfg.chip.empty() && cfg.chip != "none" && !insertchip(cfg.chip, err)) {
    m.running = true;
    stop();
    return false;
  }
  // The chip's pins join the trace when it is inserted; a socket that waits
  // for the program's device row keeps the header open until then.
  if (!cfg.chip.empty() && m.trace.on()) m.trace.begin();
  m.running = true;
  return true;
}

bool insertdefault(const std::string& part, std::string& err) {
  if (!m.running || !m.cfg.chip.empty() || m.socketchip) return true;
  m.cfg.chip = part;
  const bool ok = insertchip(part, err);
  if (m.trace.on() && !m.trace.begun()) m.trace.begin();
  return ok;
}

bool stop() {
  if (!m.running) return true;
  reportstate r;
  if (m.chipslot >= 0) {
    const board& b = *m.boards[m.chipslot];
    r.ucc = b.lines().ucc;
    r.upp = uppname(b.lines().vpp);
    r.led = b.ledlit();
  }
  r.tones = m.tones;
  r.accesses = m.accesses;
  r.passes = m.passes;
  r.delayms = m.delayms;
  r.waitns = clock::virt ? m.passes * passns + m.delayms * 1000000ull + m.delayns : m.waitns;
  r.nominalns = clock::virt ? r.waitns : m.nominalns;
  if (m.socketchip) m.socketchip->report(r);
  bool ok = true;
  if (m.state) {
    m.state->close();
    ok = m.state->failed().empty();
  }
  ok = m.trace.close() && ok;
  if (!m.cfg.reportfile.empty()) ok = writereport(m.cfg.reportfile, r, breaches()) && ok;
  teardown();
  return ok;
}

bool running() { return m.running; }

uint8_t in(uint16_t port) {
  uint8_t v = 0xFF;
  const uint8_t code = port < m.portmap.size() ? m.portmap[port] : 0;
  if (code == pitcode) v = m.timer.read(port, clock::now());
  else if (code) v = m.boards[code / 4 - 1]->read(code & 3);
  ++m.accesses;
  if (clock::virt) clock::vnow += accessns;
  return v;
}

void out(uint16_t port, uint8_t value) {
  const uint8_t code = port < m.portmap.size() ? m.portmap[port] : 0;
  if (code == pitcode) m.timer.write(port, value, clock::now());
  else if (code) m.boards[code / 4 - 1]->write(code & 3, value);
  ++m.accesses;
  if (clock::virt) clock::vnow += accessns;
}

uint16_t biosword(uint16_t offset) {
  if (offset >= 0x08 && offset <= 0x0E && !(offset & 1)) {
    const int n = (offset - 0x08) / 2;
    return m.running && m.cfg.ports[n] != portkind::none ? lptbase[n] : 0;
  }
  if (offset == 0x6C || offset == 0x6E) {
    const uint32_t t = m.holding ? m.heldticks : m.timer.ticks(clock::now());
    return static_cast<uint16_t>(offset == 0x6C ? t : t >> 16);
  }
  return 0;
}

void holdticks(bool on) {
  if (on && !m.holding) m.heldticks = m.timer.ticks(clock::now());
  m.holding = on;
}

const board* boardon(int lpt) {
  return lpt >= 1 && lpt <= 4 ? m.boards[lpt - 1].get() : nullptr;
}

const mainboard* boardat(int lpt) { return dynamic_cast<const mainboard*>(boardon(lpt)); }

const smallboard* smallboardat(int lpt) { return dynamic_cast<const smallboard*>(boardon(lpt)); }

const chip* socketchip() { return m.socketchip.get(); }

const at89* socketat89() { return dynamic_cast<const at89*>(m.socketchip.get()); }

const eprom* socketeprom() { return dynamic_cast<const eprom*>(m.socketchip.get()); }

uint64_t now() { return clock::now(); }
bool virtualtime() { return clock::virt; }

void advance(uint64_t ns) {
  if (clock::virt) clock::vnow += ns;
}

void looppasses(uint64_t n) {
  m.passes += n;
  if (clock::virt) clock::vnow += n * passns;
}

void waited(uint64_t ns, uint64_t nominalns) {
  m.waitns += ns;
  m.nominalns += nominalns;
}

void delayed(unsigned ms) {
  m.delayms += ms;
  if (clock::virt) clock::vnow += ms * 1000000ull;
}

void delayedns(uint64_t ns) {
  m.delayns += ns;
  if (clock::virt) clock::vnow += ns;
}

void tone(unsigned hz) {
  if (hz == 0) {
    notone();
    return;
  }
  ++m.tones;
  if (m.trace.on()) m.trace.setreal(m.speakersig, clock::now(), hz);
}

void notone() {
  if (m.trace.on()) m.trace.setreal(m.speakersig, clock::now(), 0);
}

}  // namespace sim
