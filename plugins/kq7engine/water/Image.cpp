// The float image's storage and its checked sample, pixel and bilinear accessors.
#include "Image.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Hydrax {

namespace {

// Keeps the samples in one flat array, row by row, with a pixel's channels side by side. The
// constructors settle the dimensions and channel count, then allocate and fill the array. The
// sample accessors share one bounds test and one offset formula, and the pixel forms loop over the
// sample forms. The bilinear read makes its own range test before it uses the offsets directly.
int side(int requested) {
  // One extra row and column; a negative size counts as 0, and the largest int stays in range.
  return requested < 0 ? 1 : requested == std::numeric_limits<int>::max() ? requested : requested + 1;
}

}  // namespace

Image::Image(const Size& size) : Image(size, TYPE_RGBA, 0.0f) {}

Image::Image(const Size& size, const Type& type) : Image(size, type, 0.0f) {}

Image::Image(const Size& size, const Type& type, const float& value)
    : mWidth(side(size.Width)), mHeight(side(size.Height)), mChannels(std::min(4, std::max(1, static_cast<int>(type)))),
      mScratch(0) {
  _Initialize(value);
}

void Image::_Initialize(const float& value) {
  const size_t width = static_cast<size_t>(mWidth), height = static_cast<size_t>(mHeight);
  // Counted in pixels and compared by division, so the check itself can't wrap. With a 64-bit
  // size_t and four channels the limit is about 2^60 pixels, which two sides near 2^31 exceed.
  const size_t limit = std::numeric_limits<size_t>::max() / sizeof(float) / static_cast<size_t>(mChannels);
  if (width > limit / height) throw std::bad_alloc();
  const size_t count = width * height * static_cast<size_t>(mChannels);
  mData.reset(new float[count]);
  std::fill(mData.get(), mData.get() + count, value);
}

bool Image::inside(int x, int y, int c) const {
  return x >= 0 && x < mWidth && y >= 0 && y < mHeight && c >= 0 && c < mChannels;
}

// Callers check the range first. At width 3 with 4 channels, (1, 2, 3) gives (2 * 3 + 1) * 4 + 3 =
// 31.
size_t Image::index(int x, int y, int c) const {
  return (static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * static_cast<size_t>(mChannels) +
         static_cast<size_t>(c);
}

float Image::getValue(const int& x, const int& y, const int& c) const {
  return inside(x, y, c) ? mData[index(x, y, c)] : 0.0f;
}

float& Image::getValue(const int& x, const int& y, const int& c) {
  if (inside(x, y, c)) return mData[index(x, y, c)];
  // Drops what an earlier caller wrote through the shared reference, so an outside read still
  // gives 0.
  mScratch = 0;
  return mScratch;
}

void Image::setValue(const int& x, const int& y, const int& c, const float& value) {
  if (inside(x, y, c)) mData[index(x, y, c)] = value;
}

Image::Pixel Image::getPixel(const int& x, const int& y) const {
  float channels[4] = {0, 0, 0, 0};
  for (int c = 0; c < mChannels; c++) channels[c] = getValue(x, y, c);
  return Pixel(channels[0], channels[1], channels[2], channels[3]);
}

void Image::setPixel(const int& x, const int& y, const Pixel& pixel) {
  const float channels[4] = {pixel.red, pixel.green, pixel.blue, pixel.alpha};
  for (int c = 0; c < mChannels; c++) setValue(x, y, c, channels[c]);
}

float Image::getValueLI(const float& x, const float& y, const int& c) const {
  // Truncation toward zero: a point between -1 and 0 reads cell 0 and extrapolates from it.
  if (!(x > -1.0f && y > -1.0f && x < static_cast<float>(mWidth - 1) && y < static_cast<float>(mHeight - 1))) return 0;
  const int ix = static_cast<int>(x), iy = static_cast<int>(y);
  // Converting a very large width to float can round it up, so the cell is tested again in
  // integers.
  if (ix > mWidth - 2 || iy > mHeight - 2 || c < 0 || c >= mChannels) return 0;
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  // At fractions 0.25 and 0.75 the weights are 0.1875, 0.0625, 0.5625 and 0.1875, which add up to
  // 1.
  return (1 - fx) * (1 - fy) * mData[index(ix, iy, c)] + fx * (1 - fy) * mData[index(ix + 1, iy, c)] +
         (1 - fx) * fy * mData[index(ix, iy + 1, c)] + fx * fy * mData[index(ix + 1, iy + 1, c)];
}

Image::Pixel Image::getPixelLI(const float& x, const float& y) const {
  float channels[4] = {0, 0, 0, 0};
  for (int c = 0; c < mChannels; c++) channels[c] = getValueLI(x, y, c);
  return Pixel(channels[0], channels[1], channels[2], channels[3]);
}

}  // namespace Hydrax
