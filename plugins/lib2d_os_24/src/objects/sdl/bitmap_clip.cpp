// Clipping of the rectangles that copies, stretches and in-place operations work on, and the
// nearest-colour palette projection. Used by the bitmap natives and the alpha-bitmap natives.
#include "bitmap.h"

// Moves both origins inside their bitmaps, then cuts the lengths. False means nothing is left to
// copy, and the values may then be partly changed. A length of 0 is still accepted, so callers
// must cope with an empty rectangle.
bool ClipBlit(int32_t dw, int32_t dh, int32_t sw, int32_t sh, int64_t* dx, int64_t* dy, int64_t* sx, int64_t* sy,
              int64_t* w, int64_t* h) {
  // One axis at a time: destination origin, source origin, then the length against both sizes.
  auto axis = [](int64_t dsize, int64_t ssize, int64_t* d, int64_t* s, int64_t* len) {
    // Cutting the destination's front skips as much of the source: d = -5, s = 0, len = 20 becomes
    // d = 0, s = 5, len = 15.
    if (*d < 0) {
      *s -= *d;
      *len += *d;
      *d = 0;
    } else if (*d >= dsize) {
      return false;
    }
    if (*s < 0) {
      *len += *s;
      *d -= *s;
      *s = 0;
    } else if (*s >= ssize) {
      return false;
    }
    return true;
  };
  auto length = [](int64_t dsize, int64_t ssize, int64_t d, int64_t s, int64_t* len) {
    if (*len < 0) return false;
    // The corrections above can push an origin past the far edge of the other bitmap. The
    // remaining length is then negative, and this is where that is caught.
    if (*len + s >= ssize) {
      *len = ssize - s;
      if (*len < 0) return false;
    }
    if (*len + d >= dsize) {
      *len = dsize - d;
      if (*len < 0) return false;
    }
    return true;
  };
  if (!axis(dw, sw, dx, sx, w) || !axis(dh, sh, dy, sy, h)) return false;
  return length(dw, sw, *dx, *sx, w) && length(dh, sh, *dy, *sy, h);
}

// Works on inclusive corners, so the last valid one is size - 1. A cut on one side moves the
// matching corner on the other by the ratio of the two bitmaps' sizes. Mirrored rectangles are
// refused, and the sizes must be at least 1 because they are divisors.
bool ClipStretch(int32_t dw, int32_t dh, int32_t sw, int32_t sh, int64_t* dx1, int64_t* dy1, int64_t* dx2,
                 int64_t* dy2, int64_t* sx1, int64_t* sy1, int64_t* sx2, int64_t* sy2) {
  auto front = [](int64_t dsize, int64_t ssize, int64_t* d1, int64_t* d2, int64_t* s1) {
    if (*d1 >= dsize) return false;
    // With a destination 100 wide and a source 200 wide, d1 = -10 moves s1 forward by 20.
    if (*d1 < 0) {
      *s1 += (-*d1 * ssize) / dsize;
      *d1 = 0;
    }
    return !(*d2 < 0 || *d2 < *d1);
  };
  auto back = [](int64_t dsize, int64_t ssize, int64_t* d1, int64_t* d2, int64_t* s2) {
    // With the same sizes, d2 = 109 becomes 99 and s2 moves back by 20.
    if (*d2 >= dsize) {
      *s2 += ((dsize - 1 - *d2) * ssize) / dsize;
      *d2 = dsize - 1;
    }
    return *d1 <= *d2;
  };
  auto sourceFront = [](int64_t dsize, int64_t ssize, int64_t* s1, int64_t* s2, int64_t* d1) {
    if (*s1 >= ssize) return false;
    if (*s1 < 0) {
      *d1 += (-*s1 * dsize) / ssize;
      *s1 = 0;
    }
    return *s1 <= *s2;
  };
  auto sourceBack = [](int64_t dsize, int64_t ssize, int64_t* s1, int64_t* s2, int64_t* d2) {
    if (*s2 < 0) return false;
    if (*s2 >= ssize) {
      *d2 += ((ssize - 1 - *s2) * dsize) / ssize;
      *s2 = ssize - 1;
    }
    return *s1 <= *s2;
  };
  // The destination is clipped first on both axes, and the source tests then work on the corners
  // already corrected.
  if (!front(dw, sw, dx1, dx2, sx1) || !front(dh, sh, dy1, dy2, sy1)) return false;
  if (!back(dw, sw, dx1, dx2, sx2) || !back(dh, sh, dy1, dy2, sy2)) return false;
  if (!sourceFront(dw, sw, sx1, sx2, dx1) || !sourceFront(dh, sh, sy1, sy2, dy1)) return false;
  if (!sourceBack(dw, sw, sx1, sx2, dx2) || !sourceBack(dh, sh, sy1, sy2, dy2)) return false;
  // The source corrections move the destination corners; the kernels only ever see rectangles
  // inside both bitmaps.
  return *dx1 >= 0 && *dy1 >= 0 && *dx2 < dw && *dy2 < dh && *dx1 <= *dx2 && *dy1 <= *dy2;
}

// The one-bitmap case: with size 8, a start of -4 and length 10 becomes start 0 and length 6. As
// in ClipBlit, a length of 0 passes.
bool ClipSimple(int32_t width, int32_t height, int64_t* x, int64_t* y, int64_t* w, int64_t* h) {
  auto axis = [](int64_t size, int64_t* p, int64_t* len) {
    if (*p >= size) return false;
    if (*p < 0) {
      *len += *p;
      *p = 0;
    }
    if (*len < 0) return false;
    if (*p + *len > size) *len = size - *p;
    return true;
  };
  return axis(width, x, w) && axis(height, y, h);
}

void greyRamp(Palette& palette) {
  for (int i = 0; i < 256; i++) palette.plane[0][i] = palette.plane[1][i] = palette.plane[2][i] = uint8_t(i);
}

int nearestPaletteEntry(const Palette& palette, int r, int g, int b) {
  int best = 0;
  int bestDistance = -1;
  for (int i = 0; i < 256; i++) {
    int dr = palette.plane[0][i] - r, dg = palette.plane[1][i] - g, db = palette.plane[2][i] - b;
    int distance = dr * dr + dg * dg + db * db;
    // The distance is the squared one, which orders colours the same way without a root. -1 marks
    // that no entry has been measured, and the strict comparison keeps the earlier of two equal
    // entries.
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

// table[i] is the index in target closest to colour i of source. The full search runs 256 times
// here, so that pixels can afterwards be converted by a plain lookup.
void ProjectionPalette(const Palette& target, const Palette& source, int table[256]) {
  for (int i = 0; i < 256; i++) {
    table[i] = nearestPaletteEntry(target, source.plane[0][i], source.plane[1][i], source.plane[2][i]);
  }
}
