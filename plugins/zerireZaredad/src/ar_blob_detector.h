// ArBlobDetector: finds spots in each stored frame with OpenCV's simple blob detector, on its own
// thread, and keeps the last frame's dots for the scripts. The AR natives make it through the AR
// manager, which owns it.
#pragma once

#include <mutex>
#include <vector>

#include <opencv2/features2d.hpp>

#include "ar_last_data.h"
#include "ar_thread.h"

// A blob's centre and diameter, in pixels of the camera frame.
struct BlobDot {
  float x, y, size;
};

class ArBlobDetector : public DetectorLoop, private didizuduzar::Thread {
 public:
  explicit ArBlobDetector(const cv::SimpleBlobDetector::Params& params);
  ~ArBlobDetector() override;

  // The dots of the last frame analysed, in the detector's order; empty before the first.
  std::vector<BlobDot> GetLastDotList();
  // The size of that frame (0 x 0 before the first): the coordinate space of the dots.
  cv::Size GetLastBufferSize();
  // One detection on a grey frame; an OpenCV error gives what was collected before it.
  std::vector<BlobDot> DetectBlobs(const cv::Mat& gray, const aruco::CameraParameters& intrinsics, bool mirror);
  // One pass over a frame record (the thread's step; tests call it directly).
  void pass(LASTDATA& data);

 private:
  cv::Ptr<cv::SimpleBlobDetector> detector_;
  LASTDATA lastData_;
  std::mutex dotMutex_;
  std::vector<BlobDot> dots_;
  cv::Size dotsSize_;
};
