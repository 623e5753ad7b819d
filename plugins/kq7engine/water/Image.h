// A float image of one to four channels holding one extra row and column beyond its size, so that
// bilinear reads inside the size find their right and lower neighbours. Read sample by sample by
// the water's texture manager when it fills the normal map.
#pragma once

#include <memory>

#include "Size.h"

namespace Hydrax {

class Image {
 public:
  // The number of channels.
  enum Type : int { TYPE_ONE_CHANNEL = 1, TYPE_TWO_CHANNELS = 2, TYPE_RGB = 3, TYPE_RGBA = 4 };

  struct Pixel {
    float red, green, blue, alpha;
    Pixel() : red(0), green(0), blue(0), alpha(0) {}
    Pixel(const float& r, const float& g, const float& b, const float& a) : red(r), green(g), blue(b), alpha(a) {}
  };

  explicit Image(const Size& size);
  Image(const Size& size, const Type& type);
  Image(const Size& size, const Type& type, const float& value);

  // Samples outside the image read 0; writes there do nothing. The reference form is for callers
  // that fill the image in place: outside the image it answers a scratch sample of this image.
  float getValue(const int& x, const int& y, const int& c) const;
  float& getValue(const int& x, const int& y, const int& c);
  void setValue(const int& x, const int& y, const int& c, const float& value);
  Pixel getPixel(const int& x, const int& y) const;
  void setPixel(const int& x, const int& y, const Pixel& pixel);

  // Bilinear reads; a point whose cell has no right or lower neighbour in the image reads 0.
  float getValueLI(const float& x, const float& y, const int& c) const;
  Pixel getPixelLI(const float& x, const float& y) const;

  int getWidth() const { return mWidth; }
  int getHeight() const { return mHeight; }
  int getChannels() const { return mChannels; }

 private:
  void _Initialize(const float& value);
  bool inside(int x, int y, int c) const;
  size_t index(int x, int y, int c) const;

  int mWidth;
  int mHeight;
  int mChannels;
  std::unique_ptr<float[]> mData;
  float mScratch;
};

}  // namespace Hydrax
