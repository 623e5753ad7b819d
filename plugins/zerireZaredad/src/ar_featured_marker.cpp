// The picture marker: training from the picture and from registered zones, detection by feature
// matching, following by optical flow, and the rectified view.
#include "ar_featured_marker.h"

#include <algorithm>
#include <cmath>

#include <opencv2/flann.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "plugin_kernel.h"

namespace {

const cv::Size kFlowWindow(41, 41);
const int kFlowLevels = 8;
const float kFlowMaxError = 150.f;
const unsigned int kFaceDetail = 400;

cv::Mat toGray(const cv::Mat& image) {
  cv::Mat gray;
  if (image.empty() || image.depth() != CV_8U) return gray;
  switch (image.channels()) {
    case 1: gray = image.clone(); break;
    case 3: cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY); break;
    case 4: cv::cvtColor(image, gray, cv::COLOR_BGRA2GRAY); break;
    default: break;
  }
  return gray;
}

}  // namespace

void fitLongerSideTo1024(cv::Mat& picture) {
  if (picture.empty()) return;
  cv::Size size;
  if (picture.cols > picture.rows)
    size = cv::Size(1024, static_cast<int>(static_cast<float>(picture.rows) * 1024.f / picture.cols));
  else
    size = cv::Size(static_cast<int>(static_cast<float>(picture.cols) * 1024.f / picture.rows), 1024);
  cv::resize(picture, picture, cv::Size(std::max(size.width, 1), std::max(size.height, 1)), 0, 0, cv::INTER_CUBIC);
}

cv::Rect zoneInFrame(const cv::Rect& zone, cv::Size frame, cv::Size reference) {
  float xs = static_cast<float>(frame.width) / reference.width;
  float ys = static_cast<float>(frame.height) / reference.height;
  return cv::Rect(static_cast<int>(zone.x * xs), static_cast<int>(zone.y * ys), static_cast<int>(zone.width * xs),
                  static_cast<int>(zone.height * ys));
}

ArFeaturedMarker::ArFeaturedMarker(const cv::Mat& image, unsigned int markerId, float size, unsigned int detailLevel)
    : ArMarker(markerId, size, MARKER_PICTURE), picture_(toGray(image)), detailLevel_(detailLevel) {
  commonSetUp();
}

ArFeaturedMarker::ArFeaturedMarker(const std::string& path, unsigned int markerId, float size,
                                   unsigned int detailLevel)
    : ArMarker(markerId, size, MARKER_PICTURE), sourcePath_(path), detailLevel_(detailLevel) {
  picture_ = cv::imread(path, cv::IMREAD_GRAYSCALE);
  commonSetUp();
}

ArFeaturedMarker::ArFeaturedMarker(unsigned int markerId, float size)
    : ArMarker(markerId, size, MARKER_FACE), detailLevel_(kFaceDetail) {
  commonSetUp();
}

void ArFeaturedMarker::commonSetUp() {
  // A level of 0 would make the detector's threshold infinite.
  if (detailLevel_ == 0) detailLevel_ = 1;
  frameDetector_.reset();
  matcher_.reset();
  tracking_ = false;
  zoneRequested_ = false;
  minMatches = 6;
  ransacThreshold = 8.0;
  cornerFilter_.smoothing = 0.2f;
  cornerFilter_.correction = 0.2f;
  cornerFilter_.prediction = 0.2f;
  cornerFilter_.jitterRadius = 25.f;
  cornerFilter_.maxDeviationRadius = 35.f;
  cornerFilter_.Reset();
  if (picture_.empty()) return;
  fitLongerSideTo1024(picture_);
  initTrackingPicture();
}

void ArFeaturedMarker::SetTrackedImage(const cv::Mat& image) {
  picture_ = image.clone();
  if (picture_.empty()) return;
  cv::resize(picture_, picture_, cv::Size(picture_.cols * 2, picture_.rows * 2), 0, 0, cv::INTER_CUBIC);
  initTrackingPicture();
}

