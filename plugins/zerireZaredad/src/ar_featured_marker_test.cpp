// The picture marker on drawn pictures and frames of a known pose: training sizes, detection with
// its corners and pose, the checks of the homography, the mask, the rectified view, following
// across frames, zones, and OpenCV's own test pairs with their known answers.
#include "ar_featured_marker.h"

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>

#include "featured_test_scene.h"
#include "toolkit_fixture.h"

using namespace featured_test;

namespace {

// The same length goes to the markers under test and to pictureToFrame, which draws the frames. If
// the two differed, the reported distances would be off by their ratio and the position checks
// would fail.
const float kSize = 0.2f;
const std::string kData = "/usr/share/doc/opencv-doc/examples/data/";

// Counts the frame detector's passes, that is the full detections.
class CountingFeature2D : public cv::Feature2D {
 public:
  // Shares ownership of the wrapped detector, so it stays alive after this object has taken its
  // place in the matcher.
  explicit CountingFeature2D(std::shared_ptr<cv::Feature2D> inner) : inner_(std::move(inner)) {}
  void detectAndCompute(cv::InputArray image, cv::InputArray mask, std::vector<cv::KeyPoint>& keypoints,
                        cv::OutputArray descriptors, bool useProvided) override {
    // cv::Feature2D's own detect and compute are routed to this method by default, so a caller
    // using them separately would be counted twice for one frame.
    calls++;
    inner_->detectAndCompute(image, mask, keypoints, descriptors, useProvided);
  }
  int calls = 0;

