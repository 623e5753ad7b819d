// The fiducial detector's settings and its pass: detect on the gray copy, hand the findings over.
#include "ar_detector.h"

#include "ar_manager.h"
#include "plugin_kernel.h"

ArDetector::ArDetector() {
  aruco::MarkerDetector::Params params;
  params.setDetectionMode(aruco::DM_NORMAL, 0.05f);
  params.setCornerRefinementMethod(aruco::CORNER_LINES);
  params.detectEnclosedMarkers = false;
  detector_.setParameters(params);
  detector_.setDictionary("ARUCO", 0.2f);
  StartThreading([this] { GoThread(); });
}

ArDetector::~ArDetector() { StopThreading(); }

void ArDetector::GoThread() {
  runLoop(*this, lastData_, [this](LASTDATA& data) { pass(data); }, "ArDetector::GoThread()");
}

void ArDetector::pass(LASTDATA& data) {
  if (data.grayImage.empty() || data.grayImage.type() != CV_8UC1) return;
  const aruco::CameraParameters& cp = data.cameraParam.Intrinsics();
  if (!cp.isValid()) return;
  std::vector<aruco::Marker> found;
  try {
    found = detector_.detect(data.grayImage, cp, -1, false);
  } catch (const cv::Exception& e) {
    ww->MMechostr(16, "ArDetector::GoThread() : detect > %s\n", e.what());
    found.clear();
  }
  ArManager::GetInstance()->updateFiducialMarkers(found, data);
}
