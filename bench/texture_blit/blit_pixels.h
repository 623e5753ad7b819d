// What both blit benchmarks upload: a 1024 x 1024 bitmap of 24 bits (blue, green, red), the counts
// of blits timed, and the median of their batches.
#pragma once

#include <cstdint>
#include <vector>

#include "frame_timing.h"

constexpr int BLIT_SIDE = 1024;

// Gradients and a checker, rows of 3 x 1024 bytes (a multiple of 4, as the 2D plugin pads them).
inline std::vector<uint8_t> blitPixels() {
  std::vector<uint8_t> pixels(static_cast<size_t>(BLIT_SIDE) * BLIT_SIDE * 3);
  for (int y = 0; y < BLIT_SIDE; y++) {
    for (int x = 0; x < BLIT_SIDE; x++) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * BLIT_SIDE + x) * 3];
      p[0] = static_cast<uint8_t>(((x / 64 + y / 64) % 2) * 255);
      p[1] = static_cast<uint8_t>(y / 4);
      p[2] = static_cast<uint8_t>(x / 4);
    }
  }
  return pixels;
}

// Blits timed: a few to warm up, then batches; a smoke run does one short batch.
inline FrameCounts blitCounts(int argc, char** argv) {
  FrameCounts counts = parseCounts(argc, argv);
  if (counts.frames >= 300) {
    counts.warmUp = 5;
    counts.batches = 7;
    counts.frames = 20;
  }
  return counts;
}
