// aruco::Dictionary: the marker codes the detector knows and the printable image of each. The AR
// toolkit's fiducial markers draw their pattern through it.
#pragma once

#include <string>

#include <opencv2/aruco/dictionary.hpp>
#include <opencv2/core.hpp>

namespace aruco {

class Dictionary {
 public:
  // "ARUCO": 1024 codes of 5 x 5 bits (OpenCV's DICT_ARUCO_ORIGINAL).
  enum DICT_TYPES { ARUCO = 2 };

  // Throws cv::Exception for a type the kit does not hold.
  static Dictionary loadPredefined(DICT_TYPES type);
  static Dictionary loadPredefined(const std::string& name);

  size_t size() const;
  // The 8-bit pattern of `id`: 7 x bitSize pixels (the 5 data cells and the black border), with
  // `externalWhiteBorder` bitSize more of white on each side. `waterMark` writes the id in small
  // mid-grey digits inside the lower black border. Enclosed corners and the central circle are not
  // drawn by this kit: asking for them throws cv::Exception, like an id outside the dictionary.
  cv::Mat getMarkerImage_id(int id, int bitSize, bool waterMark = true, bool enclosedCorners = false,
                            bool externalWhiteBorder = false, bool centralCircle = false) const;

  cv::Ptr<cv::aruco::Dictionary> codes;
};

}  // namespace aruco
