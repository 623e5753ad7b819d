// Times the engine's bitmap conversions (ZelmBitmapGetRGBA from a 1920 × 1080 colour bitmap into
// A8R8G8B8, at the same size and scaled to 1024 × 1024) against OGRE's bulkPixelConversion and
// Image::resize (bilinear) on the same data, and prints the times and ratios.
// Run: build/bench/pixel_conversion/pixel_conversion [--smoke]
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "../common/best_time.h"
#include "KQ7ConversionTools.h"

namespace {

// Both sides read the same generated noise. The same-size runs also share one output buffer, each
// overwriting the last, so only the times are kept.
constexpr int W = 1920, H = 1080, SCALED = 1024;

// The ratio is ours over theirs: 2 ms against 4 ms prints 0.50, and below 1 the engine is faster.
void row(const char* what, double ours, const char* peer, double theirs) {
  printf("%-40s %8.3f ms   %-34s %8.3f ms   ratio %.2f\n", what, ours, peer, theirs, ours / theirs);
}

// The same seed gives the same bytes in every run. Unsigned arithmetic wraps, and each byte is
// bits 16 to 23 of the new state: seed 1 steps to 1103527590, so the first byte is 198.
std::vector<unsigned char> noise(size_t n, unsigned seed) {
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && strcmp(argv[1], "--smoke") == 0;
  const int rounds = smoke ? 1 : 9;
  std::vector<unsigned char> colour = noise(size_t(W) * H * 3, 1), alpha = noise(size_t(W) * H, 2);
  KQ7::ObjBitmap bitmap;
  bitmap.width = W;
  bitmap.height = H;
  bitmap.bitsPerPixel = 24;
  bitmap.bytesPerPixel = 3;
  bitmap.bytesPerLine = W * 3;
  // A raw pointer into the vector: colour must neither be resized nor go out of scope while the
  // bitmap is in use.
  bitmap.pixels = colour.data();
  // Width and height carry over; the format, line length and pixels must all be replaced for one
  // byte per pixel.
  KQ7::ObjBitmap layer = bitmap;
  layer.bitsPerPixel = 8;
  layer.bytesPerPixel = 1;
  layer.bytesPerLine = W;
  layer.pixels = alpha.data();

  std::vector<unsigned char> out(size_t(W) * H * 4), scaled(size_t(SCALED) * SCALED * 4);
  // The bitmap's bytes (blue, green, red) are OGRE's R8G8B8 on this machine.
  const Ogre::PixelBox source(W, H, 1, Ogre::PF_R8G8B8, colour.data());
  const Ogre::PixelBox target(W, H, 1, Ogre::PF_A8R8G8B8, out.data());

  const double oursSame = bestMs(rounds, [&] {
    KQ7::ConversionTools::ZelmBitmapGetRGBA(&bitmap, nullptr, Ogre::PF_A8R8G8B8, out.data());
  });
  const double oursAlpha = bestMs(rounds, [&] {
    KQ7::ConversionTools::ZelmBitmapGetRGBA(&bitmap, &layer, Ogre::PF_A8R8G8B8, out.data());
  });
  const double ogreSame = bestMs(rounds, [&] { Ogre::PixelUtil::bulkPixelConversion(source, target); });

  const double oursScaled = bestMs(rounds, [&] {
    KQ7::ConversionTools::ZelmBitmapGetRGBA(&bitmap, &layer, SCALED, SCALED, Ogre::PF_A8R8G8B8, scaled.data());
  });
  // resize changes the image in place, so each round builds a fresh full-size one outside the
  // timed call, and the minimum is taken here instead of inside bestMs.
  double ogreScaled = 1e30;
  for (int i = 0; i < rounds; i++) {
    Ogre::Image image(Ogre::PF_R8G8B8, W, H);
    memcpy(image.getData(), colour.data(), colour.size());
    ogreScaled = std::min(ogreScaled, bestMs(1, [&] { image.resize(SCALED, SCALED, Ogre::Image::FILTER_BILINEAR); }));
  }

  printf("%u processors, best of %d rounds\n", std::thread::hardware_concurrency(), rounds);
  row("same size, no alpha layer", oursSame, "PixelUtil::bulkPixelConversion", ogreSame);
  // OGRE's figure is the run without alpha, so this ratio includes whatever the layer costs.
  row("same size, with alpha layer", oursAlpha, "PixelUtil::bulkPixelConversion", ogreSame);
  // OGRE's side stays in three-byte R8G8B8, while the engine's also converts to A8R8G8B8 with the
  // layer.
  row("scaled to 1024 x 1024, with alpha layer", oursScaled, "Image::resize FILTER_BILINEAR", ogreScaled);
  return 0;
}
