// A cascade classifier made by OpenCV's object-detection library, which is opened when the first one
// is made (opencv_objdetect_library.cpp); null when the library cannot be loaded. Its load, empty and
// detectMultiScale are called as usual. Used by the face markers' detector.
#pragma once

#include <memory>

namespace cv {
class CascadeClassifier;
}

struct CascadeClassifierDelete {
  void operator()(cv::CascadeClassifier* cascade) const;
};
using CascadeClassifierPtr = std::unique_ptr<cv::CascadeClassifier, CascadeClassifierDelete>;

CascadeClassifierPtr makeCascadeClassifier();
