// Device and file sources of the camera inputs (see camera_device.h).
#include "camera_device.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <opencv2/videoio.hpp>

#include "opencv_library.h"

namespace {

using Clock = std::chrono::steady_clock;

// A video device by index, with OpenCV choosing the backend.
class DeviceSource : public CaptureDevice {
 public:
  explicit DeviceSource(int index) : index_(index) {}
  bool open() override { return capture_ && capture_->open(index_, cv::CAP_ANY); }
  bool isOpened() const override { return capture_ && capture_->isOpened(); }
  bool read(cv::Mat& frame) override { return capture_ && capture_->read(frame); }
  bool set(int property, double value) override { return capture_ && capture_->set(property, value); }
  double get(int property) const override { return capture_ ? capture_->get(property) : 0; }
  void release() override {
    if (capture_) capture_->release();
  }

 private:
  int index_;
  std::unique_ptr<cv::VideoCapture> capture_ = makeVideoCapture();
};

// A video file that behaves like a device offering one size: frames come at the file's own rate,
// the first frame follows the last, and size requests are refused.
class FileSource : public CaptureDevice {
 public:
  explicit FileSource(std::string path) : path_(std::move(path)) {}

  bool open() override {
    if (!capture_ || !capture_->open(path_, cv::CAP_FFMPEG)) return false;
    opened_ = true;
    double fps = capture_->get(cv::CAP_PROP_FPS);
    if (!std::isfinite(fps) || fps <= 0 || fps > 1000) fps = 30;
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    due_ = Clock::now();
    return true;
  }
  // Asked on the VM thread while the grab thread may be reopening the file: kept apart from it.
  bool isOpened() const override { return opened_; }

  bool read(cv::Mat& frame) override {
    if (!opened_) return false;
    std::this_thread::sleep_until(due_);
    // The next frame is due a whole period after this one is read, as a device's would be: a slow
    // decode (a first read opening its codec) must not bring the next frame right behind it.
    const bool got = readLooping(frame);
    due_ = std::max(due_ + period_, Clock::now() + period_);
    return got;
  }

  bool set(int, double) override { return false; }
  double get(int property) const override { return capture_ ? capture_->get(property) : 0; }
  void release() override {
    opened_ = false;
    if (capture_) capture_->release();
  }

 private:
  // At the end the file starts again from its first frame.
  bool readLooping(cv::Mat& frame) {
    if (capture_->read(frame)) return true;
    capture_->release();
    return capture_->open(path_, cv::CAP_FFMPEG) && capture_->read(frame);
  }

  std::string path_;
  std::unique_ptr<cv::VideoCapture> capture_ = makeVideoCapture();
  std::atomic<bool> opened_{false};
  Clock::duration period_{};
  Clock::time_point due_{};
};

// The source of an index past the listed files.
class MissingSource : public CaptureDevice {
 public:
  bool open() override { return false; }
  bool isOpened() const override { return false; }
  bool read(cv::Mat&) override { return false; }
  bool set(int, double) override { return false; }
  double get(int) const override { return 0; }
  void release() override {}
};

}  // namespace

bool cameraFilesFromEnvironment(std::vector<std::string>& files) {
  files.clear();
  const char* list = std::getenv("ZELM_CAMERA_FILES");
  if (!list) return false;
  std::string text(list);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) files.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

std::unique_ptr<CaptureDevice> makeCaptureDevice(int index) {
  std::vector<std::string> files;
  if (!cameraFilesFromEnvironment(files)) return std::make_unique<DeviceSource>(index);
  if (index < 0 || size_t(index) >= files.size()) return std::make_unique<MissingSource>();
  return std::make_unique<FileSource>(files[size_t(index)]);
}
