// ArFaceDetector: the face markers' detector. For each new stored frame its thread fits the grey
// copy to 640 x 480, finds faces with OpenCV's LBP cascade while some face marker is free, hands each
// new face to a free marker and lets every face marker follow its own. The AR manager makes it with
// the first face marker.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <opencv2/objdetect.hpp>

#include "ar_face_marker.h"
#include "ar_last_data.h"
#include "ar_thread.h"
#include "kits/lazy_library/opencv_objdetect_library.h"

class ArFaceDetector : public DetectorLoop, private didizuduzar::Thread {
 public:
  static constexpr const char* CASCADE_FILE = "plugins/diruri/lbpcascade_frontalface.xml";

  // The cascade from `cascadePath`; when empty, CASCADE_FILE beside the program, else relative to
  // the working directory. A cascade that cannot be loaded is logged once; no face is then found.
  explicit ArFaceDetector(const std::string& cascadePath = "");
  ~ArFaceDetector() override;

  bool HasCascade() const;
  // How many frames the classifier searched (read by tests).
  size_t ClassifierRuns() const { return classifierRuns_.load(); }
  // Finds the faces of the fitted grey frame and gives each face no marker follows to the first free
  // marker; answers the faces found, in the classifier's order.
  std::vector<cv::Rect> DetectFaces(const cv::Mat& gray, const std::vector<ArFaceMarker*>& faceMarkers,
                                    const aruco::CameraParameters& intrinsics, bool mirror);
  // One pass over a frame record (the thread's step; tests call it directly).
  void pass(LASTDATA& data);

 private:
  // Null when OpenCV's object-detection library cannot be loaded.
  CascadeClassifierPtr cascade_;
  std::atomic<size_t> classifierRuns_{0};
  LASTDATA lastData_;
};

// True when the tracking marker's corners show it already follows `face`: a corner within the face
// grown by 20 pixels, or a corner of the face inside the box of the marker's corners 0 and 2.
bool followsFace(ArFaceMarker& marker, const cv::Rect& face);
