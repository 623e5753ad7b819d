// The blob detector's thread and pass: the dots of each valid frame replace the last ones, with the
// frame's size, under one lock.
#include "ar_blob_detector.h"

ArBlobDetector::ArBlobDetector(const cv::SimpleBlobDetector::Params& params)
    : detector_(cv::SimpleBlobDetector::create(params)) {
  StartThreading([this] { runLoop(*this, lastData_, [this](LASTDATA& data) { pass(data); }, "ArBlobDetector::GoThread()"); });
}

ArBlobDetector::~ArBlobDetector() { StopThreading(); }

std::vector<BlobDot> ArBlobDetector::GetLastDotList() {
  std::lock_guard<std::mutex> hold(dotMutex_);
  return dots_;
}

cv::Size ArBlobDetector::GetLastBufferSize() {
  std::lock_guard<std::mutex> hold(dotMutex_);
  return dotsSize_;
}

std::vector<BlobDot> ArBlobDetector::DetectBlobs(const cv::Mat& gray, const aruco::CameraParameters&, bool) {
  std::vector<BlobDot> dots;
  try {
    std::vector<cv::KeyPoint> keypoints;
    detector_->detect(gray, keypoints, cv::noArray());
    dots.reserve(keypoints.size());
    for (const cv::KeyPoint& k : keypoints) dots.push_back({k.pt.x, k.pt.y, k.size});
  } catch (const cv::Exception&) {
    // A frame OpenCV cannot analyse counts as one without blobs.
  }
  return dots;
}

void ArBlobDetector::pass(LASTDATA& data) {
  if (data.grayImage.empty() || data.grayImage.type() != CV_8UC1) return;
  const aruco::CameraParameters& intrinsics = data.cameraParam.Intrinsics();
  if (!intrinsics.isValid()) return;
  std::vector<BlobDot> found = DetectBlobs(data.grayImage, intrinsics, data.mirror);
  std::lock_guard<std::mutex> hold(dotMutex_);
  dots_ = std::move(found);
  dotsSize_ = data.grayImage.size();
}
