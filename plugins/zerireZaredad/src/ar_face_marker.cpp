// The face marker: the face's middle taken as the picture, its corner features followed by the
// picture marker's tracking, and the pose of the followed face turned a quarter about its own z axis.
#include "ar_face_marker.h"

#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "plugin_kernel.h"

cv::Rect faceMiddle(const cv::Rect& face) {
  float w = static_cast<float>(face.width), h = static_cast<float>(face.height);
  int width = 2 * static_cast<int>(w / 3);
  int height = 8 * static_cast<int>(h / 10);
  int x = face.x + static_cast<int>(static_cast<int>(w - 2 * w / 3) / 2);
  int y = face.y + static_cast<int>(static_cast<int>(h - 8 * h / 10) / 2);
  return cv::Rect(x, y, width, height);
}

ArFaceMarker::ArFaceMarker(unsigned int markerId, float size) : ArFeaturedMarker(markerId, size) {}

void ArFaceMarker::SetImage(const cv::Mat& gray, const std::vector<cv::Rect>& faces) {
  std::lock_guard<std::mutex> hold(updateMutex_);
  tracking_ = false;
  featurePoints_.clear();
  featureStatus_.clear();
  if (faces.empty() || gray.empty()) return;
  const cv::Rect& face = faces[0];
  faceRect_ = faceMiddle(face);
  // A face at the frame's edge is cut to what the frame holds.
  cv::Rect cut = faceRect_ & cv::Rect(0, 0, gray.cols, gray.rows);
  cv::Mat cutOut = gray(cut).clone();
  SetTrackedImage(cutOut);
  if (cutOut.empty()) {
    tracking_ = true;
    return;
  }
  float x = static_cast<float>(faceRect_.x), y = static_cast<float>(faceRect_.y);
  float w = static_cast<float>(faceRect_.width), h = static_cast<float>(faceRect_.height);
  rectCorners_ = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  SetCoords(rectCorners_);
  std::vector<cv::Point2f> found;
  try {
    cv::Mat mask(gray.size(), CV_8UC1, cv::Scalar(0));
    for (size_t i = 0; i < faces.size(); i++) {
      cv::Rect region = i == 0 ? faces[0] : faces[i] + faces[0].tl();
      cv::rectangle(mask, region, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    }
    cv::goodFeaturesToTrack(gray, found, MAX_FEATURES, 0.01, 2, mask, 3, false, 0.03);
  } catch (const cv::Exception& e) {
    ww->MMechostr(2, "AR marker could not detect enough features points : %s", e.what());
    return;
  }
  featurePoints_ = found;
  featureStatus_.assign(found.size(), true);
  // The picture is the cut-out at twice its size: the features' places in it.
  std::vector<cv::Point2f> inPicture;
  inPicture.reserve(found.size());
  for (const cv::Point2f& p : found) inPicture.push_back((p - cv::Point2f(cut.tl())) * 2.f);
  followPoints(gray, inPicture, found);
  tracking_ = true;
}

void ArFaceMarker::Update(const cv::Mat& gray, const cv::Mat& image, const aruco::CameraParameters& intrinsics,
                          bool mirror) {
  std::lock_guard<std::mutex> hold(updateMutex_);
  if (!tracking_) return;
  bool found = false;
  try {
    found = detectFeatured(gray, image, intrinsics.CamSize);
  } catch (const std::exception&) {
    // Only an allocation can fail outside the steps that catch their own errors.
    found = false;
  }
  tracking_ = found;
  if (!found) {
    SetVisible(false);
    return;
  }
  try {
    calculateFeaturedExtrinsics(GetSize(), intrinsics, false);
    cv::Mat R;
    cv::Rodrigues(Rvec, R);
    R.convertTo(R, CV_32F);
    const float c = -4.371139e-8f;
    cv::Mat Z = (cv::Mat_<float>(3, 3) << c, -1, 0, 1, c, 0, 0, 0, 1);
    R = R * Z;
    cv::Mat turned;
    cv::Rodrigues(R, turned);
    turned.convertTo(Rvec, CV_32F);
    double M[16];
    glGetModelViewMatrix(M);
    std::vector<cv::Point2f> k = GetCorners();
    float side = 0;
    for (size_t i = 0; i < 4; i++) side += static_cast<float>(cv::norm(k[(i + 1) % 4] - k[i]));
    Vector3 pixel((k[0].x + k[1].x + k[2].x + k[3].x) / 4, (k[0].y + k[1].y + k[2].y + k[3].y) / 4, side / 4);
    Vector3 position(static_cast<float>(mirror ? -M[12] : M[12]), static_cast<float>(M[13]),
                     static_cast<float>(M[14]));
    const double rotation[3][3] = {{M[0], M[4], M[8]}, {-M[1], -M[5], -M[9]}, {M[2], M[6], M[10]}};
    double q[4];
    matrixToQuaternion(rotation, q);
    if (mirror) {
      q[0] = -q[0];
      q[3] = -q[3];
    }
    double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(n > 0)) return;
    Publish(nullptr, pixel, position,
            BtQuaternion(static_cast<float>(q[0] / n), static_cast<float>(q[1] / n), static_cast<float>(q[2] / n),
                         static_cast<float>(q[3] / n)),
            true);
  } catch (const std::exception&) {
    // No pose from these corners (the extrinsics' checks throw): the marker stays as it was.
  }
}
