// Tests of the AR2 tracker on rendered frames with a known pose: a sequence of small motions is
// followed within 2 % of the distance and 2 degrees, a picture that leaves the frame or a frame
// without it stops the tracking, and the handle refuses bad settings.
#include <gtest/gtest.h>

#include "ar2_tracking.h"
#include "nft_scene_test.h"

namespace {

class Ar2Tracking : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    cam_ = scene::camera();
    table_ = arParamLTCreate(&cam_, 15);
    ASSERT_NE(table_, nullptr);
    handle_ = ar2CreateHandle(table_, AR_PIXEL_FORMAT_MONO, -1);
    ASSERT_NE(handle_, nullptr);
    // The NFT detector's settings.
    ASSERT_EQ(ar2SetTrackingThresh(handle_, 5.0f), 0);
    ASSERT_EQ(ar2SetSimThresh(handle_, 0.5f), 0);
    ASSERT_EQ(ar2SetSearchFeatureNum(handle_, 64), 0);
    ASSERT_EQ(ar2SetSearchSize(handle_, 8), 0);
    ASSERT_EQ(ar2SetTemplateSize1(handle_, 4), 0);
    ASSERT_EQ(ar2SetTemplateSize2(handle_, 6), 0);
    ASSERT_NE(scene::trained(GetParam()).surfaces, nullptr);
  }
  void TearDown() override {
    ar2DeleteHandle(&handle_);
    arParamLTFree(&table_);
  }
  int trackOne(const scene::Pose& truth, int seed, float pose[3][4]) {
    scene::Trained& p = scene::trained(GetParam());
    cv::Mat frame = scene::render(p.grey, truth, cam_, scene::background(seed), 3.0, seed);
    float err = -1;
    return ar2Tracking(handle_, p.surfaces, frame.data, pose, &err);
  }

  ARParam cam_{};
  ARParamLT* table_ = nullptr;
  AR2HandleT* handle_ = nullptr;
};

// Frame i of a slow drift: nearer and farther, a swing of the tilt and turn, a sideways sway.
scene::Pose drift(const cv::Mat& grey, int i) {
  double s = i / 99.0;
  return scene::viewOf(grey, 160 - 60 * std::sin(s * CV_PI), 20 * std::sin(s * 2 * CV_PI), 15 * s - 5,
                       12 * std::sin(s * 3 * CV_PI), -8 * s);
}

TEST_P(Ar2Tracking, FollowsAHundredFramesOfSmallMotions) {
  scene::Trained& p = scene::trained(GetParam());
  scene::Pose start = drift(p.grey, 0);
  // Recognition hands over a pose that is close but not exact.
  scene::Pose given = start;
  given.t += cv::Vec3d(1.5, -1, 2);
  float trans[3][4];
  given.toTrans(trans);
  ASSERT_EQ(ar2SetInitTrans(p.surfaces, trans), 0);
  for (int i = 0; i < 100; i++) {
    scene::Pose truth = drift(p.grey, i);
    float pose[3][4];
    ASSERT_EQ(trackOne(truth, 100 + i, pose), 0) << "frame " << i;
    EXPECT_LT(scene::translationError(pose, truth), 0.02) << "frame " << i;
    EXPECT_LT(scene::rotationError(pose, truth), 2.0) << "frame " << i;
  }
}

TEST_P(Ar2Tracking, APictureLeavingTheFrameStopsTheTracking) {
  scene::Trained& p = scene::trained(GetParam());
  float trans[3][4];
  scene::viewOf(p.grey, 150, 10).toTrans(trans);
  ASSERT_EQ(ar2SetInitTrans(p.surfaces, trans), 0);
  int lostAt = -1;
  for (int i = 0; i < 100 && lostAt < 0; i++) {
    float pose[3][4];
    scene::Pose truth = scene::viewOf(p.grey, 150, 10, 0, 2.0 * i, 0);
    int result = trackOne(truth, 300 + i, pose);
    if (result < 0) {
      lostAt = i;
    } else if (i < 30) {  // while most of the picture is in view
      EXPECT_LT(scene::translationError(pose, truth), 0.02) << "frame " << i;
      EXPECT_LT(scene::rotationError(pose, truth), 2.0) << "frame " << i;
    }
  }
  // The picture's 100 mm at 150 mm fill 373 pixels: it is gone from the frame after 68 frames,
  // and too little of it is left a few frames before.
  EXPECT_GT(lostAt, 40);
  EXPECT_LE(lostAt, 68);
  float pose[3][4];
  EXPECT_EQ(trackOne(scene::viewOf(p.grey, 150, 10), 400, pose), -2) << "stopped until a new start pose";
}

