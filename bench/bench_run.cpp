// Whole runs of veltro and kandip on the simulator. Real time: a full
// erase, write and verify of an AT89C2051 and an AT89C52 (veltro, with the
// original's waits and with --fast) and of an AT89C2051 on the small
// board (kandip), elapsed time over the time the line sequence itself needs: its waits and port pauses at their
// nominal lengths, the chip's busy time that its READY polls wait out (as
// the simulator counts them) and its register accesses (each at the cost
// measured here). The waits the run actually spent are shown beside: a
// wait may come out long, never short, so they are at least the nominal.
// Virtual time: a full AT89C55 erase, write and verify, wall-clock seconds
// against the 2 s target, with its keys on a pipe and typed on a
// pseudo-terminal, where every key test could be a system call. Then the
// simulated time of a full erase, write and verify (1 us per port access,
// as on a real port) with --fast and without, over the physical floor:
// every byte's typical write cycle of 1.2 ms and the 10 ms erase pulse.
// veltro-eprom: on real time every EPROM type's write and compare with
// and without --fast, against its nominal line sequence; on virtual time a
// 27C512 erased test, write and compare of 64 KB in wall-clock time on a
// pipe and on a pseudo-terminal, and every type's simulated time with and
// without --fast and with the quick (27C) or 50 ms (2716, 2732) pulses,
// over its floor (the pulse time the cells needed and the data sheets'
// set-up and hold at each pulse) and over the default run.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/timebase.h"
#include "sim/machine.h"

extern char** environ;

namespace {

using clk = std::chrono::steady_clock;

std::string tmpdir() {
  char path[] = "/tmp/veltro-bench-XXXXXX";
  if (!mkdtemp(path)) std::abort();
  return path;
}

void writefile(const std::string& path, std::size_t n) {
  std::ofstream f(path, std::ios::binary);
  for (std::size_t i = 0; i < n; ++i) f.put(char(i * 7 + 3));
}

// Random bytes, the same on every run.
void writerandom(const std::string& path, std::size_t n) {
  std::mt19937 gen(12345);
  std::ofstream f(path, std::ios::binary);
  for (std::size_t i = 0; i < n; ++i) f.put(char(gen() & 0xFF));
}

// Runs the program with keys on standard input; the output is discarded.
double runseconds(const std::vector<std::string>& args, const std::string& keys) {
  int in[2];
  if (pipe(in) != 0) std::abort();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_addclose(&fa, in[1]);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto t0 = clk::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) std::abort();
  close(in[0]);
  if (write(in[1], keys.data(), keys.size()) != ssize_t(keys.size())) std::abort();
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  double s = std::chrono::duration<double>(clk::now() - t0).count();
  posix_spawn_file_actions_destroy(&fa);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "run failed: status %d\n", status);
    std::exit(1);
  }
  return s;
}

// Runs the program on a pseudo-terminal and answers each prompt in turn
// with a space once it shows; the output is read and dropped.
double ptyseconds(const std::vector<std::string>& args, const std::vector<std::string>& prompts) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto t0 = clk::now();
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) std::abort();
  if (pid == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string seen;
  std::size_t next = 0;
  char buf[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 60000) <= 0) break;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // the program has ended: EIO
    seen.append(buf, std::size_t(n));
    if (next < prompts.size() && seen.find(prompts[next]) != std::string::npos) {
      seen.clear();
      ++next;
      if (write(master, " ", 1) != 1) std::abort();
    }
    if (seen.size() > 4096) seen.erase(0, seen.size() - 256);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double s = std::chrono::duration<double>(clk::now() - t0).count();
  close(master);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || next != prompts.size()) {
    std::fprintf(stderr, "run on a terminal failed: status %d\n", status);
    std::exit(1);
  }
  return s;
}

std::map<std::string, double> readreport(const std::string& path) {
  std::map<std::string, double> v;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    auto eq = line.find('=');
    if (eq != std::string::npos && line.find(':') == std::string::npos)
      v[line.substr(0, eq)] = std::atof(line.substr(eq + 1).c_str());
  }
  return v;
}

// ns per pass of the counting loop on this machine.
double passns() {
  constexpr int32_t limit = 20000;
  double best = 1e9;
  for (int i = 0; i < 50; ++i) {
    auto t0 = clk::now();
    pc::countloop(limit);
    double ns = std::chrono::duration<double, std::nano>(clk::now() - t0).count() / (limit + 1);
    if (ns < best) best = ns;
  }
  return best;
}

