// The odometry on the synthetic floor run: it initialises early and its camera path matches the
// truth up to a similarity; over several textures its map lies on the floor with the true tilt and
// its camera keeps its true orientation; blank frames make a tracking system lost and keep a new one
// from ever initialising. Also the working calibration's pyramid levels and the undistorter.
#include <gtest/gtest.h>

#include <map>

#include "full_system.h"
#include "testing/floor_scene.h"

namespace {

// Collects what the odometry publishes, so that the tests can compare it with the true camera run.
// The per-frame data is keyed by frame id, the counters add up over all publications, and the map
// and rotation hold only the latest state.
struct Recorder : dso::IOWrap::Output3DWrapper {
  std::map<int, cv::Vec3d> centres;
  int keyFrames = 0;
  size_t points = 0;
  std::vector<cv::Vec3d> lastMap;  // the world points of the last publication
  cv::Matx33d lastRotation = cv::Matx33d::eye();  // camera to world of the last tracked frame
  void publishKeyframes(std::vector<dso::FrameHessian*>& frames, bool, dso::CalibHessian* calib) override {
    keyFrames += static_cast<int>(frames.size());
    lastMap.clear();
    for (dso::FrameHessian* f : frames) {
      points += f->pointHessians.size();
      for (const dso::PointHessian* p : f->pointHessians) {
        // Back-projects the point from its host frame's pixel: idepth is the inverse of the depth
        // along z. With fx 200, a point 100 pixels right of the centre and idepth 0.5 has z = 2
        // and x = 100 / 200 * 2 = 1.
        double z = 1 / p->idepth;
        cv::Vec3d inHost((p->u - calib->cxl()) / calib->fxl() * z, (p->v - calib->cyl()) / calib->fyl() * z, z);
        lastMap.push_back(f->shell->camToWorld * inHost);
      }
    }
  }
  void publishCamPose(dso::FrameShell* frame, dso::CalibHessian*) override {
    // A frame without a valid pose leaves no entry, so a missing id in centres means the frame was
    // not tracked.
    if (!frame->poseValid) return;
    centres[frame->id] = frame->camToWorld.translation();
    lastRotation = frame->camToWorld.rotationMatrix();
  }
};

double degreesBetweenLines(cv::Vec3d a, cv::Vec3d b) {
  // The absolute value makes opposite directions equal, since a fitted normal's sign is arbitrary;
  // the result is 0 to 90 degrees. The cap at 1 keeps rounding from handing acos a value that
  // gives NaN.
  return std::acos(std::min(1.0, std::abs(a.dot(b)) / (cv::norm(a) * cv::norm(b)))) * 180 / M_PI;
}

// The normal of the least-squares plane through the points.
cv::Vec3d planeNormal(const std::vector<cv::Vec3d>& points) {
  // Each row is (x, y, z, 1), so a plane (a, b, c, d) through the points gives A times it near
  // zero. The last row of vt is the unit 4-vector that makes this smallest, and its first three
  // numbers are the normal, which is not itself of unit length.
  cv::Mat A(static_cast<int>(points.size()), 4, CV_64F);
  for (int r = 0; r < A.rows; r++) {
    for (int c = 0; c < 3; c++) A.at<double>(r, c) = points[static_cast<size_t>(r)][c];
    A.at<double>(r, 3) = 1;
  }
  cv::Mat w, u, vt;
  cv::SVD::compute(A, w, u, vt, cv::SVD::FULL_UV);
  return {vt.at<double>(3, 0), vt.at<double>(3, 1), vt.at<double>(3, 2)};
}

// The odometry at the tracker's working size for the 640 x 480 camera: 256 x 128.
class Odometry : public ::testing::Test {
 protected:
  void SetUp() override {
    // This setting is global and outlives the test, so TearDown puts 2000 back.
    dso::setting_desiredPointDensity = 200;
    dso::ModelParams model;
    model.inputWidth = model.outputWidth = 256;
    model.inputHeight = model.outputHeight = 128;
    // The scene's intrinsics are scaled for each axis on its own, because 4:3 is squeezed to 2:1:
    // fx = 500 * 256 / 640 = 200, fy = 500 * 128 / 480 = 133.3, and the centre (320, 240) becomes
    // (128, 64).
    model.fx = 200;
    model.fy = 500 * 128 / 480.0f;
    model.cx = 128;
    model.cy = 64;
    undistort_.reset(dso::Undistort::getUndistorter(model, "", ""));
    ASSERT_NE(undistort_, nullptr);
    cv::Matx33f K = undistort_->getK();
    // The calibration is global too, and the pyramid test below changes it, so it is set anew for
    // each test before the system is made.
    dso::setGlobalCalib(256, 128, K);
    system_ = std::make_unique<dso::FullSystem>();
    system_->outputWrapper.push_back(&recorder_);
  }
  void TearDown() override { dso::setting_desiredPointDensity = 2000; }
  // Shrinks a frame to the working size, spreads its grey levels and hands it to the system under
  // the id by which the tests later look up its centre. A uniform image stays uniform through
  // equalizeHist, so blank frames still arrive blank. Each frame has timestamp 0 and no inertial
  // samples, and its undistorted image is freed on return.
  void feed(cv::Mat full, int id) {
    cv::Mat small;
    cv::resize(full, small, cv::Size(256, 128), 0, 0, cv::INTER_LINEAR);
    cv::equalizeHist(small, small);
    dso::MinimalImageB view(small.cols, small.rows, small.data);
    std::unique_ptr<dso::ImageAndExposure> image(undistort_->undistort(&view, 1, 0, 1));
    std::vector<dso::ImuData> none;
    system_->addActiveFrame(image.get(), nullptr, id, Sophus::SE3d(), none);
  }
  std::unique_ptr<dso::Undistort> undistort_;
  std::unique_ptr<dso::FullSystem> system_;
  Recorder recorder_;
};

TEST_F(Odometry, FollowsTheFloorRunUpToASimilarity) {
  cv::Mat tex = floor_scene::texture();
  int initialisedAt = -1;
  for (int i = 0; i < floor_scene::kFrames; i++) {
    feed(floor_scene::frame(tex, i), i);
    // Keeps only the first frame after which the system reports itself initialised; the comparison
    // with the truth starts there.
    if (system_->initialized && initialisedAt < 0) initialisedAt = i;
  }
  ASSERT_GE(initialisedAt, 0);
  EXPECT_LT(initialisedAt, 30);
  EXPECT_FALSE(system_->isLost);
  EXPECT_FALSE(system_->initFailed);
  EXPECT_GT(recorder_.keyFrames, 2);
  // A point is counted again in each publication that contains it, so this is a total and not a
  // number of distinct points.
  EXPECT_GT(recorder_.points, 200u);
  std::vector<cv::Vec3d> estimated, truth;
  for (int i = initialisedAt; i < floor_scene::kFrames; i++) {
    // Checked before the lookup, because operator[] would insert a zero centre for a missing frame
    // and hide the gap.
    ASSERT_TRUE(recorder_.centres.count(i)) << "frame " << i << " was not tracked";
    estimated.push_back(recorder_.centres[i]);
    truth.push_back(floor_scene::centre(i));
  }
  // The camera moves 1 unit sideways and 1 forward, a path of about 1.414 units, so the worst
  // frame may be off by about 0.07. The similarity is taken out first because images from one
  // camera fix neither the scale nor the world's origin.
  double pathLength = std::sqrt(2.0);
  EXPECT_LT(floor_scene::alignedError(estimated, truth), 0.05 * pathLength);

  cv::Mat blank(floor_scene::kHeight, floor_scene::kWidth, CV_8U, cv::Scalar(0));
  for (int i = 0; i < 20; i++) feed(blank, floor_scene::kFrames + i);
  EXPECT_TRUE(system_->isLost);
}

// The world is the first camera, which never turns in this run: the floor's normal there is the one
// the camera sees, and every later camera's rotation is the identity.
TEST_F(Odometry, TheMapKeepsTheFloorsTiltOverTextures) {
  for (unsigned seed : {1u, 2u, 3u, 5u, 8u, 10u, 12u}) {
    // The recorder is assigned in place, so its address stays the same and nothing from the
    // previous seed counts for this one.
    recorder_ = Recorder();
    system_ = std::make_unique<dso::FullSystem>();
    system_->outputWrapper.push_back(&recorder_);
    cv::Mat tex = floor_scene::texture(seed);
    for (int i = 0; i < floor_scene::kFrames; i++) feed(floor_scene::frame(tex, i), i);
    // An ASSERT ends the whole loop at the first seed without a usable map, while the EXPECTs
    // below let the remaining seeds run.
    ASSERT_TRUE(system_->initialized && !system_->isLost) << "seed " << seed;
    ASSERT_GT(recorder_.lastMap.size(), 50u) << "seed " << seed;
    // With the 40 degree tilt the true normal is (0, -0.766, -0.643) in camera axes. The map's
    // unknown scale does not change a plane's normal, so no alignment is needed here.
    EXPECT_LT(degreesBetweenLines(planeNormal(recorder_.lastMap), floor_scene::floorNormalInCamera()), 3)
        << "seed " << seed;
    cv::Matx33d R = recorder_.lastRotation;
    // A rotation by an angle has trace 1 + 2 cos(angle), so 3 degrees corresponds to a trace of
    // about 2.9973. The cap at 1 is again for rounding.
    EXPECT_LT(std::acos(std::min(1.0, (cv::trace(R) - 1) / 2)) * 180 / M_PI, 3) << "seed " << seed;
  }
}

TEST_F(Odometry, BlankFramesFailTheInitialisationAfterFifty) {
  cv::Mat blank(floor_scene::kHeight, floor_scene::kWidth, CV_8U, cv::Scalar(0));
  // Pins the exact limit: ids 0 to 49 are fifty blank frames and must not fail yet, while the next
  // one must.
  for (int i = 0; i < 50; i++) feed(blank, i);
  EXPECT_FALSE(system_->initFailed);
  feed(blank, 50);
  EXPECT_TRUE(system_->initFailed);
  EXPECT_FALSE(system_->initialized);
  EXPECT_TRUE(recorder_.centres.empty());
}

TEST(OdometryCalibration, PyramidLevelsFollowTheWorkingSize) {
  // Both sides are halved for each level: 640 x 480, 320 x 240, 160 x 120 and 80 x 60 make four.
  // An odd side stops this at once, as 255 does, and 64 x 64 is too small to halve. The largest
  // case stops at 128 x 128, which on its own would still be halved, so six is an upper limit.
  struct Case {
    int w, h, levels;
  } cases[] = {{256, 128, 3}, {128, 128, 2}, {640, 480, 4}, {255, 128, 1}, {64, 64, 1}, {4096, 4096, 6}};
  for (const Case& c : cases) {
    dso::setGlobalCalib(c.w, c.h, cv::Matx33f::eye());
    EXPECT_EQ(dso::pyrLevelsUsed, c.levels) << c.w << " x " << c.h;
  }
}

TEST(OdometryCalibration, TheUndistorterKeepsThePinholeAndRefusesWhatItCannotDo) {
  dso::ModelParams model;
  model.inputWidth = model.outputWidth = 8;
  model.inputHeight = model.outputHeight = 4;
  model.fx = 10, model.fy = 11, model.cx = 4, model.cy = 2;
  std::unique_ptr<dso::Undistort> u(dso::Undistort::getUndistorter(model, "", ""));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->getSize(), cv::Size(8, 4));
  // Input and output sizes are equal, so the intrinsics come back unscaled and can be compared
  // exactly.
  EXPECT_EQ(u->getK(), cv::Matx33d(10, 0, 4, 0, 11, 2, 0, 0, 1));
  EXPECT_EQ(u->photometricUndist, nullptr);
  unsigned char pixels[32];
  // Each pixel has its own value, up to 31 * 3 = 93, which fits a byte. The last one must come out
  // as 93 in float, so neither the image border nor the grey values are altered.
  for (int i = 0; i < 32; i++) pixels[i] = static_cast<unsigned char>(i * 3);
  dso::MinimalImageB view(8, 4, pixels);
  std::unique_ptr<dso::ImageAndExposure> image(u->undistort(&view, 1, 2.5, 1));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->timestamp, 2.5);
  EXPECT_EQ(image->image[31], 93.0f);
  // A view whose size differs from the model's input gives null instead of an image.
  dso::MinimalImageB wrong(4, 4, pixels);
  EXPECT_EQ(u->undistort(&wrong, 1, 0, 1), nullptr);
  EXPECT_EQ(dso::Undistort::getUndistorter(model, "gamma.txt", ""), nullptr);
  model.inputWidth = 0;
  EXPECT_EQ(dso::Undistort::getUndistorter(model, "", ""), nullptr);
}