void ArFeaturedMarker::fillMask() {
  // A mask still to be drawn would have been made at its size first.
  if (maskPending_) detectionMask_.create(maskSize_, CV_8U);
  maskPending_ = false;
  if (!detectionMask_.empty()) detectionMask_.setTo(255);
}

const cv::Mat& ArFeaturedMarker::DetectionMask() {
  drawMask();
  return detectionMask_;
}

bool ArFeaturedMarker::initTrackingPicture() {
  robustMatcher_.reset();
  frameDetector_.reset();
  matcher_.reset();
  fillMask();
  float w = static_cast<float>(picture_.cols), h = static_cast<float>(picture_.rows);
  pictureCorners_ = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  matcher_ = std::make_shared<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::LshIndexParams>(6, 12, 1),
                                                     cv::makePtr<cv::flann::SearchParams>(50, 0, true));
  robustMatcher_ = std::make_unique<RobustMatcher>();
  robustMatcher_->matcher = matcher_;
  return trainMatcher();
}

bool ArFeaturedMarker::trainMatcher() {
  matcher_->clear();
  trainKeypoints_.clear();
  frameDetector_.reset();
  float threshold = 0.003f / (static_cast<float>(detailLevel_) / 100.f);
  frameDetector_ = cv::AKAZE::create(cv::AKAZE::DESCRIPTOR_MLDB, 0, 3, threshold, 1, 1, cv::KAZE::DIFF_PM_G2);
  robustMatcher_->frameDetector = frameDetector_;
  robustMatcher_->trainDetector =
      cv::AKAZE::create(cv::AKAZE::DESCRIPTOR_MLDB, 0, 3, threshold, 32, 4, cv::KAZE::DIFF_PM_G2);
  robustMatcher_->addTrainData(picture_, trainKeypoints_);
  return trainKeypoints_.size() >= 50;
}

bool ArFeaturedMarker::RegisterNextFrame(cv::Point origin, cv::Size size) {
  if (size.width < 2 || size.height < 2) return false;
  std::lock_guard<std::mutex> hold(zoneMutex_);
  zone_ = cv::Rect(origin, size);
  zoneRequested_ = true;
  return true;
}

bool ArFeaturedMarker::ZoneRequested() {
  std::lock_guard<std::mutex> hold(zoneMutex_);
  return zoneRequested_;
}

bool ArFeaturedMarker::GetWarpedMarker(cv::Mat& view) {
  cv::Mat source, H;
  cv::Size size;
  unsigned long serial;
  {
    std::lock_guard<std::mutex> hold(warpMutex_);
    if (!warpedPicture_.empty()) {
      view = warpedPicture_.clone();
      return true;
    }
    if (keptView_.empty()) return false;
    source = keptView_;
    H = viewHomography_;
    size = warpSize_;
    serial = warpSerial_;
  }
  // Warped outside the lock, so a detection storing its frame meanwhile does not wait for it.
  cv::Mat warped;
  try {
    cv::warpPerspective(source, warped, H, size, cv::INTER_CUBIC | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                        cv::Scalar());
  } catch (const cv::Exception&) {
    return false;
  }
  std::lock_guard<std::mutex> hold(warpMutex_);
  if (serial == warpSerial_) warpedPicture_ = warped;
  view = warped.clone();
  return true;
}

void ArFeaturedMarker::resetFollowing(cv::Size frameSize) {
  previousPyramid_.clear();
  pyramidOfThisFrame_ = false;
  framePoints_.clear();
  referencePoints_.clear();
  detectionMask_ = cv::Mat(frameSize, CV_8U, cv::Scalar(255));
  maskPending_ = false;
  cornerFilter_.Reset();
}

