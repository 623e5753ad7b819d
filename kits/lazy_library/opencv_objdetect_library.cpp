// OpenCV's cascade classifier, taken from libopencv_objdetect at the first one made (it needs the
// neural-network module and protobuf, which every start loaded for it). The library's own constructor
// and destructor build and tear down the object; its other calls are defined here under OpenCV's
// names and forward to the library's.
#include "kits/lazy_library/opencv_objdetect_library.h"

#include <opencv2/objdetect.hpp>

#include "kits/lazy_library/opencv_lazy_module.h"

namespace {

template <typename Function>
Function* objdetect(const char* mangled) {
  return openCvFunction<Function>(ZELM_OPENCV_OBJDETECT, mangled);
}

}  // namespace

CascadeClassifierPtr makeCascadeClassifier() {
  return CascadeClassifierPtr(
      constructInLibrary<cv::CascadeClassifier>(ZELM_OPENCV_OBJDETECT, "_ZN2cv17CascadeClassifierC1Ev"));
}

// Only reached for a classifier made above, so the library is loaded.
void CascadeClassifierDelete::operator()(cv::CascadeClassifier* cascade) const {
  static const auto destroy = objdetect<void(cv::CascadeClassifier*)>("_ZN2cv17CascadeClassifierD1Ev");
  destroy(cascade);
  ::operator delete(cascade);
}

namespace cv {

bool CascadeClassifier::load(const String& filename) {
  static const auto f = objdetect<bool(CascadeClassifier*, const String&)>(
      "_ZN2cv17CascadeClassifier4loadERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
  if (!f) throwMissingOpenCvModule(ZELM_OPENCV_OBJDETECT, "cv::CascadeClassifier::load");
  return f(this, filename);
}

bool CascadeClassifier::empty() const {
  static const auto f = objdetect<bool(const CascadeClassifier*)>("_ZNK2cv17CascadeClassifier5emptyEv");
  return !f || f(this);
}

void CascadeClassifier::detectMultiScale(InputArray image, std::vector<Rect>& objects, double scaleFactor,
                                         int minNeighbors, int flags, Size minSize, Size maxSize) {
  static const auto f = objdetect<void(CascadeClassifier*, InputArray, std::vector<Rect>&, double, int, int, Size,
                                       Size)>(
      "_ZN2cv17CascadeClassifier16detectMultiScaleERKNS_11_InputArrayERSt6vectorINS_5Rect_IiEESaIS6_EEdiiNS_"
      "5Size_IiEESB_");
  if (!f) throwMissingOpenCvModule(ZELM_OPENCV_OBJDETECT, "cv::CascadeClassifier::detectMultiScale");
  f(this, image, objects, scaleFactor, minNeighbors, flags, minSize, maxSize);
}

}  // namespace cv
