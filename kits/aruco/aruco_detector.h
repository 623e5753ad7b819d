// aruco::MarkerDetector: finds the markers of one dictionary in gray images, with the kit's
// detection settings, and computes their poses. The AR toolkit's fiducial detector runs one.
#pragma once

#include <string>
#include <vector>

#include <opencv2/aruco.hpp>

#include "aruco_camera.h"
#include "aruco_dictionary.h"
#include "aruco_marker.h"

namespace aruco {

enum DetectionMode { DM_NORMAL = 0 };
enum CornerRefinementMethod { CORNER_SUBPIX = 0, CORNER_LINES = 1, CORNER_NONE = 2 };

class MarkerDetector {
 public:
  struct Params {
    DetectionMode detectMode = DM_NORMAL;
    float minSize = 0.05f;  // the smallest marker side, as a fraction of the image's larger side
    CornerRefinementMethod cornerRefinementM = CORNER_LINES;
    bool detectEnclosedMarkers = false;
    void setDetectionMode(DetectionMode mode, float minMarkerSize);
    void setCornerRefinementMethod(CornerRefinementMethod method);
  };

  MarkerDetector();
  void setParameters(const Params& params);
  const Params& getParameters() const { return params_; }
  // Throws cv::Exception for a dictionary the kit does not hold.
  void setDictionary(const std::string& name, float errorCorrectionRate = 0);

  // The markers in the 8-bit gray image, corners in pixels. Intrinsics of another image size are
  // scaled to the image's first; with `markerSize` above 0 each marker's pose is computed too.
  std::vector<Marker> detect(const cv::Mat& gray, const CameraParameters& cp, float markerSize = -1,
                             bool setYPerpendicular = false) const;

 private:
  Params params_;
  Dictionary dictionary_;
  cv::Ptr<cv::aruco::DetectorParameters> settings_;
};

}  // namespace aruco
