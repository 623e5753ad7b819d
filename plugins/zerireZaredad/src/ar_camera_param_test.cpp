// The AR camera parameters: clipping rules, both constructors' intrinsics, deep copies, the bounded
// inertial samples and the projection matrix's size rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ar_camera_param.h"
#include "toolkit_fixture.h"

namespace {

// Pins down the camera parameters' number rules with small worked cases. The first tests need no
// machine, since an empty path reads no file and nothing is logged. The projection tests run on
// ArCameraProjection, whose machine receives the log lines they look for.
TEST(ArCameraParam, ClippingPlanesAreClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct {
    float nearIn, farIn, nearOut, farOut;
  } cases[] = {
      {0, 0, 0.001f, 0.002f}, {0.5f, 200000, 0.5f, 100000}, {nan, nan, 0.001f, 100000}, {-3, 50, 0.001f, 50},
      {10, 1, 10, 1},
  };
  for (const auto& c : cases) {
    ArCameraParam p(640, 480, c.nearIn, c.farIn, "");
    EXPECT_FLOAT_EQ(p.GetClipping().x, c.nearOut) << c.nearIn;
    EXPECT_FLOAT_EQ(p.GetClipping().y, c.farOut) << c.farIn;
  }
}

// With no file, the longer side, 640, is the focal length on both axes and the centre is half the
// size. The other constructor takes its focal lengths and centre as given, so 310 and 100 come
// back unchanged.
TEST(ArCameraParam, DefaultIntrinsicsFollowTheSize) {
  ArCameraParam p(640, 480, 0.1f, 100, "");
  const aruco::CameraParameters& cp = p.Intrinsics();
  EXPECT_FLOAT_EQ(cp.CameraMatrix.at<float>(0, 0), 640);
  EXPECT_FLOAT_EQ(cp.CameraMatrix.at<float>(1, 1), 640);
  EXPECT_FLOAT_EQ(cp.CameraMatrix.at<float>(0, 2), 320);
  EXPECT_FLOAT_EQ(cp.CameraMatrix.at<float>(1, 2), 240);
  EXPECT_EQ(cp.Distorsion.rows, 5);
  EXPECT_EQ(cv::countNonZero(cp.Distorsion), 0);
  EXPECT_EQ(cp.CamSize, cv::Size(640, 480));
  ArCameraParam q(320, 240, 0.1f, 100, Vector2(300, 310), Vector2(150, 100));
  EXPECT_FLOAT_EQ(q.Intrinsics().CameraMatrix.at<float>(1, 1), 310);
  EXPECT_FLOAT_EQ(q.Intrinsics().CameraMatrix.at<float>(1, 2), 100);
}

TEST(ArCameraParam, CopiesAreDeep) {
  ArCameraParam p(640, 480, 0.1f, 100, "");
  p.AddCameraImu(Vector3(1, 2, 3), Vector3(4, 5, 6), 7);
  ArCameraParam copy(p);
  // Changing and clearing the source after the copy must not reach the copy's sample.
  p.AddCameraImu(Vector3(), Vector3(), 8);
  p.ResetCameraImu();
  EXPECT_EQ(copy.GetCameraImu().size(), 1u);
  EXPECT_EQ(copy.GetCameraImu()[0].second, Vector3(4, 5, 6));
  // Copying a cv::Mat normally shares its data, so different data pointers show that the
  // intrinsics copy the matrix itself.
  EXPECT_NE(copy.Intrinsics().CameraMatrix.data, p.Intrinsics().CameraMatrix.data);
}

TEST(ArCameraParam, InertialSamplesKeepTheNewest) {
  ArCameraParam p(640, 480, 0.1f, 100, "");
  // Adds 10005 samples timed 0 to 10004. The five oldest are dropped, which leaves 5 at the front
  // and 10004 at the back.
  for (size_t i = 0; i < ArCameraParam::MAX_IMU_SAMPLES + 5; i++) p.AddCameraImu(Vector3(), Vector3(), double(i));
  std::vector<ArImuData> samples = p.GetCameraImu();
  ASSERT_EQ(samples.size(), ArCameraParam::MAX_IMU_SAMPLES);
  EXPECT_EQ(samples.front().time, 5);
  EXPECT_EQ(samples.back().time, double(ArCameraParam::MAX_IMU_SAMPLES + 4));
}

class ArCameraProjection : public ToolkitTest {};

TEST_F(ArCameraProjection, SizesOfZeroOrLessUseTheBitmapSize) {
  ArCameraParam p(640, 480, 0.1f, 100, Vector2(640, 640), Vector2(320, 240));
  // The first two sizes fall back to 640 by 480, the second because one bad side is enough. 1280
  // by 960 has the same proportions and gives the same matrix.
  for (cv::Size size : {cv::Size(0, 0), cv::Size(-4, 480), cv::Size(1280, 960)}) {
    double out[16] = {};
    p.GetProjectionMatrix(out, size);
    // The scales are twice the focal length over the side: 2 * 640 / 640 = 2 and 2 * 640 / 480 =
    // 8/3. The depth term is -(100 + 0.1) / (100 - 0.1).
    EXPECT_NEAR(out[0], 2, 1e-9) << size;
    EXPECT_NEAR(out[5], 8.0 / 3, 1e-9) << size;
    EXPECT_NEAR(out[10], -100.1 / 99.9, 1e-6) << size;
  }
  EXPECT_FALSE(logged("error : "));
}

TEST_F(ArCameraProjection, InvalidIntrinsicsLogAndLeaveTheArray) {
  std::string file = ::testing::TempDir() + "ar_no_height.yml";
  {
    // The inner block closes the storage, so the file is fully written before the camera reads it.
    cv::FileStorage fs(file, cv::FileStorage::WRITE);
    // image_height is left out on purpose: the read logs no failure, but the intrinsics it leaves
    // are refused when the projection is computed.
    fs << "image_width" << 640;
    fs << "camera_matrix" << cv::Mat(cv::Mat::eye(3, 3, CV_64F));
    fs << "distortion_coefficients" << cv::Mat(cv::Mat::zeros(1, 5, CV_64F));
  }
  ArCameraParam p(640, 480, 0.1f, 100, file);
  EXPECT_FALSE(logged("ArCameraParam::SetCameraParameter cloud not read file"));
  // The 5 is a marker that shows whether the failed call wrote to the array.
  double out[16] = {5, 5};
  p.GetProjectionMatrix(out, {640, 480});
  EXPECT_EQ(out[0], 5);
  EXPECT_TRUE(logged("error : "));
  ArCameraParam missing(640, 480, 0.1f, 100, ::testing::TempDir() + "ar_absent.yml");
  EXPECT_TRUE(logged("ArCameraParam::SetCameraParameter cloud not read file : " + ::testing::TempDir() + "ar_absent.yml"));
  // The defaults were set before the read was tried, so a missing file leaves the focal length at
  // 640.
  EXPECT_FLOAT_EQ(missing.Intrinsics().CameraMatrix.at<float>(0, 0), 640);
  std::remove(file.c_str());
}

}  // namespace
