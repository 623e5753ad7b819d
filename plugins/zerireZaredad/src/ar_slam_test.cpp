// The SLAM tracker through the AR manager on the synthetic floor run: it finds the floor with the
// true tilt (over several textures) and follows the camera's direction, interpolates its readouts,
// draws its landmarks and the plane's axes, pauses, resumes and starts over after a reset, and keeps
// its landmark list bounded; also the working sizes and a camera too small for odometry.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ar_manager.h"
#include "ar_pose_conversions.h"
#include "ar_slam.h"
#include "testing/floor_scene.h"
#include "toolkit_fixture.h"

namespace {

double degreesBetween(cv::Vec3d a, cv::Vec3d b) {
  return std::acos(std::clamp(a.dot(b) / (cv::norm(a) * cv::norm(b)), -1.0, 1.0)) * 180 / M_PI;
}

// Degrees between the Y axis of the plane seen from the camera (pose relative to the plane) and the
// floor's true normal there.
double normalError(const cv::Mat& P) {
  cv::Matx33d R(cv::Mat(P(cv::Rect(0, 0, 3, 3))));
  return degreesBetween({R(0, 1), R(1, 1), R(2, 1)}, floor_scene::floorNormalInCamera());
}

class SlamTracker : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ArManager::Kill();
  }
  void TearDown() override {
    ArManager::Kill();
    ToolkitTest::TearDown();
  }
  ArManager* ar() { return ArManager::GetInstance(); }
  Sslam* slam() { return static_cast<Sslam*>(ar()->slamDetector()); }
  // Hands a frame over and waits until the worker is done with it.
  bool feed(const cv::Mat& frame, ArCameraParam& camera, bool draw = false) {
    uint64_t before = slam()->FramesDone();
    ar()->UpdateMarkers(frame, camera, false, draw);
    for (int i = 0; i < 5000; i++) {
      if (slam()->FramesDone() > before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  static cv::Mat colour(const cv::Mat& gray) {
    cv::Mat bgr;
    cv::cvtColor(gray, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
  }
  // The published pose itself: the readout an interval after the publication or later.
  Vector3 current() {
    Vector3 p;
    BtQuaternion q;
    slam()->PoseAt(slam()->LastPublicationNs() + static_cast<int64_t>(slam()->IntervalMs() * 1e6) + 1, p, q);
    return p;
  }
  // Draws on a copy of `frame` while the plane's centre is in view: the axes meet there, red drawn
  // last, and the landmarks are blue dots. False when the centre is out of view.
  bool probeDrawing(const cv::Mat& frame) {
    cv::Mat P = slam()->PoseRelativeToPlane();
    cv::Mat K = (cv::Mat_<float>(3, 3) << 500, 0, 320, 0, 500, 240, 0, 0, 1);
    cv::Mat centre = P * (cv::Mat_<float>(4, 1) << 0, 0, 0, 1);
    cv::Point2f c = Camera2Pixel(centre, K);
    cv::Point at(cvRound(c.x), cvRound(c.y));
    if (!cv::Rect(8, 8, 624, 464).contains(at)) return false;
    cv::Mat drawn = frame.clone();
    EXPECT_TRUE(feed(drawn, camera_, true));
    EXPECT_EQ(drawn.at<cv::Vec3b>(at), cv::Vec3b(0, 0, 250));
    cv::Mat blue, green, untouched;
    cv::inRange(drawn, cv::Scalar(250, 0, 0), cv::Scalar(250, 0, 0), blue);
    cv::inRange(drawn, cv::Scalar(0, 250, 0), cv::Scalar(0, 250, 0), green);
    EXPECT_GT(cv::countNonZero(blue), 200);
    EXPECT_GT(cv::countNonZero(green), 10);
    cv::imwrite(::testing::TempDir() + "slam_drawing.png", drawn);
    return true;
  }
  ArCameraParam camera_{640, 480, 0.1f, 100, Vector2(500, 500), Vector2(320, 240)};
};

TEST_F(SlamTracker, FindsTheFloorAndFollowsTheCamera) {
  ar()->EnableSlamDetector(true);
  ASSERT_NE(slam(), nullptr);
  ar()->EnableSlamDetector(true);
  ar()->SetSlamDetectorParams(200, 500, 2, 4);
  EXPECT_FALSE(ar()->IsSlamFound());
  EXPECT_EQ(ar()->GetSlamCameraPostition(), Vector3());
  EXPECT_EQ(ar()->GetSlamCameraOrientation(), BtQuaternion(0, 0, 0, 1));

  cv::Mat tex = floor_scene::texture();
  std::vector<cv::Mat> frames;
  for (int i = 0; i < floor_scene::kFrames; i++) frames.push_back(colour(floor_scene::frame(tex, i)));
  int foundAt = -1;
  std::vector<Vector3> positions;
  size_t most = 0;
  bool probed = false;
  for (int i = 0; i < floor_scene::kFrames; i++) {
    ASSERT_TRUE(feed(frames[static_cast<size_t>(i)], camera_));
    most = std::max(most, slam()->LandmarkCount());
    if (!ar()->IsSlamFound()) continue;
    if (foundAt < 0) foundAt = i;
    positions.push_back(current());
    if (!probed) probed = probeDrawing(frames[static_cast<size_t>(i)]);
  }
  EXPECT_TRUE(probed) << "the drawing was seen while the plane's centre was in view";
  ASSERT_GE(foundAt, 0) << "the floor is found within the run";
  EXPECT_LE(most, 601u) << "three times the density, and the one appended";
  ASSERT_GT(positions.size(), 20u);

  // The plane's Y axis, seen from the camera, is the floor's normal (other textures below).
  cv::Mat P = slam()->PoseRelativeToPlane();
  ASSERT_EQ(P.size(), cv::Size(4, 4));
  cv::Matx33d R(cv::Mat(P(cv::Rect(0, 0, 3, 3))));
  EXPECT_LT(normalError(P), 5);
  // The camera moves as it truly did, seen from the camera.
  Vector3 a = positions.front(), b = positions.back();
  cv::Vec3d moved = R * cv::Vec3d(b.x - a.x, b.y - a.y, b.z - a.z);
  EXPECT_LT(degreesBetween(moved, floor_scene::rotation() * cv::Vec3d(1, 1, 0)), 10);

  // Right after a publication the readout is the previous pose, one interval later the current one.
  Vector3 at0, at1, at2;
  BtQuaternion q0, q1, q2;
  int64_t last = slam()->LastPublicationNs();
  auto interval = static_cast<int64_t>(slam()->IntervalMs() * 1e6);
  ASSERT_GT(interval, 0);
  slam()->PoseAt(last, at0, q0);
  slam()->PoseAt(last + interval, at1, q1);
  slam()->PoseAt(last + 3 * interval, at2, q2);
  EXPECT_EQ(at0, positions[positions.size() - 2]);
  EXPECT_EQ(at1, positions.back());
  EXPECT_EQ(at2, at1);
  EXPECT_EQ(q2, q1);

  // Paused, frames are not taken; resumed, the newest is.
  ar()->Pause();
  uint64_t done = slam()->FramesDone();
  int64_t published = slam()->LastPublicationNs();
  ar()->UpdateMarkers(frames[140], camera_, false, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(slam()->FramesDone(), done);
  EXPECT_EQ(slam()->LastPublicationNs(), published);
  ar()->UpdateMarkers(frames[141], camera_, false, false);
  ar()->Resume();
  for (int i = 0; i < 5000 && slam()->FramesDone() == done; i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(slam()->FramesDone(), done + 1) << "only the newest frame of the pause";
  EXPECT_NE(slam()->LastPublicationNs(), published);

  // A reset drops found and the pose at once; the next frames rebuild and find the floor again.
  ar()->ResetSlamDetector();
  EXPECT_FALSE(ar()->IsSlamFound());
  EXPECT_EQ(ar()->GetSlamCameraPostition(), Vector3());
  EXPECT_EQ(ar()->GetSlamCameraOrientation(), BtQuaternion(0, 0, 0, 1));
  bool again = false;
  for (int i = 0; i < floor_scene::kFrames && !again; i++) {
    ASSERT_TRUE(feed(frames[static_cast<size_t>(i)], camera_));
    again = ar()->IsSlamFound();
  }
  EXPECT_TRUE(again);

  ar()->EnableSlamDetector(false);
  EXPECT_EQ(ar()->slamDetector(), nullptr);
  EXPECT_FALSE(ar()->IsSlamFound());
}

// Over other floor textures the floor's normal seen from the camera, at the end of the run, is the
// true one within 5 degrees too.
TEST_F(SlamTracker, TheFloorsNormalHoldsOverTextures) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 8u, 9u, 10u, 11u, 12u}) {
    ar()->EnableSlamDetector(true);
    ar()->SetSlamDetectorParams(200, 500, 2, 4);
    cv::Mat tex = floor_scene::texture(seed);
    for (int i = 0; i < floor_scene::kFrames; i++) ASSERT_TRUE(feed(colour(floor_scene::frame(tex, i)), camera_));
    EXPECT_TRUE(ar()->IsSlamFound()) << "seed " << seed;
    cv::Mat P = slam()->PoseRelativeToPlane();
    ASSERT_EQ(P.size(), cv::Size(4, 4)) << "seed " << seed;
    EXPECT_LT(normalError(P), 5) << "seed " << seed;
    ar()->EnableSlamDetector(false);
  }
}

TEST_F(SlamTracker, WorkingSizes) {
  struct Case {
    int w, h;
    cv::Size working;
    bool fed;
  } cases[] = {{640, 480, {256, 128}, true}, {320, 240, {256, 128}, true}, {256, 256, {128, 128}, false}};
  for (const Case& c : cases) {
    ar()->EnableSlamDetector(true);
    ArCameraParam camera(c.w, c.h, 0.1f, 100, Vector2(500, 500), Vector2(c.w / 2.0f, c.h / 2.0f));
    cv::Mat frame(c.h, c.w, CV_8UC3, cv::Scalar(90, 90, 90));
    ASSERT_TRUE(feed(frame, camera));
    EXPECT_EQ(slam()->WorkingSize(), c.working) << c.w << " x " << c.h;
    EXPECT_TRUE(slam()->HasSystem());
    EXPECT_EQ(slam()->FramesFed() > 0, c.fed) << c.w << " x " << c.h;
    if (!c.fed) {
      EXPECT_EQ(dso::pyrLevelsUsed, 2);
    }
    ar()->EnableSlamDetector(false);
  }
}

TEST_F(SlamTracker, ACameraTooSmallIsToldOnceAndSkipped) {
  ar()->EnableSlamDetector(true);
  ArCameraParam camera(1, 1, 0.1f, 100, Vector2(1, 1), Vector2(0.5f, 0.5f));
  cv::Mat frame(1, 1, CV_8UC3, cv::Scalar(1, 2, 3));
  ASSERT_TRUE(feed(frame, camera));
  ASSERT_TRUE(feed(frame, camera));
  EXPECT_FALSE(slam()->HasSystem());
  int first = messageIndex("Sslam : camera too small for odometry");
  ASSERT_GE(first, 0);
  EXPECT_LT(messageIndex("Sslam : camera too small for odometry", first + 1), 0);
}

TEST(SlamReadouts, InterpolateAlongTheShorterArc) {
  float h = std::sqrt(0.5f);
  struct Case {
    BtQuaternion q0, q1;
    float t;
    BtQuaternion expected;
  } cases[] = {
      // A quarter turn about Z given with a negative dot product: halfway is an eighth turn.
      {{0, 0, 0, 1}, {0, 0, -h, -h}, 0.5f, {0, 0, std::sin(float(M_PI) / 8), std::cos(float(M_PI) / 8)}},
      {{0, 0, 0, 1}, {0, 0, h, h}, 0, {0, 0, 0, 1}},
      {{0, 0, 0, 1}, {0, 0, h, h}, 1, {0, 0, h, h}},
      // Nearly equal: the normalised straight mix.
      {{0, 0, 0, 1}, {0, 0, 0.01f, 0.99995f}, 0.5f, {0, 0, 0.005f, 0.9999875f}},
  };
  for (const Case& c : cases) {
    Vector3 p;
    BtQuaternion q;
    Sslam::Interpolate({0, 0, 0}, c.q0, {2, 4, 6}, c.q1, c.t, p, q);
    EXPECT_NEAR(q.x, c.expected.x, 1e-4);
    EXPECT_NEAR(q.y, c.expected.y, 1e-4);
    EXPECT_NEAR(q.z, c.expected.z, 1e-4);
    EXPECT_NEAR(q.w, c.expected.w, 1e-4);
    EXPECT_NEAR(p.y, 4 * c.t, 1e-6);
  }
}

}  // namespace
