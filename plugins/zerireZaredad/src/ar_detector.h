// ArDetector: the fiducial detector. Its thread finds the ArUco markers in each new stored frame and
// hands them to the AR manager, which poses the registered fiducial markers. The manager creates it
// with the first fiducial marker.
#pragma once

#include "ar_last_data.h"
#include "ar_thread.h"
#include "aruco_detector.h"

class ArDetector : public DetectorLoop, private didizuduzar::Thread {
 public:
  ArDetector();
  ~ArDetector();

 private:
  void GoThread();
  void pass(LASTDATA& data);

  aruco::MarkerDetector detector_;
  LASTDATA lastData_;
};
