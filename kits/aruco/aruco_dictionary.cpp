// The kit's dictionary on OpenCV's predefined ones, and its marker images with the id watermark.
#include "aruco_dictionary.h"

#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>

namespace aruco {

Dictionary Dictionary::loadPredefined(DICT_TYPES type) {
  if (type != ARUCO) CV_Error(cv::Error::StsBadArg, "unknown dictionary type");
  Dictionary d;
  d.codes = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_ARUCO_ORIGINAL);
  return d;
}

Dictionary Dictionary::loadPredefined(const std::string& name) {
  if (name != "ARUCO") CV_Error(cv::Error::StsBadArg, "unknown dictionary " + name);
  return loadPredefined(ARUCO);
}

// OpenCV keeps one row of bytesList for each code, so the row count is the number of ids.
size_t Dictionary::size() const { return static_cast<size_t>(codes->bytesList.rows); }

cv::Mat Dictionary::getMarkerImage_id(int id, int bitSize, bool waterMark, bool enclosedCorners,
                                      bool externalWhiteBorder, bool centralCircle) const {
  if (id < 0 || static_cast<size_t>(id) >= size()) CV_Error(cv::Error::StsOutOfRange, "marker id outside the dictionary");
  if (bitSize < 1) CV_Error(cv::Error::StsBadArg, "bit size below 1");
  if (enclosedCorners || centralCircle) CV_Error(cv::Error::StsNotImplemented, "enclosed corners and central circle");
  // The data cells plus one border cell on each side: 5 + 2 = 7, so a bitSize of 20 draws 140
  // pixels.
  int cells = codes->markerSize + 2;
  cv::Mat image;
  cv::aruco::drawMarker(codes, id, cells * bitSize, image, 1);
  if (waterMark) {
    // Small enough to sit inside the lower border, clear of the outer edge.
    std::string text = std::to_string(id);
    double scale = 0.03 * bitSize;
    int base = 0;
    cv::Size extent = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, 1, &base);
    // Leaves two pixels of the border cell free. For a bitSize of 1 or 2 this is -1 or 0, which
    // turns the scale to zero or below, and the test further down then skips the text.
    int maxHeight = bitSize - 2;
    if (extent.height > maxHeight && extent.height > 0) {
      scale *= static_cast<double>(maxHeight) / extent.height;
      extent = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, 1, &base);
    }
    if (scale > 0 && extent.height > 0) {
      // putText takes the baseline, so this centres the digits in the bottom cell. With bitSize
      // 25, 175 rows and a text height of 17, y is 175 - 4 - 1 = 170.
      int y = image.rows - (bitSize - extent.height) / 2 - 1;
      cv::putText(image, text, cv::Point(bitSize, y), cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(128), 1, cv::LINE_8);
    }
  }
  // Comes last because the watermark's position is reckoned from the bottom of the image without
  // the white frame.
  if (externalWhiteBorder)
    cv::copyMakeBorder(image, image, bitSize, bitSize, bitSize, bitSize, cv::BORDER_CONSTANT, cv::Scalar(255));
  return image;
}

}  // namespace aruco