// ns per simulated register access on a real-time machine.
double accessns() {
  sim::config cfg;
  cfg.chip = "none";
  std::string err;
  if (!sim::start(cfg, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    std::exit(1);
  }
  constexpr int n = 1000000;
  auto t0 = clk::now();
  for (int i = 0; i < n; ++i) sim::out(0x378, uint8_t(i & 0x0F));
  double ns = std::chrono::duration<double, std::nano>(clk::now() - t0).count() / n;
  sim::stop();
  return ns;
}

// One run on real time: elapsed against the line sequence's own time.
void realrun(const std::string& label, const std::vector<std::string>& args, const std::string& rep,
             double access) {
  double s = runseconds(args, "  ");
  auto r = readreport(rep);
  // The READY polls that found the chip busy are inside the busy time.
  double need = (r["nominalus"] + r["readyus"]) * 1e-6 +
                (r["accesses"] - r["busypolls"]) * access * 1e-9;
  std::printf("%-16s real time: elapsed %.3f s, nominal line sequence %.3f s (waits %.3f s: "
              "%.0f ms delays and %.0f loop passes; READY %.3f s; %.0f accesses): ratio "
              "%.4f (target <= 1.05); waits spent %.3f s, %.4f of nominal\n",
              label.c_str(), s, need, r["nominalus"] * 1e-6, r["delayms"], r["loops"],
              r["readyus"] * 1e-6, r["accesses"], s / need, r["waitus"] * 1e-6,
              r["waitus"] / r["nominalus"]);
}

// Simulated seconds of one run on virtual time: its port accesses at 1 us
// each and its waits.
double simseconds(const std::string& program, const std::string& dir, const char* chip,
                  const char* dswitch, std::size_t size, bool fast) {
  std::string img = dir + "/v.bin", rep = dir + "/v.report", state = dir + "/v.state";
  writefile(img, size);
  std::filesystem::remove(state);
  std::filesystem::remove(state + ".meta");
  std::vector<std::string> args = {program, img, "/E", "/W", "/C", "/Q", dswitch, "--sim",
                                   "--sim-time=virtual", std::string("--sim-chip=") + chip,
                                   "--sim-state=" + state, "--sim-report=" + rep};
  if (fast) args.push_back("--fast");
  runseconds(args, "  ");
  auto r = readreport(rep);
  if (r["errors"] != 0 || (fast && r["warnings"] != 0)) {
    std::fprintf(stderr, "%s%s: %.0f errors, %.0f warnings\n", chip, fast ? " --fast" : "",
                 r["errors"], r["warnings"]);
    std::exit(1);
  }
  return (r["accesses"] + r["waitus"]) * 1e-6;
}

void fastrow(const char* label, const std::string& program, const std::string& dir,
             const char* chip, const char* dswitch, std::size_t size) {
  constexpr double writecycle = 1.2e-3, erasepulse = 10e-3;
  const double floor = double(size) * writecycle + erasepulse;
  const double fast = simseconds(program, dir, chip, dswitch, size, true);
  const double plain = simseconds(program, dir, chip, dswitch, size, false);
  std::printf("%-22s virtual time, erase, write, verify: --fast %.3f s, %.3f of the %.3f s "
              "floor (target <= 1.3); without %.3f s, %.3f; --fast %.2f times faster\n",
              label, fast, fast / floor, floor, plain, plain / floor, plain / fast);
}

// One EPROM run on virtual time: erased test, write and compare of the
// whole part with a random image. Its simulated seconds (1 us per port
// access, as on a real port, and its waits) and its floor: the pulse time
// the simulated cells needed with this algorithm, plus the data sheets'
// 2 us set-up and 2 us hold at each pulse.
struct epromtime {
  double simulated, floor;
  double pulses;
};

epromtime epromvirtual(const std::string& dir, const char* chip, const char* dswitch,
                       std::size_t size, const std::vector<std::string>& pulses, bool fast) {
  std::string img = dir + "/e.bin", rep = dir + "/e.report", state = dir + "/e.state";
  writerandom(img, size);
  std::filesystem::remove(state);
  std::filesystem::remove(state + ".meta");
  std::vector<std::string> args = {VELTRO_EPROM_BIN, img, "/E", "/W", "/C", "/Q", dswitch, "--sim",
                                   "--sim-time=virtual", std::string("--sim-chip=") + chip,
                                   "--sim-erased", "--sim-state=" + state, "--sim-report=" + rep};
  args.insert(args.end(), pulses.begin(), pulses.end());
  if (fast) args.push_back("--fast");
  runseconds(args, "  ");
  auto r = readreport(rep);
  if (r["errors"] != 0) {
    std::fprintf(stderr, "%s: %.0f errors\n", chip, r["errors"]);
    std::exit(1);
  }
  return {(r["accesses"] + r["waitus"]) * 1e-6, (r["pulseus"] + 4 * r["pulses"]) * 1e-6,
          r["pulses"]};
}

// Every EPROM type on virtual time: without --fast, with it, and with the
// quick pulses (27C parts) or the 50 ms pulse (2716, 2732) with it.
void epromrows(const std::string& dir) {
  struct part {
    const char* chip;
    const char* dswitch;
    std::size_t size;
    bool cmos;
  } parts[] = {{"27C64", "/D64", 8192, true},     {"27C128", "/D128", 16384, true},
               {"27C256", "/D256", 32768, true},  {"27C512", "/D512", 65536, true},
               {"2716", "/D16", 2048, false},     {"2732", "/D32", 4096, false}};
  std::printf("\nveltro-eprom, virtual time, erased test, write and compare of a random image "
              "of the whole part:\nsimulated s, over the floor (the pulses the cells needed, "
              "2 us set-up and hold each), over the default run\n");
  const std::vector<std::string> quick = {"/X1", "/Y25", "/Z0"}, nmos = {"/X500", "/Y1", "/Z0"};
  for (const part& p : parts) {
    const epromtime plain = epromvirtual(dir, p.chip, p.dswitch, p.size, {}, false);
    const epromtime fast = epromvirtual(dir, p.chip, p.dswitch, p.size, {}, true);
    std::printf("%-7s default pulses:         %8.2f s  %5.2f of its floor, pulses/byte %.2f\n",
                p.chip, plain.simulated, plain.simulated / plain.floor,
                plain.pulses / double(p.size));
    std::printf("%-7s default pulses --fast:  %8.2f s  %5.2f of its floor  %.3f of the default "
                "(target <= 0.6 on the 27C parts)\n",
                p.chip, fast.simulated, fast.simulated / fast.floor,
                fast.simulated / plain.simulated);
    const std::vector<std::string>& other = p.cmos ? quick : nmos;
    const char* name = p.cmos ? "/X1 /Y25 /Z0" : "/X500 /Y1 /Z0";
    const epromtime o = epromvirtual(dir, p.chip, p.dswitch, p.size, other, false);
    const epromtime of = epromvirtual(dir, p.chip, p.dswitch, p.size, other, true);
    std::printf("%-7s %-13s:          %8.2f s  %5.2f of its floor  %.3f of the default, "
                "pulses/byte %.2f\n",
                p.chip, name, o.simulated, o.simulated / o.floor, o.simulated / plain.simulated,
                o.pulses / double(p.size));
    std::printf("%-7s %-13s --fast:   %8.2f s  %5.3f of its floor  %.3f of the default%s\n",
                p.chip, name, of.simulated, of.simulated / of.floor,
                of.simulated / plain.simulated,
                p.cmos ? " (target <= 0.2)" : " (target: within 1.05 of the pulse time)");
  }
}

}  // namespace

