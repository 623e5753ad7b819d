// The robust matcher: the ratio test's edges, the symmetry test over thread counts, the trained set
// growing through addTrainData, and matching against an empty trained set.
#include "robust_matcher.h"

#include <map>

#include <gtest/gtest.h>
#include <opencv2/flann.hpp>

namespace {

using Lists = std::vector<std::vector<cv::DMatch>>;

// Yields a fixed number of keypoints with descriptors of the given rows' first byte, whatever the image.
class CountingDetector : public cv::Feature2D {
 public:
  CountingDetector(int count, int seed) : count_(count), seed_(seed) {}
  void detectAndCompute(cv::InputArray, cv::InputArray, std::vector<cv::KeyPoint>& keypoints,
                        cv::OutputArray descriptors, bool) override {
    keypoints.clear();
    for (int i = 0; i < count_; i++) keypoints.emplace_back(static_cast<float>(i), static_cast<float>(seed_), 5.f);
    cv::Mat d(count_, 61, CV_8U);
    cv::RNG rng(static_cast<uint64_t>(seed_));
    rng.fill(d, cv::RNG::UNIFORM, 0, 256);
    for (int i = 0; i < count_; i++) d.at<uint8_t>(i, 0) = static_cast<uint8_t>(seed_);
    d.copyTo(descriptors);
  }

 private:
  int count_, seed_;
};

std::shared_ptr<cv::DescriptorMatcher> lshMatcher() {
  return std::make_shared<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::LshIndexParams>(6, 12, 1),
                                                 cv::makePtr<cv::flann::SearchParams>(50, 0, true));
}

TEST(RobustMatcher, ConstructionLeavesPointersEmptyAndRatioAtSixTenths) {
  RobustMatcher r;
  EXPECT_FALSE(r.trainDetector || r.frameDetector || r.matcher);
  EXPECT_FLOAT_EQ(r.ratio, 0.6f);
}

TEST(RobustMatcher, RatioTestEdges) {
  struct Case {
    std::vector<float> distances;
    bool kept;
  } cases[] = {
      {{}, false}, {{3}, false}, {{6, 10}, true}, {{7, 10}, false}, {{0, 0}, true}, {{1, 0}, false}, {{0, 5}, true},
  };
  RobustMatcher r;
  for (const Case& c : cases) {
    Lists lists(1);
    for (float d : c.distances) lists[0].emplace_back(0, 0, d);
    EXPECT_EQ(r.ratioTest(lists), c.kept ? 0 : 1) << c.distances.size();
    EXPECT_EQ(lists[0].empty(), !c.kept);
  }
}

// Forward list i (query i) best-matches train 100 + i; backward list j (query 100 + j) best-matches
// train j. Duplicated backward lists mirror the same forward list several times.
TEST(RobustMatcher, SymmetryTestKeepsOneMatchPerForwardListWhateverTheThreads) {
  Lists forward, backward;
  for (int i = 0; i < 400; i++) {
    forward.push_back({cv::DMatch(i, 100 + i, 1.f + i), cv::DMatch(i, 7, 50.f)});
    if (i % 3 == 0) continue;  // no mirror
    for (int copy = 0; copy < 3; copy++) backward.push_back({cv::DMatch(100 + i, i, 2.f), cv::DMatch(100 + i, 9, 60.f)});
  }
  forward.push_back({cv::DMatch(999, 1099, 1.f)});  // a single neighbour never matches
  backward.push_back({cv::DMatch(1099, 999, 1.f), cv::DMatch(1099, 3, 9.f)});
  int saved = cv::getNumThreads();
  for (int threads : {1, 8}) {
    cv::setNumThreads(threads);
    RobustMatcher r;
    std::vector<cv::DMatch> out;
    r.symmetryTest(forward, backward, out);
    std::map<int, int> perQuery;
    for (const cv::DMatch& m : out) {
      perQuery[m.queryIdx]++;
      EXPECT_EQ(m.trainIdx, m.queryIdx + 100);
      EXPECT_EQ(m.imgIdx, -1);
      EXPECT_FLOAT_EQ(m.distance, 1.f + m.queryIdx);
    }
    EXPECT_EQ(out.size(), 266u) << threads;
    for (const auto& [query, count] : perQuery) EXPECT_EQ(count, 1) << query;
    EXPECT_EQ(perQuery.count(999), 0u);
  }
  cv::setNumThreads(saved);
}

