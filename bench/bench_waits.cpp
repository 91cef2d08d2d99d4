// How close the calibrated waits come to their nominal lengths on this
// machine: calibrate on the real PC path (timer emulated over the host
// clock), then time wait10us of 1, 5, 10 and 100 units and the default
// port pause against the host's steady clock. After each of 10
// calibrations prints measured / nominal as minimum, median and 99th
// percentile, first on an idle machine, then with every other core kept
// busy by the benchmark's own loops. A wait may come out long, never
// short: every minimum must be at least 1.000.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "board/timing.h"

namespace {

struct ratios {
  double min, median, p99;
};

template <typename F>
ratios measure(F wait, double nominalus, int samples) {
  using clock = std::chrono::steady_clock;
  std::vector<double> r;
  r.reserve(size_t(samples));
  for (int i = 0; i < samples; ++i) {
    auto t0 = clock::now();
    wait();
    auto t1 = clock::now();
    double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
    r.push_back(us / nominalus);
  }
  std::sort(r.begin(), r.end());
  return {r.front(), r[r.size() / 2], r[std::min(r.size() - 1, r.size() * 99 / 100)]};
}

struct waitrow {
  const char* name;
  void (*wait)();
  double nominalus;
  int samples;
};

const waitrow rows[] = {
    {"wait10us 1", [] { wait10us(1); }, 10, 5000},
    {"wait10us 5", [] { wait10us(5); }, 50, 2000},
    {"wait10us 10", [] { wait10us(10); }, 100, 1000},
    {"wait10us 100", [] { wait10us(100); }, 1000, 200},
    {"portpause", [] { portpause(); }, 10, 5000},
};

// Ten calibrations, each followed by every row; returns the lowest minimum.
double series(const char* load) {
  double lowest = 1e9;
  int shortrows = 0;
  std::printf("\n%s: measured / nominal after each calibration\n", load);
  std::printf("%-4s %-9s %-14s %7s %7s %7s\n", "cal", "timeconst", "wait", "min", "median",
              "p99");
  for (int cal = 1; cal <= 10; ++cal) {
    calibrate();
    rs.commconst = timing.timeconst;  // the default pause: one 10 us unit
    for (const auto& w : rows) {
      ratios q = measure(w.wait, w.nominalus, w.samples);
      std::printf("%-4d %-9d %-14s %7.3f %7.3f %7.3f\n", cal, timing.timeconst, w.name, q.min,
                  q.median, q.p99);
      lowest = std::min(lowest, q.min);
      if (q.min < 1.0) ++shortrows;
    }
  }
  std::printf("%s: lowest minimum %.3f, rows with a short wait: %d of %zu\n", load, lowest,
              shortrows, std::size(rows) * 10);
  return lowest;
}

// Busy loops on every core but one, until stopped.
struct busycores {
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  busycores() {
    unsigned n = std::max(2u, std::thread::hardware_concurrency()) - 1;
    for (unsigned i = 0; i < n; ++i)
      threads.emplace_back([this] {
        volatile uint64_t x = 0;
        while (!stop.load(std::memory_order_relaxed)) x = x + 1;
      });
  }
  ~busycores() {
    stop = true;
    for (auto& t : threads) t.join();
  }
  size_t count() const { return threads.size(); }
};

}  // namespace

int main() {
  double idle = series("idle");
  double loaded;
  {
    busycores busy;
    std::printf("\n%zu busy loops started\n", busy.count());
    loaded = series("loaded");
  }
  std::printf("\nlowest minimum: idle %.3f, loaded %.3f (must be >= 1.000)\n", idle, loaded);
  return idle >= 1.0 && loaded >= 1.0 ? 0 : 1;
}
