// Choosing the machine from the long options, bringing it up with the
// console, keyboard and signals, and taking it down at the end.
#include "platform/machine.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/bios.h"
#include "platform/breaks.h"
#include "platform/breakstate.h"
#include "platform/console.h"
#include "platform/hostpc.h"
#include "platform/keyboard.h"
#include "platform/lpttable.h"
#include "platform/outcome.h"
#include "platform/speaker.h"
#include "sim/state.h"

namespace pc {

namespace {

constexpr unsigned long highestbase = 0xFFFD;

sim::portkind ownkind = sim::portkind::main;

// A base address in hex, written 0x378 or 378h; 0 leaves the slot empty.
bool hexaddress(std::string_view s, uint16_t& v) {
  std::string digits;
  if (s == "0") {
    v = 0;
    return true;
  }
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) digits = s.substr(2);
  else if (s.size() > 1 && (s.back() == 'h' || s.back() == 'H')) digits = s.substr(0, s.size() - 1);
  else return false;
  if (digits.empty() || digits.size() > 4) return false;
  for (const char c : digits)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  const unsigned long n = std::strtoul(digits.c_str(), nullptr, 16);
  if (n > highestbase) return false;
  v = static_cast<uint16_t>(n);
  return true;
}

bool lptlist(std::string_view list, std::array<uint16_t, 4>& bases, std::string& msg) {
  bases = {};
  size_t n = 0;
  size_t at = 0;
  while (true) {
    const size_t comma = list.find(',', at);
    const std::string_view item = list.substr(at, comma == std::string_view::npos ? list.npos : comma - at);
    if (n == 4) {
      msg = "--lpt takes at most four addresses (LPT1 to LPT4)";
      return false;
    }
    if (!hexaddress(item, bases[n])) {
      msg = "--lpt: '" + std::string(item) + "' is not a port address (write it in hex as 0x378 or 378h)";
      return false;
    }
    ++n;
    if (comma == std::string_view::npos) return true;
    at = comma + 1;
  }
}

// The value of --name=value, or false when arg is not that option.
bool valueof(std::string_view arg, std::string_view name, std::string& value) {
  if (arg.size() <= name.size() || arg.substr(0, name.size()) != name || arg[name.size()] != '=')
    return false;
  value = arg.substr(name.size() + 1);
  return true;
}

optresult takeone(std::string_view arg, machineoptions& o, std::string& msg) {
  std::string v;
  if (arg == "--help") return optresult::help;
  if (arg == "--version") return optresult::version;
  if (arg == "--list") return optresult::list;
  if (arg == "--batch") {
    o.batch = true;
    return optresult::ok;
  }
  if (arg.substr(0, 5) == "--sim") o.sim = true;
  if (arg == "--sim") return optresult::ok;
  if (arg == "--sim-erased") {
    o.simcfg.erased = true;
    return optresult::ok;
  }
  if (valueof(arg, "--sim-chip", v)) {
    // The parts' names are upper case, "none" is not: any case is taken.
    for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (v == "NONE") v = "none";
    if (!sim::knownchip(v)) {
      msg = "--sim-chip: the simulator has no part '" + v + "'";
      return optresult::error;
    }
    o.simcfg.chip = v;
  } else if (valueof(arg, "--sim-state", v)) {
    o.simcfg.statefile = v;
  } else if (valueof(arg, "--sim-time", v)) {
    if (v != "real" && v != "virtual") {
      msg = "--sim-time: '" + v + "' is neither real nor virtual";
      return optresult::error;
    }
    o.simcfg.virtualtime = v == "virtual";
  } else if (valueof(arg, "--sim-ports", v)) {
    std::string err;
    if (!sim::parseports(v, o.simcfg.ports, err)) {
      msg = "--sim-ports: " + err;
      return optresult::error;
    }
  } else if (valueof(arg, "--sim-fault", v)) {
    std::string err;
    if (!sim::parsefaults(v, o.simcfg.fault, err)) {
      msg = "--sim-fault: " + err;
      return optresult::error;
    }
  } else if (valueof(arg, "--sim-report", v)) {
    o.simcfg.reportfile = v;
  } else if (valueof(arg, "--sim-trace", v)) {
    o.simcfg.tracefile = v;
  } else if (valueof(arg, "--io", v)) {
    if (v != "ppdev" && v != "direct") {
      msg = "--io: '" + v + "' is neither ppdev nor direct";
      return optresult::error;
    }
    o.iogiven = true;
    o.io = v == "direct" ? iomode::direct : iomode::ppdev;
  } else if (valueof(arg, "--lpt", v)) {
    if (!lptlist(v, o.lpt, msg)) return optresult::error;
    o.lptgiven = true;
  } else {
    msg = "unknown option '" + std::string(arg) + "'";
    return optresult::error;
  }
  if (v.empty()) {
    msg = "option '" + std::string(arg) + "' needs a value";
    return optresult::error;
  }
  return optresult::ok;
}

// Options that only make sense together.
bool consistent(machineoptions& o, std::string& msg) {
  if (o.sim && (o.iogiven || o.lptgiven)) {
    msg = "--io and --lpt choose the real PC's ports; they do not go with the simulator";
    return false;
  }
  if (o.lptgiven && o.iogiven && o.io != iomode::direct) {
    msg = "--lpt gives addresses for direct I/O; it does not go with --io=ppdev";
    return false;
  }
  if (o.lptgiven) o.io = iomode::direct;
  if (o.io == iomode::direct && !o.lptgiven) {
    msg = "--io=direct needs the port addresses: --lpt=ADDR[,ADDR...]";
    return false;
  }
  return true;
}

// The ports are opened with the rights the program was started with, then
// those rights go; a port is claimed, or its problem named, only when the
// program looks at it, so a usage screen touches none.
bool realpcstart(std::string& msg) {
  if (host.options.io == iomode::direct && raisedrights()) {
    msg = lptrefused(host.options.lpt, "");
    if (!msg.empty()) return false;
  }
  host.lpt = host.options.io == iomode::direct ? lptdirect(host.options.lpt) : lpttable("");
  return droprights(msg);
}

// A closed standard descriptor would be handed to the next file opened:
// the state file or /dev/parportN would get the console text or be read
// as keys. /dev/null holds each closed one's place.
void holdstdfds() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int n = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (n >= 0 && n != fd) {
      ::dup2(n, fd);
      ::close(n);
    }
  }
}

}  // namespace

