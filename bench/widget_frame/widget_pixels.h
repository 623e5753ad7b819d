// What both widget benchmarks draw: 100 squares of 64 x 64 pixels in a grid over a 640 x 480
// window, each sent the same 32-bit pixels every frame, and the frame counts timed.
#pragma once

#include <cstdint>
#include <vector>

#include "frame_timing.h"

constexpr int WIDGET_COUNT = 100;
constexpr int WIDGET_SIDE = 64;

// The top-left corner of widget i: ten a row, overlapping a little.
inline int widgetLeft(int i) { return (i % 10) * 57; }
inline int widgetTop(int i) { return (i / 10) * 41; }

// Blue, green, red, alpha rows of 4 x 64 bytes: gradients and a half-transparent checker.
inline std::vector<uint8_t> widgetPixels() {
  std::vector<uint8_t> pixels(static_cast<size_t>(WIDGET_SIDE) * WIDGET_SIDE * 4);
  for (int y = 0; y < WIDGET_SIDE; y++) {
    for (int x = 0; x < WIDGET_SIDE; x++) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * WIDGET_SIDE + x) * 4];
      p[0] = static_cast<uint8_t>(x * 4);
      p[1] = static_cast<uint8_t>(y * 4);
      p[2] = static_cast<uint8_t>(255 - x * 2);
      p[3] = ((x / 8 + y / 8) % 2) ? 255 : 128;
    }
  }
  return pixels;
}

// Blue, green, red rows of 3 x `width` bytes, packed (the 2D plugin pads rows to 4 bytes; 1280
// pixels make a multiple already): gradients and a checker.
inline std::vector<uint8_t> colourPixels(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(((x / 64 + y / 64) % 2) * 255);
      p[1] = static_cast<uint8_t>(y / 4);
      p[2] = static_cast<uint8_t>(x / 6);
    }
  }
  return pixels;
}

// Frames timed: a few to warm up, then batches; a smoke run does one short batch.
inline FrameCounts widgetCounts(int argc, char** argv) {
  FrameCounts counts = parseCounts(argc, argv);
  if (counts.frames >= 300) {
    counts.warmUp = 10;
    counts.batches = 5;
    counts.frames = 60;
  }
  return counts;
}