 private:
  std::shared_ptr<cv::Feature2D> inner_;
};

// H takes pixels of the picture as it was drawn, not of the 1024-pixel copy a marker trains on, so
// corners projected through it need the source picture's size.
struct Scene {
  cv::Mat frame;  // BGR
  cv::Mat H;      // source picture to frame
};

// The seed picks the background only. Tests that follow motion pass one seed for the whole run,
// which keeps everything but the picture still.
Scene sceneAt(const cv::Mat& picture, const Pose& pose, int seed = 1) {
  Scene s{background(seed), pictureToFrame(pose, picture.size(), kSize)};
  warpInto(s.frame, picture, s.H);
  return s;
}

// The pose the marker reports for a true pose, by the same formulas: position (tx, ty, -tz), the
// orientation of diag(1, -1, -1) x R x RX with R turned by +90 degrees about X.
void expectedPose(const Pose& pose, bool mirror, Vector3& position, BtQuaternion& orientation) {
  // The rotation is turned as floats, then the matrix is widened to double because the loop below
  // reads it with at<double>, which must match the stored type.
  cv::Mat rvec;
  cv::Mat(pose.rvec).convertTo(rvec, CV_32F);
  ArMarker::rotateXAxis(rvec);
  cv::Mat r;
  cv::Rodrigues(rvec, r);
  r.convertTo(r, CV_64F);
  double M[3][3];
  for (int c = 0; c < 3; c++) {
    M[0][c] = r.at<double>(0, c);
    M[1][c] = -r.at<double>(1, c);
    M[2][c] = -r.at<double>(2, c);
  }
  double q[4];
  matrixToQuaternion(M, q);
  double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // Mirroring turns the sign of x in the position and of x and w in the quaternion. For a tvec of
  // (0.03, -0.02, 0.5) the expected position is (0.03, -0.02, -0.5) plain and (-0.03, -0.02, -0.5)
  // mirrored.
  double sign = mirror ? -1 : 1;
  orientation = BtQuaternion(static_cast<float>(sign * q[0] / n), static_cast<float>(q[1] / n),
                             static_cast<float>(q[2] / n), static_cast<float>(sign * q[3] / n));
  position = Vector3(static_cast<float>(sign * pose.tvec[0]), static_cast<float>(pose.tvec[1]),
                     static_cast<float>(-pose.tvec[2]));
}

double angleBetween(const BtQuaternion& a, const BtQuaternion& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped. Without that, two
  // equal orientations could come out 360 degrees apart.
  double dot = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  // Rounding can lift the dot product of two unit quaternions just above 1, where acos gives NaN,
  // hence the cap. The angle is twice the acos: a dot of cos(1 degree) means rotations 2 degrees
  // apart.
  return 2 * std::acos(std::min(1.0, dot)) * 180 / CV_PI;
}

double distance(const Vector3& a, const Vector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The picture is drawn once for the suite and shared by its tests. A const cv::Mat does not
// protect its pixels from writes through a copied header, so a test that wants to draw on it must
// clone it first.
class PictureMarker : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { picture_ = new cv::Mat(featurePicture(7)); }
  static void TearDownTestSuite() {
    delete picture_;
    picture_ = nullptr;
  }
  static const cv::Mat& picture() { return *picture_; }
  static cv::Mat* picture_;
};
// Null until SetUpTestSuite runs, so picture() may be called from test bodies but not from static
// initialisers.
cv::Mat* PictureMarker::picture_ = nullptr;

// Worked sizes: 2048 x 1536 gives a height of 1536 * 1024 / 2048 = 768, and 300 x 600 gives a
// width of 300 * 1024 / 600 = 512. A square takes the branch for tall pictures and becomes 1024 x
// 1024, so small pictures are enlarged as well.
TEST(PictureMarkerTraining, PicturesAreTrainedWithTheirLongerSideAt1024) {
  struct Case {
    cv::Size given, trained;
  } cases[] = {{{2048, 1536}, {1024, 768}}, {{300, 600}, {512, 1024}}, {{500, 500}, {1024, 1024}}};
  for (const Case& c : cases) {
    ArFeaturedMarker marker(featurePicture(3, c.given), 1025, kSize, 100);
    EXPECT_EQ(marker.Picture().size(), c.trained) << c.given;
    EXPECT_EQ(marker.Picture().type(), CV_8UC1);
    // 50 keypoints is the count from which trainMatcher reports success. The constructor drops
    // that result, so the count is the way to see here that training worked.
    EXPECT_GE(marker.TrainKeypointCount(), 50u) << c.given;
  }
}

TEST(PictureMarkerTraining, TrackedImageIsDoubledAndKeepsItsChannels) {
  ArFeaturedMarker marker(1030, kSize);
  EXPECT_EQ(marker.GetType(), ArMarker::MARKER_FACE);
  EXPECT_TRUE(marker.Picture().empty());
  cv::Mat crop = featurePicture(4, cv::Size(100, 120));
  // Unlike the constructors that take a picture, this path neither converts to grey nor fits to
  // 1024: 100 x 120 simply becomes 200 x 240, and the three channels stay.
  marker.SetTrackedImage(crop);
  EXPECT_EQ(marker.Picture().size(), cv::Size(200, 240));
  EXPECT_EQ(marker.Picture().channels(), 3);
}

TEST(PictureMarkerTraining, AUniformPictureStaysUntrainedAndIsNeverVisible) {
  ArFeaturedMarker marker(uniformPicture(), 1025, kSize, 100);
  EXPECT_EQ(marker.TrainKeypointCount(), 0u);
  Scene s = sceneAt(uniformPicture(), facing(0, 0, 0, {0, 0, 0.5}));
  // A matcher exists even though training found nothing, so every pass really searches and must
  // fail there. Repeating it shows that state left by one failed pass does not turn into a find on
  // the next.
  for (int i = 0; i < 3; i++) {
    marker.Update(gray(s.frame), s.frame, camera(), false);
    EXPECT_FALSE(marker.IsVisible());
  }
}

TEST(PictureMarkerTraining, ObjectCornersFollowTheAspect) {
  cv::Mat landscape = pictureObjectPoints(0.2f, cv::Size(1024, 768));
  // The size belongs to the longer side. For 1024 x 768 the width is 0.2, so y runs to 0.1 either
  // way, and the height is 0.2 * 768 / 1024 = 0.15, so x runs to 0.075.
  cv::Mat expected = (cv::Mat_<float>(4, 3) << -0.075, -0.1, 0, -0.075, 0.1, 0, 0.075, 0.1, 0, 0.075, -0.1, 0);
  EXPECT_LT(cv::norm(landscape, expected, cv::NORM_INF), 1e-6);
  cv::Mat portrait = pictureObjectPoints(0.2f, cv::Size(512, 1024));
  // With the height now the longer side, x starts at -0.1, and the width of 0.2 * 512 / 1024 = 0.1
  // puts y at -0.05.
  EXPECT_FLOAT_EQ(portrait.at<float>(0, 0), -0.1f);
  EXPECT_FLOAT_EQ(portrait.at<float>(0, 1), -0.05f);
}

TEST_F(PictureMarker, FoundAtAKnownPoseWithItsCornersAndPose) {
  for (bool mirror : {false, true}) {
    // A new marker for each value of mirror makes both updates first detections, with no following
    // or corner smoothing carried over.
    ArFeaturedMarker marker(picture(), 1025, kSize, 100);
    Pose pose = facing(0.25, -0.2, 0.1, {0.03, -0.02, 0.5});
    Scene s = sceneAt(picture(), pose);
    marker.Update(gray(s.frame), s.frame, camera(), mirror);
    ASSERT_TRUE(marker.IsVisible()) << mirror;
    // Both sides are in frame pixels, so it does not matter that the marker trained on a rescaled
    // picture while s.H starts from the source one.
    EXPECT_LT(maxCornerError(marker.GetCorners(), project(s.H, picture().size())), 3.0);
    Vector3 position;
    BtQuaternion orientation;
    expectedPose(pose, mirror, position, orientation);
    // The tolerance is 3 percent of the distance to the camera: tvec is about 0.501 long here,
    // which allows about 0.015.
    EXPECT_LT(distance(marker.GetPosition(), position), 0.03 * cv::norm(pose.tvec)) << mirror;
    EXPECT_LT(angleBetween(marker.GetOrientation(), orientation), 2.0) << mirror;
    std::vector<cv::Point2f> c = project(s.H, picture().size());
    Vector3 pixel = marker.GetPixelPosition();
    // The pixel position is held against the mean of the four true corners, with no sign change
    // for mirror: mirroring touches the pose, not the place in the image.
    EXPECT_NEAR(pixel.x, (c[0].x + c[1].x + c[2].x + c[3].x) / 4, 3);
    EXPECT_NEAR(pixel.y, (c[0].y + c[1].y + c[2].y + c[3].y) / 4, 3);
  }
}

// The same marker sees the same frame twice, with a lost frame between so that both are detections.
TEST_F(PictureMarker, MirrorTurnsTheSignsOfPositionXAndOrientationXW) {
  ArFeaturedMarker marker(picture(), 1025, kSize, 100);
  Scene s = sceneAt(picture(), facing(0.2, 0.1, -0.1, {0.04, 0.01, 0.6}));
  cv::Mat empty = background(9);
  marker.Update(gray(s.frame), s.frame, camera(), false);
  ASSERT_TRUE(marker.IsVisible());
  Vector3 p = marker.GetPosition();
  BtQuaternion a = marker.GetOrientation();
  // Losing the picture also resets the corner filter and refills the mask. The second detection
  // then starts from the same state as the first, which the near-exact float comparisons below
  // depend on.
  marker.Update(gray(empty), empty, camera(), false);
  ASSERT_FALSE(marker.IsVisible());
  marker.Update(gray(s.frame), s.frame, camera(), true);
  ASSERT_TRUE(marker.IsVisible());
  Vector3 q = marker.GetPosition();
  BtQuaternion b = marker.GetOrientation();
  EXPECT_FLOAT_EQ(q.x, -p.x);
  EXPECT_FLOAT_EQ(q.y, p.y);
  EXPECT_FLOAT_EQ(q.z, p.z);
  EXPECT_FLOAT_EQ(b.x, -a.x);
  EXPECT_FLOAT_EQ(b.y, a.y);
  EXPECT_FLOAT_EQ(b.z, a.z);
  EXPECT_FLOAT_EQ(b.w, -a.w);
}

TEST_F(PictureMarker, SixMatchesAreAFindFiveAreNot) {
  ArFeaturedMarker marker(picture(), 1025, kSize, 100);
  std::vector<cv::KeyPoint> query, train;
  std::vector<cv::DMatch> matches;
  for (int i = 0; i < 6; i++) {
    query.emplace_back(static_cast<float>(i), 1.f, 3.f);
    // Train and query points get different coordinates, so swapped outputs would show: match 5
    // must give (50, 2) from the picture and (5, 1) from the frame.
    train.emplace_back(static_cast<float>(10 * i), 2.f, 3.f);
    matches.emplace_back(i, i, 1.f);
  }
  std::vector<cv::Point2f> t, q;
  std::vector<cv::DMatch> five(matches.begin(), matches.begin() + 5);
  EXPECT_FALSE(marker.GetPointsFromMatches(query, train, five, t, q));
  // The count is checked before anything is written, so a refusal leaves both outputs untouched.
  // The next call relies on this, because the method appends to its outputs.
  EXPECT_TRUE(t.empty() && q.empty());
  ASSERT_TRUE(marker.GetPointsFromMatches(query, train, matches, t, q));
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[5], cv::Point2f(50, 2));
  EXPECT_EQ(q[5], cv::Point2f(5, 1));
}

