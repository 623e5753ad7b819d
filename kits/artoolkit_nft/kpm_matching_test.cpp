// Tests of KPM recognition on rendered frames with a known pose: the trained picture is found with
// its pose at the distances and tilts of the table, a frame without it finds nothing, skipped pages
// are left out and merged pages are told apart.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "kpm.h"
#include "nft_scene_test.h"

namespace {

class KpmMatching : public ::testing::Test {
 protected:
  void SetUp() override {
    cam_ = scene::camera();
    table_ = arParamLTCreate(&cam_, 15);
    ASSERT_NE(table_, nullptr);
    handle_ = kpmCreateHandle(table_);
    ASSERT_NE(handle_, nullptr);
    ASSERT_EQ(kpmSetDetectedFeatureMax(handle_, 250), 0);
  }
  void TearDown() override {
    kpmDeleteHandle(&handle_);
    arParamLTFree(&table_);
  }
  // The data of one picture as the NFT detector gives it, a set of its own renumbered as `page`.
  static KpmRefDataSet* pageOf(bool graf, int page) {
    KpmRefDataSet* refs = scene::trainRefs(*scene::trained(graf).surfaces->surface[0].imageSet);
    EXPECT_NE(refs, nullptr);
    if (refs) kpmChangePageNoOfRefDataSet(refs, KpmChangePageNoAllPages, page);
    return refs;
  }
  // The frame as the NFT detector hands it to KPM: equalised.
  KpmResult* match(const cv::Mat& frame, int& count) {
    cv::Mat equalised;
    cv::equalizeHist(frame, equalised);
    EXPECT_EQ(kpmMatching(handle_, equalised.data), 0);
    KpmResult* results = nullptr;
    EXPECT_EQ(kpmGetResult(handle_, &results, &count), 0);
    return results;
  }

