// The fiducial detector's settings and its pass: detect on the gray copy, hand the findings over.
#include "ar_detector.h"

#include "ar_manager.h"

ArDetector::ArDetector(Detect detect) : detect_(std::move(detect)) {
  aruco::MarkerDetector::Params params;
  params.setDetectionMode(aruco::DM_NORMAL, 0.05f);
  params.setCornerRefinementMethod(aruco::CORNER_LINES);
  params.detectEnclosedMarkers = false;
  detector_.setParameters(params);
  detector_.setDictionary("ARUCO", 0.2f);
  if (!detect_)
    detect_ = [this](const cv::Mat& gray, const aruco::CameraParameters& cp) {
      return detector_.detect(gray, cp, -1, false);
    };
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
    found = detect_(data.grayImage, cp);
  } catch (const cv::Exception& e) {
    // Seen as a frame without markers, so none stays visible on a camera that fails.
    reportError("ArDetector::GoThread()", std::string("detect > ") + e.what());
    found.clear();
  }
  ArManager::GetInstance()->updateFiducialMarkers(found, data);
}