TEST_F(PictureMarker, EachHomographyCheckRejectsAndRefillsTheMask) {
  ArFeaturedMarker marker(picture(), 1025, kSize, 100);
  Scene s = sceneAt(picture(), facing(0, 0, 0, {0, 0, 0.5}));
  // The first frame gives the mask its 640 x 480 size. GetCorners is called directly afterwards
  // with no frame of its own, so this has to come first.
  ASSERT_TRUE(marker.detectFeatured(gray(s.frame), s.frame, cv::Size(640, 480)));
  ASSERT_EQ(marker.DetectionMask().size(), cv::Size(640, 480));
  struct Case {
    const char* what;
    cv::Matx33d H;
  } cases[] = {
      // Picture 1024 x 768: a shear that closes one corner's angle to about 0.8 rad.
      {"sharp angle", {0.25, 0.25, 100, 0, 0.25, 100, 0, 0, 1}},
      {"mirror", {-0.25, 0, 400, 0, 0.25, 100, 0, 0, 1}},
      {"scale above 4", {4.5, 0, 0, 0, 0.25, 0, 0, 0, 1}},
      {"scale below 0.1", {0.05, 0, 100, 0, 0.25, 100, 0, 0, 1}},
      {"perspective", {0.25, 0, 100, 0, 0.25, 100, 0.0025, 0, 1}},
  };
  // Maps the 1024 x 768 picture to a 256 x 192 rectangle with its top-left corner at (100, 100),
  // well inside the frame.
  cv::Matx33d good(0.25, 0, 100, 0, 0.25, 100, 0, 0, 1);
  for (const Case& c : cases) {
    // An accepted homography comes before each bad one, so the mask has blank areas again.
    // Otherwise the mask would still be full from the previous case, and the refill check would
    // pass without showing anything.
    ASSERT_TRUE(marker.GetCorners(cv::Mat(good))) << c.what;
    // DetectionMask draws a pending mask before returning it, so reading it here also forces the
    // drawing that a search would otherwise trigger.
    ASSERT_EQ(cv::countNonZero(marker.DetectionMask()) < 640 * 480, true) << c.what;
    EXPECT_FALSE(marker.GetCorners(cv::Mat(c.H))) << c.what;
    EXPECT_EQ(cv::countNonZero(marker.DetectionMask()), 640 * 480) << c.what;
  }
}

