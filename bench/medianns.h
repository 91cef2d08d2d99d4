// The median time of one call of op, in ns: 51 batches of 20000 calls.
#pragma once
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

template <typename F>
double medianns(F&& op) {
  constexpr int batches = 51;
  constexpr int perbatch = 20000;
  std::vector<double> per;
  for (int b = 0; b < batches; ++b) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < perbatch; ++i) op(i);
    const auto t1 = std::chrono::steady_clock::now();
    per.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / perbatch);
  }
  std::sort(per.begin(), per.end());
  return per[per.size() / 2];
}

}  // namespace bench
