// A test-only program that makes the ppdev calls its arguments name, one
// by one, on the device file opened last, and prints what each returned:
//   open N  excl  claim  release  close  wdata V  wcontrol V  rdata
//   rstatus  rcontrol  base N  hold (waits for a line on standard input)
// Each result is "name=0", "name=ERRNO" or, for a read, "name=0xNN".
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<int> fds;

void result(const std::string& name, int r) {
  if (r == 0) std::printf("%s=0\n", name.c_str());
  else std::printf("%s=%s\n", name.c_str(), strerrorname_np(errno));
}

int current() { return fds.empty() ? -1 : fds.back(); }

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  for (int i = 1; i < argc; ++i) {
    const std::string op = argv[i];
    const char* arg = i + 1 < argc ? argv[i + 1] : "0";
    if (op == "open") {
      ++i;
      const std::string dev = std::string("/dev/parport") + arg;
      const int fd = open(dev.c_str(), O_RDWR | O_CLOEXEC);
      result(op, fd < 0 ? -1 : 0);
      if (fd >= 0) fds.push_back(fd);
    } else if (op == "close") {
      result(op, close(current()));
      if (!fds.empty()) fds.pop_back();
    } else if (op == "excl") {
      result(op, ioctl(current(), PPEXCL));
    } else if (op == "claim") {
      result(op, ioctl(current(), PPCLAIM));
    } else if (op == "release") {
      result(op, ioctl(current(), PPRELEASE));
    } else if (op == "wdata" || op == "wcontrol") {
      ++i;
      unsigned char v = static_cast<unsigned char>(std::strtoul(arg, nullptr, 0));
      result(op, ioctl(current(), op == "wdata" ? PPWDATA : PPWCONTROL, &v));
    } else if (op == "rdata" || op == "rstatus" || op == "rcontrol") {
      unsigned char v = 0;
      const unsigned long req = op == "rdata" ? PPRDATA : op == "rstatus" ? PPRSTATUS : PPRCONTROL;
      if (ioctl(current(), req, &v) == 0) std::printf("%s=0x%02X\n", op.c_str(), v);
      else result(op, -1);
    } else if (op == "base") {
      ++i;
      const std::string path = std::string("/proc/sys/dev/parport/parport") + arg + "/base-addr";
      FILE* f = std::fopen(path.c_str(), "r");
      unsigned b = 0;
      if (f && std::fscanf(f, "%u", &b) == 1) std::printf("base=%u\n", b);
      else result(op, -1);
      if (f) std::fclose(f);
    } else if (op == "hold") {
      std::printf("holding\n");
      char line[8];
      if (!std::fgets(line, sizeof line, stdin)) return 2;
    } else {
      std::fprintf(stderr, "unknown op %s\n", op.c_str());
      return 2;
    }
  }
  return 0;
}