TEST_F(PictureMarker, AfterAFindTheMaskCoversTheSmoothedCornersOnly) {
  ArFeaturedMarker marker(picture(), 1025, kSize, 100);
  Scene s = sceneAt(picture(), facing(0.2, 0.1, 0.3, {0, 0, 0.5}));
  ASSERT_TRUE(marker.detectFeatured(gray(s.frame), s.frame, cv::Size(640, 480)));
  std::vector<cv::Point2f> c = marker.GetCorners();
  const cv::Mat& mask = marker.DetectionMask();
  int inside = 0, outside = 0;
  for (int y = 0; y < mask.rows; y += 3)
    for (int x = 0; x < mask.cols; x += 3) {
      // The signed distance is positive inside the quadrilateral. Pixels within 1.5 of an edge are
      // left unchecked, since rounding while the mask is filled decides them.
      double d = cv::pointPolygonTest(c, cv::Point2f(static_cast<float>(x), static_cast<float>(y)), true);
      if (d > 1.5) {
        EXPECT_EQ(mask.at<uchar>(y, x), 255) << x << "," << y;
        inside++;
      } else if (d < -1.5) {
        EXPECT_EQ(mask.at<uchar>(y, x), 0) << x << "," << y;
        outside++;
      }
    }
  // Guards against an empty test: of the 214 x 160 pixels sampled, a fair number must have reached
  // each branch.
  EXPECT_GT(inside, 1000);
  EXPECT_GT(outside, 1000);
}

// Both images must have the same size, so that the result holds a single value. The measure
// removes each image's mean, so an even change of brightness does not lower it; identical textured
// images give 1.
double correlation(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat result;
  cv::matchTemplate(a, b, result, cv::TM_CCOEFF_NORMED);
  return result.at<float>(0, 0);
}

