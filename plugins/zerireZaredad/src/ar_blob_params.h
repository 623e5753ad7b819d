// The blob detector's parameters read from the script values that _CRblobDetector (AR natives) is
// given: magnitudes of the numbers, defaults for NIL elements, filters on only when asked for.
#pragma once

#include <cstdint>

#include <opencv2/features2d.hpp>

#include "plugin_kernel.h"

// The arguments after the channel, as value words: the minimum distance, then the tuples of the
// thresholds [step min max], area [on min max], circularity [on min max], colour [on colour],
// convexity [on min max] and inertia [on min max].
struct BlobArgs {
  int32_t minDistance, thresholds, area, circularity, colour, convexity, inertia;
};

cv::SimpleBlobDetector::Params blobParams(Mmachine* m, const BlobArgs& args);
