// The OpenCV image-file and video-capture calls of the toolkit, taken from their libraries at the
// first call: libopencv_imgcodecs and libopencv_videoio bring GDAL, GStreamer and FFmpeg's formats,
// some two hundred libraries whose loading had become most of every start, also of a program that
// never reads an image file or opens a camera. Called under OpenCV's own names and declarations.
#include "opencv_library.h"

#include <cstdlib>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "image_limits.h"
#include "kits/lazy_library/opencv_lazy_module.h"

namespace {

// The module's function of that (mangled) name, found once per call site. OpenCV takes its bound
// of a decoded picture from the environment when the module loads: it becomes the machine's
// imagemaxpixels, unless the user set one.
template <typename Function>
Function* imgcodecs(const char* name) {
  setenv("OPENCV_IO_MAX_IMAGE_PIXELS", std::to_string(zelm::imageMaxPixels()).c_str(), 0);
  return openCvFunction<Function>(ZELM_OPENCV_IMGCODECS, name);
}

}  // namespace

namespace cv {

Mat imread(const String& filename, int flags) {
  static const auto f = imgcodecs<Mat(const String&, int)>(
      "_ZN2cv6imreadERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEi");
  return f ? f(filename, flags) : Mat();
}

Mat imdecode(InputArray buf, int flags, Mat* dst) {
  static const auto f = imgcodecs<Mat(InputArray, int, Mat*)>("_ZN2cv8imdecodeERKNS_11_InputArrayEiPNS_3MatE");
  return f ? f(buf, flags, dst) : Mat();
}

bool imencode(const String& ext, InputArray img, std::vector<uchar>& buf, const std::vector<int>& params) {
  static const auto f = imgcodecs<bool(const String&, InputArray, std::vector<uchar>&, const std::vector<int>&)>(
      "_ZN2cv8imencodeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKNS_11_InputArrayERSt6vectorIhSaIhEERKSB_IiSaIiEE");
  return f && f(ext, img, buf, params);
}

}  // namespace cv

// Only the constructor is named: every other call of a capture goes through its virtual table,
// which the library's constructor installs, and deleting it runs the library's own destructor.
std::unique_ptr<cv::VideoCapture> makeVideoCapture() {
  return std::unique_ptr<cv::VideoCapture>(
      constructInLibrary<cv::VideoCapture>(ZELM_OPENCV_VIDEOIO, "_ZN2cv12VideoCaptureC1Ev"));
}