TEST_F(PictureMarker, RectifiedViewShowsThePictureAtEitherViewSize) {
  Pose pose = facing(0.1, 0.15, 0.05, {0, 0, 0.45});
  Scene s = sceneAt(picture(), pose);
  cv::Mat reference = gray(picture());
  // The search always runs on the 640 x 480 grey frame. For the 1280 x 960 view keepView has to
  // double the homography's output, or the cut would come from the wrong part of the view.
  for (cv::Size viewSize : {cv::Size(640, 480), cv::Size(1280, 960)}) {
    ArFeaturedMarker marker(picture(), 1025, kSize, 100);
    cv::Mat view;
    EXPECT_FALSE(marker.GetWarpedMarker(view));
    cv::Mat bigView;
    cv::resize(s.frame, bigView, viewSize, 0, 0, cv::INTER_CUBIC);
    marker.Update(gray(s.frame), bigView, camera(), false);
    ASSERT_TRUE(marker.IsVisible());
    ASSERT_TRUE(marker.GetWarpedMarker(view));
    // The rectified view has the size of the trained picture, whatever the size of the view it is
    // cut from.
    ASSERT_EQ(view.size(), cv::Size(1024, 768));
    cv::Mat shown, wanted;
    // Both images are averaged down before they are compared, so fine detail lost when the picture
    // was drawn small in the frame weighs less.
    cv::resize(gray(view), shown, cv::Size(400, 300), 0, 0, cv::INTER_AREA);
    cv::resize(reference, wanted, cv::Size(400, 300), 0, 0, cv::INTER_AREA);
    EXPECT_GE(correlation(shown, wanted), 0.8) << viewSize;
  }
}

// The view is warped when asked for, from the frame of the last detection: a caller writing over
// its frame buffer afterwards, or a frame where the picture is lost, does not change it; the next
// detection replaces it.
TEST_F(PictureMarker, RectifiedViewIsTheLastDetectionsFrame) {
  Scene s = sceneAt(picture(), facing(0.1, 0.15, 0.05, {0, 0, 0.45}));
  cv::Mat wanted;
  cv::resize(gray(picture()), wanted, cv::Size(400, 300), 0, 0, cv::INTER_AREA);
  auto shown = [](const cv::Mat& view) {
    cv::Mat small;
    cv::resize(gray(view), small, cv::Size(400, 300), 0, 0, cv::INTER_AREA);
    return small;
  };
  ArFeaturedMarker marker(picture(), 1025, kSize, 100);
  // A buffer of its own, because it is blanked below while s.frame is searched again later.
  cv::Mat buffer = s.frame.clone();
  marker.Update(gray(s.frame), buffer, camera(), false);
  ASSERT_TRUE(marker.IsVisible());
  buffer.setTo(cv::Scalar::all(0));
  cv::Mat empty = background(2);
  // A lost frame returns from detect before keepView is reached, so the earlier detection's view
  // stays available.
  marker.Update(gray(empty), empty, camera(), false);
  ASSERT_FALSE(marker.IsVisible());

  cv::Mat first, again;
  ASSERT_TRUE(marker.GetWarpedMarker(first));
  EXPECT_GE(correlation(shown(first), wanted), 0.8);
  ASSERT_TRUE(marker.GetWarpedMarker(again));
  // The second call returns a copy of the stored warp instead of warping again, so the two must be
  // identical.
  EXPECT_EQ(cv::norm(first, again, cv::NORM_INF), 0);
  // A copy: writing over it leaves the marker's view alone.
  again.setTo(cv::Scalar::all(0));
  ASSERT_TRUE(marker.GetWarpedMarker(again));
  EXPECT_EQ(cv::norm(first, again, cv::NORM_INF), 0);

  // Searching uses the grey frame and the view is only cut from, so the picture is found although
  // the view is flat. Any value other than 128 in the result would come from the earlier
  // detection's frame or its stored warp.
  cv::Mat flat(s.frame.size(), s.frame.type(), cv::Scalar::all(128));
  marker.Update(gray(s.frame), flat, camera(), false);
  ASSERT_TRUE(marker.IsVisible());
  cv::Mat replaced;
  ASSERT_TRUE(marker.GetWarpedMarker(replaced));
  cv::Mat middle = gray(replaced)(cv::Rect(replaced.cols / 4, replaced.rows / 4, replaced.cols / 2, replaced.rows / 2));
  double low, high;
  cv::minMaxLoc(middle, &low, &high);
  EXPECT_EQ(low, 128);
  EXPECT_EQ(high, 128);
}

