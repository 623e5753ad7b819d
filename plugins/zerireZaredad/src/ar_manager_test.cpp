// The AR manager with its fiducial detector thread: a marker found and posed at a known pose, the
// overlays, the frame record's rules, the registry and detector lifetimes, pausing, a detection that
// fails, the last marker deleted during a detection, a stress run of markers added and removed
// while the detector works, and ten seconds of readouts of a moving marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <opencv2/aruco.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "ar_manager.h"
#include "entry_points.h"
#include "toolkit_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits (at most `seconds`) until `done` holds. The bound is generous: under the thread sanitizer
// on a loaded machine a detector pass has taken more than ten seconds.
template <typename Done>
bool waitFor(Done done, double seconds = 60.0) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

cv::Matx33d rotationX(double a) { return {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)}; }

// A frame of marker 42 seen at a known pose by a camera of fx = fy = the width, centred (640 x 480:
// fx = fy = 640, cx = 320, cy = 240).
struct PosedFrame {
  cv::Matx33d R;
  cv::Vec3d t{0.02, -0.01, 0.5};
  std::vector<cv::Point2f> corners;
  cv::Mat frame;

  explicit PosedFrame(cv::Vec3d tv = {0.02, -0.01, 0.5}, int width = 640, int height = 480,
                      cv::Vec3d tilt = {0.1, -0.15, 0.05})
      : t(tv) {
    cv::Matx33d small;
    cv::Rodrigues(tilt, small);
    R = rotationX(CV_PI) * small;
    const float h = 0.05f;
    std::vector<cv::Point3f> square = {{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}};
    cv::Vec3d rvec;
    cv::Rodrigues(R, rvec);
    cv::Matx33d K(width, 0, width / 2.0, 0, width, height / 2.0, 0, 0, 1);
    cv::projectPoints(square, rvec, t, K, cv::noArray(), corners);
    cv::Mat pattern;
    cv::aruco::drawMarker(cv::aruco::getPredefinedDictionary(cv::aruco::DICT_ARUCO_ORIGINAL), 42, 140, pattern, 1);
    std::vector<cv::Point2f> source = {{0, 0}, {140, 0}, {140, 140}, {0, 140}};
    cv::Mat H = cv::getPerspectiveTransform(source, corners);
    cv::Mat gray;
    cv::warpPerspective(pattern, gray, H, cv::Size(width, height), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar(255));
    cv::cvtColor(gray, frame, cv::COLOR_GRAY2BGR);
  }
};

// The rotation a marker's readout reports for the marker posed by R.
cv::Matx33d readoutRotation(const cv::Matx33d& R) { return cv::Matx33d(1, 0, 0, 0, -1, 0, 0, 0, -1) * R * rotationX(CV_PI / 2); }

ArCameraParam standardCamera() { return ArCameraParam(640, 480, 0.1f, 100, Vector2(640, 640), Vector2(320, 240)); }

// The angle between two rotations, in degrees.
double angleBetween(const cv::Matx33d& a, const cv::Matx33d& b) {
  cv::Vec3d r;
  cv::Rodrigues(a.t() * b, r);
  return cv::norm(r) * 180 / CV_PI;
}

