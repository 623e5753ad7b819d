// Making and freeing AR2 image pyramids: the training's levels and those the data-set reader
// computes from a stored level 0 come from the same box averaging.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ar2_image.h"

namespace {

// x in single precision rounded to the nearest integer, halves away from zero.
long long nearest(float x) { return std::llround(x); }

// Allocates an image with unset pixels, which the caller has to fill; the caller owns it and
// releases it with ar2FreeImage. A bad size or dpi gives null without a log line, exhausted memory
// gives null with one.
AR2ImageT* newImage(long long w, long long h, float dpi) {
  // The product is taken in 64 bits, where two int sizes give at most 2^62 and cannot overflow.
  if (w <= 0 || h <= 0 || w * h > AR2_MAX_LEVEL_PIXELS || !std::isfinite(dpi) || dpi <= 0) return nullptr;
  AR2ImageT* image = static_cast<AR2ImageT*>(calloc(1, sizeof(AR2ImageT)));
  ARUint8* pixels = image ? static_cast<ARUint8*>(malloc(static_cast<size_t>(w * h))) : nullptr;
  if (!pixels) {
    free(image);
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return nullptr;
  }
  *image = AR2ImageT{pixels, static_cast<int>(w), static_cast<int>(h), dpi};
  return image;
}

// The first source index of output index i, and one past its last, within n source pixels.
void sourceSpan(long long i, float d0, float dpi, long long n, long long* first, long long* end) {
  *first = nearest(static_cast<float>(i) * d0 / dpi);
  *end = nearest(static_cast<float>(i + 1) * d0 / dpi);
  // Rounding up the output size can push the last box past the source. With 5 pixels going from
  // 100 to 50 dpi the width is 2.5, rounded to 3, and output 2 spans 4 to 6, cut here to source
  // pixel 4 alone.
  if (*end > n) *end = n;
  // Keeps the span's length from going negative once the end has been cut.
  if (*first > *end) *first = *end;
}

}  // namespace

AR2ImageT* ar2GenImageLayer(const AR2ImageT* src, float dpi) {
  if (!src || !src->imgBW || src->xsize <= 0 || src->ysize <= 0 || !std::isfinite(src->dpi) || src->dpi <= 0 ||
      !std::isfinite(dpi) || dpi <= 0)
    return nullptr;
  float d0 = src->dpi;
  float fw = static_cast<float>(src->xsize) * dpi / d0, fh = static_cast<float>(src->ysize) * dpi / d0;
  // The float product can reach infinity, which llround cannot convert, so huge sizes are refused
  // before rounding.
  if (!(fw < 1e9f && fh < 1e9f)) return nullptr;
  AR2ImageT* out = newImage(nearest(fw), nearest(fh), dpi);
  if (!out) return nullptr;
  for (long long j = 0; j < out->ysize; j++) {
    long long y0, y1;
    // The rows of a box depend on j alone, so they are worked out once per output row.
    sourceSpan(j, d0, dpi, src->ysize, &y0, &y1);
    for (long long i = 0; i < out->xsize; i++) {
      long long x0, x1;
      sourceSpan(i, d0, dpi, src->xsize, &x0, &x1);
      unsigned long long sum = 0;
      for (long long y = y0; y < y1; y++) {
        const ARUint8* row = src->imgBW + y * src->xsize;
        for (long long x = x0; x < x1; x++) sum += row[x];
      }
      unsigned long long count = static_cast<unsigned long long>((y1 - y0) * (x1 - x0));
      // The division drops the fraction: 10, 11, 11 and 11 add up to 43 and give 10. An empty box
      // gives 0 instead of a division by zero.
      out->imgBW[j * out->xsize + i] = static_cast<ARUint8>(count ? sum / count : 0);
    }
  }
  return out;
}

void ar2FreeImage(AR2ImageT* image) {
  if (!image) return;
  free(image->imgBW);
  free(image);
}

int ar2FreeImageSet(AR2ImageSetT** imageSet) {
  if (!imageSet) return -1;
  if (*imageSet) {
    // Relies on num counting only the entries that are filled in.
    for (int i = 0; i < (*imageSet)->num; i++) ar2FreeImage((*imageSet)->scale[i]);
    free((*imageSet)->scale);
    free(*imageSet);
    *imageSet = nullptr;
  }
  return 0;
}

AR2ImageSetT* ar2GenImageSet(const ARUint8* image, int xsize, int ysize, int pixFormat, float dpi,
                             const float dpi_list[], int dpi_num) {
  if (!image || !dpi_list || pixFormat != 1 || dpi_num <= 0 || dpi_num > 64 || !std::isfinite(dpi) || dpi <= 0) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2GenImageSet: bad arguments\n");
    return nullptr;
  }
  // Level 0 is labelled with dpi_list[0], while the further levels are computed from dpi; the two
  // may differ.
  AR2ImageT* level0 = newImage(xsize, ysize, dpi_list[0]);
  if (!level0) return nullptr;
  memcpy(level0->imgBW, image, static_cast<size_t>(xsize) * static_cast<size_t>(ysize));
  AR2ImageSetT* set = static_cast<AR2ImageSetT*>(calloc(1, sizeof(AR2ImageSetT)));
  AR2ImageT** levels = set ? static_cast<AR2ImageT**>(calloc(static_cast<size_t>(dpi_num), sizeof(AR2ImageT*))) : nullptr;
  if (!levels) {
    free(set);
    ar2FreeImage(level0);
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return nullptr;
  }
  // From here the set owns level 0, so a later failure frees everything through ar2FreeImageSet.
  set->scale = levels;
  set->num = 1;
  levels[0] = level0;
  // The further levels are resampled from the picture at its own dpi.
  AR2ImageT source{level0->imgBW, xsize, ysize, dpi};
  for (int i = 1; i < dpi_num; i++) {
    // The source only borrows level 0's pixels and is not freed.
    levels[i] = ar2GenImageLayer(&source, dpi_list[i]);
    if (!levels[i]) {
      arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2GenImageSet: level %d cannot be made\n", i);
      ar2FreeImageSet(&set);
      return nullptr;
    }
    // The count grows after the level exists, so that a failure at the next one frees just the
    // finished levels.
    set->num = i + 1;
  }
  return set;
}
