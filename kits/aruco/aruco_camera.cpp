// The camera intrinsics of the ArUco kit: deep copies, the calibration file reader with its key set
// and order, scaling and the projection matrix.
#include "aruco_camera.h"

#include <iostream>

namespace aruco {

CameraParameters::CameraParameters(const cv::Mat& cameraMatrix, const cv::Mat& distortion, cv::Size size)
    : CamSize(size) {
  cameraMatrix.convertTo(CameraMatrix, CV_32F);
  distortion.convertTo(Distorsion, CV_32F);
}

// A plain cv::Mat copy shares its data, so without the clones a resize of one object would scale
// the other's matrix in place.
CameraParameters::CameraParameters(const CameraParameters& other)
    : CameraMatrix(other.CameraMatrix.clone()), Distorsion(other.Distorsion.clone()), CamSize(other.CamSize) {}

CameraParameters& CameraParameters::operator=(const CameraParameters& other) {
  if (this != &other) {
    CameraMatrix = other.CameraMatrix.clone();
    Distorsion = other.Distorsion.clone();
    CamSize = other.CamSize;
  }
  return *this;
}

// Tests presence only: both matrices hold something and neither side of the size is still at its
// default of -1. Element types and values are not looked at.
bool CameraParameters::isValid() const {
  return CameraMatrix.rows != 0 && CameraMatrix.cols != 0 && Distorsion.rows != 0 && Distorsion.cols != 0 &&
         CamSize.width != -1 && CamSize.height != -1;
}

namespace {

// A missing key comes back as -1, the same value CamSize starts with.
int readInt(const cv::FileStorage& fs, const char* key) {
  cv::FileNode node = fs[key];
  return node.empty() ? -1 : static_cast<int>(node);
}

// A missing key gives an empty matrix, which the reader takes as the cue to try the capitalised
// spelling.
cv::Mat readMat(const cv::FileStorage& fs, const char* key) {
  cv::Mat m;
  cv::FileNode node = fs[key];
  if (!node.empty()) node >> m;
  return m;
}

}  // namespace

void CameraParameters::readFromXMLFile(const std::string& path) {
  cv::FileStorage fs(path, cv::FileStorage::READ);
  if (!fs.isOpened()) CV_Error(cv::Error::StsError, "could not open file " + path);
  // The matrix and the size are read into locals and checked first, so a file that fails on either
  // leaves the object as it was.
  int width = readInt(fs, "image_width");
  int height = readInt(fs, "image_height");
  cv::Mat distortion = readMat(fs, "distortion_coefficients");
  cv::Mat matrix = readMat(fs, "camera_matrix");
  if (matrix.rows == 0 || matrix.cols == 0) matrix = readMat(fs, "Camera_Matrix");
  if (matrix.rows == 0 || matrix.cols == 0) CV_Error(cv::Error::StsError, "no camera matrix in " + path);
  if (width == -1 || height == 0) {
    width = readInt(fs, "image_Width");
    height = readInt(fs, "image_Height");
    if (width == -1 || height == 0) CV_Error(cv::Error::StsError, "no image size in " + path);
  }
  matrix.convertTo(CameraMatrix, CV_32F);
  if (distortion.total() < 4) distortion = readMat(fs, "Distortion_Coefficients");
  if (distortion.total() < 4) CV_Error(cv::Error::StsError, "no distortion coefficients in " + path);
  cv::Mat values;
  // Flattens a 5 x 1 column or a 1 x 5 row to a single row, so that the column ranges below work
  // for both.
  distortion.reshape(1, 1).convertTo(values, CV_32F);
  // A file of four coefficients leaves the fifth at zero.
  Distorsion = cv::Mat::zeros(1, 5, CV_32F);
  // Copies at most five values; further ones in the file are dropped.
  values.colRange(0, std::min(values.cols, 5)).copyTo(Distorsion.colRange(0, std::min(values.cols, 5)));
  CamSize = cv::Size(width, height);
}

void CameraParameters::resize(cv::Size size) {
  if (!isValid()) CV_Error(cv::Error::StsBadArg, "invalid camera parameters");
  if (size == CamSize) return;
  // Each axis has its own ratio: fx and cx follow the width, fy and cy the height. From 640 x 480
  // to 320 x 240 both are 0.5, and an fx of 640 becomes 320.
  float ax = static_cast<float>(size.width) / CamSize.width;
  float ay = static_cast<float>(size.height) / CamSize.height;
  CameraMatrix.at<float>(0, 0) *= ax;
  CameraMatrix.at<float>(0, 2) *= ax;
  CameraMatrix.at<float>(1, 1) *= ay;
  CameraMatrix.at<float>(1, 2) *= ay;
  CamSize = size;
}

void CameraParameters::glGetProjectionMatrix(cv::Size orgImgSize, cv::Size size, double proj[16], double gnear,
                                             double gfar) const {
  // Checked before proj is written, so a throw leaves the caller's array untouched.
  if (!isValid()) CV_Error(cv::Error::StsBadArg, "invalid camera parameters");
  if (cv::countNonZero(Distorsion) != 0)
    std::cerr << "aruco::CameraParameters::glGetProjectionMatrix: distortion coefficients are ignored\n";
  // The scaling to `size` cancels against the division by it below: 2 * fx * (w / orgW) / w is 2 *
  // fx / orgW. The matrix therefore depends on orgImgSize and not on the viewport, up to rounding.
  double ax = static_cast<double>(size.width) / orgImgSize.width;
  double ay = static_cast<double>(size.height) / orgImgSize.height;
  double fx = CameraMatrix.at<float>(0, 0) * ax, cx = CameraMatrix.at<float>(0, 2) * ax;
  double fy = CameraMatrix.at<float>(1, 1) * ay, cy = CameraMatrix.at<float>(1, 2) * ay;
  for (int i = 0; i < 16; i++) proj[i] = 0;
  proj[0] = 2 * fx / size.width;
  proj[5] = 2 * fy / size.height;
  // Both offsets are 0 when the optical centre lies in the middle of the image, as with cx 320 at
  // a width of 640.
  proj[8] = 1 - 2 * cx / size.width;
  proj[9] = 1 - 2 * cy / size.height;
  // Maps depth between the two planes, so gnear and gfar must differ. The -1 in proj[11] makes the
  // clip w equal to -z, for a camera looking down the negative z axis.
  proj[10] = -(gfar + gnear) / (gfar - gnear);
  proj[11] = -1;
  proj[14] = -2 * gfar * gnear / (gfar - gnear);
}

}  // namespace aruco
