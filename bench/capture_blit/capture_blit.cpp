// Times _BLTcapture's work on a 640 × 480 camera frame, into a bitmap of the frame's size and into a
// 320 × 240 one, against cv::Mat::copyTo and cv::resize of the same frame into the same sizes, in
// the same run. The camera reads from a source that always has a frame; the time spent waiting for
// the grab thread to store the next one is left out. Run: bench/capture_blit/run
#include <opencv2/videoio.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "callback_table.h"
#include "camera_input.h"
#include "capture_natives.h"
#include "plugin_kernel.h"

namespace {

constexpr int ROUNDS = 200;
using Clock = std::chrono::steady_clock;

// A camera source that hands out the same frame at once on every read.
class ReadySource : public CaptureDevice {
 public:
  explicit ReadySource(cv::Mat frame) : frame_(std::move(frame)) {}
  bool open() override { return opened_ = true; }
  bool isOpened() const override { return opened_; }
  bool read(cv::Mat& frame) override {
    frame_.copyTo(frame);
    return true;
  }
  bool set(int, double) override { return false; }
  double get(int property) const override {
    if (property == cv::CAP_PROP_FRAME_WIDTH) return frame_.cols;
    if (property == cv::CAP_PROP_FRAME_HEIGHT) return frame_.rows;
    return 0;
  }
  void release() override { opened_ = false; }

 private:
  cv::Mat frame_;
  bool opened_ = false;
};

// The camera logs its size line; no machine runs here, so the line goes nowhere.
int dropLine(int, const char*, ...) { return 0; }

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Best {
  double hand = 1e30;   // UpdateImage and the blit
  double blit = 1e30;   // the blit alone
  double peer = 1e30;
};

// Best times over rounds that alternate ours and the peer's; a round without a new frame is not
// counted.
template <typename Peer>
Best measure(CameraInputOpenCV& camera, const ObjBitmap& bitmap, Peer&& peer) {
  Best best;
  for (int counted = 0; counted < ROUNDS;) {
    auto start = Clock::now();
    cv::Mat frame = camera.UpdateImage();
    if (frame.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    auto blitStart = Clock::now();
    blitFrame(frame, bitmap);
    best.blit = std::min(best.blit, msSince(blitStart));
    best.hand = std::min(best.hand, msSince(start));
    start = Clock::now();
    peer(frame);
    best.peer = std::min(best.peer, msSince(start));
    counted++;
  }
  return best;
}

ObjBitmap bitmapOver(std::vector<uint8_t>& pixels, int width, int height) {
  ObjBitmap b;
  b.width = width;
  b.height = height;
  b.bitsPerPixel = 24;
  b.bytesPerPixel = 3;
  b.bytesPerLine = ConversionTools::GetZelmBitmapAlignment(width, 3);
  pixels.assign(size_t(b.bytesPerLine) * height, 0);
  b.pixels = pixels.data();
  return b;
}

void row(const char* what, double ours, double peer, const char* peerName) {
  std::printf("%-40s %8.3f ms  %-14s %8.3f ms  ratio %5.2f  (target 1.1)\n", what, ours, peerName, peer, ours / peer);
}

}  // namespace

int main() {
  static CBmachine table{};
  table.MMechostr = dropLine;
  ww = &table;
  cv::Mat frame(480, 640, CV_8UC3);
  cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
  CameraInputOpenCV camera(0, std::make_unique<ReadySource>(frame));
  if (!camera.Initialize()) return 1;

  std::vector<uint8_t> fullPixels, smallPixels;
  ObjBitmap full = bitmapOver(fullPixels, 640, 480);
  ObjBitmap small = bitmapOver(smallPixels, 320, 240);
  cv::Mat fullPeer(480, 640, CV_8UC3), smallPeer(240, 320, CV_8UC3);

  Best same = measure(camera, full, [&](const cv::Mat& f) { f.copyTo(fullPeer); });
  Best scaled =
      measure(camera, small, [&](const cv::Mat& f) { cv::resize(f, smallPeer, smallPeer.size(), 0, 0, cv::INTER_LINEAR); });
  if (std::memcmp(fullPixels.data(), fullPeer.data, fullPixels.size()) != 0 ||
      std::memcmp(smallPixels.data(), smallPeer.data, smallPixels.size()) != 0) {
    std::fprintf(stderr, "the blits and OpenCV's copies differ\n");
    return 1;
  }
  std::printf("OpenCV threads: %d\n", cv::getNumThreads());
  row("blit 640x480 into 640x480", same.blit, same.peer, "copyTo");
  row("UpdateImage + blit 640x480 into 640x480", same.hand, same.peer, "copyTo");
  row("blit 640x480 into 320x240", scaled.blit, scaled.peer, "resize");
  row("UpdateImage + blit 640x480 into 320x240", scaled.hand, scaled.peer, "resize");
  return 0;
}
