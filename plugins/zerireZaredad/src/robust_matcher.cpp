// The robust matcher: ratio and symmetry tests over k-nearest-neighbour matches, and the trained set.
#include "robust_matcher.h"

#include "sym_test_parallel.h"

namespace {

// 30 keypoints are enough; an image with 29 is refused.
const size_t kMinTrainKeypoints = 30;

}  // namespace

// Lowe's ratio test: the best match has to be clearly nearer than the second. With a ratio of 0.8,
// distances 20 and 40 pass (0.5) while 36 and 40 do not (0.9). A lone candidate has nothing to be
// compared with and fails.
bool RobustMatcher::passesRatio(const std::vector<cv::DMatch>& candidates) const {
  if (candidates.size() < 2) return false;
  float quotient = candidates[0].distance / candidates[1].distance;
  // NaN compares false, so 0 / 0 passes; an infinite quotient does not.
  return !(quotient > ratio);
}

int RobustMatcher::ratioTest(std::vector<std::vector<cv::DMatch>>& matches) const {
  int removed = 0;
  for (std::vector<cv::DMatch>& candidates : matches)
    if (!passesRatio(candidates)) {
      // Emptied, not erased, so that list i still belongs to query row i.
      candidates.clear();
      removed++;
    }
  return removed;
}

void RobustMatcher::symmetryTest(const std::vector<std::vector<cv::DMatch>>& forward,
                                 const std::vector<std::vector<cv::DMatch>>& backward,
                                 std::vector<cv::DMatch>& out) const {
  // One result list per OpenCV thread, at least one, joined once the parallel loop has returned.
  // `out` is appended to, not cleared.
  std::vector<std::vector<cv::DMatch>> perThread(static_cast<size_t>(std::max(cv::getNumThreads(), 1)));
  cv::parallel_for_(cv::Range(0, static_cast<int>(forward.size())), symTestParallel(forward, backward, &perThread));
  for (const std::vector<cv::DMatch>& list : perThread) out.insert(out.end(), list.begin(), list.end());
}

void RobustMatcher::robustMatch(const cv::Mat& frame, std::vector<cv::DMatch>& good,
                                std::vector<cv::KeyPoint>& keypoints, const cv::Mat& referenceDescriptors,
                                const cv::Mat& mask) const {
  cv::Mat descriptors;
  keypoints.clear();
  frameDetector->detectAndCompute(frame, mask, keypoints, descriptors);
  // Without descriptors on either side `good` stays as the caller passed it, while `keypoints`
  // already holds this frame's.
  if (descriptors.empty() || referenceDescriptors.empty()) return;
  std::vector<std::vector<cv::DMatch>> forward, backward;
  matcher->knnMatch(descriptors, referenceDescriptors, forward, 2);
  // The same search with the roles swapped, so here queryIdx counts reference rows and trainIdx
  // frame rows.
  matcher->knnMatch(referenceDescriptors, descriptors, backward, 2);
  ratioTest(forward);
  ratioTest(backward);
  symmetryTest(forward, backward, good);
}

void RobustMatcher::fastRobustMatch(const cv::Mat& frame, std::vector<cv::DMatch>& good,
                                    std::vector<cv::KeyPoint>& keypoints, const cv::Mat& mask) const {
  good.clear();
  cv::Mat descriptors;
  keypoints.clear();
  frameDetector->detectAndCompute(frame, mask, keypoints, descriptors);
  if (descriptors.empty() || matcher->empty()) return;
  std::vector<std::vector<cv::DMatch>> candidates;
  // No second descriptor matrix: the search runs over the set that addTrainData put into the
  // matcher, in one direction only.
  matcher->knnMatch(descriptors, candidates, 2);
  ratioTest(candidates);
  for (const std::vector<cv::DMatch>& list : candidates)
    if (!list.empty()) good.push_back(list[0]);
}

// Adds an image's features to the trained set. Descriptor row i must stay the row of
// trainKeypoints[i], so both grow together or neither does.
bool RobustMatcher::addTrainData(const cv::Mat& image, std::vector<cv::KeyPoint>& trainKeypoints) {
  std::vector<cv::Mat> previous;
  bool cleared = false;
  try {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    trainDetector->detectAndCompute(image, cv::noArray(), keypoints, descriptors);
    if (keypoints.size() < kMinTrainKeypoints || descriptors.rows != static_cast<int>(keypoints.size())) return false;
    // Deep copies, to be put back if the matcher fails after it was cleared.
    for (const cv::Mat& m : matcher->getTrainDescriptors()) previous.push_back(m.clone());
    std::vector<cv::Mat> stacked = previous;
    stacked.push_back(descriptors);
    // One matrix for all images makes trainIdx a direct index into trainKeypoints: after a first
    // image of 40 rows, the second one's keypoint 0 is row 40.
    if (stacked.size() > 1) {
      cv::Mat one;
      cv::vconcat(stacked, one);
      stacked.assign(1, one);
    }
    // Set before the first change to the matcher; an exception up to here, such as vconcat
    // refusing rows of another width, leaves the old set as it was.
    cleared = true;
    matcher->clear();
    matcher->add(stacked);
    matcher->train();
    trainKeypoints.insert(trainKeypoints.end(), keypoints.begin(), keypoints.end());
    return true;
  } catch (const cv::Exception&) {
    // The rows must keep following the keypoint list: the matcher gets its old set back.
    if (!cleared) return false;
    try {
      matcher->clear();
      if (!previous.empty()) {
        matcher->add(previous);
        matcher->train();
      }
    } catch (const cv::Exception&) {
      // The old set could not be restored either, so both sides are emptied, which keeps them in
      // step.
      matcher->clear();
      trainKeypoints.clear();
    }
    return false;
  }
}