  ARParam cam_{};
  ARParamLT* table_ = nullptr;
  KpmHandle* handle_ = nullptr;
};

struct View {
  bool graf;
  double distance;  // millimetres; the picture's longer side measures 100
  double tilt;
  double turn;
};

TEST_F(KpmMatching, FindsThePictureWithItsPose) {
  const View views[] = {
      {false, 50, 30, 0},  {false, 50, 45, 0},  {false, 100, 0, 0},  {false, 100, 45, 0}, {false, 100, 20, 30},
      {false, 150, 0, 30}, {false, 150, 45, 0}, {false, 200, 0, 0},  {false, 200, 30, 0},  {true, 50, 30, 0},
      {true, 100, 0, 0},   {true, 100, 45, 0},  {true, 150, 0, 30},  {true, 150, 45, 0},   {true, 200, 0, 0},
      {true, 200, 30, 0},  {true, 200, 45, 0}};
  for (bool graf : {false, true}) {
    KpmRefDataSet* refs = pageOf(graf, 0);
    ASSERT_EQ(kpmSetRefDataSet(handle_, refs), 0);
    kpmDeleteRefDataSet(&refs);
    const cv::Mat& grey = scene::trained(graf).grey;
    for (const View& v : views) {
      if (v.graf != graf) continue;
      SCOPED_TRACE(testing::Message() << (graf ? "graf" : "textured") << " at " << v.distance << " mm, tilt "
                                      << v.tilt << ", turn " << v.turn);
      scene::Pose truth = scene::viewOf(grey, v.distance, v.tilt, v.turn);
      int seed = static_cast<int>(v.distance + v.tilt * 7 + v.turn * 13);
      int count = 0;
      KpmResult* r = match(scene::render(grey, truth, cam_, scene::background(seed), 3.0, seed), count);
      ASSERT_EQ(count, 1);
      EXPECT_EQ(r[0].pageNo, 0);
      EXPECT_EQ(r[0].skipF, 0);
      ASSERT_EQ(r[0].camPoseF, 0);
      EXPECT_GE(r[0].inlierNum, 12);
      EXPECT_LT(scene::translationError(r[0].camPose, truth), 0.02);
      EXPECT_LT(scene::rotationError(r[0].camPose, truth), 2.0);
    }
  }
}

TEST_F(KpmMatching, AFrameWithoutThePictureFindsNothing) {
  KpmRefDataSet* refs = pageOf(true, 0);
  KpmRefDataSet* other = pageOf(false, 1);
  ASSERT_EQ(kpmMergeRefDataSet(&refs, &other), 0);
  ASSERT_EQ(kpmSetRefDataSet(handle_, refs), 0);
  kpmDeleteRefDataSet(&refs);
  for (int seed = 0; seed < 10; seed++) {
    int count = 0;
    KpmResult* r = match(scene::background(700 + seed), count);
    ASSERT_EQ(count, 2);
    EXPECT_NE(r[0].camPoseF, 0) << seed;
    EXPECT_NE(r[1].camPoseF, 0) << seed;
  }
}

TEST_F(KpmMatching, MergedPagesAreToldApartAndSkippedPagesLeftOut) {
  KpmRefDataSet* refs = pageOf(false, 0);
  KpmRefDataSet* other = pageOf(true, 1);
  int textured = refs->num;
  ASSERT_EQ(kpmMergeRefDataSet(&refs, &other), 0);
  EXPECT_EQ(other, nullptr);
  ASSERT_EQ(refs->pageNum, 2);
  EXPECT_EQ(refs->pageInfo[1].pageNo, 1);
  EXPECT_EQ(refs->refPoint[textured].pageNo, 1);
  ASSERT_EQ(kpmSetRefDataSet(handle_, refs), 0);
  kpmDeleteRefDataSet(&refs);

  const cv::Mat& grey = scene::trained(true).grey;
  scene::Pose truth = scene::viewOf(grey, 120, 20, 10);
  cv::Mat frame = scene::render(grey, truth, cam_, scene::background(4), 3.0, 4);
  int count = 0;
  KpmResult* r = match(frame, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(r[0].pageNo, 0);
  EXPECT_NE(r[0].camPoseF, 0) << "the other picture is not in the frame";
  EXPECT_EQ(r[1].pageNo, 1);
  ASSERT_EQ(r[1].camPoseF, 0);
  EXPECT_LT(scene::translationError(r[1].camPose, truth), 0.02);

  int skip[] = {1};
  ASSERT_EQ(kpmSetMatchingSkipPage(handle_, skip, 1), 0);
  r = match(frame, count);
  EXPECT_EQ(r[1].skipF, 1);
  EXPECT_NE(r[1].camPoseF, 0);
  ASSERT_EQ(kpmSetMatchingSkipPage(handle_, nullptr, 0), 0);
  r = match(frame, count);
  EXPECT_EQ(r[1].skipF, 0);
  EXPECT_EQ(r[1].camPoseF, 0);
}

TEST_F(KpmMatching, RefusesBadArguments) {
  EXPECT_EQ(kpmCreateHandle(nullptr), nullptr);
  EXPECT_EQ(kpmSetDetectedFeatureMax(handle_, 0), -1);
  EXPECT_EQ(kpmSetDetectedFeatureMax(nullptr, 250), -1);
  EXPECT_EQ(kpmSetRefDataSet(handle_, nullptr), -1);
  EXPECT_EQ(kpmSetMatchingSkipPage(handle_, nullptr, 3), -1);
  EXPECT_EQ(kpmSetMatchingSkipPage(handle_, nullptr, -1), -1);
  EXPECT_EQ(kpmMatching(nullptr, nullptr), -1);
  EXPECT_EQ(kpmMatching(handle_, nullptr), -1);
  KpmResult* r = nullptr;
  int count = -1;
  EXPECT_EQ(kpmGetResult(nullptr, &r, &count), -1);
  // Without reference data a frame matches no page.
  std::vector<ARUint8> frame(640 * 480, 128);
  EXPECT_EQ(kpmMatching(handle_, frame.data()), 0);
  EXPECT_EQ(kpmGetResult(handle_, &r, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(kpmDeleteHandle(nullptr), -1);
}

}  // namespace