cv::Matx33d quaternionMatrix(const BtQuaternion& q) {
  double x = q.x, y = q.y, z = q.z, w = q.w;
  return {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
          2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
          2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
}

class ArManagerTest : public ToolkitTest {
 protected:
  ArManager* ar() { return ArManager::GetInstance(); }
  // Each test starts with a manager that never stored a frame.
  void SetUp() override {
    ToolkitTest::SetUp();
    ArManager::Kill();
    makers_ = ArManager::makers;
  }
  void TearDown() override {
    ArManager::Kill();
    ArManager::makers = makers_;
    ToolkitTest::TearDown();
  }
  // The fiducial detectors made from here on find markers with `detect`.
  void detectWith(ArDetector::Detect detect) {
    ArManager::makers.fiducialDetector = [detect] { return std::make_unique<ArDetector>(detect); };
  }
  // Hands the frame over and waits until the detector's pass over it has ended.
  void process(const cv::Mat& frame, ArCameraParam& camera, bool mirror = false, bool draw = false) {
    ar()->UpdateMarkers(frame, camera, mirror, draw);
    LASTDATA stored;
    ar()->GetLastData(stored);
    DetectorLoop* detector = ar()->fiducialDetector();
    ASSERT_TRUE(waitFor([&] { return detector->lastPassFrameTime.load() >= stored.time; }));
  }

 private:
  ArManager::Makers makers_;
};

TEST_F(ArManagerTest, FindsAndPosesAMarkerAtAKnownPose) {
  PosedFrame posed;
  ArCameraParam camera = standardCamera();
  ArMarker* marker = ar()->AddMarker(42, 0.1f);
  EXPECT_FALSE(marker->IsVisible());
  ar()->UpdateMarkers(posed.frame, camera, false, false);
  ASSERT_TRUE(waitFor([&] { return marker->IsVisible(); }));

  Vector3 p = marker->GetPosition();
  double distance = cv::norm(posed.t);
  EXPECT_NEAR(p.x, posed.t[0], 0.02 * distance);
  EXPECT_NEAR(p.y, posed.t[1], 0.02 * distance);
  EXPECT_NEAR(p.z, -posed.t[2], 0.02 * distance);
  cv::Matx33d expected = readoutRotation(posed.R);
  BtQuaternion q = marker->GetOrientation();
  EXPECT_LT(angleBetween(expected, quaternionMatrix(q)), 1.0);
  cv::Point2f mean = (posed.corners[0] + posed.corners[1] + posed.corners[2] + posed.corners[3]) * 0.25f;
  Vector3 pixel = marker->GetPixelPosition();
  EXPECT_NEAR(pixel.x, mean.x, 1);
  EXPECT_NEAR(pixel.y, mean.y, 1);

  process(posed.frame, camera, true);
  Vector3 mp = marker->GetPosition();
  BtQuaternion mq = marker->GetOrientation();
  EXPECT_NEAR(mp.x, -p.x, 1e-3);
  EXPECT_NEAR(mp.y, p.y, 1e-3);
  EXPECT_NEAR(mq.x, -q.x, 1e-3);
  EXPECT_NEAR(mq.y, q.y, 1e-3);
  EXPECT_NEAR(mq.z, q.z, 1e-3);
  EXPECT_NEAR(mq.w, -q.w, 1e-3);

  camera.SetCameraOffset(Vector3(1, 2, 3));
  process(posed.frame, camera);
  Vector3 op = marker->GetPosition();
  EXPECT_NEAR(op.x, p.x + 1, 1e-3);
  EXPECT_NEAR(op.y, p.y + 2, 1e-3);
  EXPECT_NEAR(op.z, p.z + 3, 1e-3);
}

TEST_F(ArManagerTest, FramesOfAnotherSizeEmptyOrOfTwoChannelsChangeNoMarker) {
  ArCameraParam camera = standardCamera();
  ArMarker* marker = ar()->AddMarker(42, 0.1f);
  PosedFrame small({0.02, -0.01, 0.5}, 320, 240);
  cv::Mat empty;
  ar()->UpdateMarkers(small.frame, camera, false, true);
  ar()->UpdateMarkers(empty, camera, false, false);
  LASTDATA stored;
  ar()->GetLastData(stored);
  EXPECT_EQ(stored.time, 0);
  EXPECT_FALSE(ar()->fiducialDetector()->dirty.load());
  cv::Mat twoChannels(480, 640, CV_8UC2, cv::Scalar(0, 0));
  process(twoChannels, camera);
  ar()->GetLastData(stored);
  EXPECT_GT(stored.time, 0);
  EXPECT_TRUE(stored.image.empty());
  EXPECT_TRUE(stored.grayImage.empty());
  EXPECT_FALSE(marker->IsVisible());
  EXPECT_EQ(marker->GetPosition(), Vector3());
  EXPECT_EQ(cv::countNonZero(small.frame.reshape(1) != 255) > 0, true);
}

// The colour of a pixel near `p` whose value differs most from white, among those of `colour`.
bool foundNear(const cv::Mat& image, cv::Point2f p, cv::Vec3b colour, int radius = 3) {
  for (int y = cvRound(p.y) - radius; y <= cvRound(p.y) + radius; y++)
    for (int x = cvRound(p.x) - radius; x <= cvRound(p.x) + radius; x++) {
      if (x < 0 || y < 0 || x >= image.cols || y >= image.rows) continue;
      cv::Vec3b v = image.at<cv::Vec3b>(y, x);
      if (std::abs(v[0] - colour[0]) < 60 && std::abs(v[1] - colour[1]) < 60 && std::abs(v[2] - colour[2]) < 60)
        return true;
    }
  return false;
}

TEST_F(ArManagerTest, DrawsTheOverlaysOfVisibleMarkersIntoTheFrame) {
  PosedFrame posed;
  ArCameraParam camera = standardCamera();
  ArMarker* marker = ar()->AddMarker(42, 0.1f);
  process(posed.frame, camera);
  ASSERT_TRUE(marker->IsVisible());
  cv::Mat frame = posed.frame.clone();
  ar()->UpdateMarkers(frame, camera, false, true);
  const auto& c = posed.corners;
  EXPECT_TRUE(foundNear(frame, (c[0] + c[1]) * 0.5f, {255, 0, 0}, 1)) << "outline";
  EXPECT_TRUE(foundNear(frame, (c[2] + c[3]) * 0.5f, {255, 0, 0}, 1)) << "outline";
  EXPECT_TRUE(foundNear(frame, c[0], {0, 0, 255})) << "box 0";
  EXPECT_TRUE(foundNear(frame, c[1], {0, 255, 0})) << "box 1";
  EXPECT_TRUE(foundNear(frame, c[2], {255, 0, 0})) << "box 2";
  cv::Point2f mean = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
  EXPECT_TRUE(foundNear(frame, mean + cv::Point2f(10, -4), {0, 255, 255}, 8)) << "id text";
  // The stored record holds the frame without its overlay.
  LASTDATA stored;
  ar()->GetLastData(stored);
  EXPECT_EQ(cv::norm(stored.image, posed.frame, cv::NORM_INF), 0);
}

TEST_F(ArManagerTest, NewIdsLieAboveTheDictionaryAndTheHighestId) {
  EXPECT_EQ(ar()->CalcNewID(), 1025u);
  ar()->AddMarker(7, 1);
  EXPECT_EQ(ar()->CalcNewID(), 1025u);
  ar()->AddMarker(2000, 1);
  EXPECT_EQ(ar()->CalcNewID(), 2001u);
}

TEST_F(ArManagerTest, FindingsOutsideTheDictionaryAreIgnored) {
  ArMarker* high = ar()->AddMarker(1500, 0.1f);
  ArMarker* negative = ar()->AddMarker(-5, 0.1f);
  high->SetVisible(true);
  negative->SetVisible(true);
  aruco::Marker found;
  found.id = 1500;
  found.assign({{10, 10}, {60, 10}, {60, 60}, {10, 60}});
  ar()->updateFiducialMarkers({found}, LASTDATA());
  EXPECT_FALSE(high->IsVisible());
  EXPECT_FALSE(negative->IsVisible());
}

TEST_F(ArManagerTest, TheDetectorLivesWhileMarkersAreRegistered) {
  EXPECT_EQ(ar()->fiducialDetector(), nullptr);
  ArMarker* a = ar()->AddMarker(1, 0.1f);
  ArMarker* b = ar()->AddMarker(2, 0.1f);
  ASSERT_NE(ar()->fiducialDetector(), nullptr);
  ar()->RemoveMarker(a);
  EXPECT_NE(ar()->fiducialDetector(), nullptr);
  ArMarker stranger(3, 0.1f, ArMarker::MARKER_FIDUCIAL);
  ar()->RemoveMarker(&stranger);
  EXPECT_EQ(ar()->markers.size(), 1u);
  ar()->RemoveMarker(b);
  EXPECT_EQ(ar()->fiducialDetector(), nullptr);
  EXPECT_TRUE(ar()->markers.empty());
  ar()->AddMarker(4, 0.1f);
  EXPECT_NE(ar()->fiducialDetector(), nullptr);
}

TEST_F(ArManagerTest, FrameTimesAndInertialSamplesTravelWithOneFrame) {
  ArCameraParam camera = standardCamera();
  cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(255, 255, 255));
  camera.AddCameraImu(Vector3(1, 2, 3), Vector3(4, 5, 6), 7);
  ar()->UpdateMarkers(frame, camera, false, false);
  EXPECT_EQ(camera.GetCameraImu().size(), 1u) << "no detector: nothing stored";
  ar()->AddMarker(5, 0.1f);
  ar()->UpdateMarkers(frame, camera, false, false);
  LASTDATA first;
  ar()->GetLastData(first);
  EXPECT_EQ(first.deltaTime, 0);
  EXPECT_GT(first.time, 0);
  EXPECT_EQ(first.cameraParam.GetCameraImu().size(), 1u);
  EXPECT_TRUE(camera.GetCameraImu().empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ar()->UpdateMarkers(frame, camera, false, false);
  LASTDATA second;
  ar()->GetLastData(second);
  EXPECT_DOUBLE_EQ(second.deltaTime, second.time - first.time);
  EXPECT_TRUE(second.cameraParam.GetCameraImu().empty());
  EXPECT_EQ(second.grayImage.type(), CV_8UC1);
  EXPECT_NE(second.image.data, frame.data);
}

TEST_F(ArManagerTest, PausedFramesWaitAndOnlyTheNewestIsProcessedOnResume) {
  ArCameraParam camera = standardCamera();
  ArMarker* marker = ar()->AddMarker(42, 0.1f);
  ar()->Pause();
  PosedFrame left(cv::Vec3d(-0.05, 0, 0.5)), right(cv::Vec3d(0.05, 0, 0.5));
  ar()->UpdateMarkers(left.frame, camera, false, false);
  ar()->UpdateMarkers(right.frame, camera, false, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_FALSE(marker->IsVisible());
  EXPECT_TRUE(ar()->fiducialDetector()->dirty.load());
  ar()->Resume();
  ASSERT_TRUE(waitFor([&] { return marker->IsVisible(); }));
  EXPECT_NEAR(marker->GetPosition().x, 0.05, 0.01);
}

TEST_F(ArManagerTest, ADetectionThatFailsIsLoggedAndHidesEveryFiducialMarker) {
  std::atomic<int> passes{0};
  detectWith([&](const cv::Mat&, const aruco::CameraParameters&) -> std::vector<aruco::Marker> {
    passes++;
    CV_Error(cv::Error::StsBadArg, "camera gone");
  });
  ArMarker* a = ar()->AddMarker(42, 0.1f);
  ArMarker* b = ar()->AddMarker(7, 0.1f);
  a->SetVisible(true);
  b->SetVisible(true);
  ArCameraParam camera = standardCamera();
  ar()->UpdateMarkers(PosedFrame().frame, camera, false, false);
  ASSERT_TRUE(waitFor([&] { return !a->IsVisible() && !b->IsVisible(); }));
  // The thread is joined before the log is read.
  ar()->RemoveMarker(a);
  ar()->RemoveMarker(b);
  EXPECT_EQ(passes.load(), 1);
  int line = messageIndex("ArDetector::GoThread() : detect > ");
  ASSERT_GE(line, 0) << log->text();
  EXPECT_NE(log->messages()[line].find("camera gone"), std::string::npos);
}

TEST_F(ArManagerTest, DeletingTheLastMarkerDuringADetectionWaitsForIt) {
  std::atomic<bool> entered{false}, removing{false}, finished{false};
  detectWith([&](const cv::Mat&, const aruco::CameraParameters&) {
    entered = true;
    waitFor([&] { return removing.load(); }, 10);
    // Long enough for the VM thread to be inside the removal; nothing depends on it being so.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    aruco::Marker found;
    found.id = 42;
    found.assign({{300, 220}, {340, 220}, {340, 260}, {300, 260}});
    finished = true;
    return std::vector<aruco::Marker>{found};
  });
  ArMarker* marker = ar()->AddMarker(42, 0.1f);
  ArCameraParam camera = standardCamera();
  ar()->UpdateMarkers(PosedFrame().frame, camera, false, false);
  ASSERT_TRUE(waitFor([&] { return entered.load(); }, 10));
  removing = true;
  // The pass goes on to hand its finding of id 42 over: it must find the registry empty.
  ar()->RemoveMarker(marker);
  EXPECT_TRUE(finished.load()) << "the removal returns only after the pass ended";
  EXPECT_EQ(ar()->fiducialDetector(), nullptr);
  EXPECT_TRUE(ar()->markers.empty());
}

TEST_F(ArManagerTest, ThePluginsPauseHooksPauseTheDetectors) {
  ar()->AddMarker(1, 0.1f);
  EXPECT_EQ(ZelmZerireZaredadPauseWindowPlugin(m), 0);
  EXPECT_TRUE(ar()->fiducialDetector()->paused.load());
  EXPECT_EQ(ZelmZerireZaredadResumeWindowPlugin(m), 0);
  EXPECT_FALSE(ar()->fiducialDetector()->paused.load());
}

TEST_F(ArManagerTest, MarkersComeAndGoWhileTheDetectorWorks) {
  ArCameraParam camera(320, 240, 0.1f, 100, Vector2(320, 320), Vector2(160, 120));
  PosedFrame posed({0.02, -0.01, 0.5}, 320, 240);
  ArMarker* keeper = ar()->AddMarker(42, 0.1f);
  for (int i = 0; i < 10000; i++) {
    ArMarker* passing = ar()->AddMarker(42, 0.1f);
    cv::Mat frame = posed.frame.clone();
    ar()->UpdateMarkers(frame, camera, false, true);
    ar()->RemoveMarker(passing);
  }
  EXPECT_EQ(ar()->markers.size(), 1u);
  EXPECT_TRUE(waitFor([&] { return keeper->IsVisible(); }));
}

// The VM thread hands the real detector frame after frame of a marker moving along a path of poses,
// reading the marker's readout between them, for ten seconds: every visible readout holds the
// position and the orientation of one pose of the path, the readouts of one pass are alike, and pass
// numbers never go back. A slower pass (under a sanitizer) only makes the run wait for a few passes.
TEST_F(ArManagerTest, ReadoutsOfAMovingMarkerNeverMixTwoPasses) {
  // Poses 4 cm and 12 degrees apart: the detector's error is well under half of either step.
  constexpr int POSES = 8;
  std::vector<PosedFrame> path;
  std::vector<cv::Matx33d> rotations;
  for (int k = 0; k < POSES; k++) {
    path.emplace_back(cv::Vec3d(-0.14 + 0.04 * k, -0.01, 0.5), 640, 480, cv::Vec3d(0.1, -0.15, 0.05 + 0.21 * k));
    rotations.push_back(readoutRotation(path.back().R));
  }
  auto nearestPosition = [&](const Vector3& p) {
    int best = 0;
    double bestDistance = 1e9;
    for (int k = 0; k < POSES; k++) {
      const cv::Vec3d& t = path[k].t;
      const double d = cv::norm(cv::Vec3d(p.x - t[0], p.y - t[1], p.z + t[2]));
      if (d < bestDistance) best = k, bestDistance = d;
    }
    return best;
  };
  auto nearestOrientation = [&](const BtQuaternion& q) {
    int best = 0;
    double bestAngle = 1e9;
    for (int k = 0; k < POSES; k++) {
      const double a = angleBetween(rotations[k], quaternionMatrix(q));
      if (a < bestAngle) best = k, bestAngle = a;
    }
    return best;
  };

  ArCameraParam camera = standardCamera();
  ArMarker* marker = ar()->AddMarker(42, 0.1f);
  const Clock::time_point start = Clock::now();
  uint64_t frames = 0, reads = 0, mixed = 0, changed = 0, wentBack = 0;
  std::vector<int> posesSeen(POSES, 0);
  std::vector<uint64_t> passes;
  ArMarker::Readout last;
  auto running = [&] {
    const Clock::duration elapsed = Clock::now() - start;
    return elapsed < std::chrono::seconds(10) || (passes.size() < 3 && elapsed < std::chrono::seconds(120));
  };
  while (running()) {
    ar()->UpdateMarkers(path[frames++ % POSES].frame, camera, false, false);
    const Clock::time_point next = Clock::now() + std::chrono::milliseconds(5);
    while (Clock::now() < next) {
      const ArMarker::Readout r = marker->GetReadout();
      if (r.pass == 0 || !r.visible) continue;
      reads++;
      if (r.pass < last.pass) wentBack++;
      if (r.pass == last.pass) {
        changed += !(r.position == last.position) || !(r.orientation == last.orientation) || r.corners != last.corners;
        continue;
      }
      const int k = nearestPosition(r.position);
      mixed += k != nearestOrientation(r.orientation);
      posesSeen[k]++;
      passes.push_back(r.pass);
      last = r;
    }
  }
  EXPECT_GT(reads, passes.size());
  EXPECT_GE(passes.size(), 3u) << frames << " frames handed over";
  EXPECT_GE(std::count_if(posesSeen.begin(), posesSeen.end(), [](int n) { return n > 0; }), 2);
  EXPECT_EQ(mixed, 0u) << "of " << passes.size() << " passes";
  EXPECT_EQ(changed, 0u);
  EXPECT_EQ(wentBack, 0u);
}

}  // namespace
