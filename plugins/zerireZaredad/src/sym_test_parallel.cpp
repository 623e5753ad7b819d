// The symmetry test's body: for each forward list the first backward list whose best match mirrors it.
#include "sym_test_parallel.h"

#include <algorithm>

// Gathers one stripe's matches in a local list and takes the lock once at the end, so the nested
// search runs without waiting.
void symTestParallel::operator()(const cv::Range& range) const {
  std::vector<cv::DMatch> found;
  for (int i = range.start; i < range.end; i++) {
    const std::vector<cv::DMatch>& forward = first_[static_cast<size_t>(i)];
    if (forward.size() < 2) continue;
    const cv::DMatch& m1 = forward[0];
    for (const std::vector<cv::DMatch>& backward : second_) {
      if (backward.size() < 2) continue;
      const cv::DMatch& m2 = backward[0];
      if (m2.queryIdx == m1.trainIdx && m1.queryIdx == m2.trainIdx) {
        found.emplace_back(m1.queryIdx, m1.trainIdx, -1, m1.distance);
        break;
      }
    }
  }
  if (found.empty() || perThread_->empty()) return;
  std::lock_guard<std::mutex> hold(appendMutex_);
  // The index is clamped to the lists that exist: thread 9 with 8 lists uses list 7. The emptiness
  // check above keeps size() - 1 from wrapping around.
  size_t thread = std::min(static_cast<size_t>(std::max(cv::getThreadNum(), 0)), perThread_->size() - 1);
  std::vector<cv::DMatch>& out = (*perThread_)[thread];
  out.insert(out.end(), found.begin(), found.end());
}
