// The blob detector's parameters: each tuple element's default, the switches and the magnitudes.
#include "ar_blob_params.h"

#include <cmath>
#include <cstdlib>

namespace {

// The elements of a tuple argument; every element of a NIL tuple reads as NIL.
class TupleArg {
 public:
  TupleArg(Mmachine* m, int32_t tuple) : m_(m), tuple_(tuple) {}
  // Testing the tuple first keeps a NIL from being used as a block to fetch from.
  int32_t at(int i) const { return tuple_ == NIL ? NIL : ww->MMfetch(m_, OTOP(tuple_), i); }
  // NIL is ruled out before OTOI, as it is not a number. 1 and 2 switch a filter on; 0, -1 and NIL
  // leave it off.
  bool on(int i) const { return at(i) != NIL && OTOI(at(i)) > 0; }
  float integer(int i, float fallback) const {
    return at(i) == NIL ? fallback : static_cast<float>(std::abs(OTOI(at(i))));
  }
  float real(int i, float fallback) const { return at(i) == NIL ? fallback : std::fabs(OTOF(at(i))); }

 private:
  Mmachine* m_;
  int32_t tuple_;
};

}  // namespace

cv::SimpleBlobDetector::Params blobParams(Mmachine* m, const BlobArgs& args) {
  cv::SimpleBlobDetector::Params p;
  p.minDistBetweenBlobs = args.minDistance == NIL ? 10.f : static_cast<float>(std::abs(OTOI(args.minDistance)));
  // A blob found at a single threshold is enough; scripts have no argument for this.
  p.minRepeatability = 1;

  TupleArg thresholds(m, args.thresholds);
  p.thresholdStep = thresholds.integer(0, 10);
  // OpenCV steps from the minimum to the maximum threshold by this amount, and a step of 0 would
  // never get there.
  if (p.thresholdStep == 0) p.thresholdStep = 1;
  p.minThreshold = thresholds.integer(1, 50);
  p.maxThreshold = thresholds.integer(2, 220);

  TupleArg area(m, args.area);
  p.filterByArea = area.on(0);
  p.minArea = area.integer(1, 25);
  p.maxArea = area.integer(2, 5000);

  TupleArg circularity(m, args.circularity);
  p.filterByCircularity = circularity.on(0);
  p.minCircularity = circularity.real(1, 0.8f);
  p.maxCircularity = circularity.real(2, 1.0f);

  TupleArg colour(m, args.colour);
  p.filterByColor = colour.on(0);
  // The value goes back to int before the mask, because converting a float too large for uchar
  // directly is undefined. 511 becomes 255, and 256 becomes 0.
  p.blobColor = static_cast<uchar>(static_cast<int>(colour.integer(1, 0)) & 0xFF);

  TupleArg convexity(m, args.convexity);
  p.filterByConvexity = convexity.on(0);
  p.minConvexity = convexity.real(1, 0.95f);
  p.maxConvexity = convexity.real(2, 1.0f);

  TupleArg inertia(m, args.inertia);
  p.filterByInertia = inertia.on(0);
  p.minInertiaRatio = inertia.real(1, 0.1f);
  p.maxInertiaRatio = inertia.real(2, 1.0f);
  return p;
}
