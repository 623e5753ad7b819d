// The largest image, in pixels, that the plugins' decoders make: "imagemaxpixels" of vbq.ini, set by
// config.cpp and handed to the plugins through the extra "imageMaxPixels".
#pragma once

#include <cstdint>

constexpr int64_t IMAGE_MAX_PIXELS_DEFAULT = int64_t(64) << 20;

extern int64_t imageMaxPixels;

int64_t SCimageMaxPixels();