TEST(OdometryRigidMotion, ComposesInvertsAndRenormalises) {
  // The quaternion (h, h, 0, 0) is a quarter turn about x, since cos 45 = sin 45 = h, and so it
  // takes the y axis to the z axis.
  double h = std::sqrt(0.5);
  Sophus::SE3d quarter(Sophus::Quaternion<double>(h, h, 0, 0), cv::Vec3d(1, 2, 3));
  Sophus::SE3d identity = quarter * quarter.inverse();
  EXPECT_NEAR(cv::norm(identity.translation()), 0, 1e-12);
  EXPECT_NEAR(identity.unit_quaternion().w(), 1, 1e-12);
  cv::Vec3d turned = quarter.rotationMatrix() * cv::Vec3d(0, 1, 0);
  EXPECT_NEAR(turned[2], 1, 1e-12);
  EXPECT_EQ(quarter.matrix()(2, 3), 3);
  // The trace of this matrix is about 1, so the conversion takes its positive-trace branch: r =
  // sqrt(2), and x = (1 + 1) * 0.5 / r = 0.7071.
  Sophus::SE3d fromMatrix(quarter.rotationMatrix(), quarter.translation());
  EXPECT_NEAR(fromMatrix.unit_quaternion().x(), h, 1e-12);
  Sophus::SE3d drifted(Sophus::Quaternion<double>(2, 0, 0, 0), cv::Vec3d(0, 0, 0));
  drifted.normalize();
  EXPECT_EQ(drifted.unit_quaternion().w(), 1);
}

}  // namespace
