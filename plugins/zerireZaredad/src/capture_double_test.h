// A capture double for the camera tests: a source whose reads take frames (or failures) that the
// test hands it, block until there is one, and report what the camera asked of them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <opencv2/videoio.hpp>

#include "camera_device.h"

struct DoubleState {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<cv::Mat> steps;  // an empty matrix is a failed read
  bool ended = false;         // reads fail at once from now on
  bool opens = true;
  bool opened = false;
  cv::Size size{640, 480};
  std::vector<std::pair<int, double>> asked;
  std::atomic<int> reads{0};
  std::atomic<bool> inRead{false};
  bool destroyedDuringRead = false;

  void push(const cv::Mat& step) {
    std::lock_guard<std::mutex> hold(lock);
    steps.push_back(step);
    changed.notify_all();
  }
  void end() {
    std::lock_guard<std::mutex> hold(lock);
    ended = true;
    changed.notify_all();
  }
};

class CaptureDouble : public CaptureDevice {
 public:
  explicit CaptureDouble(std::shared_ptr<DoubleState> state) : state_(std::move(state)) {}
  ~CaptureDouble() override { state_->destroyedDuringRead = state_->inRead; }

  bool open() override { return state_->opened = state_->opens; }
  bool isOpened() const override { return state_->opened; }
  bool read(cv::Mat& frame) override {
    std::unique_lock<std::mutex> hold(state_->lock);
    state_->inRead = true;
    state_->reads++;
    state_->changed.wait(hold, [&] { return state_->ended || !state_->steps.empty(); });
    bool good = false;
    if (!state_->steps.empty()) {
      cv::Mat step = state_->steps.front();
      state_->steps.pop_front();
      good = !step.empty();
      if (good) step.copyTo(frame);
    }
    state_->inRead = false;
    return good;
  }
  bool set(int property, double value) override {
    state_->asked.emplace_back(property, value);
    return false;
  }
  double get(int property) const override {
    if (property == cv::CAP_PROP_FRAME_WIDTH) return state_->size.width;
    if (property == cv::CAP_PROP_FRAME_HEIGHT) return state_->size.height;
    return 0;
  }
  void release() override { state_->opened = false; }

 private:
  std::shared_ptr<DoubleState> state_;
};

// Polls `condition` for at most five seconds.
inline bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 2500; i++) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

inline cv::Mat filled(int width, int height, int value) { return cv::Mat(height, width, CV_8UC3, cv::Scalar::all(value)); }
