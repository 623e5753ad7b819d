// The kit's marker detector on OpenCV's detectMarkers: its settings mapped onto OpenCV's detector
// parameters, and the found markers turned into kit markers.
#include "aruco_detector.h"

namespace aruco {

// Changes this record only; the detector's settings follow when the record is passed to
// setParameters.
void MarkerDetector::Params::setDetectionMode(DetectionMode mode, float minMarkerSize) {
  detectMode = mode;
  minSize = minMarkerSize;
}

void MarkerDetector::Params::setCornerRefinementMethod(CornerRefinementMethod method) { cornerRefinementM = method; }

// Both calls are needed before the first detect: one carries the defaults into settings_, where a
// minSize of 0.05 becomes a perimeter rate of 0.2, the other fills dictionary_.
MarkerDetector::MarkerDetector() : settings_(cv::aruco::DetectorParameters::create()) {
  setParameters(params_);
  setDictionary("ARUCO");
}

void MarkerDetector::setParameters(const Params& params) {
  params_ = params;
  // A marker of side s has perimeter 4 s.
  settings_->minMarkerPerimeterRate = 4.0 * params.minSize;
  // Indexed by CornerRefinementMethod, so the entries must stay in that enum's order: subpixel,
  // lines, none.
  static const int refinements[] = {cv::aruco::CORNER_REFINE_SUBPIX, cv::aruco::CORNER_REFINE_CONTOUR,
                                    cv::aruco::CORNER_REFINE_NONE};
  settings_->cornerRefinementMethod = refinements[params.cornerRefinementM];
}

void MarkerDetector::setDictionary(const std::string& name, float errorCorrectionRate) {
  // An unknown name throws here, which keeps the previous dictionary and error correction rate in
  // place.
  dictionary_ = Dictionary::loadPredefined(name);
  settings_->errorCorrectionRate = errorCorrectionRate;
}

std::vector<Marker> MarkerDetector::detect(const cv::Mat& gray, const CameraParameters& cp, float markerSize,
                                           bool setYPerpendicular) const {
  std::vector<std::vector<cv::Point2f>> corners;
  std::vector<int> ids;
  cv::aruco::detectMarkers(gray, dictionary_.codes, corners, ids, settings_);
  // A copy, because the scaling must not reach the caller's parameters.
  CameraParameters scaled(cp);
  if (markerSize > 0 && scaled.isValid() && scaled.CamSize != gray.size()) scaled.resize(gray.size());
  std::vector<Marker> found(ids.size());
  // ids[i] and corners[i] describe the same marker. With markerSize above 0, invalid parameters
  // make calculateExtrinsics throw as soon as one marker is found.
  for (size_t i = 0; i < ids.size(); i++) {
    found[i].assign(corners[i].begin(), corners[i].end());
    found[i].id = ids[i];
    if (markerSize > 0) found[i].calculateExtrinsics(markerSize, scaled, setYPerpendicular);
  }
  return found;
}

}  // namespace aruco