// Detections on the detector's thread replace the kept frame while the VM thread warps the last
// one, and the detector writes each frame into the same buffer, as its loop does: each view asked
// for is whole, of one frame, never torn. The frames are flat (the search runs on the grey frame),
// so a torn view shows two values.
TEST_F(PictureMarker, RectifiedViewAskedForDuringDetections) {
  Scene s = sceneAt(picture(), facing(0.1, 0.15, 0.05, {0, 0, 0.45}));
  cv::Mat searched = gray(s.frame), lost = background(2), lostGray = gray(lost);
  cv::Mat buffer(s.frame.size(), s.frame.type());
  ArFeaturedMarker marker(picture(), 1025, kSize, 100);
  std::atomic<int> found{0};
  std::atomic<bool> done{false};
  // The thread works on this function's locals by reference, so it has to be joined before they
  // go. An ASSERT that returned early would destroy a running std::thread and end the process, so
  // problems are counted below and checked after the join.
  std::thread detector([&] {
    for (int i = 0; i < 16; i++) {
      // The lost frame makes the next update a full detection. An update that merely follows the
      // picture does not replace the kept view, and there would be nothing to race with.
      marker.Update(lostGray, lost, camera(), false);
      // Even rounds write 64 and odd rounds 192, so a view mixing two successive frames has a
      // minimum that differs from its maximum.
      buffer.setTo(cv::Scalar::all(i % 2 ? 192 : 64));
      marker.Update(searched, buffer, camera(), false);
      if (marker.IsVisible()) found++;
    }
    done = true;
  });
  int asked = 0, torn = 0;
  std::set<double> seen;
  while (!done.load()) {
    cv::Mat view;
    // False until the first detection has stored a frame; the loop then gives up its time slice
    // and tries again.
    if (!marker.GetWarpedMarker(view)) {
      std::this_thread::yield();
      continue;
    }
    asked++;
    // The middle half keeps clear of the borders, where the warp may blend in its constant fill
    // and look like a torn view.
    cv::Mat middle = gray(view)(cv::Rect(view.cols / 4, view.rows / 4, view.cols / 2, view.rows / 2));
    double low, high;
    cv::minMaxLoc(middle, &low, &high);
    if (low != high) torn++;
    seen.insert(low);
  }
  detector.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(found.load(), 16);
  // Without at least one view read while the detector ran, a torn count of 0 would show nothing.
  EXPECT_GE(asked, 1);
  for (double v : seen) EXPECT_TRUE(v == 64 || v == 192) << v;
}

TEST_F(PictureMarker, FollowedAcrossFramesLostWithoutThePictureFoundAgain) {
  ArFeaturedMarker marker(picture(), 1025, kSize, 100);
  // The counter replaces the detector after construction, because training creates a new frame
  // detector and puts it into the matcher. Anything that retrains the marker would drop the
  // counter again.
  auto counting = std::make_shared<CountingFeature2D>(marker.Matcher()->frameDetector);
  marker.Matcher()->frameDetector = counting;
  const int frames = 60;
  for (int i = 0; i < frames; i++) {
    double t = i / static_cast<double>(frames);
    // A fifth of a pixel a frame: the corner smoother damps steps below its jitter radius, so it
    // lags faster motion by design (by about the root of 25 times the step).
    Pose pose = facing(0.01 * std::sin(2 * CV_PI * t), 0.01 * t, 0.02 * t,
                       {0.004 * t - 0.002, 0.0015 * std::sin(4 * t), 0.5 + 0.004 * t});
    Scene s = sceneAt(picture(), pose, 100);
    marker.Update(gray(s.frame), s.frame, camera(), false);
    ASSERT_TRUE(marker.IsVisible()) << i;
    EXPECT_LT(maxCornerError(marker.GetCorners(), project(s.H, picture().size())), 4.0) << i;
  }
  // Fewer than 30 full detections over 60 visible frames means that the rest were followed by
  // optical flow. At least one is needed, since following starts from the points of a detection.
  EXPECT_LT(counting->calls, frames / 2);
  EXPECT_GE(counting->calls, 1);

  cv::Mat empty = background(500);
  marker.Update(gray(empty), empty, camera(), false);
  EXPECT_FALSE(marker.IsVisible());
  EXPECT_FALSE(marker.IsTracking());
  // When following fails, the same pass goes on to a full search. When that fails too, the mask is
  // opened to the whole frame, so the picture can be found again anywhere.
  EXPECT_EQ(cv::countNonZero(marker.DetectionMask()), 640 * 480);

  Scene back = sceneAt(picture(), facing(0, 0.1, 0, {0, 0, 0.5}), 501);
  marker.Update(gray(back.frame), back.frame, camera(), false);
  EXPECT_TRUE(marker.IsVisible());
  EXPECT_LT(maxCornerError(marker.GetCorners(), project(back.H, picture().size())), 3.0);
}

