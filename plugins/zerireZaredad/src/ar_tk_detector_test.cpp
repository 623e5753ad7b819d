// The natural-feature detector through the AR manager, on frames that show trained pictures under a
// known camera and pose: recognition, the fifth-frame visibility, pose and orientation against the
// truth, the camera scale, page numbers, skipped pages and blacked-out areas, lost tracks found
// again, KPM passes only for untracked markers, zones; and the published pose on its own.
#include "ar_tk_detector.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ar_tk_test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr float kSize = 0.1f;  // the picture's longer side in the script's unit

bool waitFor(const std::function<bool()>& condition, int ms = 20000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

ArCameraParam cameraOf(const ARParam& cam) {
  return ArCameraParam(cam.xsize, cam.ysize, 0.1f, 100, Vector2(float(cam.mat[0][0]), float(cam.mat[1][1])),
                       Vector2(float(cam.mat[0][2]), float(cam.mat[1][2])));
}

// Quaternion (x, y, z, w) of a marker-to-camera rotation as the marker publishes it: turned +90
// degrees about X, its y and z rows negated.
cv::Vec4d publishedQuaternion(const cv::Matx33d& r) {
  cv::Matx33d rx(1, 0, 0, 0, 0, -1, 0, 1, 0);
  cv::Matx33d m = cv::Matx33d(1, 0, 0, 0, -1, 0, 0, 0, -1) * r * rx;
  double M[3][3], q[4];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) M[i][j] = m(i, j);
  matrixToQuaternion(M, q);
  return cv::normalize(cv::Vec4d(q[0], q[1], q[2], q[3]));
}

double angleBetween(const cv::Vec4d& a, const BtQuaternion& b) {
  double dot = std::abs(a[0] * b.x + a[1] * b.y + a[2] * b.z + a[3] * b.w);
  return 2 * std::acos(std::min(1.0, dot)) * 180 / CV_PI;
}

}  // namespace

class ArTkDetectorTest : public ArTkTest {
 protected:
  // Two pictures trained and saved once; markers load them from their data sets.
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "ar-tk-detector-XXXXXX").string();
    folder_ = mkdtemp(&pattern[0]);
    for (int i = 0; i < 2; i++) {
      pictures_[i] = scene::texturedPicture(320, 240, 3 + i);
      ArTkMarker trainer(pictures_[i], 1025, kSize, 600);
      trainer.WaitTraining();
      ASSERT_TRUE(trainer.SaveData(stem(i) + ".png"));
    }
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }
  static std::string stem(int i) { return (folder_ / ("picture" + std::to_string(i))).string(); }

  void SetUp() override {
    ArTkTest::SetUp();
    ArManager::Kill();
  }

  ArTkMarker* addMarker(int picture, float size = kSize) {
    auto* marker = static_cast<ArTkMarker*>(ArManager::GetInstance()->AddMarker(stem(picture) + ".fset", size, 600));
    EXPECT_TRUE(marker && marker->IsTrained());
    return marker;
  }
  ArTkDetector* detector() {
    return static_cast<ArTkDetector*>(ArManager::GetInstance()->detectorOf(ArMarker::MARKER_NFT));
  }
  // Hands the frame to the manager and waits for the detector's pass over it (not for a KPM pass it
  // may start).
  void feed(const cv::Mat& grey, ArCameraParam& camera, bool mirror = false) {
    cv::Mat frame;
    cv::cvtColor(grey, frame, cv::COLOR_GRAY2BGR);
    ArManager* ar = ArManager::GetInstance();
    ar->UpdateMarkers(frame, camera, mirror, false);
    LASTDATA stored;
    ar->GetLastData(stored);
    ASSERT_TRUE(waitFor([&] { return detector()->lastPassFrameTime.load() >= stored.time; }));
  }
  void waitKpm() { ASSERT_TRUE(waitFor([&] { return !detector()->KpmBusy(); })); }
  // Frames of the pose until a KPM pass finds the marker: at most a few.
  void recognise(ArTkMarker* marker, const cv::Mat& frame, ArCameraParam& camera, bool mirror = false) {
    for (int i = 0; i < 5 && !marker->IsTracked(); i++) {
      feed(frame, camera, mirror);
      waitKpm();
    }
    ASSERT_TRUE(marker->IsTracked());
  }
  static cv::Mat sceneOf(int picture, const scene::Pose& pose, int seed = 1, const ARParam& cam = scene::camera()) {
    cv::Mat back = scene::background(seed);
    if (back.cols != cam.xsize) cv::resize(back, back, cv::Size(cam.xsize, cam.ysize));
    return scene::render(pictures_[picture], pose, cam, back, 2.0, seed);
  }
  static cv::Mat pictures_[2];
  static fs::path folder_;
};

