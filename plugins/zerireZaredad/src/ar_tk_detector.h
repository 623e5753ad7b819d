// ArTkDetector: the natural-feature markers' detector. Its thread scales and equalises each stored
// frame, lets the tracked markers follow themselves, hands every marker the frame for zone capture,
// and starts a KPM recognition pass on a thread of its own when some marker is not tracked. The AR
// manager makes it with the first natural-feature marker and deletes it with the last marker.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "ar2_tracking.h"
#include "ar_detector_slots.h"
#include "ar_last_data.h"
#include "kpm.h"

class ArTkMarker;

class ArTkDetector : public ArMarkerSetDetector, private didizuduzar::Thread {
 public:
  // The most pages a KPM pass skips.
  static constexpr int MAX_SKIP_PAGES = 1024;

  ArTkDetector();
  ~ArTkDetector() override;

  void AddMarker(ArMarker* marker) override;
  void RemoveMarker(ArMarker* marker) override;
  void SetDirty() override { rebuild_.store(true); }

  // The scale and camera table for frames of the camera's size.
  void BuildCameraParam(const ArCameraParam& cameraParam);
  // Both kit handles and the merged reference data of the trained markers; under the marker lock.
  void InitDetector();
  // The KPM thread's body.
  void NFTDetect();
  // One pass over a frame record (the thread's step).
  void pass(LASTDATA& data);

  // Read by the tests.
  float Scale();
  // The camera of the table, or a record of size 0 before the first rebuild.
  ARParam CameraTable();
  bool KpmBusy();
  cv::Mat KpmImage();
  std::vector<int> SkipPages();
  int KpmPasses() const { return kpmPasses_.load(); }
  int Rebuilds() const { return rebuilds_.load(); }

 private:
  void startKpm(const LASTDATA& data, const cv::Mat& grey);
  void joinKpm();

  LASTDATA frame_;
  std::recursive_mutex markerMutex_;
  std::mutex handleMutex_;
  std::set<ArTkMarker*> markers_;
  KpmHandle* kpmHandle_ = nullptr;
  AR2HandleT* ar2Handle_ = nullptr;
  ARParamLT* cameraTable_ = nullptr;
  int skipPages_[MAX_SKIP_PAGES] = {};
  int skipCount_ = 0;
  cv::Mat kpmImage_;
  cv::Mat kpmFrame_;
  float scale_ = 1.0f;
  ArCameraParam kpmCamera_;
  bool kpmMirror_ = false;
  std::atomic<bool> rebuild_{false};
  bool kpmBusy_ = false;
  std::thread kpmThread_;
  std::atomic<int> kpmPasses_{0};
  std::atomic<int> rebuilds_{0};
};
