// ArFeaturedDetector: the picture markers' detector. For each new stored frame its thread fits the
// grey copy to 640 x 480, equalises it and lets the picture markers update themselves; while one is
// visible only that one is followed. The AR manager makes it with the first picture marker.
#pragma once

#include <opencv2/core.hpp>

#include "ar_last_data.h"
#include "ar_thread.h"

class ArFeaturedDetector : public DetectorLoop, private didizuduzar::Thread {
 public:
  ArFeaturedDetector();
  ~ArFeaturedDetector() override;

  // One pass over a frame record (the thread's step; tests call it directly).
  static void pass(LASTDATA& data);
  // The grey frame fitted, in place, to 640 x 480 (bicubic), keeping its proportions.
  static void fitTo640x480(cv::Mat& gray);

 private:
  LASTDATA lastData_;
};

// `gray` fitted, in place, to 640 x 480 keeping its proportions, resampled with `interpolation`.
void fitGrayTo640x480(cv::Mat& gray, int interpolation);

// Gives the AR manager its picture detector and picture markers; the toolkit's load calls it.
void installPictureMarkers();