TEST(RobustMatcher, AddTrainDataNeedsThirtyKeypoints) {
  RobustMatcher r;
  r.matcher = lshMatcher();
  std::vector<cv::KeyPoint> keypoints;
  r.trainDetector = std::make_shared<CountingDetector>(29, 1);
  EXPECT_FALSE(r.addTrainData(cv::Mat(10, 10, CV_8U), keypoints));
  EXPECT_TRUE(keypoints.empty());
  EXPECT_TRUE(r.matcher->getTrainDescriptors().empty());
  r.trainDetector = std::make_shared<CountingDetector>(30, 2);
  EXPECT_TRUE(r.addTrainData(cv::Mat(10, 10, CV_8U), keypoints));
  EXPECT_EQ(keypoints.size(), 30u);
  ASSERT_EQ(r.matcher->getTrainDescriptors().size(), 1u);
  EXPECT_EQ(r.matcher->getTrainDescriptors()[0].rows, 30);
}

TEST(RobustMatcher, TwoAddsLeaveOneMatrixOlderRowsFirst) {
  RobustMatcher r;
  r.matcher = lshMatcher();
  std::vector<cv::KeyPoint> keypoints;
  r.trainDetector = std::make_shared<CountingDetector>(40, 3);
  ASSERT_TRUE(r.addTrainData(cv::Mat(10, 10, CV_8U), keypoints));
  cv::Mat first = r.matcher->getTrainDescriptors()[0].clone();
  r.trainDetector = std::make_shared<CountingDetector>(35, 4);
  ASSERT_TRUE(r.addTrainData(cv::Mat(10, 10, CV_8U), keypoints));
  ASSERT_EQ(r.matcher->getTrainDescriptors().size(), 1u);
  cv::Mat all = r.matcher->getTrainDescriptors()[0];
  ASSERT_EQ(all.rows, 75);
  EXPECT_EQ(cv::norm(all.rowRange(0, 40), first, cv::NORM_INF), 0);
  EXPECT_EQ(all.at<uint8_t>(40, 0), 4);
  ASSERT_EQ(keypoints.size(), 75u);
  EXPECT_EQ(keypoints[39].pt.y, 3);
  EXPECT_EQ(keypoints[40].pt.y, 4);
  // A refused add after that keeps both.
  r.trainDetector = std::make_shared<CountingDetector>(5, 5);
  EXPECT_FALSE(r.addTrainData(cv::Mat(10, 10, CV_8U), keypoints));
  EXPECT_EQ(keypoints.size(), 75u);
  EXPECT_EQ(r.matcher->getTrainDescriptors()[0].rows, 75);
}

TEST(RobustMatcher, FastMatchOnAnEmptyTrainedSetFindsNothing) {
  RobustMatcher r;
  r.matcher = lshMatcher();
  r.frameDetector = std::make_shared<CountingDetector>(50, 6);
  std::vector<cv::DMatch> good{cv::DMatch(1, 2, 3.f)};
  std::vector<cv::KeyPoint> keypoints;
  r.fastRobustMatch(cv::Mat(10, 10, CV_8U), good, keypoints, cv::Mat());
  EXPECT_TRUE(good.empty());
  EXPECT_EQ(keypoints.size(), 50u);
}

TEST(RobustMatcher, FastMatchFindsTheTrainedRows) {
  // The hash tables are drawn from OpenCV's thread RNG, which earlier tests in the same process
  // move on; a row whose buckets hold no second row fails the ratio test. A fixed draw keeps the
  // count the same whatever ran before.
  cv::theRNG() = cv::RNG();
  RobustMatcher r;
  r.matcher = lshMatcher();
  std::vector<cv::KeyPoint> keypoints;
  r.trainDetector = std::make_shared<CountingDetector>(60, 7);
  ASSERT_TRUE(r.addTrainData(cv::Mat(10, 10, CV_8U), keypoints));
  r.frameDetector = r.trainDetector;
  std::vector<cv::DMatch> good;
  std::vector<cv::KeyPoint> frameKeypoints;
  r.fastRobustMatch(cv::Mat(10, 10, CV_8U), good, frameKeypoints, cv::Mat());
  ASSERT_GE(good.size(), 40u);
  for (const cv::DMatch& m : good) EXPECT_EQ(m.queryIdx, m.trainIdx);
}

}  // namespace