TEST_P(Ar2Tracking, AFrameWithoutThePictureIsNotTracked) {
  scene::Trained& p = scene::trained(GetParam());
  float trans[3][4];
  scene::viewOf(p.grey, 150, 0).toTrans(trans);
  ASSERT_EQ(ar2SetInitTrans(p.surfaces, trans), 0);
  cv::Mat frame = scene::background(500);
  float pose[3][4], err;
  EXPECT_LT(ar2Tracking(handle_, p.surfaces, frame.data, pose, &err), 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, Ar2Tracking, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Graf" : "Textured"; });

TEST(Ar2Handle, RefusesBadArgumentsAndSettings) {
  ARParam cam = scene::camera();
  ARParamLT* table = arParamLTCreate(&cam, 0);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(ar2CreateHandle(nullptr, AR_PIXEL_FORMAT_MONO, -1), nullptr);
  EXPECT_EQ(ar2CreateHandle(table, 0, -1), nullptr);
  AR2HandleT* handle = ar2CreateHandle(table, AR_PIXEL_FORMAT_MONO, -1);
  ASSERT_NE(handle, nullptr);
  // The handle keeps its own copy of the camera.
  arParamLTFree(&table);
  EXPECT_EQ(handle->xsize, 640);
  EXPECT_EQ(handle->cparam.mat[0][0], 560);
  struct {
    int (*set)(AR2HandleT*, int);
    int bad;
  } ints[] = {{ar2SetSearchFeatureNum, 0}, {ar2SetSearchFeatureNum, 1 << 20}, {ar2SetSearchSize, 0},
              {ar2SetSearchSize, -3},       {ar2SetTemplateSize1, 0},          {ar2SetTemplateSize2, 1000}};
  for (const auto& row : ints) {
    EXPECT_EQ(row.set(handle, row.bad), -1);
    EXPECT_EQ(row.set(nullptr, 8), -1);
  }
  EXPECT_EQ(ar2SetTrackingThresh(handle, std::nanf("")), -1);
  EXPECT_EQ(ar2SetTrackingThresh(handle, 0), -1);
  EXPECT_EQ(ar2SetSimThresh(handle, 1.5f), -1);
  EXPECT_EQ(handle->searchFeatureNum, 64);
  EXPECT_EQ(handle->searchSize, 8);
  EXPECT_EQ(handle->trackingThresh, 5.0f);

  AR2SurfaceSetT empty{};
  float pose[3][4] = {};
  std::vector<ARUint8> pixels(640 * 480);
  float err;
  EXPECT_EQ(ar2Tracking(handle, &empty, pixels.data(), pose, &err), -2) << "no start pose";
  EXPECT_EQ(ar2Tracking(nullptr, &empty, pixels.data(), pose, &err), -1);
  EXPECT_EQ(ar2Tracking(handle, nullptr, pixels.data(), pose, &err), -1);
  EXPECT_EQ(ar2Tracking(handle, &empty, nullptr, pose, &err), -1);
  EXPECT_EQ(ar2SetInitTrans(nullptr, pose), -1);
  EXPECT_EQ(ar2SetInitTrans(&empty, nullptr), -1);
  pose[1][3] = std::nanf("");
  EXPECT_EQ(ar2SetInitTrans(&empty, pose), -1);
  EXPECT_EQ(empty.contNum, 0);
  EXPECT_EQ(ar2DeleteHandle(&handle), 0);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(ar2DeleteHandle(nullptr), -1);
}

}  // namespace
