// The camera model and undistortion of the odometry kit: the model description the SLAM tracker
// fills, 8-bit image views, the float working images and the undistorter that makes them.
#pragma once

#include <memory>
#include <string>

#include <opencv2/core.hpp>

namespace dso {

struct ModelParams {
  int modelKind = 3;  // 3: the FOV model
  int inputWidth = 0, inputHeight = 0;
  int outputWidth = 0, outputHeight = 0;
  int rectification = 1;  // 1: crop
  float fx = 0, fy = 0, cx = 0, cy = 0;
  float distortion = 0;
  float extra[4] = {0, 0, 0, 0};
};

// A view of pixels the caller keeps.
template <typename T>
struct MinimalImage {
  int w, h;
  T* data;
  MinimalImage(int width, int height, T* pixels) : w(width), h(height), data(pixels) {}
};
using MinimalImageB = MinimalImage<unsigned char>;

// A working image in floats; deleting it frees its pixels.
struct ImageAndExposure {
  int w, h;
  float* image;
  float exposure_time;
  double timestamp;
  ImageAndExposure(int width, int height, double time);
  ~ImageAndExposure();
  ImageAndExposure(const ImageAndExposure&) = delete;
  ImageAndExposure& operator=(const ImageAndExposure&) = delete;
};

struct ImuData {
  double time = 0;
  cv::Vec3d gyro, accel;
};

// Photometric response; this kit builds none from empty file names.
struct PhotometricUndistorter {
  bool valid = false;
  float G[256] = {};
  float* getG() { return G; }
};

class Undistort {
 public:
  // Null for a model this kit does not know (only the FOV model with parameter 0, cropped, which is a
  // pinhole) or a size below 1; photometric files are not read, so their names must be empty.
  static Undistort* getUndistorter(const ModelParams& model, const std::string& gammaFile,
                                   const std::string& vignetteFile);

  cv::Size getSize() const { return output_; }
  cv::Size getOriginalSize() const { return input_; }
  cv::Matx33d getK() const { return K_; }
  // A new working image (the caller deletes it): the pixels scaled by `factor`, resized to the
  // output size when the sizes differ. Null for an image of another size than the input.
  template <typename T>
  ImageAndExposure* undistort(const MinimalImage<T>* image, float exposure, double timestamp, float factor) const;

  std::unique_ptr<PhotometricUndistorter> photometricUndist;

 private:
  Undistort(cv::Size input, cv::Size output, const cv::Matx33d& K) : input_(input), output_(output), K_(K) {}
  cv::Size input_, output_;
  cv::Matx33d K_;
};

}  // namespace dso
