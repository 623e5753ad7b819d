// The copy, stretch and alpha-blend loops of blit_kernels.h. Strides are in bytes; rectangles are
// clipped by the callers, so every index lies inside both buffers.
#include "blit_kernels.h"

#include <cstring>

namespace {

// Walks the destination rectangle (x1, y1)-(x2, y2) with the source position stepping by
// accumulators, calling pixel(destination x, destination y, source x, source y) for each pixel.
template <typename PixelFn>
inline void stretchWalk(int x1, int y1, int x2, int y2, int sx1, int sy1, int sx2, int sy2, PixelFn pixel) {
  // Both corners are inclusive, so a rectangle from 0 to 4 has 5 columns. An empty destination
  // runs no loop body, so the accumulators never work against a zero count.
  const int rows = y2 - y1 + 1, columns = x2 - x1 + 1;
  const int sourceRows = sy2 - sy1 + 1, sourceColumns = sx2 - sx1 + 1;
  int sy = sy1, rowAcc = 0;
  for (int y = y1; y <= y2; y++) {
    int sx = sx1, colAcc = 0;
    for (int x = x1; x <= x2; x++) {
      // The source column after i pixels is sx1 + i * sourceColumns / columns, rounded down. It
      // therefore stays at or below sx2 for each pixel drawn, and the step past sx2 comes only
      // after the last one.
      pixel(x, y, sx, sy);
      colAcc += sourceColumns;
      // A loop rather than a single test, because shrinking can skip several source columns at
      // once: from 5 columns to 2, the first step takes 5 down to 1 and moves sx by 2, so columns
      // 0 and 2 are drawn.
      while (colAcc >= columns) {
        colAcc -= columns;
        sx++;
      }
    }
    // Rows step by the same rule; sx restarts at sx1 for each of them.
    rowAcc += sourceRows;
    while (rowAcc >= rows) {
      rowAcc -= rows;
      sy++;
    }
  }
}

inline void copy3(uint8_t* d, const uint8_t* s) {
  d[0] = s[0];
  d[1] = s[1];
  d[2] = s[2];
}

// One pixel of alphaBlit (blend chooses the signed or the unsigned rule).
template <uint8_t (*Blend)(int, int, int)>
inline void alphaPixel(uint8_t* d, const uint8_t* s, int a) {
  // The two ends bypass Blend, whose rules hold for 1 to 254. With blendUnsigned at 255, a source
  // of 0 over 255 would come out as 1, not 0.
  if (a == 255) {
    copy3(d, s);
  } else if (a != 0) {
    d[0] = Blend(a, s[0], d[0]);
    d[1] = Blend(a, s[1], d[1]);
    d[2] = Blend(a, s[2], d[2]);
  }
}

// One pixel of alphaBlit2: the destination has its own alpha byte D.
inline void alphaPixel2(uint8_t* d, uint8_t* dAlpha, const uint8_t* s, int a) {
  // An opaque source replaces the pixel whatever coverage it had, so the old alpha isn't read.
  if (a == 255) {
    copy3(d, s);
    *dAlpha = 255;
    return;
  }
  if (a == 0) return;
  int D = *dAlpha;
  // With D at 0 the stored colour counts for nothing, so the source is scaled as if over black:
  // 200 at alpha 128 gives 100. For any other D the colour blend ignores how large D is; D matters
  // again only in the new alpha, where 128 under 128 gives 128 + 63 = 191, and the sum can't pass
  // 255.
  if (D != 0) {
    d[0] = blendUnsigned(a, s[0], d[0]);
    d[1] = blendUnsigned(a, s[1], d[1]);
    d[2] = blendUnsigned(a, s[2], d[2]);
  } else {
    d[0] = static_cast<uint8_t>(s[0] * a / 255);
    d[1] = static_cast<uint8_t>(s[1] * a / 255);
    d[2] = static_cast<uint8_t>(s[2] * a / 255);
  }
  *dAlpha = static_cast<uint8_t>(D + a * (255 - D) / 255);
}

}  // namespace

// Copies 24-bit pixels without scaling. The transparency is a colour integer, blue * 65536 + green
// * 256 + red, so 0 means black and is a real transparent colour.
void classicBlit(uint8_t* dst, const uint8_t* src, ptrdiff_t dstStride, ptrdiff_t srcStride, int dx, int dy, int sx,
                 int sy, int width, int height, int transparency) {
  for (int j = 0; j < height; j++) {
    // The casts make the byte offsets pointer-sized before the multiplication, so they don't
    // overflow an int.
    uint8_t* d = dst + (dy + j) * dstStride + 3 * ptrdiff_t(dx);
    const uint8_t* s = src + (sy + j) * srcStride + 3 * ptrdiff_t(sx);
    // pixelColour gives 0 to 0xFFFFFF, so a negative value means that no colour is transparent and
    // whole rows can be copied. memcpy needs a width that isn't negative and rows that don't
    // overlap.
    if (transparency < 0) {
      memcpy(d, s, 3 * size_t(width));
      continue;
    }
    for (int i = 0; i < width; i++, d += 3, s += 3) {
      if (pixelColour(s) != transparency) copy3(d, s);
    }
  }
}

// The corners are inclusive, unlike the width and height of classicBlit. A negative transparency
// needs no branch of its own here, since no pixel colour equals it.
void classicStretchBlit(uint8_t* dst, const uint8_t* src, ptrdiff_t dstStride, ptrdiff_t srcStride, int x1, int y1,
                        int x2, int y2, int sx1, int sy1, int sx2, int sy2, int transparency) {
  stretchWalk(x1, y1, x2, y2, sx1, sy1, sx2, sy2, [&](int x, int y, int sx, int sy) {
    const uint8_t* s = src + sy * srcStride + 3 * ptrdiff_t(sx);
    if (pixelColour(s) != transparency) copy3(dst + y * dstStride + 3 * ptrdiff_t(x), s);
  });
}

