// ArManager: the AR toolkit's singleton. It owns the marker registry and the detectors, stores each
// frame a script hands it for the detector threads, draws the markers' overlays and applies the
// fiducial detector's findings. The AR natives call it on the VM thread.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include <boost/thread/shared_mutex.hpp>
#include <opencv2/core.hpp>

#include "ar_camera_param.h"
#include "ar_detector.h"
#include "ar_last_data.h"
#include "ar_marker.h"

class ArManager {
 public:
  static ArManager* GetInstance();
  static void Kill();
  // The singleton, or null before the toolkit's load and after its unload.
  static ArManager* Existing() { return _singleton; }

  // Stores the frame for the detectors (a frame of another size than the camera's, an empty one, or
  // no detector at all: nothing happens), then draws the visible markers' overlays into `frame`.
  void UpdateMarkers(cv::Mat frame, ArCameraParam& camParam, bool mirror, bool drawMarkers);
  // A deep copy of the stored frame record.
  void GetLastData(LASTDATA& out);
  // One result of the fiducial detector: the registered fiducial markers follow it.
  void updateFiducialMarkers(const std::vector<aruco::Marker>& detected, const LASTDATA& data);

  ArMarker* AddMarker(int id, float size);
  // Deletes a registered marker; the kinds' detectors go with the last marker.
  void RemoveMarker(ArMarker* marker);
  // One more than the larger of 1024 and the highest registered id.
  unsigned int CalcNewID();

  void Pause();
  void Resume();

  // Writer-preferring: walks hold it shared, adding and removing exclusive; never taken twice by
  // one thread.
  boost::shared_mutex markersMutex;
  std::set<ArMarker*> markers;

  // For tests: the fiducial detector, or null.
  ArDetector* fiducialDetector() const { return arDetector_.get(); }

 private:
  ArManager() = default;
  ~ArManager();
  unsigned int newIdLocked() const;

  static ArManager* _singleton;
  boost::shared_mutex lastDataMutex_;
  std::unique_ptr<ArDetector> arDetector_;
  LASTDATA lastData_;
};
