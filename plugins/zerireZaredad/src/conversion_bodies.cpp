// The parallel bodies of ConversionTools (see conversion_bodies.h). Arithmetic of the blends is in
// 32-bit floats, each result truncated toward zero; the operations are written out in the order the
// results depend on, so that every pixel comes out the same on every machine.
#include "conversion_bodies.h"

#include <cstring>

namespace {

// A run of bytes of the opacity blend: trunc((d × (1 − a) + s × a) / ((1 − a) + a)). Dividing by
// exactly 1 changes nothing, so that common case goes without the division.
void blendRun(uint8_t* d, const uint8_t* s, int count, float a) {
  const float keep = 1.0f - a;
  const float total = keep + a;
  if (total == 1.0f) {
    for (int i = 0; i < count; i++) d[i] = static_cast<uint8_t>(static_cast<int>(d[i] * keep + s[i] * a));
  } else {
    for (int i = 0; i < count; i++) d[i] = static_cast<uint8_t>(static_cast<int>((d[i] * keep + s[i] * a) / total));
  }
}

// The source pixel laid over the destination pixel with both alphas and the opacity: the first three
// bytes of `d` and its alpha byte change.
void layOver(uint8_t* d, uint8_t& dAlpha, const uint8_t* s, uint8_t sAlpha, float a) {
  const float ad = dAlpha / 255.0f;
  const float as = sAlpha * a / 255.0f;
  const float k = 1.0f - as;
  const float oa = k * ad + as;
  if (oa == 0.0f) {
    d[0] = d[1] = d[2] = 0;
    dAlpha = 0;
    return;
  }
  for (int c = 0; c < 3; c++) d[c] = static_cast<uint8_t>(static_cast<int>((d[c] * ad * k + s[c] * as) / oa));
  dAlpha = static_cast<uint8_t>(static_cast<int>(oa * 255.0f));
}

}  // namespace

void bitmapToMat::operator()(const cv::Range& rows) const {
  const size_t rowBytes = size_t(width_) * size_t(bytesPerPixel_);
  for (int y = rows.start; y < rows.end && y < height_; y++) {
    memcpy(destination_ + size_t(y) * destinationStep_, source_ + size_t(y) * sourceStep_, rowBytes);
  }
}

void bitmapToMatBGR::operator()(const cv::Range& rows) const {
  for (int y = rows.start; y < rows.end && y < height_; y++) {
    const uint8_t* s = source_ + size_t(y) * sourceStep_;
    uint8_t* d = destination_ + size_t(y) * destinationStep_;
    if (bytesPerPixel_ < 3) {
      memcpy(d, s, size_t(width_) * size_t(bytesPerPixel_));
      continue;
    }
    for (int x = 0; x < width_; x++, s += bytesPerPixel_, d += bytesPerPixel_) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      for (int c = 3; c < bytesPerPixel_; c++) d[c] = s[c];
    }
  }
}

void blenderRGBA::operator()(const cv::Range& rows) const {
  for (int y = rows.start; y < rows.end && y < rows_; y++) {
    uint8_t* d = destination_->ptr<uint8_t>(y);
    const uint8_t* s = source_.ptr<uint8_t>(y);
    if (channels_ == 3) {
      blendRun(d, s, cols_ * 3, opacity_);
    } else if (channels_ == 4) {
      for (int x = 0; x < cols_; x++, d += 4, s += 4) layOver(d, d[3], s, s[3], opacity_);
    } else {
      for (int x = 0; x < cols_; x++) blendRun(d + x * channels_, s + x * channels_, 1, opacity_);
    }
  }
}

void blenderRGBASep::operator()(const cv::Range& rows) const {
  const int step = destination_->channels();
  for (int y = rows.start; y < rows.end && y < rows_; y++) {
    uint8_t* d = destination_->ptr<uint8_t>(y);
    uint8_t* da = destinationAlpha_->ptr<uint8_t>(y);
    const uint8_t* s = source_.ptr<uint8_t>(y);
    const uint8_t* sa = sourceAlpha_.ptr<uint8_t>(y);
    for (int x = 0; x < cols_; x++, d += step, s += step) layOver(d, da[x], s, sa[x], opacity_);
  }
}
