// KPM matching of a frame: its strongest key points described, matched to each page's points by
// nearest descriptors, a homography fitted with RANSAC and the camera pose of the page fitted to the
// agreeing matches. Called by the NFT detector's recognition thread.
#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "kpm_describe.h"
#include "kpm_handle.h"
#include "nft_pose.h"

namespace {

constexpr int kNeighbours = 4;
// The nearest descriptor must be clearly nearer than the nearest of another place on the page.
constexpr float kRatio = 0.8f;
constexpr double kHomographyPixels = 3.0;
// Fewer agreeing matches than this are taken for chance: a frame without the page must not find it.
constexpr int kMinInliers = 10;
constexpr double kMaxErrorPixels = 3.0;
// The page's box must cover at least this many pixels of the frame.
constexpr double kMinArea = 400;

struct Frame {
  cv::Mat descriptors;
  std::vector<cv::Point2f> ideal;
};

void matchPage(const Frame& frame, const KpmPage& page, std::vector<cv::Point3f>& model,
               std::vector<cv::Point2f>& image) {
  std::vector<std::vector<cv::DMatch>> found;
  cv::BFMatcher(cv::NORM_HAMMING).knnMatch(frame.descriptors, page.descriptors, found, kNeighbours);
  for (const std::vector<cv::DMatch>& near : found) {
    if (near.empty()) continue;
    const cv::Point3f& best = page.pageCoord[static_cast<size_t>(near[0].trainIdx)];
    float other = -1;
    for (size_t i = 1; i < near.size() && other < 0; i++) {
      cv::Point3f d = page.pageCoord[static_cast<size_t>(near[i].trainIdx)] - best;
      if (std::hypot(d.x, d.y) > page.distinct) other = near[i].distance;
    }
    if (other >= 0 && near[0].distance >= kRatio * other) continue;
    model.push_back(best);
    image.push_back(frame.ideal[static_cast<size_t>(near[0].queryIdx)]);
  }
}

// The page's box seen through the homography: a convex quadrilateral of some size in front.
bool plausible(const cv::Mat& h, const cv::Rect2f& extent) {
  std::vector<cv::Point2f> box{extent.tl(), cv::Point2f(extent.x + extent.width, extent.y), extent.br(),
                               cv::Point2f(extent.x, extent.y + extent.height)};
  std::vector<cv::Point2f> seen;
  cv::perspectiveTransform(box, seen, h);
  return cv::isContourConvex(seen) && std::fabs(cv::contourArea(seen)) >= kMinArea;
}

bool poseOf(const KpmHandle& handle, const KpmPage& page, const Frame& frame, KpmResult& result) {
  std::vector<cv::Point3f> model;
  std::vector<cv::Point2f> image;
  matchPage(frame, page, model, image);
  if (static_cast<int>(model.size()) < kMinInliers) return false;
  std::vector<cv::Point2f> onPage;
  for (const cv::Point3f& p : model) onPage.emplace_back(p.x, p.y);
  std::vector<uchar> mask;
  cv::Mat h = cv::findHomography(onPage, image, cv::RANSAC, kHomographyPixels, mask, 2000, 0.995);
  if (h.empty() || !plausible(h, page.extent)) return false;
  std::vector<cv::Point3f> agreeingModel;
  std::vector<cv::Point2f> agreeingImage;
  for (size_t i = 0; i < mask.size(); i++)
    if (mask[i]) {
      agreeingModel.push_back(model[i]);
      agreeingImage.push_back(image[i]);
    }
  nft::PoseFit fit;
  if (static_cast<int>(agreeingModel.size()) < kMinInliers ||
      !nft::fitPlane(agreeingModel, agreeingImage, nft::cameraMatrix(handle.cparam), nullptr, nullptr, kMinInliers,
                     fit) ||
      fit.error > kMaxErrorPixels)
    return false;
  nft::fromVectors(fit.rvec, fit.tvec, result.camPose);
  result.error = static_cast<float>(fit.error);
  result.inlierNum = static_cast<int>(agreeingModel.size());
  result.camPoseF = 0;
  return true;
}

void match(KpmHandle& handle, const ARUint8* pixels) {
  const ARParam& cam = handle.cparam;
  cv::Mat grey(cam.ysize, cam.xsize, CV_8U, const_cast<ARUint8*>(pixels));
  std::vector<cv::KeyPoint> points;
  Frame frame;
  kpm::frameOrb(handle.detectedMax)->detectAndCompute(grey, cv::noArray(), points, frame.descriptors);
  kpm::keepStrongest(points, &frame.descriptors, handle.detectedMax);
  for (const cv::KeyPoint& k : points) frame.ideal.push_back(cv::Point2f(nft::ideal(cam, k.pt)));
  for (size_t i = 0; i < handle.pages.size(); i++) {
    const KpmPage& page = handle.pages[i];
    KpmResult& result = handle.results[i];
    if (result.skipF || page.descriptors.empty() || frame.descriptors.empty()) continue;
    poseOf(handle, page, frame, result);
  }
}

}  // namespace

int kpmMatching(KpmHandle* handle, const ARUint8* inImage) {
  if (!handle || !inImage) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "kpmMatching: bad arguments\n");
    return -1;
  }
  handle->results.assign(handle->pages.size(), KpmResult{});
  for (size_t i = 0; i < handle->pages.size(); i++) {
    KpmResult& r = handle->results[i];
    r.pageNo = handle->pages[i].pageNo;
    r.camPoseF = -1;
    const std::vector<int>& skip = handle->skipPages;
    r.skipF = std::find(skip.begin(), skip.end(), r.pageNo) != skip.end() ? 1 : 0;
  }
  // OpenCV reports exhausted memory by throwing: the frame finds nothing.
  try {
    match(*handle, inImage);
  } catch (const std::exception& e) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "kpmMatching: %s\n", e.what());
    for (KpmResult& r : handle->results) r.camPoseF = -1;
  }
  return 0;
}
