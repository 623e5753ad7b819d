// Plain loops and stb_image, compiled with -O2, as the measures the kernels are compared with.
#include "peers.h"

#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

// Gives each kernel a simple counterpart that works on packed 3-byte pixels, row by row through
// byte strides. The loops do no clipping, so the caller's buffers must cover the whole width and
// height. Pixels from peerLoad go back through peerFree.
void peerCopy(uint8_t* dst, const uint8_t* src, size_t bytes) { memcpy(dst, src, bytes); }

// The key holds the first byte on top: 0x112233 skips the bytes 11 22 33. A negative key matches
// nothing.
void peerKeyedCopy(uint8_t* dst, const uint8_t* src, ptrdiff_t stride, int width, int height, int key) {
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const uint8_t* s = src + y * stride + 3 * x;
      if ((s[0] << 16 | s[1] << 8 | s[2]) == key) continue;
      uint8_t* d = dst + y * stride + 3 * x;
      d[0] = s[0], d[1] = s[1], d[2] = s[2];
    }
  }
}

void peerNearest(uint8_t* dst, const uint8_t* src, ptrdiff_t dstStride, ptrdiff_t srcStride, int dw, int dh, int sw,
                 int sh) {
  for (int y = 0; y < dh; y++) {
    // Rounds down, so from 540 to 1080 rows y = 0 and 1 read row 0, and 1079 reads 539.
    const uint8_t* row = src + (int64_t(y) * sh / dh) * srcStride;
    for (int x = 0; x < dw; x++) memcpy(dst + y * dstStride + 3 * x, row + 3 * (int64_t(x) * sw / dw), 3);
  }
}

void peerBlend(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, ptrdiff_t stride, ptrdiff_t alphaStride,
               int width, int height) {
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      int a = alpha[y * alphaStride + x];
      for (int c = 0; c < 3; c++) {
        uint8_t& d = dst[y * stride + 3 * x + c];
        // Alpha 0 keeps d and 255 gives the source exactly; d = 100, source 200 and a = 128 give
        // 100 + 50 = 150.
        d = uint8_t(d + a * (src[y * stride + 3 * x + c] - d) / 255);
      }
    }
  }
}

uint8_t* peerLoad(const char* path, int* width, int* height) {
  int channels;
  // The 3 forces three channels whatever the file holds; a failed load returns null.
  return stbi_load(path, width, height, &channels, 3);
}
void peerFree(uint8_t* pixels) { stbi_image_free(pixels); }
