// The picture detector's pass: the grey frame's fitting, the frames it skips, and the rule that a
// visible picture marker is the only one followed (also with the box in its scene).
#include "ar_featured_detector.h"

#include <gtest/gtest.h>

#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>

#include "ar_featured_marker.h"
#include "ar_manager.h"
#include "featured_test_scene.h"

using namespace featured_test;

namespace {

TEST(ArFeaturedDetector, FramesAreFittedTo640By480) {
  struct Case {
    cv::Size given, fitted;
  } cases[] = {{{1280, 720}, {640, 360}}, {{480, 640}, {360, 480}}, {{640, 480}, {640, 480}}, {{320, 240}, {640, 480}}};
  for (const Case& c : cases) {
    cv::Mat gray(c.given, CV_8UC1, cv::Scalar(5));
    ArFeaturedDetector::fitTo640x480(gray);
    EXPECT_EQ(gray.size(), c.fitted) << c.given;
  }
}

class FeaturedPass : public ::testing::Test {
 protected:
  void SetUp() override {
    ArManager::Kill();
    saved_ = ArManager::makers;
    // The pass is driven by hand here: no thread of its own.
    ArManager::makers.featuredDetector = [] { return std::make_unique<DetectorLoop>(); };
    ArManager::makers.pictureMarker = [](cv::Mat image, unsigned int id, float size, unsigned int detail) {
      return std::make_unique<ArFeaturedMarker>(image, id, size, detail);
    };
  }
  void TearDown() override {
    ArManager::Kill();
    ArManager::makers = saved_;
  }
  LASTDATA frameOf(const cv::Mat& bgr) {
    LASTDATA data;
    data.image = bgr;
    data.grayImage = gray(bgr);
    data.cameraParam = ArCameraParam(bgr.cols, bgr.rows, 0.1f, 100.f, Vector2(640, 640), Vector2(320, 240));
    return data;
  }
  ArManager::Makers saved_;
};

TEST_F(FeaturedPass, OnlyTheVisiblePictureIsFollowed) {
  cv::Mat pictureA = featurePicture(7), pictureB = featurePicture(21);
  ArManager* ar = ArManager::GetInstance();
  ArMarker* a = ar->AddMarker(pictureA, 0.2f, 100);
  ArMarker* b = ar->AddMarker(pictureB, 0.2f, 100);
  ASSERT_TRUE(a && b);
  cv::Mat showingA = background(1), showingB = background(1);
  Pose pose = facing(0, 0, 0, {0, 0, 0.5});
  warpInto(showingA, pictureA, pictureToFrame(pose, pictureA.size(), 0.2f));
  warpInto(showingB, pictureB, pictureToFrame(pose, pictureB.size(), 0.2f));
  LASTDATA first = frameOf(showingA);
  ArFeaturedDetector::pass(first);
  EXPECT_TRUE(a->IsVisible());
  EXPECT_FALSE(b->IsVisible());
  // A was visible at the start of this pass, so B is not even searched for.
  LASTDATA second = frameOf(showingB);
  ArFeaturedDetector::pass(second);
  EXPECT_FALSE(a->IsVisible());
  EXPECT_FALSE(b->IsVisible());
  LASTDATA third = frameOf(showingB);
  ArFeaturedDetector::pass(third);
  EXPECT_FALSE(a->IsVisible());
  EXPECT_TRUE(b->IsVisible());
}

TEST_F(FeaturedPass, FramesWithoutAGreyImageOrValidCameraChangeNothing) {
  cv::Mat picture = featurePicture(7);
  ArMarker* a = ArManager::GetInstance()->AddMarker(picture, 0.2f, 100);
  ASSERT_NE(a, nullptr);
  cv::Mat frame = background(1);
  warpInto(frame, picture, pictureToFrame(facing(0, 0, 0, {0, 0, 0.5}), picture.size(), 0.2f));
  LASTDATA colourOnly = frameOf(frame);
  colourOnly.grayImage = frame;
  ArFeaturedDetector::pass(colourOnly);
  EXPECT_FALSE(a->IsVisible());
  LASTDATA noCamera = frameOf(frame);
  noCamera.cameraParam = ArCameraParam();
  ArFeaturedDetector::pass(noCamera);
  EXPECT_FALSE(a->IsVisible());
  a->SetVisible(true);
  ArFeaturedDetector::pass(noCamera);
  EXPECT_TRUE(a->IsVisible());
}

// Two picture markers, the box and another picture, on 640 x 480 frames showing the box in its
// scene, equalised by the pass: the box is found near where a plain feature pipeline puts it, and
// the other marker is kept invisible on every pass. How near depends on the box's size in the frame
// against the 1024-pixel picture, whose trained scales the frame's one-octave features must meet.
// At the scene's own size (the box about 170 pixels wide, six times smaller than the picture) only
// eight to ten matches pass the ratio test, all on the box's visible left two thirds, and the
// corners extrapolated from them land 6 to 20 pixels off depending on which neighbours the LSH
// index's random tables answer (under 15 for the state these tests run in). Enlarged 1.5 or 2
// times about the box, the matches hold the corners within about 3 pixels; at 1.25 times the box
// is not found at all.
TEST_F(FeaturedPass, TheBoxIsFoundInItsSceneAndTheOtherPictureKeptInvisible) {
  const std::string data = "/usr/share/doc/opencv-doc/examples/data/";
  cv::Mat box = cv::imread(data + "box.png"), scene = cv::imread(data + "box_in_scene.png");
  ASSERT_FALSE(box.empty() || scene.empty());
  cv::Mat plain = plainPipelineHomography(box, scene);
  ASSERT_FALSE(plain.empty());

  // The scene scaled about the box's middle, (190, 227) in the scene, which goes to `middle`.
  struct Case {
    double scale;
    cv::Point2d middle;
    double maxError;
  } cases[] = {{1.0, {254, 275}, 15.0}, {1.5, {320, 240}, 10.0}, {2.0, {320, 240}, 10.0}};
  for (const Case& c : cases) {
    cv::Mat place = (cv::Mat_<double>(2, 3) << c.scale, 0, c.middle.x - c.scale * 190, 0, c.scale,
                     c.middle.y - c.scale * 227);
    cv::Mat frame;
    cv::warpAffine(scene, frame, place, cv::Size(640, 480), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(128, 128, 128));
    std::vector<cv::Point2f> expected;
    cv::transform(project(plain, box.size()), expected, place);

    ArManager::Kill();
    ArManager* ar = ArManager::GetInstance();
    ArMarker* boxMarker = ar->AddMarker(box, 0.2f, 600);
    ArMarker* other = ar->AddMarker(featurePicture(7), 0.2f, 600);
    ASSERT_TRUE(boxMarker && other);
    for (int i = 0; i < 3; i++) {
      LASTDATA pass = frameOf(frame);
      ArFeaturedDetector::pass(pass);
      EXPECT_FALSE(other->IsVisible()) << c.scale << " pass " << i;
      if (i == 0) {
        ASSERT_TRUE(boxMarker->IsVisible()) << c.scale;
        EXPECT_LT(maxCornerError(boxMarker->GetCorners(), expected), c.maxError) << c.scale;
      }
      other->SetVisible(true);  // forced off again by the next pass while the box is visible
    }
  }
}

TEST(PictureMarkersInstalled, TheManagerMakesPictureMarkersAndTheirDetector) {
  ArManager::Kill();
  ArManager::Makers saved = ArManager::makers;
  installPictureMarkers();
  ArManager* ar = ArManager::GetInstance();
  ArMarker* marker = ar->AddMarker(featurePicture(7), 0.2f, 100);
  ASSERT_NE(dynamic_cast<ArFeaturedMarker*>(marker), nullptr);
  EXPECT_EQ(marker->GetType(), ArMarker::MARKER_PICTURE);
  EXPECT_GE(marker->GetID(), 1025);
  EXPECT_NE(dynamic_cast<ArFeaturedDetector*>(ar->detectorOf(ArMarker::MARKER_PICTURE)), nullptr);
  ar->RemoveMarker(marker);
  EXPECT_EQ(ar->detectorOf(ArMarker::MARKER_PICTURE), nullptr);
  ArManager::Kill();
  ArManager::makers = saved;
}

}  // namespace
