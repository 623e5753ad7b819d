// The machine that posted events and timers run on (mzelm), set up for the tests that drive them,
// and the bounded waits of tests that watch other threads. Included by those tests only.
#pragma once

#include <chrono>
#include <thread>

// Builds mzelm with the ten machine globals and a fresh object table; false when it has no tape.
bool setUpEventMachine();

// Checks the condition every millisecond until it holds, for at most `milliseconds`.
template <typename Condition>
bool waitFor(Condition condition, int milliseconds = 5000) {
  for (int i = 0; i < milliseconds; i++) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

// Runs what is posted to the event queue until the condition holds, for at most `seconds`.
template <typename Queue, typename Condition>
bool pollUntil(Queue* queue, Condition condition, int seconds = 20) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition() && std::chrono::steady_clock::now() < end) {
    if (queue->poll() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}
