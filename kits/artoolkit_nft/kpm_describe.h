// Key points and descriptors of grey images for KPM: the strongest corners of a reference image or
// a frame, and the descriptor records of reference points. Used by the reference-data calls and the
// matcher.
#pragma once

#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "kpm.h"

namespace kpm {

// ORB descriptors are 32 bytes: the first 32 of the record's v.
constexpr int kDescriptorBytes = 32;

// The detector and describer of reference images, of at most maxCount points: one scale, since the
// picture's pyramid levels give the scales.
cv::Ptr<cv::ORB> referenceOrb(int maxCount);
// The detector and describer of frames: three scales as well, for a picture seen closer than its
// finest level shows it.
cv::Ptr<cv::ORB> frameOrb(int maxCount);

// ORB keeps every point whose score ties with the last one it keeps: the strongest maxCount points
// and their descriptor rows (when given) are kept, in their order.
void keepStrongest(std::vector<cv::KeyPoint>& points, cv::Mat* descriptors, int maxCount);

// The descriptor records of points of an image at their places, each point's orientation taken
// from the intensity centroid of its patch; points near the border are described over the image's
// mirrored edge. False when a point lies outside the image. `responses` may be empty.
bool describe(const cv::Mat& image, const std::vector<cv::Point2f>& at, const std::vector<float>& responses,
              std::vector<KpmFeatureVector>& out);

}  // namespace kpm
