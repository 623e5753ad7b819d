// OpenCV's optical-flow calls, taken from libopencv_video at their first call (it needs the
// neural-network module and protobuf, which every start loaded for them). Called under OpenCV's own
// names and declarations by the picture markers and the odometry kit.
#include <opencv2/video/tracking.hpp>

#include "kits/lazy_library/opencv_lazy_module.h"

namespace cv {

int buildOpticalFlowPyramid(InputArray img, OutputArrayOfArrays pyramid, Size winSize, int maxLevel,
                            bool withDerivatives, int pyrBorder, int derivBorder, bool tryReuseInputImage) {
  static const auto f = openCvFunction<int(InputArray, OutputArrayOfArrays, Size, int, bool, int, int, bool)>(
      ZELM_OPENCV_VIDEO, "_ZN2cv23buildOpticalFlowPyramidERKNS_11_InputArrayERKNS_12_OutputArrayENS_5Size_IiEEibiib");
  if (!f) throwMissingOpenCvModule(ZELM_OPENCV_VIDEO, "cv::buildOpticalFlowPyramid");
  return f(img, pyramid, winSize, maxLevel, withDerivatives, pyrBorder, derivBorder, tryReuseInputImage);
}

void calcOpticalFlowPyrLK(InputArray prevImg, InputArray nextImg, InputArray prevPts, InputOutputArray nextPts,
                          OutputArray status, OutputArray err, Size winSize, int maxLevel, TermCriteria criteria,
                          int flags, double minEigThreshold) {
  static const auto f = openCvFunction<void(InputArray, InputArray, InputArray, InputOutputArray, OutputArray,
                                            OutputArray, Size, int, TermCriteria, int, double)>(
      ZELM_OPENCV_VIDEO,
      "_ZN2cv20calcOpticalFlowPyrLKERKNS_11_InputArrayES2_S2_RKNS_17_InputOutputArrayERKNS_12_OutputArrayES8_NS_"
      "5Size_IiEEiNS_12TermCriteriaEid");
  if (!f) throwMissingOpenCvModule(ZELM_OPENCV_VIDEO, "cv::calcOpticalFlowPyrLK");
  f(prevImg, nextImg, prevPts, nextPts, status, err, winSize, maxLevel, criteria, flags, minEigThreshold);
}

}  // namespace cv
