// What the AR manager needs of the detectors it holds beside the fiducial one: the natural-feature
// detector keeps its own set of markers, the SLAM tracker draws its landmarks. The kinds' own
// classes derive from these; the picture, face and blob detectors need no more than DetectorLoop.
#pragma once

#include <opencv2/core.hpp>

#include "ar_thread.h"
#include "bt_maths.h"

class ArMarker;

class ArMarkerSetDetector : public DetectorLoop {
 public:
  // Under the detector's own lock; adding a marker twice or removing an absent one does nothing.
  virtual void AddMarker(ArMarker* marker) = 0;
  virtual void RemoveMarker(ArMarker* marker) = 0;
  // Its markers changed: the thread sets its tracking up again before its next detection.
  virtual void SetDirty() = 0;
};

// Its new-frame flag is the loop's `dirty`. The readouts answer what the manager answers without a
// tracker until the tracker has a pose.
class ArSlamTracker : public DetectorLoop {
 public:
  virtual void DrawLandmarks(cv::Mat frame) = 0;
  virtual Vector3 GetCameraPosition() { return {}; }
  virtual BtQuaternion GetCameraOrientation() { return {}; }
  virtual bool IsFound() { return false; }
  virtual void Reset() {}
};
