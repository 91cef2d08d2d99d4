// How close the calibrated waits come to their nominal lengths on this
// machine: calibrate on the real PC path (timer emulated over the host
// clock), then time wait10us of 1, 5, 10 and 100 units and the default
// port pause against the host's steady clock. Prints measured / nominal,
// median and 99th percentile.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/settings.h"
#include "board/timing.h"

namespace {

struct ratios {
  double median, p99;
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
  return {r[r.size() / 2], r[std::min(r.size() - 1, r.size() * 99 / 100)]};
}

void line(const char* name, ratios q) {
  std::printf("%-16s median %6.3f   p99 %6.3f\n", name, q.median, q.p99);
}

}  // namespace

int main() {
  // Each calibration is four 1 ms passes; a preemption or a clock change
  // during the last one moves the constant, so show a few.
  std::printf("timeconst (loop passes per 10 us unit):");
  for (int i = 0; i < 5; ++i) {
    calibrate();
    std::printf(" %d", timing.timeconst);
  }
  std::printf("\n");
  rs.commconst = timing.timeconst;  // the default pause: one 10 us unit
  std::printf("measured / nominal\n");
  line("wait10us 1", measure([] { wait10us(1); }, 10, 20000));
  line("wait10us 5", measure([] { wait10us(5); }, 50, 10000));
  line("wait10us 10", measure([] { wait10us(10); }, 100, 5000));
  line("wait10us 100", measure([] { wait10us(100); }, 1000, 1000));
  line("portpause", measure([] { portpause(); }, 10, 20000));
  return 0;
}
