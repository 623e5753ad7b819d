// Times the 2D plugin's bitmap kernels, BMP reader and blur on 1920 × 1080 images against plain
// loops, stb_image and OpenCV measured in the same run, and prints the ratios.
// Run: build/bench/bitmaps/bitmaps
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/best_time.h"
#include "bitmap.h"
#include "blit_kernels.h"
#include "callback_table.h"
#include "peers.h"
#include "plugin_files.h"
#include "plugin_kernel.h"
#ifdef ZELM_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Builds seeded noise images once, then times each kernel and its peer and hands both figures to
// row. The source, alpha and half-size images serve as inputs. dst is the shared target: a blit
// leaves its result there for the next step, and the plugin's blur runs on it last. Both BMP
// readers load the same temporary file before it is removed.
constexpr int W = 1920, H = 1080;
// 5760 bytes is a multiple of 4, so the rows need no padding and the buffer can go into the BMP
// file unchanged.
constexpr ptrdiff_t STRIDE = W * 3;
constexpr int ROUNDS = 7;

void row(const char* what, double ours, double peer, const char* peerName) {
  printf("%-34s %8.3f ms   %-22s %8.3f ms   ratio %.2f\n", what, ours, peerName, peer, ours / peer);
}

// Steps a linear congruential generator once per byte and keeps bits 16 to 23, because its low
// bits repeat quickly. The same seed gives the same image in every run.
std::vector<uint8_t> noise(size_t n, unsigned seed) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  return v;
}

}  // namespace

int main() {
  SCinitCBm(&wcb);
  ww = &wcb;
  std::vector<uint8_t> src = noise(size_t(STRIDE) * H, 1), dst(src.size()), alpha = noise(size_t(W) * H, 2);
  std::vector<uint8_t> half = noise(size_t(960 * 3) * 540, 3);

  row("_CPbitmap24 full size",
      bestMs(ROUNDS, [&] { classicBlit(dst.data(), src.data(), STRIDE, STRIDE, 0, 0, 0, 0, W, H, -1); }),
      bestMs(ROUNDS, [&] { peerCopy(dst.data(), src.data(), src.size()); }), "memcpy");
  row("_CPbitmap24 with a colour key",
      bestMs(ROUNDS, [&] { classicBlit(dst.data(), src.data(), STRIDE, STRIDE, 0, 0, 0, 0, W, H, 0x808080); }),
      bestMs(ROUNDS, [&] { peerKeyedCopy(dst.data(), src.data(), STRIDE, W, H, 0x808080); }), "compare-and-copy loop");
  row("_SCPbitmap 960 x 540 -> 1920 x 1080",
      bestMs(ROUNDS,
             [&] {
               // The end corners are the last pixels, (1919, 1079) and (959, 539), while
               // peerNearest takes full sizes.
               classicStretchBlit(dst.data(), half.data(), STRIDE, 960 * 3, 0, 0, W - 1, H - 1, 0, 0, 959, 539, -1);
             }),
      bestMs(ROUNDS, [&] { peerNearest(dst.data(), half.data(), STRIDE, 960 * 3, W, H, 960, 540); }),
      "nearest-neighbour loop");
  row("alphaBlit",
      bestMs(ROUNDS, [&] { alphaBlit(dst.data(), src.data(), alpha.data(), STRIDE, STRIDE, W, 0, 0, 0, 0, W, H, -1); }),
      bestMs(ROUNDS, [&] { peerBlend(dst.data(), src.data(), alpha.data(), STRIDE, W, W, H); }), "blend loop");

  // A 24-bit BMP of the noise, read by LoadBMP and by stb_image.
  std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/zelm_bench_bitmaps.bmp";
  {
    std::string file = "BM";
    // Appends the low n bytes of v, lowest first, as BMP fields need: put(1920, 4) gives 80 07 00
    // 00.
    auto put = [&](uint32_t v, int n) {
      for (int i = 0; i < n; i++) file.push_back(char(v >> (8 * i)));
    };
    // The pixels start at 54, after a 14-byte file header and a 40-byte info header, which the six
    // zero words below complete.
    put(uint32_t(54 + src.size()), 4), put(0, 4), put(54, 4), put(40, 4), put(W, 4), put(H, 4), put(1, 2), put(24, 2);
    for (int i = 0; i < 6; i++) put(0, 4);
    file.append(reinterpret_cast<const char*>(src.data()), src.size());
    std::string error;
    if (!zelm::writeFileAtomically(path, file, error)) return 1;
  }
  int32_t record[lib2d::BITMAP_RECORD_WORDS] = {};
  double ours = bestMs(ROUNDS, [&] {
    LoadBMP(path.c_str(), record, 24);
    // Freed in every round so that the images don't pile up; the timing includes this, as the
    // peer's includes peerFree.
    free(lib2d::readBitmapPointer(record, lib2d::BMREC_PIXELS));
  });
  double stb = bestMs(ROUNDS, [&] {
    int w, h;
    peerFree(peerLoad(path.c_str(), &w, &h));
  });
  row("_LDbitmap of a 24-bit BMP", ours, stb, "stbi_load");
  remove(path.c_str());

  lib2d::BitmapFields f;
  f.width = W, f.height = H, f.bitsPerPixel = 24, f.bytesPerPixel = 3, f.bytesPerLine = int32_t(STRIDE);
  f.pixels = dst.data();
  double blur = bestMs(ROUNDS, [&] { gauss_iir(f, 0, 0, W, H, 8, 8); });
#ifdef ZELM_BENCH_OPENCV
  // Comes to about 2.70; the zero cv::Size below makes OpenCV derive the kernel size from it.
  double sigma = std::sqrt(81.0 / 11.082527090316852);
  cv::Mat in(H, W, CV_8UC3, src.data()), out;
  row("_BLURbitmap radius 8 (reference)", blur,
      bestMs(ROUNDS, [&] { cv::GaussianBlur(in, out, cv::Size(0, 0), sigma); }), "cv::GaussianBlur");
#else
  printf("%-34s %8.3f ms   (OpenCV not found)\n", "_BLURbitmap radius 8", blur);
#endif
  return 0;
}
