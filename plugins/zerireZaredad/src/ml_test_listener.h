// What the classifier tests share: a listener that records trainings, detections and log lines
// (and lets a test wait for them), a clock the test moves by hand, and gesture points.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "neural_network.h"

class MlRecorder : public MlListener {
 public:
  void trainingFinished(NeuralNetwork&) override {
    std::lock_guard<std::mutex> l(lock_);
    trainings_++;
    changed_.notify_all();
  }
  void detected(NeuralNetwork&, const std::string& name) override {
    std::lock_guard<std::mutex> l(lock_);
    names_.push_back(name);
    changed_.notify_all();
  }
  void log(const std::string& line) override {
    std::lock_guard<std::mutex> l(lock_);
    lines_.push_back(line);
    changed_.notify_all();
  }
  // Waits (at most `ms`) until `count` trainings finished.
  bool waitTrainings(int count, int ms = 10000) {
    std::unique_lock<std::mutex> l(lock_);
    return changed_.wait_for(l, std::chrono::milliseconds(ms), [&] { return trainings_ >= count; });
  }
  bool waitDetections(size_t count, int ms = 10000) {
    std::unique_lock<std::mutex> l(lock_);
    return changed_.wait_for(l, std::chrono::milliseconds(ms), [&] { return names_.size() >= count; });
  }
  bool waitLine(const std::string& line, int ms = 10000) {
    std::unique_lock<std::mutex> l(lock_);
    return changed_.wait_for(l, std::chrono::milliseconds(ms), [&] {
      for (const std::string& s : lines_) {
        if (s == line) return true;
      }
      return false;
    });
  }
  int trainings() {
    std::lock_guard<std::mutex> l(lock_);
    return trainings_;
  }
  std::vector<std::string> names() {
    std::lock_guard<std::mutex> l(lock_);
    return names_;
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> l(lock_);
    return lines_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int trainings_ = 0;
  std::vector<std::string> names_;
  std::vector<std::string> lines_;
};

// A classifier on a clock that moves only when the test says so.
struct MlBench {
  explicit MlBench(int32_t sampleSize, float threshold = 0.79999995f, MlMode mode = ML_MODE_POSITION, MlType type = 0,
                   int32_t start = 1000) {
    now = std::make_shared<std::atomic<int32_t>>(start);
    auto owned = std::make_unique<MlRecorder>();
    recorder = owned.get();
    auto clock = now;
    network = std::make_unique<NeuralNetwork>(sampleSize, threshold, mode, type, std::move(owned),
                                              [clock] { return clock->load(); });
  }
  void advance(int32_t ms) { *now += ms; }
  // Adds one training call of `points` under `name`, `step` ms after the previous one.
  void train(const std::vector<cv::Point3d>& points, const std::string& name, int32_t step = 40) {
    advance(step);
    network->AddTrainingData(points, name);
  }
  void detect(const std::vector<cv::Point3d>& points, int32_t step = 40) {
    advance(step);
    network->AddDetectionData(points);
  }
  // Waits (boundedly) until a training started by the test has ended; the state it ended in.
  TrainingState settle() {
    for (int i = 0; i < 2000 && network->GetTrainingState() == ML_TRAINING; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return network->GetTrainingState();
  }
  std::shared_ptr<std::atomic<int32_t>> now;
  MlRecorder* recorder = nullptr;
  std::unique_ptr<NeuralNetwork> network;
};

// `count` points along a stroke from `from` in steps of `step`, shifted by `offset` on y.
inline std::vector<cv::Point3d> stroke(size_t count, cv::Point3d from, cv::Point3d step, double offset = 0) {
  std::vector<cv::Point3d> points;
  for (size_t i = 0; i < count; i++) points.push_back(from + step * static_cast<double>(i) + cv::Point3d(0, offset, 0));
  return points;
}
