// Cost of one register access on the ppdev path, measured through the
// tests' stand-in for the kernel's driver (preloaded into a second run of
// this program). Prints the median ns of: a port write through the
// platform (table lookup, the ioctl into the stand-in, its driver and its
// simulator), the same ioctl made directly (the stand-in's whole cost),
// the simulator's own write, and a real system call (an ioctl the kernel
// answers) for what a real port's ioctl costs before it reaches the card.
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/medianns.h"
#include "platform/bios.h"
#include "platform/hostpc.h"
#include "platform/ioport.h"
#include "platform/lpttable.h"
#include "sim/machine.h"

namespace {

using bench::medianns;

constexpr int chainwrites = 51;

void row(const char* what, double ns) {
  std::printf("%-52s %8.1f ns  (%.2f us per chain send of %d writes)\n", what, ns,
              ns * chainwrites / 1000, chainwrites);
}

// In the run with the stand-in preloaded.
int measure(const std::string& dir) {
  pc::host.lpt = pc::lpttable("");
  const uint16_t base = pc::biosword(0x08);  // claims LPT1
  if (base == 0 || pc::host.lpt[0].fd < 0) {
    std::fprintf(stderr, "no LPT1 through the stand-in\n");
    return 1;
  }
  const int fd = pc::host.lpt[0].fd;
  const double platform =
      medianns([base](int i) { pc::outportb(base, static_cast<uint8_t>(0xA0 | (i & 1))); });
  const double direct = medianns([fd](int i) {
    unsigned char v = static_cast<uint8_t>(0xA0 | (i & 1));
    ioctl(fd, PPWDATA, &v);
  });
  pc::releaselpt();

  // The simulator alone, a copy of its own in this program, on real time.
  sim::config cfg;
  cfg.chip = "AT89C2051";
  cfg.statefile = dir + "/own.bin";
  std::string err;
  if (!sim::start(cfg, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  const double simout =
      medianns([](int i) { sim::out(0x378, static_cast<uint8_t>(0xA0 | (i & 1))); });
  sim::stop();

  // A system call the kernel answers at once, past the stand-in's hook.
  int fds[2];
  if (pipe(fds) != 0) return 1;
  const double kernel = medianns([&fds](int) {
    int n = 0;
    syscall(SYS_ioctl, fds[0], FIONREAD, &n);
  });

  row("port write through the platform (ppdev, stand-in)", platform);
  row("PPWDATA ioctl straight into the stand-in", direct);
  row("the simulator's own write", simout);
  row("our side: platform minus the direct ioctl", platform - direct);
  row("the stand-in's own: direct ioctl minus the simulator", direct - simout);
  row("a real system call (FIONREAD on a pipe)", kernel);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* dir = std::getenv("BENCH_PPDEV_DIR")) return measure(dir);
  (void)argc;
  char tmpl[] = "/tmp/veltro-bench-ppdev-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("LD_PRELOAD", PPDEVSIM_PRELOAD, 1);
    setenv("PPDEVSIM",
           ("dir=" + dir + ";ports=board;chip=AT89C2051;state=" + dir + "/chip.bin").c_str(), 1);
    setenv("BENCH_PPDEV_DIR", dir.c_str(), 1);
    execv("/proc/self/exe", argv);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