cv::Mat ArTkDetectorTest::pictures_[2];
fs::path ArTkDetectorTest::folder_;

TEST_F(ArTkDetectorTest, ARecognisedMarkerIsVisibleFromItsFifthTrackedFrameWithTheTruePose) {
  ArTkMarker* marker = addMarker(0);
  ArCameraParam camera = cameraOf(scene::camera());
  scene::Pose pose = scene::viewOf(pictures_[0], 260, 20, 10, 10, -5);
  cv::Mat frame = sceneOf(0, pose);
  recognise(marker, frame, camera);
  EXPECT_FALSE(marker->IsVisible());
  cv::Mat view;
  EXPECT_TRUE(marker->GetWarpedMarker(view));
  EXPECT_EQ(view.size(), cv::Size(320, 240));
  for (int i = 1; i <= 5; i++) {
    feed(frame, camera);
    EXPECT_TRUE(marker->IsTracked()) << "frame " << i;
    EXPECT_EQ(marker->IsVisible(), i == 5) << "frame " << i;
  }
  // The picture's middle in the camera, in the script's unit (its longer side measures kSize), z
  // toward the viewer.
  cv::Vec3d truth = cv::Vec3d(10, -5, -260) * (0.01 * kSize);
  Vector3 p = marker->GetPosition();
  EXPECT_LT(cv::norm(cv::Vec3d(p.x, p.y, p.z) - truth) / cv::norm(truth), 0.02) << p.x << " " << p.y << " " << p.z;
  EXPECT_LT(angleBetween(publishedQuaternion(pose.r), marker->GetOrientation()), 2.0);
}

TEST_F(ArTkDetectorTest, AMarkerSeenByALargeCameraIsPosedInTheCamerasPixels) {
  ArTkMarker* marker = addMarker(0);
  ARParam cam = scene::camera(1120);
  cam.xsize = 1280;
  cam.ysize = 720;
  cam.mat[0][2] = 639.5;
  cam.mat[1][2] = 359.5;
  for (int i = 4; i < 8; i++) cam.dist_factor[i] = i < 6 ? 1280 : 720;
  ArCameraParam camera = cameraOf(cam);
  scene::Pose pose = scene::viewOf(pictures_[0], 350, 15, -10, -20, 10);
  cv::Mat frame = sceneOf(0, pose, 2, cam);
  recognise(marker, frame, camera);
  for (int i = 1; i <= 5; i++) feed(frame, camera);
  EXPECT_TRUE(marker->IsVisible());
  EXPECT_EQ(detector()->Scale(), 0.5f);
  cv::Vec3d truth = cv::Vec3d(-20, 10, -350) * (0.01 * kSize);
  Vector3 p = marker->GetPosition();
  EXPECT_LT(cv::norm(cv::Vec3d(p.x, p.y, p.z) - truth) / cv::norm(truth), 0.02) << p.x << " " << p.y << " " << p.z;
  EXPECT_LT(angleBetween(publishedQuaternion(pose.r), marker->GetOrientation()), 2.0);
  // The corners in the camera's pixels, not the processed ones: the mean of the corners lies at the
  // picture's middle, within what the pose's error moves it (1 % of 350 mm is 11 pixels here).
  cv::Vec3d middle = pose.r * cv::Vec3d(50, 37.5, 0) + pose.t;
  Vector3 pixel = marker->GetPixelPosition();
  EXPECT_NEAR(pixel.x, 1120 * middle[0] / middle[2] + 639.5, 8);
  EXPECT_NEAR(pixel.y, 1120 * middle[1] / middle[2] + 359.5, 8);
}

