// aruco::CameraParameters: the intrinsics of a camera (matrix, distortion, the image size they
// belong to), read from calibration files and turned into an OpenGL projection. The AR toolkit's
// camera parameters hold one; the marker detector and the pose computation read it.
#pragma once

#include <string>

#include <opencv2/core.hpp>

namespace aruco {

class CameraParameters {
 public:
  cv::Mat CameraMatrix;  // 3 x 3, 32-bit float
  cv::Mat Distorsion;    // 5 values, 32-bit float
  cv::Size CamSize{-1, -1};

  CameraParameters() = default;
  // Takes copies of both matrices, converted to 32-bit float.
  CameraParameters(const cv::Mat& cameraMatrix, const cv::Mat& distortion, cv::Size size);
  // Copies own their matrices.
  CameraParameters(const CameraParameters& other);
  CameraParameters& operator=(const CameraParameters& other);

  bool isValid() const;
  // Reads a cv::FileStorage file (XML or YAML); throws cv::Exception when it lacks the camera matrix,
  // the image size or the distortion. The camera matrix is replaced before the distortion is checked.
  void readFromXMLFile(const std::string& path);
  // The intrinsics for images of `size`: focal lengths and centre scaled by the size ratio.
  void resize(cv::Size size);
  // The column-major OpenGL projection for a viewport of `size`, the intrinsics scaled from
  // `orgImgSize`; throws cv::Exception when the parameters are not valid. Distortion is ignored (a
  // warning goes to standard error when it is not zero).
  void glGetProjectionMatrix(cv::Size orgImgSize, cv::Size size, double proj[16], double gnear, double gfar) const;
};

}  // namespace aruco
