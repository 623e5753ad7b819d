// The best time of a few rounds of some work, in milliseconds: what every benchmark table of the
// bench programs compares. Work that answers false is reported as a failed round.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <type_traits>

template <typename Work>
double bestMs(int rounds, Work&& work) {
  double fastest = 1e30;
  for (int i = 0; i < rounds; i++) {
    auto start = std::chrono::steady_clock::now();
    if constexpr (std::is_same_v<decltype(work()), bool>) {
      if (!work()) fprintf(stderr, "a round failed\n");
    } else {
      work();
    }
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    fastest = std::min(fastest, took.count());
  }
  return fastest;
}