int main() {
  std::string dir = tmpdir();
  double pass = passns();
  double access = accessns();
  std::printf("loop pass %.3f ns, simulated register access %.1f ns\n", pass, access);

  struct part {
    const char* chip;
    const char* dswitch;
    std::size_t size;
  } parts[] = {{"AT89C2051", "/D2", 2048}, {"AT89C52", "/D4", 8192}};
  // Each with the original's waits, then with --fast.
  for (const auto& p : parts) {
    for (bool fast : {false, true}) {
      std::string img = dir + "/img.bin", state = dir + "/" + p.chip + ".bin",
                  rep = dir + "/" + p.chip + ".report";
      writefile(img, p.size);
      std::filesystem::remove(state);
      std::vector<std::string> args = {VELTRO_BIN, img, "/E", "/W", "/C", "/Q", p.dswitch,
                                       "--sim", "--sim-time=real",
                                       std::string("--sim-chip=") + p.chip,
                                       "--sim-state=" + state, "--sim-report=" + rep};
      if (fast) args.push_back("--fast");
      realrun(fast ? std::string(p.chip) + " --fast" : std::string(p.chip), args, rep, access);
    }
  }
  // kandip on its small board: the same run, its own line sequence.
  {
    std::string img = dir + "/img.bin", rep = dir + "/kandip.report";
    writefile(img, 2048);
    realrun("kandip", {KANDIP_BIN, img, "/E", "/W", "/C", "--sim", "--sim-time=real",
                       "--sim-state=" + dir + "/kandip.bin", "--sim-report=" + rep},
            rep, access);
  }

  // veltro-eprom on real time, every type with and without --fast: the
  // 27C parts 2 KB of a random image at the default pulses, the 2716 and
  // 2732 256 bytes at their 50 ms pulse.
  struct eprompart {
    const char* chip;
    const char* dswitch;
    std::size_t size;
    bool nmos;
  } eproms[] = {{"27C64", "/D64", 2048, false},  {"27C128", "/D128", 2048, false},
                {"27C256", "/D256", 2048, false}, {"27C512", "/D512", 2048, false},
                {"2716", "/D16", 256, true},      {"2732", "/D32", 256, true}};
  for (const auto& e : eproms) {
    for (bool fast : {false, true}) {
      std::string img = dir + "/e.bin", rep = dir + "/e.report";
      writerandom(img, e.size);
      std::filesystem::remove(dir + "/e.state");
      std::vector<std::string> args = {VELTRO_EPROM_BIN, img, "/W", "/C", "/Q", e.dswitch,
                                       "--sim", "--sim-time=real",
                                       std::string("--sim-chip=") + e.chip, "--sim-erased",
                                       "--sim-state=" + dir + "/e.state", "--sim-report=" + rep};
      if (e.nmos) args.insert(args.end(), {"/X500", "/Y1", "/Z0"});
      if (fast) args.push_back("--fast");
      realrun(fast ? std::string(e.chip) + " --fast" : std::string(e.chip), args, rep, access);
    }
  }

  std::string img = dir + "/c55.bin";
  writefile(img, 20480);
  const std::vector<std::string> c55 = {VELTRO_BIN, img, "/E", "/W", "/C", "/Q", "/D7", "--sim",
                                        "--sim-time=virtual", "--sim-chip=AT89C55",
                                        "--sim-state=" + dir + "/c55.state"};
  double s = runseconds(c55, "  ");
  std::printf("AT89C55    virtual time: full erase, write, verify in %.3f s wall clock: "
              "%.3f of the 2 s target\n",
              s, s / 2.0);
  double t = ptyseconds(c55, {"Insert IC", "READY."});
  std::printf("AT89C55    virtual time on a pseudo-terminal: %.3f s wall clock, %.3f of the "
              "run on a pipe (target <= 1.5)\n",
              t, t / s);

  std::string e512 = dir + "/c512.bin";
  writerandom(e512, 65536);
  const std::vector<std::string> c512 = {
      VELTRO_EPROM_BIN, e512, "/E", "/W", "/C", "/Q", "/D512", "--sim", "--sim-time=virtual",
      "--sim-chip=27C512", "--sim-erased", "--sim-state=" + dir + "/c512.state"};
  s = runseconds(c512, "  ");
  std::printf("27C512     virtual time: erased test, write, compare of 64 KB in %.3f s wall "
              "clock: %.3f of the 2 s target\n",
              s, s / 2.0);
  std::filesystem::remove(dir + "/c512.state");
  t = ptyseconds(c512, {"Insert IC", "READY."});
  std::printf("27C512     virtual time on a pseudo-terminal: %.3f s wall clock: %.3f of the 2 s "
              "target\n",
              t, t / 2.0);

  fastrow("AT89C2051", VELTRO_BIN, dir, "AT89C2051", "/D2", 2048);
  fastrow("AT89C52", VELTRO_BIN, dir, "AT89C52", "/D4", 8192);
  fastrow("AT89C55", VELTRO_BIN, dir, "AT89C55", "/D7", 20480);
  fastrow("veltro-eprom AT89C2051", VELTRO_EPROM_BIN, dir, "AT89C2051", "/D2", 2048);
  epromrows(dir);
  std::filesystem::remove_all(dir);
  return 0;
}
