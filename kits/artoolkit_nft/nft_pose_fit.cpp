// Fitting the pose of a plane to matched points, for the KPM matcher's pages and the AR2 tracker.
#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>

#include "nft_pose.h"

namespace {

// Matches off the fitted pose by more than this many times the median, and more than the floor in
// pixels, are left out of the final fit.
constexpr double kTrimMedians = 3.0;
constexpr double kTrimFloorPixels = 0.75;

// The start pose is passed by value because the solver refines both vectors in place. No
// distortion is given to it, so the image points must already be free of the lens's.
nft::PoseFit refined(const std::vector<cv::Point3f>& model, const std::vector<cv::Point2f>& image,
                     const cv::Matx33d& k, cv::Vec3d rvec, cv::Vec3d tvec) {
  cv::solvePnPRefineLM(model, image, k, cv::noArray(), rvec, tvec);
  return nft::PoseFit{rvec, tvec, nft::meanReprojection(model, image, k, rvec, tvec)};
}

// Model and image are changed only when a second fit is made, and always together, so that equal
// indices still form a match.
nft::PoseFit trimmed(std::vector<cv::Point3f>& model, std::vector<cv::Point2f>& image, const cv::Matx33d& k,
                     const nft::PoseFit& fit, int minMatches) {
  std::vector<cv::Point2f> projected;
  cv::projectPoints(model, fit.rvec, fit.tvec, k, cv::noArray(), projected);
  std::vector<double> residuals(model.size());
  for (size_t i = 0; i < model.size(); i++) residuals[i] = cv::norm(projected[i] - image[i]);
  std::vector<double> sorted = residuals;
  // A copy is partly sorted, since the residuals must stay in the order of the matches. For an
  // even count this picks the upper middle: of 6 values, the fourth smallest.
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  // With a median of 0.5 pixels the limit is 1.5; with 0.1 the floor of 0.75 applies, so a very
  // close fit does not lose good matches.
  double limit = std::max(kTrimFloorPixels, kTrimMedians * sorted[sorted.size() / 2]);
  std::vector<cv::Point3f> keptModel;
  std::vector<cv::Point2f> keptImage;
  for (size_t i = 0; i < model.size(); i++)
    if (residuals[i] <= limit) {
      keptModel.push_back(model[i]);
      keptImage.push_back(image[i]);
    }
  // The first fit stands, with all its matches, when too few would remain or when none was
  // dropped.
  if (static_cast<int>(keptModel.size()) < minMatches || keptModel.size() == model.size()) return fit;
  model.swap(keptModel);
  image.swap(keptImage);
  return refined(model, image, k, fit.rvec, fit.tvec);
}

}  // namespace

namespace nft {

bool fitPlane(std::vector<cv::Point3f>& model, std::vector<cv::Point2f>& image, const cv::Matx33d& k,
              const cv::Vec3d* rStart, const cv::Vec3d* tStart, int minMatches, PoseFit& out) {
  // Four points are the least IPPE works with, even if the caller asks for fewer. This also keeps
  // empty lists from the median in trimmed().
  if (static_cast<int>(model.size()) < std::max(minMatches, 4) || model.size() != image.size()) return false;
  // The infinite error lets the first finite candidate win, and it remains if there is none.
  PoseFit best{{}, {}, HUGE_VAL};
  if (rStart && tStart) best = refined(model, image, k, *rStart, *tStart);
  std::vector<cv::Mat> rvecs, tvecs;
  // Without both start vectors the plane's candidate poses are computed; with them rvecs stays
  // empty and the loop below does nothing.
  if (!rStart || !tStart) cv::solvePnPGeneric(model, image, k, cv::noArray(), rvecs, tvecs, false, cv::SOLVEPNP_IPPE);
  for (size_t i = 0; i < rvecs.size(); i++) {
    PoseFit other = refined(model, image, k, cv::Vec3d(rvecs[i]), cv::Vec3d(tvecs[i]));
    if (other.error < best.error) best = other;
  }
  if (!std::isfinite(best.error)) return false;
  best = trimmed(model, image, k, best, minMatches);
  // The second fit may have changed the pose, so it is checked again; the negated comparison also
  // refuses a NaN depth. On this return `out` is untouched, but model and image may already have
  // lost matches.
  if (!std::isfinite(best.error) || !(best.tvec[2] > 0)) return false;
  out = best;
  return true;
}

}  // namespace nft