TEST(PictureMarkerZones, ZonesAreConvertedFromTheReferenceSize) {
  struct Case {
    cv::Size frame, reference;
    cv::Rect expected;
  } cases[] = {
      {{640, 480}, {640, 480}, {10, 20, 30, 40}},
      {{1280, 960}, {640, 480}, {20, 40, 60, 80}},
      {{640, 960}, {640, 480}, {10, 40, 30, 80}},
  };
  // Each axis has its own factor. A 640 x 960 frame against 640 x 480 keeps x and the width but
  // doubles y and the height, giving (10, 40, 30, 80).
  for (const Case& c : cases) EXPECT_EQ(zoneInFrame(cv::Rect(10, 20, 30, 40), c.frame, c.reference), c.expected);
}

// The zone tests need this fixture for its log, where the second of them reads the message of a
// dropped zone.
class PictureMarkerZoneLog : public ToolkitTest {};

TEST_F(PictureMarkerZoneLog, RefusedZonesStayPendingAndRetryFromTheRegisteredValues) {
  ArFeaturedMarker marker(featurePicture(7), 1025, kSize, 100);
  EXPECT_FALSE(marker.RegisterNextFrame({0, 0}, {1, 40}));
  EXPECT_FALSE(marker.RegisterNextFrame({0, 0}, {40, 1}));
  // A refused zone returns before the request is stored, so it does not disturb the next frame.
  EXPECT_FALSE(marker.ZoneRequested());
  // A uniform zone of a frame twice the reference size gives no keypoints: it stays pending.
  cv::Mat flat(960, 1280, CV_8UC1, cv::Scalar(100));
  // On the 1280 x 960 frame this zone becomes (200, 200, 60, 80), the very rectangle that is
  // textured further down.
  ASSERT_TRUE(marker.RegisterNextFrame({100, 100}, {30, 40}));
  for (int i = 0; i < 2; i++) {
    // The empty view is allowed: keepView returns at once for it, and learning cuts its zone from
    // the grey frame.
    marker.detectFeatured(flat, cv::Mat(), cv::Size(640, 480));
    EXPECT_TRUE(marker.ZoneRequested());
  }
  // The registered values still name the same place (converted twice they would lie beyond it):
  // now textured there, the zone is learnt.
  cv::Mat textured = flat.clone();
  gray(featurePicture(9, cv::Size(60, 80))).copyTo(textured(cv::Rect(200, 200, 60, 80)));
  size_t before = marker.TrainKeypointCount();
  marker.detectFeatured(textured, cv::Mat(), cv::Size(640, 480));
  EXPECT_FALSE(marker.ZoneRequested());
  EXPECT_GT(marker.TrainKeypointCount(), before);
}

TEST_F(PictureMarkerZoneLog, AZoneOutsideTheFrameIsCutOrDroppedOnce) {
  ArFeaturedMarker marker(featurePicture(7), 1025, kSize, 100);
  cv::Mat frame = gray(background(3));
  gray(featurePicture(11, cv::Size(200, 200))).copyTo(frame(cv::Rect(440, 280, 200, 200)));
  size_t before = marker.TrainKeypointCount();
  // The zone reaches to (840, 680), past the 640 x 480 frame. It is cut to the 200 x 200 pixels
  // that were textured above, and what is left is learnt.
  ASSERT_TRUE(marker.RegisterNextFrame({440, 280}, {400, 400}));
  marker.detectFeatured(frame, cv::Mat(), cv::Size(640, 480));
  EXPECT_FALSE(marker.ZoneRequested());
  EXPECT_GT(marker.TrainKeypointCount(), before);

  const std::string line = "detectFeatured : failed to set the current frame as marker.\n";
  // This zone starts beyond the right and bottom edges, so nothing is left after cutting. The
  // first pass logs it and clears the request, and the two later passes must stay silent.
  ASSERT_TRUE(marker.RegisterNextFrame({700, 500}, {50, 50}));
  for (int i = 0; i < 3; i++) marker.detectFeatured(frame, cv::Mat(), cv::Size(640, 480));
  EXPECT_FALSE(marker.ZoneRequested());
  std::string text = log->text();
  size_t first = text.find(line);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.find(line, first + 1), std::string::npos);
}