// Each attempt converts the zone as it was registered; a zone cut down to nothing by the frame's
// edges is dropped, so it is reported once and not retried for ever.
void ArFeaturedMarker::learnZone(const cv::Mat& frame, cv::Size referenceSize) {
  cv::Rect registered;
  {
    std::lock_guard<std::mutex> hold(zoneMutex_);
    registered = zone_;
  }
  auto settle = [&](bool done) {
    std::lock_guard<std::mutex> hold(zoneMutex_);
    // A zone registered meanwhile stays pending for the next frame.
    if (done && zone_ == registered) zoneRequested_ = false;
  };
  cv::Rect cut = zoneInFrame(registered, frame.size(), referenceSize) & cv::Rect(0, 0, frame.cols, frame.rows);
  if (cut.width < 1 || cut.height < 1) {
    ww->MMechostr(16, "detectFeatured : failed to set the current frame as marker.\n");
    settle(true);
    return;
  }
  try {
    cv::Mat view = frame(cut).clone();
    fitLongerSideTo1024(view);
    settle(robustMatcher_ && robustMatcher_->addTrainData(view, trainKeypoints_));
  } catch (const std::exception&) {
    ww->MMechostr(16, "detectFeatured : failed to set the current frame as marker.\n");
  }
}

bool ArFeaturedMarker::detectFeatured(const cv::Mat& frame, const cv::Mat& view, cv::Size referenceSize) {
  pyramidOfThisFrame_ = false;
  bool zonePending = ZoneRequested();
  if (frame.size() != lastFrameSize_ || zonePending) resetFollowing(frame.size());
  lastFrameSize_ = frame.size();
  if (zonePending && referenceSize.width > 0 && referenceSize.height > 0 && !frame.empty())
    learnZone(frame, referenceSize);
  if (frame.empty() || picture_.empty()) return false;

  if (tracking_) {
    try {
      std::vector<cv::Point2f> followedReference, followedFrame;
      tracking_ = detectMotionFlow(frame, view, referencePoints_, framePoints_, followedReference, followedFrame) &&
                  !followedReference.empty() && !followedFrame.empty();
      cv::Mat H;
      if (tracking_) tracking_ = GetHomography(followedReference, followedFrame, H);
      if (tracking_) {
        tracking_ = GetCorners(H);
        // Every reference point comes back through H, so the followed set does not shrink.
        cv::perspectiveTransform(referencePoints_, framePoints_, H);
      }
    } catch (const std::exception&) {
      tracking_ = false;
    }
    if (tracking_) return true;
  }

  tracking_ = detect(frame, view);
  if (!tracking_) {
    previousPyramid_.clear();
    pyramidOfThisFrame_ = false;
    framePoints_.clear();
    referencePoints_.clear();
    fillMask();
    cornerFilter_.Reset();
  }
  return tracking_;
}