optresult takeoptions(int& argc, char** argv, std::string& msg) {
  host.options = machineoptions{};
  host.options.simcfg.own = ownkind;
  optresult result = optresult::ok;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, 2) != "--") {
      argv[kept++] = argv[i];
      continue;
    }
    if (result != optresult::ok) continue;
    result = takeone(arg, host.options, msg);
  }
  argc = kept;
  argv[argc] = nullptr;
  if (result == optresult::ok && !consistent(host.options, msg)) result = optresult::error;
  if (host.options.batch) setbatch(true);
  return result;
}

void ownboard(sim::portkind kind) { ownkind = kind; }

const char* optionshelp() {
  return "Machine options:\n"
         "  --help              this text\n"
         "  --version           the program's version\n"
         "  --list              every part this program serves: name, switch, size and\n"
         "                      programming voltage, one a line\n"
         "  --batch             for scripts: no key is waited for (one chip; a question is\n"
         "                      answered no), no progress lines, one result line on\n"
         "                      standard error\n"
         "  --io=ppdev|direct   how the LPT ports are reached: ppdev (/dev/parportN, the default)\n"
         "                      or direct I/O (x86, needs root or CAP_SYS_RAWIO)\n"
         "  --lpt=ADDR[,ADDR]   LPT1..LPT4 base addresses in hex (0x378 or 378h, 0 for none)\n"
         "                      for direct I/O\n"
         "  --sim               run on the simulated PC, board and chip\n"
         "  --sim-chip=NAME     the part in the simulated socket (none: empty socket)\n"
         "  --sim-state=FILE    the file that keeps the simulated chip's memory\n"
         "  --sim-erased        the simulated chip starts erased, as from the UV lamp\n"
         "  --sim-time=real|virtual  the simulator's clock: real waits or virtual time\n"
         "  --sim-ports=A,B,C,D what LPT1..LPT4 hold: board (the program's own), main,\n"
         "                      small, empty or none\n"
         "  --sim-fault=LIST    faults to inject into the simulated board and chip\n"
         "  --sim-report=FILE   write the simulator's report (lines, breaches, tones)\n"
         "  --sim-trace=FILE    write a VCD trace of every line\n";
}

bool platformstart(std::string& msg) {
  holdstdfds();
  setbatch(host.options.batch);
  coninit();
  constyle(host.options.batch);
  kbdinit();
  if (!breaksin()) breakinit();  // the programs install them first of all
  host.started = true;
  if (host.options.sim) {
    // The simulator needs no rights; its state, report and trace are the
    // user's files.
    if (!droprights(msg)) return false;
    if (!sim::start(host.options.simcfg, msg)) return false;
    host.simstarted = true;
    // A state file cut under the run is a file that cannot be written.
    setfaultcheck([] { return sim::statecut() ? 3 : 0; });
    attachsim();
    return true;
  }
  detachsim();
  return realpcstart(msg);
}

bool platformend() {
  breaksoff();
  setfaultcheck(nullptr);
  nosound();
  bool ok = true;
  if (host.simstarted) {
    ok = sim::stop();
    host.simstarted = false;
  }
  detachsim();
  releaselpt();
  if (host.started) {
    conrestore();
    kbdrestore();
    host.started = false;
  }
  return ok;
}

bool onsimulator() { return host.simulator; }

// No parallel port at all: the kernel's drivers are not loaded, or there
// is none.
void noporthint() {
  if (onsimulator()) return;
  for (uint16_t n = 0; n < 4; n++)
    if (biosword(static_cast<uint16_t>(0x08 + 2 * n)) != 0) return;
  reasonline(
      "no parallel port: load parport_pc and ppdev (sudo modprobe parport_pc ppdev), or try "
      "the simulator with --sim");
}

bool devicechosen(const char* part, std::string& msg) {
  if (!host.simulator || !sim::running()) return true;
  return sim::insertdefault(part, msg);
}

void attachsim() {
  host.simulator = true;
  host.holding = false;
  if (host.route != ioroute::record) host.route = ioroute::sim;
}

void detachsim() {
  if (host.simulator) sim::holdticks(false);
  host.simulator = false;
  host.holding = false;
  if (host.route != ioroute::record) host.route = ioroute::host;
}

}  // namespace pc
