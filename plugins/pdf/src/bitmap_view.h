// What the PDF plugin reads of a 2D-plugin bitmap: its size, pixel format and pixel rows, taken out
// of the script value once and checked, so that the drawing code never reads the record itself.
#pragma once

#include <cstdint>

#include "plugin_kernel.h"

struct BitmapView {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;   // 24 or 8
  int32_t bytesPerPixel = 0;  // 3 (blue, green, red) or 1
  int32_t bytesPerLine = 0;   // at least width * bytesPerPixel
  const uint8_t* pixels = nullptr;
};

// The largest packed image the plugin copies a bitmap into.
constexpr int64_t MAX_BITMAP_BYTES = int64_t(1) << 30;

// True when the view describes pixel rows that can be packed: sizes at least 1, a known format,
// rows long enough, pixels present and the packed size within MAX_BITMAP_BYTES.
bool bitmapViewValid(const BitmapView& view);

// Reads the bitmap of a script value: a live object of the 2D plugin's bitmap type whose value block
// is marked as a bitmap and whose record passes bitmapViewValid. False for anything else.
bool readBitmap(Mmachine* m, int32_t value, BitmapView& out);