bool ArFeaturedMarker::detect(const cv::Mat& frame, const cv::Mat& view) {
  if (!robustMatcher_) return false;
  drawMask();
  if (detectionMask_.empty() || detectionMask_.size() != frame.size())
    detectionMask_ = cv::Mat(frame.size(), CV_8U, cv::Scalar(255));
  try {
    std::vector<cv::DMatch> matches;
    std::vector<cv::KeyPoint> frameKeypoints;
    robustMatcher_->fastRobustMatch(frame, matches, frameKeypoints, detectionMask_);
    std::vector<cv::Point2f> picturePoints, framePoints;
    if (!GetPointsFromMatches(frameKeypoints, trainKeypoints_, matches, picturePoints, framePoints)) return false;
    framePoints_ = framePoints;
    referencePoints_ = picturePoints;
    cv::Mat H;
    if (!GetHomography(picturePoints, framePoints, H) || !GetCorners(H)) return false;
    // A following attempt that failed on this frame has already built its pyramid.
    if (!pyramidOfThisFrame_) {
      previousPyramid_.clear();
      std::vector<cv::Point2f> unusedReference, unusedNext;
      detectMotionFlow(frame, view, {}, {}, unusedReference, unusedNext);
    }
    keepView(frame, view, H);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// H is in the searched frame's pixels; the view may be larger (the camera's own size), so H is
// scaled to it. Only the frame is copied here: the bicubic warp at the picture's size costs about as
// much as the detection itself, and only a script asking for the view needs it.
void ArFeaturedMarker::keepView(const cv::Mat& frame, const cv::Mat& view, const cv::Mat& H) {
  if (view.empty()) return;
  cv::Mat scale = (cv::Mat_<double>(3, 3) << static_cast<double>(view.cols) / frame.cols, 0, 0, 0,
                   static_cast<double>(view.rows) / frame.rows, 0, 0, 0, 1);
  cv::Mat toView = scale * H;
  // A buffer a warp in progress still reads is left to it (the count read atomically: that warp
  // lets it go on the VM thread).
  if (spareView_.u && CV_XADD(&spareView_.u->refcount, 0) > 1) spareView_.release();
  view.copyTo(spareView_);
  std::lock_guard<std::mutex> hold(warpMutex_);
  std::swap(spareView_, keptView_);
  viewHomography_ = toView;
  warpSize_ = picture_.size();
  warpedPicture_.release();
  warpSerial_++;
}

bool ArFeaturedMarker::detectMotionFlow(const cv::Mat& frame, const cv::Mat&,
                                        const std::vector<cv::Point2f>& referencePoints,
                                        const std::vector<cv::Point2f>& previousPoints,
                                        std::vector<cv::Point2f>& outReference, std::vector<cv::Point2f>& outNext) {
  try {
    // Without derivatives: the flow needs those of the previous frame only, and computes them
    // itself, with the same values; stored with each pyramid they would be made for every frame,
    // a detection's and a lost one's too, at more than twice the cost of the pyramid itself.
    cv::buildOpticalFlowPyramid(frame, nextPyramid_, kFlowWindow, kFlowLevels, false, cv::BORDER_REFLECT_101,
                                cv::BORDER_CONSTANT, true);
    if (previousPoints.empty() || previousPyramid_.empty()) {
      std::swap(previousPyramid_, nextPyramid_);
      pyramidOfThisFrame_ = true;
      return false;
    }
    std::vector<cv::Point2f> next;
    std::vector<uchar> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(previousPyramid_, nextPyramid_, previousPoints, next, status, error, kFlowWindow,
                             kFlowLevels, cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 200, 0.02),
                             256, 0.001);
    std::swap(previousPyramid_, nextPyramid_);
    pyramidOfThisFrame_ = true;
    size_t n = std::min({referencePoints.size(), previousPoints.size(), next.size(), status.size(), error.size()});
    for (size_t i = 0; i < n; i++)
      if (status[i] == 1 && error[i] < kFlowMaxError) {
        outReference.push_back(referencePoints[i]);
        outNext.push_back(next[i]);
      }
    return static_cast<int>(outReference.size()) >= minMatches;
  } catch (const cv::Exception&) {
    return false;
  }
}

bool ArFeaturedMarker::GetPointsFromMatches(const std::vector<cv::KeyPoint>& queryKeypoints,
                                            const std::vector<cv::KeyPoint>& trainKeypoints,
                                            const std::vector<cv::DMatch>& matches,
                                            std::vector<cv::Point2f>& trainPoints,
                                            std::vector<cv::Point2f>& queryPoints) const {
  if (static_cast<int>(matches.size()) < minMatches) return false;
  for (const cv::DMatch& m : matches) {
    // Indexes come from the matcher; one that does not name a keypoint is skipped, not followed.
    if (m.queryIdx < 0 || m.trainIdx < 0 || static_cast<size_t>(m.queryIdx) >= queryKeypoints.size() ||
        static_cast<size_t>(m.trainIdx) >= trainKeypoints.size())
      continue;
    trainPoints.push_back(trainKeypoints[static_cast<size_t>(m.trainIdx)].pt);
    queryPoints.push_back(queryKeypoints[static_cast<size_t>(m.queryIdx)].pt);
  }
  return true;
}
