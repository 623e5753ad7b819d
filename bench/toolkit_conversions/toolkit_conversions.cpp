// Times the toolkit plugin's copy of a matrix into a padded bitmap and its 3-channel blend on
// full-HD images against OpenCV's copyTo and addWeighted on the same images in the same run, and
// prints the ratios. Run: bench/toolkit_conversions/run
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "conversion_tools.h"

namespace {

constexpr int ROUNDS = 25;

// The best times of two pieces of work, measured in alternate rounds so that a busy moment of the
// machine falls on both.
template <typename Ours, typename Peer>
std::pair<double, double> bestMs(Ours&& ours, Peer&& peer) {
  double fastest[2] = {1e30, 1e30};
  auto time = [](auto& work, double& best) {
    auto start = std::chrono::steady_clock::now();
    work();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms < best) best = ms;
  };
  for (int i = 0; i < ROUNDS; i++) {
    time(ours, fastest[0]);
    time(peer, fastest[1]);
  }
  return {fastest[0], fastest[1]};
}

cv::Mat noise(int rows, int cols) {
  cv::Mat m(rows, cols, CV_8UC3);
  cv::randu(m, cv::Scalar::all(0), cv::Scalar::all(256));
  return m;
}

void row(const char* what, double ours, double peer, const char* peerName, double target) {
  std::printf("%-34s %8.3f ms  %-24s %8.3f ms  ratio %5.2f  (target %.1f)\n", what, ours, peerName, peer, ours / peer,
              target);
}

}  // namespace

int main() {
  // A 24-bit bitmap of odd width: 1921 × 3 bytes padded to 5764 per row.
  const int width = 1921, height = 1080;
  const int stride = ConversionTools::GetZelmBitmapAlignment(width, 3);
  std::vector<uint8_t> pixels(size_t(stride) * height), peerPixels(size_t(stride) * height);
  ObjBitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.bitsPerPixel = 24;
  bitmap.bytesPerPixel = 3;
  bitmap.bytesPerLine = stride;
  bitmap.pixels = pixels.data();
  cv::Mat source = noise(height, width);
  cv::Mat peerHeader(height, width, CV_8UC3, peerPixels.data(), size_t(stride));
  auto [copyOurs, copyPeer] =
      bestMs([&] { ConversionTools::MatToZelmBitmapRGB(source, &bitmap); }, [&] { source.copyTo(peerHeader); });
  if (pixels != peerPixels) {
    std::fprintf(stderr, "the two copies differ\n");
    return 1;
  }

  cv::Mat destination = noise(1080, 1920), peerDestination = destination.clone(), top = noise(1080, 1920);
  auto [blendOurs, blendPeer] = bestMs([&] { ConversionTools::Blend(destination, top, 0.5f); },
                                       [&] { cv::addWeighted(peerDestination, 0.5, top, 0.5, 0.0, peerDestination); });

  std::printf("OpenCV threads: %d\n", cv::getNumThreads());
  row("MatToZelmBitmapRGB 1921x1080 pad", copyOurs, copyPeer, "cv::Mat::copyTo", 1.1);
  row("Blend 3 channels 1920x1080", blendOurs, blendPeer, "cv::addWeighted", 1.2);
  return 0;
}
