// Pieces shared by the image operations: an image reached in its bitmap or buffer form by one
// template, integer tuples (points, rectangles) read field by field, and the matrix regions of a
// blit that may lie in the same memory.
#pragma once

#include <cstdint>

#include "image_args.h"
#include "lib2d/bitmap_record.h"

// The words an image takes among the arguments: a bitmap one, a buffer four (ObjBuff, width,
// height, bytes per pixel).
template <bool Buffer>
constexpr int imageWords = Buffer ? 4 : 1;

// Reaches the image whose words start at `words`; false when it is unusable.
template <bool Buffer>
bool reachImage(Mmachine* m, const char* native, const int32_t* words, ImageArg& out) {
  if constexpr (Buffer) {
    return readBufferArg(m, native, words[0], words[1], words[2], words[3], out);
  } else {
    (void)native;
    return readBitmapArg(m, words[0], out);
  }
}

// Reads `count` integer fields of a tuple; false for NIL, a short tuple or a NIL field.
inline bool readIntegers(Mmachine* m, int32_t tuple, int32_t* out, int count) {
  for (int i = 0; i < count; i++) {
    int32_t field = lib2d::tupleField(m, tuple, i);
    if (field == NIL) return false;
    out[i] = OTOI(field);
  }
  return true;
}
inline bool readPoint(Mmachine* m, int32_t tuple, cv::Point& out) {
  int32_t f[2];
  if (!readIntegers(m, tuple, f, 2)) return false;
  out = cv::Point(f[0], f[1]);
  return true;
}
inline bool readRect(Mmachine* m, int32_t tuple, cv::Rect& out) {
  int32_t f[4];
  if (!readIntegers(m, tuple, f, 4)) return false;
  out = cv::Rect(f[0], f[1], f[2], f[3]);
  return true;
}

// A float argument, or `otherwise` for NIL.
inline float floatOr(int32_t word, float otherwise) { return word == NIL ? otherwise : OTOF(word); }

// True when two matrices' memory overlaps: a blit within one image must read a copy of its source.
inline bool sharesMemory(const cv::Mat& a, const cv::Mat& b) {
  return !a.empty() && !b.empty() && a.datastart < b.dataend && b.datastart < a.dataend;
}
