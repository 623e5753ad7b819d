// Poses of the kit between its 3 x 4 float form and OpenCV's rotation and translation vectors, the
// camera matrix of a camera record and its distortion; shared by the KPM matcher and the AR2 tracker.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "ar.h"

namespace nft {

inline cv::Matx33d cameraMatrix(const ARParam& param) {
  return cv::Matx33d(param.mat[0][0], param.mat[0][1], param.mat[0][2], param.mat[1][0], param.mat[1][1],
                     param.mat[1][2], param.mat[2][0], param.mat[2][1], param.mat[2][2]);
}

// A camera of version 4 whose four lens factors are zero sees ideal points unchanged, whatever its
// other factors.
inline bool distorts(const ARParam& param) {
  const double* f = param.dist_factor;
  return f[0] != 0 || f[1] != 0 || f[2] != 0 || f[3] != 0;
}

inline void toVectors(const float pose[3][4], cv::Vec3d& rvec, cv::Vec3d& tvec) {
  cv::Matx33d r;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) r(i, j) = pose[i][j];
  cv::Rodrigues(r, rvec);
  tvec = cv::Vec3d(pose[0][3], pose[1][3], pose[2][3]);
}

inline void fromVectors(const cv::Vec3d& rvec, const cv::Vec3d& tvec, float pose[3][4]) {
  cv::Matx33d r;
  cv::Rodrigues(rvec, r);
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) pose[i][j] = static_cast<float>(r(i, j));
    pose[i][3] = static_cast<float>(tvec[i]);
  }
}

// The observed pixels of ideal ones and back, through the camera's distortion.
inline cv::Point2d observed(const ARParam& param, const cv::Point2d& ideal) {
  cv::Point2d out = ideal;
  if (distorts(param))
    arParamIdeal2Observ(param.dist_factor, ideal.x, ideal.y, &out.x, &out.y, param.dist_function_version);
  return out;
}

inline cv::Point2d ideal(const ARParam& param, const cv::Point2d& seen) {
  cv::Point2d out = seen;
  if (distorts(param))
    arParamObserv2Ideal(param.dist_factor, seen.x, seen.y, &out.x, &out.y, param.dist_function_version);
  return out;
}

// The mean distance in pixels between the points and the projections of their models.
inline double meanReprojection(const std::vector<cv::Point3f>& model, const std::vector<cv::Point2f>& image,
                               const cv::Matx33d& k, const cv::Vec3d& rvec, const cv::Vec3d& tvec) {
  if (model.empty()) return 0;
  std::vector<cv::Point2f> projected;
  cv::projectPoints(model, rvec, tvec, k, cv::noArray(), projected);
  double sum = 0;
  for (size_t i = 0; i < model.size(); i++) sum += cv::norm(projected[i] - image[i]);
  return sum / static_cast<double>(model.size());
}

struct PoseFit {
  cv::Vec3d rvec, tvec;
  double error;  // mean reprojection error in pixels
};

// The pose of a plane (model points with z 0) from matches that agree on it: refined from the
// start when one is given (a tracked pose moves little between frames), else from both poses a
// plane allows (IPPE), the better kept; then fitted again without the matches far off it compared
// with the rest (a template on an edge, or a key point, may slide along it by a pixel or two and
// still agree, which would tilt the pose of a small or distant picture by degrees). The matches
// left out are removed. False when fewer than minMatches agree or the plane would lie behind the
// camera.
bool fitPlane(std::vector<cv::Point3f>& model, std::vector<cv::Point2f>& image, const cv::Matx33d& k,
              const cv::Vec3d* rStart, const cv::Vec3d* tStart, int minMatches, PoseFit& out);

}  // namespace nft
