// Pixel loops over raw 24-bit rows and 8-bit alpha planes, and the colour-integer helpers. The
// bitmap natives and the alpha-bitmap natives call them with rectangles already clipped to both
// bitmaps; they allocate nothing and log nothing.
#pragma once

#include <cstddef>
#include <cstdint>

inline void _COLOR_I_TO_BGR(int colour, unsigned char* blue, unsigned char* green, unsigned char* red) {
  *blue = static_cast<unsigned char>(colour >> 16);
  *green = static_cast<unsigned char>(colour >> 8);
  *red = static_cast<unsigned char>(colour);
}
inline void _COLOR_I16_TO_BGR(int value, unsigned char* blue, unsigned char* green, unsigned char* red) {
  *blue = static_cast<unsigned char>((value >> 7) & 0xF8);
  *green = static_cast<unsigned char>((value >> 2) & 0xF8);
  *red = static_cast<unsigned char>(value << 3);
}
inline int _COLOR_BGR_TO_I(unsigned char blue, unsigned char green, unsigned char red) {
  return blue * 65536 + green * 256 + red;
}
inline int _COLOR_BGR_TO_I15(unsigned blue, unsigned green, unsigned red) {
  return static_cast<int>((((blue >> 3) & 31) << 10) | (((green >> 3) & 31) << 5) | ((red >> 3) & 31));
}
// The colour integer of the 24-bit pixel at p.
inline int pixelColour(const uint8_t* p) { return _COLOR_BGR_TO_I(p[0], p[1], p[2]); }

// Blends of one channel with alpha 1 to 254: the signed rule and the unsigned one.
inline uint8_t blendSigned(int a, int s, int d) { return static_cast<uint8_t>(d + a * (s - d) / 255); }
inline uint8_t blendUnsigned(int a, int s, int d) {
  return static_cast<uint8_t>(d + static_cast<int>(static_cast<uint32_t>(a * (s - d)) / 255u));
}

void classicBlit(uint8_t* dst, const uint8_t* src, ptrdiff_t dstStride, ptrdiff_t srcStride, int dx, int dy, int sx,
                 int sy, int width, int height, int transparency);
void classicStretchBlit(uint8_t* dst, const uint8_t* src, ptrdiff_t dstStride, ptrdiff_t srcStride, int x1, int y1,
                        int x2, int y2, int sx1, int sy1, int sx2, int sy2, int transparency);
void alphaBlit(uint8_t* dst, const uint8_t* src, const uint8_t* srcAlpha, ptrdiff_t dstStride, ptrdiff_t srcStride,
               ptrdiff_t srcAlphaStride, int dx, int dy, int sx, int sy, int width, int height, int transparency);
void alphaStretchBlit(uint8_t* dst, const uint8_t* src, const uint8_t* srcAlpha, ptrdiff_t dstStride,
                      ptrdiff_t srcStride, ptrdiff_t srcAlphaStride, int x1, int y1, int x2, int y2, int sx1, int sy1,
                      int sx2, int sy2, int transparency);
void alphaBlit2(uint8_t* dst, uint8_t* dstAlpha, const uint8_t* src, const uint8_t* srcAlpha, ptrdiff_t dstStride,
                ptrdiff_t dstAlphaStride, ptrdiff_t srcStride, ptrdiff_t srcAlphaStride, int dx, int dy, int sx, int sy,
                int width, int height, int transparency);
void alphaStretchBlit2(uint8_t* dst, uint8_t* dstAlpha, const uint8_t* src, const uint8_t* srcAlpha,
                       ptrdiff_t dstStride, ptrdiff_t dstAlphaStride, ptrdiff_t srcStride, ptrdiff_t srcAlphaStride,
                       int x1, int y1, int x2, int y2, int sx1, int sy1, int sx2, int sy2, int transparency);

// The 8-bit counterparts the bitmap natives use: index copies, and the stretch stepping for any
// pixel size (1 or 3 bytes).
void indexBlit(uint8_t* dst, const uint8_t* src, ptrdiff_t dstStride, ptrdiff_t srcStride, int dx, int dy, int sx,
               int sy, int width, int height, int transparency);
void indexStretchBlit(uint8_t* dst, const uint8_t* src, ptrdiff_t dstStride, ptrdiff_t srcStride, int x1, int y1,
                      int x2, int y2, int sx1, int sy1, int sx2, int sy2, int transparency);
