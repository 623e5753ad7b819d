// The pinhole undistorter of the odometry kit and its working images.
#include "dso_undistort.h"

#include <opencv2/imgproc.hpp>

namespace dso {

// Checks a camera description and turns the caller's pixels into float working images.
// getUndistorter returns null for a description it refuses, otherwise a new object the caller
// owns; undistort then scales and, if needed, resizes into a buffer that the returned
// ImageAndExposure owns and frees.
ImageAndExposure::ImageAndExposure(int width, int height, double time)
    : w(width), h(height), image(new float[static_cast<size_t>(width) * static_cast<size_t>(height)]),
      exposure_time(1), timestamp(time) {}

ImageAndExposure::~ImageAndExposure() { delete[] image; }

Undistort* Undistort::getUndistorter(const ModelParams& model, const std::string& gammaFile,
                                     const std::string& vignetteFile) {
  if (model.modelKind != 3 || model.distortion != 0 || model.rectification != 1) return nullptr;
  if (!gammaFile.empty() || !vignetteFile.empty()) return nullptr;
  if (model.inputWidth < 1 || model.inputHeight < 1 || model.outputWidth < 1 || model.outputHeight < 1) return nullptr;
  // Without distortion the cropped rectification keeps the camera as it is.
  cv::Matx33d K(model.fx, 0, model.cx, 0, model.fy, model.cy, 0, 0, 1);
  return new Undistort({model.inputWidth, model.inputHeight}, {model.outputWidth, model.outputHeight}, K);
}

template <typename T>
ImageAndExposure* Undistort::undistort(const MinimalImage<T>* image, float exposure, double timestamp,
                                       float factor) const {
  if (!image || !image->data || image->w != input_.width || image->h != input_.height) return nullptr;
  cv::Mat in(image->h, image->w, cv::DataType<T>::type, image->data);
  cv::Mat scaled;
  in.convertTo(scaled, CV_32F, factor);
  auto* out = new ImageAndExposure(output_.width, output_.height, timestamp);
  out->exposure_time = exposure;
  // This header lies over out->image, so the copy or resize below writes straight into the result.
  // Size and type must match it, or OpenCV would allocate another buffer.
  cv::Mat target(output_, CV_32F, out->image);
  if (input_ == output_)
    scaled.copyTo(target);
  else
    cv::resize(scaled, target, output_, 0, 0, cv::INTER_LINEAR);
  return out;
}

// The template body lives in this source file, so a further pixel type needs its own instantiation
// here.
template ImageAndExposure* Undistort::undistort<unsigned char>(const MinimalImage<unsigned char>*, float, double,
                                                               float) const;

}  // namespace dso