TEST_F(PictureMarker, AZoneShowingASecondPictureMakesItFoundToo) {
  ArFeaturedMarker marker(picture(), 1025, kSize, 100);
  cv::Mat second = featurePicture(21);
  Scene other = sceneAt(second, facing(0, 0, 0, {0, 0, 0.35}), 5);
  marker.Update(gray(other.frame), other.frame, camera(), false);
  EXPECT_FALSE(marker.IsVisible());
  // The second picture faces the camera squarely here, so the upright bounding box holds the
  // picture and next to none of the background.
  cv::Rect box = cv::boundingRect(project(other.H, second.size()));
  ASSERT_TRUE(marker.RegisterNextFrame(box.tl(), box.size()));
  // The zone is learnt at the start of this pass. The find is asserted on the next frame instead,
  // at another pose and over another background.
  marker.Update(gray(other.frame), other.frame, camera(), false);
  EXPECT_FALSE(marker.ZoneRequested());
  Scene later = sceneAt(second, facing(0.15, -0.1, 0.05, {0.01, 0, 0.4}), 6);
  marker.Update(gray(later.frame), later.frame, camera(), false);
  EXPECT_TRUE(marker.IsVisible());
}

// The LSH tables are drawn from OpenCV's thread RNG, which the tests before move on; on these real
// pairs the draw moves the corners by a few pixels (3 to 11 on graf3), so each test starts from the
// RNG's first state, as in a process of its own.
void freshRng() { cv::theRNG() = cv::RNG(); }

TEST(PictureMarkerRealImages, GraffitiFoundAtItsGroundTruthHomography) {
  // Has to run before the marker is built, ahead of any training or matching that draws from the
  // generator.
  freshRng();
  cv::Mat picture = cv::imread(kData + "graf1.png"), frame = cv::imread(kData + "graf3.png");
  ASSERT_FALSE(picture.empty() || frame.empty());
  cv::FileStorage truth(kData + "H1to3p.xml", cv::FileStorage::READ);
  cv::Mat H;
  truth.getFirstTopLevelNode() >> H;
  // A missing or unreadable file leaves H empty, and the test stops here instead of projecting
  // through it.
  ASSERT_EQ(H.size(), cv::Size(3, 3));
  // A detail level of 300 lowers the AKAZE threshold to 0.003 / 3 = 0.001, against 0.003 at level
  // 100, so weaker features count too.
  ArFeaturedMarker marker(picture, 1025, kSize, 300);
  ASSERT_TRUE(marker.detectFeatured(gray(frame), frame, frame.size()));
  // The marker's corners are in its 1024-wide picture's pixels mapped to the frame.
  EXPECT_LT(maxCornerError(marker.GetCorners(), project(H, picture.size())), 5.0);
}

TEST(PictureMarkerRealImages, BoxFoundWhereAPlainPipelineFindsIt) {
  freshRng();
  cv::Mat picture = cv::imread(kData + "box.png"), scene = cv::imread(kData + "box_in_scene.png");
  ASSERT_FALSE(picture.empty() || scene.empty());
  cv::Mat plain = plainPipelineHomography(picture, scene);
  ASSERT_FALSE(plain.empty());
  ArFeaturedMarker marker(picture, 1025, kSize, 300);
  ASSERT_TRUE(marker.detectFeatured(gray(scene), scene, scene.size()));
  // The reference is itself an estimate from matched features, not a known truth, so the limit is
  // wider than the 5 pixels allowed for the graffiti pair.
  EXPECT_LT(maxCornerError(marker.GetCorners(), project(plain, picture.size())), 10.0);

}

}  // namespace
