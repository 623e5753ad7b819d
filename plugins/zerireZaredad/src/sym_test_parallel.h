// symTestParallel: the parallel body of the robust matcher's symmetry test. Each OpenCV worker
// appends the mirrored best matches of its share of the forward lists to a result list of its own.
#pragma once

#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

class symTestParallel : public cv::ParallelLoopBody {
 public:
  // `perThread` holds one list per OpenCV thread (cv::getNumThreads()); it is not owned.
  symTestParallel(const std::vector<std::vector<cv::DMatch>>& first,
                  const std::vector<std::vector<cv::DMatch>>& second,
                  std::vector<std::vector<cv::DMatch>>* perThread)
      : first_(first), second_(second), perThread_(perThread) {}

  void operator()(const cv::Range& range) const override;

 private:
  const std::vector<std::vector<cv::DMatch>> first_;
  const std::vector<std::vector<cv::DMatch>> second_;
  std::vector<std::vector<cv::DMatch>>* perThread_;
  // Held only while a stripe appends what it found: a thread number past the lists made (should the
  // pool grow during the call) shares the last list safely.
  mutable std::mutex appendMutex_;
};
