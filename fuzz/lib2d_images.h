// What the fuzz targets of the 2D plugin's image readers share: a loaded bitmap must hold together
// (sizes within imagemaxpixels, rows long enough, pixels present), and whatever a load made goes
// with the stand-in channel. Included by their target.cpp.
#pragma once

#include "image_limits.h"
#include "lib2d/alpha_bitmap_record.h"
#include "lib2d/bitmap_record.h"
#include "plugin_machine.h"

namespace fuzz {

inline void checkBitmap(Mmachine* m, int32_t value) {
  lib2d::BitmapFields f;
  check(lib2d::readLiveBitmap(m, value, f), "a live bitmap");
  check(int64_t(f.width) * f.height <= zelm::imageMaxPixels(), "within imagemaxpixels");
  check(f.bytesPerLine >= f.width * f.bytesPerPixel, "rows long enough");
  // Every byte of the pixels can be read.
  volatile uint8_t sum = 0;
  for (int32_t y = 0; y < f.height; y++) sum = sum + f.row(y)[f.bytesPerLine - 1];
}

// Runs a loader of [Chn P] on the input as a file: NIL, or a bitmap that holds together.
inline void loadFile(int (*loader)(Mmachine*), const uint8_t* data, size_t size, bool alpha = false) {
  Mmachine* m = bootWith({"vuviz2a24"});
  const std::string& path = inputFile(data, size);
  pushWord(m, CHANNEL);
  pushBytes(m, path.data(), path.size());
  int32_t result = callNative(m, loader, 2, "the loader");
  if (result != NIL) {
    if (alpha) {
      lib2d::AlphaBitmapParts parts;
      check(lib2d::readAlphaBitmap(m, result, parts), "an alpha bitmap");
      checkBitmap(m, lib2d::alphaComponent(m, result, lib2d::ALPHA_COLOUR));
      checkBitmap(m, lib2d::alphaComponent(m, result, lib2d::ALPHA_LAYER));
    } else {
      checkBitmap(m, result);
    }
  }
  closeChannel(m);
}

}  // namespace fuzz
