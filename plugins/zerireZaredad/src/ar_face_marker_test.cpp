// The face marker: the tracked middle of a face, its features inside the face, a marker given no
// face, a lost face, and the signs a mirrored frame changes.
#include "ar_face_marker.h"

#include <gtest/gtest.h>

#include <opencv2/objdetect.hpp>

#include "face_test_frames.h"
#include "featured_test_scene.h"
#include "toolkit_fixture.h"

using namespace face_test;

namespace {

// The divisions truncate before they are multiplied, so widths are multiples of 2 and heights of
// 8. For 45 x 45: 2 * 15 = 30 wide, 8 * 4 = 32 high, moved in by 15 / 2 = 7 and 9 / 2 = 4. A face
// of 2 x 9 leaves an empty middle.
TEST(FaceMiddle, TwoThirdsByFourFifthsCentred) {
  struct Case {
    cv::Rect face, middle;
  } cases[] = {
      {{200, 100, 90, 100}, {215, 110, 60, 80}},
      {{264, 108, 45, 45}, {271, 112, 30, 32}},
      {{0, 0, 31, 29}, {5, 2, 20, 16}},
      {{10, 10, 2, 9}, {10, 10, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(faceMiddle(c.face), c.middle) << c.face;
}

class FaceMarker : public ToolkitTest {
 protected:
  // The face the cascade finds in the frame's grey.
  cv::Rect detectedFace(const cv::Mat& gray) {
    cv::CascadeClassifier cascade(ZELM_FACE_CASCADE);
    std::vector<cv::Rect> faces;
    // The 6 is CASCADE_SCALE_IMAGE | CASCADE_FIND_BIGGEST_OBJECT, which makes these the same
    // search settings as the detector's.
    cascade.detectMultiScale(gray, faces, 1.2, 3, 6, cv::Size(30, 30));
    // An ASSERT cannot be used in a function that returns a value, so the check goes on and an
    // empty rectangle stands for no face.
    EXPECT_EQ(faces.size(), 1u);
    return faces.empty() ? cv::Rect() : faces[0];
  }
};

TEST_F(FaceMarker, AFaceIsTrackedByItsMiddleWithFeaturesInsideIt) {
  // SetImage takes whatever rectangle it is given, so a textured patch can play the face and no
  // cascade is needed.
  cv::Mat frame = featured_test::gray(featured_test::background(4));
  featured_test::gray(featured_test::featurePicture(5, cv::Size(90, 100))).copyTo(frame(cv::Rect(200, 100, 90, 100)));
  ArFaceMarker marker(1025, 0.2f);
  EXPECT_EQ(marker.GetType(), ArMarker::MARKER_FACE);
  EXPECT_FALSE(marker.IsInitialized());
  marker.SetImage(frame, {cv::Rect(200, 100, 90, 100)});
  EXPECT_TRUE(marker.IsInitialized());
  // 90 wide gives 2 * 30 = 60, moved in by 30 / 2 = 15; 100 high gives 8 * 10 = 80, moved in by 20
  // / 2 = 10.
  EXPECT_EQ(marker.FaceRect(), cv::Rect(215, 110, 60, 80));
  EXPECT_EQ(marker.Picture().size(), cv::Size(120, 160)) << "the cut-out, doubled";
  std::vector<cv::Point2f> corners = marker.GetCorners();
  EXPECT_EQ(corners, (std::vector<cv::Point2f>{{215, 110}, {275, 110}, {275, 190}, {215, 190}}));
  const std::vector<cv::Point2f>& features = marker.FeaturePoints();
  ASSERT_FALSE(features.empty());
  EXPECT_LE(features.size(), static_cast<size_t>(ArFaceMarker::MAX_FEATURES));
  // The feature mask covers the whole face, not just its middle, so points outside FaceRect() are
  // allowed.
  for (const cv::Point2f& p : features) EXPECT_TRUE(cv::Rect2f(200, 100, 90, 100).contains(p)) << p;
}

TEST_F(FaceMarker, NoFaceLeavesItFreeAndItsStepsDoNothing) {
  cv::Mat frame = featured_test::gray(featured_test::background(4));
  ArFaceMarker marker(1025, 0.2f);
  marker.SetImage(frame, {});
  EXPECT_FALSE(marker.IsInitialized());
  // Made visible first so that the early return can be told from the lost-face path, which would
  // hide the marker.
  marker.SetVisible(true);
  marker.Update(frame, featured_test::background(4), featured_test::camera(), false);
  EXPECT_TRUE(marker.IsVisible()) << "a free marker's step changes nothing";
}

TEST_F(FaceMarker, FollowedOnItsFrameLostOnAFrameWithoutIt) {
  LASTDATA face = record(oneFace()), none = record(noFace());
  ASSERT_FALSE(face.image.empty());
  cv::Rect found = detectedFace(face.grayImage);
  ArFaceMarker marker(1025, 0.2f);
  marker.SetImage(face.grayImage, {found});
  // The frame is the one the features were picked on, so the marker has to find them where they
  // already are.
  marker.Update(face.grayImage, face.image, face.cameraParam.Intrinsics(), false);
  EXPECT_TRUE(marker.IsInitialized());
  ASSERT_TRUE(marker.IsVisible());
  Vector3 pixel = marker.GetPixelPosition();
  EXPECT_TRUE(found.contains(cv::Point(static_cast<int>(pixel.x), static_cast<int>(pixel.y))))
      << pixel.x << " " << pixel.y << " in " << found;
  marker.Update(face.grayImage, face.image, face.cameraParam.Intrinsics(), false);
  EXPECT_TRUE(marker.IsVisible()) << "followed on the next frame";
  // Losing the face both hides the marker and frees it, which lets the detector hand it a new
  // face.
  marker.Update(none.grayImage, none.image, none.cameraParam.Intrinsics(), false);
  EXPECT_FALSE(marker.IsVisible());
  EXPECT_FALSE(marker.IsInitialized());
}

// Both markers start from the same face and frame, so the mirror flag is the only difference.
// Update applies it after the pose is computed, by negating the x position and the quaternion's x
// and w; the other values must come out equal.
TEST_F(FaceMarker, MirrorTurnsTheSignsOfPositionXAndOrientationXW) {
  LASTDATA face = record(oneFace());
  cv::Rect found = detectedFace(face.grayImage);
  ArFaceMarker plain(1025, 0.2f), mirrored(1026, 0.2f);
  plain.SetImage(face.grayImage, {found});
  mirrored.SetImage(face.grayImage, {found});
  plain.Update(face.grayImage, face.image, face.cameraParam.Intrinsics(), false);
  mirrored.Update(face.grayImage, face.image, face.cameraParam.Intrinsics(), true);
  ASSERT_TRUE(plain.IsVisible() && mirrored.IsVisible());
  Vector3 p = plain.GetPosition(), q = mirrored.GetPosition();
  // With x at zero the sign check below would pass without showing anything.
  EXPECT_NE(p.x, 0);
  EXPECT_FLOAT_EQ(q.x, -p.x);
  EXPECT_FLOAT_EQ(q.y, p.y);
  EXPECT_FLOAT_EQ(q.z, p.z);
  BtQuaternion a = plain.GetOrientation(), b = mirrored.GetOrientation();
  EXPECT_FLOAT_EQ(b.x, -a.x);
  EXPECT_FLOAT_EQ(b.y, a.y);
  EXPECT_FLOAT_EQ(b.z, a.z);
  EXPECT_FLOAT_EQ(b.w, -a.w);
}

}  // namespace
