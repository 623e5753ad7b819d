// ArDetector: the fiducial detector. Its thread finds the ArUco markers in each new stored frame and
// hands them to the AR manager, which poses the registered fiducial markers. The manager creates it
// with the first fiducial marker.
#pragma once

#include <functional>
#include <vector>

#include "ar_last_data.h"
#include "ar_thread.h"
#include "aruco_detector.h"

class ArDetector : public DetectorLoop, private didizuduzar::Thread {
 public:
  // The finding of one gray frame; tests give their own to slow a pass down or make it fail.
  using Detect = std::function<std::vector<aruco::Marker>(const cv::Mat& gray, const aruco::CameraParameters&)>;

  // Without `detect`, the kit's detector set up for the "ARUCO" dictionary finds the markers.
  explicit ArDetector(Detect detect = nullptr);
  ~ArDetector() override;

 private:
  void GoThread();
  void pass(LASTDATA& data);

  aruco::MarkerDetector detector_;
  Detect detect_;
  LASTDATA lastData_;
};
