// The image editor's speed. In the core: one key handled and the whole
// screen drawn anew into its grid, for a 64 KiB image (moves, typed bytes,
// a page down, a code page switch). On a pseudo-terminal: the real
// program from its start to the first whole screen, and from a key
// written to the screen showing its effect (the status line's new
// address). Aims: under 2 ms a key, under 20 ms to the first screen.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "editor/input.h"
#include "editor/keys.h"
#include "editor/render.h"
#include "editor/state.h"

namespace {

using clk = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<uint8_t> randomimage() {
  std::mt19937 rng(24);
  std::vector<uint8_t> b(65536);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

void core() {
  ed::editor e;
  e.name = "ROM.BIN";
  e.buf.load(randomimage());
  e.other = randomimage();
  e.other[100] ^= 1;
  e.comparing = true;   // the worst case: every byte compared on every draw
  ed::resize(e, 24, 80);
  ed::grid g;
  const ed::key keys[] = {ed::kdown, ed::kright, 'A', '5', ed::kpgdn, ed::kf9, ed::kup, ed::kleft};
  std::vector<double> per;
  for (int batch = 0; batch < 51; ++batch) {
    const auto t0 = clk::now();
    for (int i = 0; i < 200; ++i) {
      ed::handlekey(e, keys[i % 8]);
      ed::render(e, g);
    }
    per.push_back(std::chrono::duration<double, std::micro>(clk::now() - t0).count() / 200);
  }
  std::printf("core: key and whole screen drawn, 64 KiB image in compare mode: %.1f us (aim 2000 us)\n",
              median(per));
}

// The program on a pseudo-terminal of 80x24.
struct program {
  int master = -1;
  pid_t pid = -1;
  std::string out;

  explicit program(const std::string& file) {
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      execl(IMAGEDIT_BIN, "imagedit", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // The terminal closed under it: a hangup, which it ends on (nothing
  // reads its last output any more).
  ~program() {
    ::close(master);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
  // Reads until text is in the output after from; false after 10 s.
  bool waitfor(const std::string& text, std::size_t from) {
    const auto until = clk::now() + std::chrono::seconds(10);
    while (out.find(text, from) == std::string::npos) {
      pollfd p{master, POLLIN, 0};
      const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - clk::now()).count());
      if (left <= 0 || ::poll(&p, 1, left) <= 0) return false;
      char buf[65536];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) return false;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
};

void onpty() {
  char name[] = "/tmp/imagedit-bench-XXXXXX";
  const int fd = ::mkstemp(name);
  const std::vector<uint8_t> img = randomimage();
  if (fd < 0 || ::write(fd, img.data(), img.size()) != static_cast<ssize_t>(img.size())) return;
  ::close(fd);
  std::vector<double> starts;
  for (int i = 0; i < 21; ++i) {
    const auto t0 = clk::now();
    program p(name);
    if (!p.waitfor("10", 0) || !p.waitfor("Konec", 0)) {
      std::printf("pty: no first screen\n");
      break;
    }
    starts.push_back(std::chrono::duration<double, std::milli>(clk::now() - t0).count());
  }
  if (!starts.empty())
    std::printf("pty: start to the first screen, 64 KiB image: %.2f ms (median of %zu, aim 20 ms)\n",
                median(starts), starts.size());

  // F1 twice: the help screen over the table and the table back, each
  // the whole screen drawn anew (the worst key).
  program p(name);
  if (p.waitfor("Konec", 0)) {
    std::vector<double> keys;
    for (int i = 0; i < 400; ++i) {
      const bool help = i % 2 == 0;
      const std::size_t from = p.out.size();
      const auto t0 = clk::now();
      const char* key = "\033OP";
      const ssize_t n = static_cast<ssize_t>(std::strlen(key));
      if (::write(p.master, key, static_cast<std::size_t>(n)) != n ||
          !p.waitfor(help ? "klávesy" : "Adresa", from)) {
        std::printf("pty: the key did not show\n");
        break;
      }
      keys.push_back(std::chrono::duration<double, std::micro>(clk::now() - t0).count());
    }
    if (!keys.empty())
      std::printf("pty: key to the whole screen drawn anew (F1): %.1f us (median of %zu, aim 2000 us)\n",
                  median(keys), keys.size());
  }
  ::unlink(name);
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  core();
  onpty();
}
