// The marker record of the ArUco kit and its pose: the marker square's pose (solvePnP), the optional
// turn of the Y axis and the model-view layout the AR toolkit reads.
#include "aruco_marker.h"

#include <opencv2/calib3d.hpp>

namespace aruco {

Marker::Marker() : Rvec(cv::Mat::zeros(3, 1, CV_32F)), Tvec(cv::Mat::zeros(3, 1, CV_32F)) {}

Marker::Marker(const Marker& other)
    : std::vector<cv::Point2f>(other),
      id(other.id),
      ssize(other.ssize),
      Rvec(other.Rvec.clone()),
      Tvec(other.Tvec.clone()) {}

Marker& Marker::operator=(const Marker& other) {
  if (this != &other) {
    std::vector<cv::Point2f>::operator=(other);
    id = other.id;
    ssize = other.ssize;
    Rvec = other.Rvec.clone();
    Tvec = other.Tvec.clone();
  }
  return *this;
}

void rotateXAxis(cv::Mat& rvec) {
  cv::Mat r(3, 3, CV_32F);
  cv::Rodrigues(rvec, r);
  // cos(pi/2) in single precision, as the poses have always been turned.
  const float c = -4.371139e-08f;
  cv::Mat rx = (cv::Mat_<float>(3, 3) << 1, 0, 0, 0, c, -1, 0, 1, c);
  r.convertTo(r, CV_32F);
  cv::Mat turned = r * rx;
  cv::Rodrigues(turned, rvec);
}

void Marker::calculateExtrinsics(float markerSize, const CameraParameters& cp, bool setYPerpendicular) {
  if (!cp.isValid()) CV_Error(cv::Error::StsBadArg, "invalid camera parameters");
  if (size() != 4) CV_Error(cv::Error::StsBadArg, "a marker needs 4 corners");
  if (!(markerSize > 0)) CV_Error(cv::Error::StsBadArg, "the marker size must be above 0");
  // The square in the marker's plane, in the corners' order (clockwise from the top-left), solved
  // as the marker square's pose (solvePnP) does, without its parallel loop over one marker.
  float h = markerSize / 2;
  const std::vector<cv::Point3f> square = {{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}};
  cv::Mat rvec, tvec;
  cv::solvePnP(square, static_cast<const std::vector<cv::Point2f>&>(*this), cp.CameraMatrix, cp.Distorsion, rvec,
               tvec);
  rvec.convertTo(Rvec, CV_32F);
  tvec.convertTo(Tvec, CV_32F);
  if (setYPerpendicular) rotateXAxis(Rvec);
  ssize = markerSize;
}

void Marker::glGetModelViewMatrix(double modelview[16]) const {
  if (ssize <= 0 || Rvec.total() != 3 || Tvec.total() != 3) CV_Error(cv::Error::StsBadArg, "no pose computed");
  cv::Mat r;
  cv::Rodrigues(Rvec, r);
  r.convertTo(r, CV_64F);
  for (int c = 0; c < 3; c++) {
    modelview[4 * c + 0] = r.at<double>(0, c);
    modelview[4 * c + 1] = r.at<double>(1, c);
    modelview[4 * c + 2] = -r.at<double>(2, c);
    modelview[4 * c + 3] = 0;
  }
  modelview[12] = Tvec.at<float>(0);
  modelview[13] = Tvec.at<float>(1);
  modelview[14] = -Tvec.at<float>(2);
  modelview[15] = 1;
}

}  // namespace aruco