TEST_F(ArTkDetectorTest, LargeCamerasAreProcessedAtALongerSideOf640) {
  struct Case {
    cv::Size camera;
    float scale;
    cv::Size table;
  } cases[] = {{{1280, 720}, 0.5f, {640, 360}}, {{640, 480}, 1.0f, {640, 480}}};
  for (const Case& c : cases) {
    ArManager::Kill();
    addMarker(0);
    ArCameraParam camera(c.camera.width, c.camera.height, 0.1f, 100, Vector2(900, 880), Vector2(600, 350));
    feed(cv::Mat(c.camera, CV_8U, cv::Scalar(90)), camera);
    ASSERT_EQ(detector()->Rebuilds(), 1);
    EXPECT_EQ(detector()->Scale(), c.scale);
    ARParam table = detector()->CameraTable();
    EXPECT_EQ(cv::Size(table.xsize, table.ysize), c.table);
    const double expected[4] = {900 * c.scale, 600 * c.scale, 880 * c.scale, 350 * c.scale};
    const double got[4] = {table.mat[0][0], table.mat[0][2], table.mat[1][1], table.mat[1][2]};
    for (int i = 0; i < 4; i++) EXPECT_DOUBLE_EQ(got[i], expected[i]) << c.camera << " " << i;
  }
  // A larger camera on the same marker: the next frame rebuilds for its size.
  ArCameraParam wide(1920, 1080, 0.1f, 100, Vector2(1500, 1500), Vector2(960, 540));
  feed(cv::Mat(1080, 1920, CV_8U, cv::Scalar(90)), wide);
  EXPECT_EQ(detector()->Rebuilds(), 2);
  EXPECT_EQ(detector()->CameraTable().xsize, 640);
}

TEST_F(ArTkDetectorTest, PagesFollowTheMarkersAddressesAndAreRenumberedAfterARemoval) {
  ArTkMarker* a = addMarker(0);
  ArTkMarker* b = addMarker(1);
  ArCameraParam camera = cameraOf(scene::camera());
  EXPECT_EQ(detector()->Rebuilds(), 0) << "no frame yet";
  feed(cv::Mat(480, 640, CV_8U, cv::Scalar(90)), camera);
  waitKpm();
  ArTkMarker* first = std::min(a, b);
  ArTkMarker* second = std::max(a, b);
  EXPECT_EQ(first->GetPageNum(), 0);
  EXPECT_EQ(second->GetPageNum(), 1);
  ArManager::GetInstance()->RemoveMarker(first);
  feed(cv::Mat(480, 640, CV_8U, cv::Scalar(90)), camera);
  EXPECT_EQ(detector()->Rebuilds(), 2);
  EXPECT_EQ(second->GetPageNum(), 0);
}

TEST_F(ArTkDetectorTest, TrackedMarkersAreLeftOutOfKpmAndFoundAgainWhenLost) {
  ArTkMarker* shown = addMarker(0);
  ArTkMarker* other = addMarker(1);
  ArCameraParam camera = cameraOf(scene::camera());
  cv::Mat frame = sceneOf(0, scene::viewOf(pictures_[0], 260, 0));
  recognise(shown, frame, camera);
  EXPECT_FALSE(other->IsTracked());
  // The other marker is untracked: the next frame starts a pass that skips the tracked page and
  // does not see its area.
  int passes = detector()->KpmPasses();
  feed(frame, camera);
  waitKpm();
  EXPECT_EQ(detector()->KpmPasses(), passes + 1);
  EXPECT_EQ(detector()->SkipPages(), std::vector<int>{shown->GetPageNum()});
  Vector3 middle = shown->GetPixelPosition();
  cv::Mat kpmImage = detector()->KpmImage();
  EXPECT_EQ(kpmImage.at<uchar>(int(middle.y), int(middle.x)), 0);
  EXPECT_EQ(cv::countNonZero(kpmImage(cv::Rect(0, 0, 60, 60))), 3600) << "the rest is the frame";

  // Lost on a frame without it, found by the next KPM pass.
  feed(sceneOf(0, scene::viewOf(pictures_[0], 260, 0, 0, 400, 0)), camera);
  EXPECT_FALSE(shown->IsTracked());
  EXPECT_FALSE(shown->IsVisible());
  waitKpm();
  recognise(shown, frame, camera);
}