// The alpha plane has one byte per pixel and its own stride, but shares the source position (sx,
// sy).
void alphaBlit(uint8_t* dst, const uint8_t* src, const uint8_t* srcAlpha, ptrdiff_t dstStride, ptrdiff_t srcStride,
               ptrdiff_t srcAlphaStride, int dx, int dy, int sx, int sy, int width, int height, int transparency) {
  for (int j = 0; j < height; j++) {
    uint8_t* d = dst + (dy + j) * dstStride + 3 * ptrdiff_t(dx);
    const uint8_t* s = src + (sy + j) * srcStride + 3 * ptrdiff_t(sx);
    const uint8_t* a = srcAlpha + (sy + j) * srcAlphaStride + sx;
    // The colour pointers move 3 bytes per pixel while the alpha is indexed by i.
    for (int i = 0; i < width; i++, d += 3, s += 3) {
      // The colour test comes before the alpha, so a pixel of the transparent colour is skipped
      // even at alpha 255.
      if (pixelColour(s) != transparency) alphaPixel<blendUnsigned>(d, s, a[i]);
    }
  }
}

void alphaStretchBlit(uint8_t* dst, const uint8_t* src, const uint8_t* srcAlpha, ptrdiff_t dstStride,
                      ptrdiff_t srcStride, ptrdiff_t srcAlphaStride, int x1, int y1, int x2, int y2, int sx1, int sy1,
                      int sx2, int sy2, int transparency) {
  stretchWalk(x1, y1, x2, y2, sx1, sy1, sx2, sy2, [&](int x, int y, int sx, int sy) {
    const uint8_t* s = src + sy * srcStride + 3 * ptrdiff_t(sx);
    if (pixelColour(s) != transparency) {
      // This uses the signed rule where alphaBlit uses the unsigned one, so a stretch at the same
      // size can differ by one: 0 over 255 at alpha 128 gives 127 here and 128 there.
      alphaPixel<blendSigned>(dst + y * dstStride + 3 * ptrdiff_t(x), s, srcAlpha[sy * srcAlphaStride + sx]);
    }
  });
}

void alphaBlit2(uint8_t* dst, uint8_t* dstAlpha, const uint8_t* src, const uint8_t* srcAlpha, ptrdiff_t dstStride,
                ptrdiff_t dstAlphaStride, ptrdiff_t srcStride, ptrdiff_t srcAlphaStride, int dx, int dy, int sx, int sy,
                int width, int height, int transparency) {
  for (int j = 0; j < height; j++) {
    uint8_t* d = dst + (dy + j) * dstStride + 3 * ptrdiff_t(dx);
    uint8_t* da = dstAlpha + (dy + j) * dstAlphaStride + dx;
    const uint8_t* s = src + (sy + j) * srcStride + 3 * ptrdiff_t(sx);
    const uint8_t* a = srcAlpha + (sy + j) * srcAlphaStride + sx;
    for (int i = 0; i < width; i++, d += 3, s += 3) {
      // A skipped pixel keeps its destination alpha as well as its colour.
      if (pixelColour(s) != transparency) alphaPixel2(d, da + i, s, a[i]);
    }
  }
}

void alphaStretchBlit2(uint8_t* dst, uint8_t* dstAlpha, const uint8_t* src, const uint8_t* srcAlpha,
                       ptrdiff_t dstStride, ptrdiff_t dstAlphaStride, ptrdiff_t srcStride, ptrdiff_t srcAlphaStride,
                       int x1, int y1, int x2, int y2, int sx1, int sy1, int sx2, int sy2, int transparency) {
  stretchWalk(x1, y1, x2, y2, sx1, sy1, sx2, sy2, [&](int x, int y, int sx, int sy) {
    const uint8_t* s = src + sy * srcStride + 3 * ptrdiff_t(sx);
    if (pixelColour(s) != transparency) {
      // Stretched or not, blits onto a destination with alpha share alphaPixel2, and so the
      // unsigned rule.
      alphaPixel2(dst + y * dstStride + 3 * ptrdiff_t(x), dstAlpha + y * dstAlphaStride + x, s,
                  srcAlpha[sy * srcAlphaStride + sx]);
    }
  });
}

// Pixels are single bytes and are copied as indices, with no palette lookup; transparency is an
// index too. A value below 0 copies whole rows, and one above 255 matches no pixel.
void indexBlit(uint8_t* dst, const uint8_t* src, ptrdiff_t dstStride, ptrdiff_t srcStride, int dx, int dy, int sx,
               int sy, int width, int height, int transparency) {
  for (int j = 0; j < height; j++) {
    uint8_t* d = dst + (dy + j) * dstStride + dx;
    const uint8_t* s = src + (sy + j) * srcStride + sx;
    if (transparency < 0) {
      memcpy(d, s, size_t(width));
      continue;
    }
    for (int i = 0; i < width; i++) {
      if (s[i] != transparency) d[i] = s[i];
    }
  }
}

void indexStretchBlit(uint8_t* dst, const uint8_t* src, ptrdiff_t dstStride, ptrdiff_t srcStride, int x1, int y1,
                      int x2, int y2, int sx1, int sy1, int sx2, int sy2, int transparency) {
  stretchWalk(x1, y1, x2, y2, sx1, sy1, sx2, sy2, [&](int x, int y, int sx, int sy) {
    // The index is read once, then both tested and stored.
    uint8_t s = src[sy * srcStride + sx];
    if (s != transparency) dst[y * dstStride + x] = s;
  });
}
