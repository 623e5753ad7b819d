// Motion between two pictures of one size: the share of changed pixels after grey, blur, difference,
// threshold and morphology, against a limit given by a sensitivity. The motion natives call it; the
// numbers are exposed for their tests.
#pragma once

#include "opencv_pch.h"

// The threshold applied to the difference: the script's, raised to at least 25.
int motionThreshold(int requested);
// The changed share (percent) from which a sensitivity reports motion.
float motionLimit(int sensitivity);
// The changed share, in percent, of two images of one size (3 or 4 channels).
float changedShare(const cv::Mat& first, const cv::Mat& second, int threshold);