TEST_F(ArTkDetectorTest, NoKpmPassStartsWhileEveryMarkerIsTracked) {
  ArTkMarker* marker = addMarker(0);
  ArCameraParam camera = cameraOf(scene::camera());
  cv::Mat frame = sceneOf(0, scene::viewOf(pictures_[0], 260, 10));
  recognise(marker, frame, camera);
  int passes = detector()->KpmPasses();
  for (int i = 0; i < 6; i++) feed(frame, camera);
  EXPECT_TRUE(marker->IsVisible());
  EXPECT_EQ(detector()->KpmPasses(), passes);
}

TEST_F(ArTkDetectorTest, ARebuildAskedDuringAKpmPassWaitsForItAndLeavesEveryMarkerUntracked) {
  ArTkMarker* shown = addMarker(0);
  addMarker(1);
  ArCameraParam camera = cameraOf(scene::camera());
  cv::Mat frame = sceneOf(0, scene::viewOf(pictures_[0], 260, 10));
  recognise(shown, frame, camera);
  // The other marker stays untracked: each frame starts a pass when none runs.
  feed(frame, camera);
  int rebuilds = detector()->Rebuilds();
  ArManager::GetInstance()->SetNFTdetectorDirty();
  feed(frame, camera);
  EXPECT_EQ(detector()->Rebuilds(), rebuilds + 1);
  EXPECT_FALSE(shown->IsVisible());
  waitKpm();
  recognise(shown, frame, camera);
}

TEST_F(ArTkDetectorTest, AZoneOutsideTheFrameIsDroppedAndThePassGoesOn) {
  ArTkMarker* shown = addMarker(0);
  ArTkMarker* zoned = addMarker(1);
  ArCameraParam camera = cameraOf(scene::camera());
  cv::Mat frame = sceneOf(0, scene::viewOf(pictures_[0], 260, 0));
  recognise(shown, frame, camera);
  zoned->RegisterNextFrame({600, 400}, {100, 100});
  for (int i = 0; i < 5; i++) feed(frame, camera);
  EXPECT_TRUE(logged("ArTkMarker : picture zone outside the frame"));
  EXPECT_TRUE(zoned->IsTrained()) << "its data set stays";
  EXPECT_TRUE(shown->IsVisible());
  waitKpm();
}

TEST_F(ArTkDetectorTest, ThePublishedPoseFollowsSizeMirrorAndOffset) {
  ArTkMarker* marker = addMarker(0);
  ArCameraParam camera = cameraOf(scene::camera());
  camera.SetCameraOffset(Vector3(1, 2, 3));
  scene::Pose pose = scene::viewOf(pictures_[0], 260, 20, 10, 10, -5);
  float trans[3][4];
  pose.toTrans(trans);
  cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(0, 0, 0));

  marker->StartTracking(frame, trans, camera, false);
  Vector3 plain = marker->GetPosition();
  BtQuaternion q = marker->GetOrientation();
  EXPECT_NEAR(plain.x, 10 * 0.01 * kSize + 1, 1e-4);
  EXPECT_NEAR(plain.z, -260 * 0.01 * kSize + 3, 1e-4);
  marker->StartTracking(frame, trans, camera, true);
  Vector3 mirrored = marker->GetPosition();
  BtQuaternion qm = marker->GetOrientation();
  EXPECT_NEAR(mirrored.x, -(plain.x - 1) + 1, 1e-5);
  EXPECT_NEAR(mirrored.y, plain.y, 1e-5);
  EXPECT_NEAR(mirrored.z, plain.z, 1e-5);
  const float m[4] = {-qm.x, qm.y, qm.z, -qm.w}, p[4] = {q.x, q.y, q.z, q.w};
  for (int i = 0; i < 4; i++) EXPECT_NEAR(m[i], p[i], 1e-5) << i;

  // Size 0: the raw translation in millimetres (z toward the viewer) and one point for all corners.
  marker->SetSize(0);
  marker->StartTracking(frame, trans, camera, false);
  Vector3 raw = marker->GetPosition();
  EXPECT_NEAR(raw.x, trans[0][3] + 1, 1e-3);
  EXPECT_NEAR(raw.y, trans[1][3] + 2, 1e-3);
  EXPECT_NEAR(raw.z, -trans[2][3] + 3, 1e-3);
  std::vector<cv::Point2f> corners = marker->GetCorners();
  for (const cv::Point2f& c : corners) EXPECT_EQ(c, corners[0]);
}
