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
// scene (512 x 384, at its own scale: enlarged 1.25 times the picture marker no longer finds it),
// equalised by the pass: the box is found near where a plain feature pipeline puts it (4 to 12 px
// off depending on the detail and on the other marker's training, hence 15), and the other marker
// is kept invisible on every pass.
TEST_F(FeaturedPass, TheBoxIsFoundInItsSceneAndTheOtherPictureKeptInvisible) {
  const std::string data = "/usr/share/doc/opencv-doc/examples/data/";
  cv::Mat box = cv::imread(data + "box.png"), scene = cv::imread(data + "box_in_scene.png");
  ASSERT_FALSE(box.empty() || scene.empty());
  cv::Ptr<cv::AKAZE> akaze = cv::AKAZE::create(cv::AKAZE::DESCRIPTOR_MLDB, 0, 3, 0.0002f);
  std::vector<cv::KeyPoint> kp1, kp2;
  cv::Mat d1, d2;
  akaze->detectAndCompute(gray(box), cv::noArray(), kp1, d1);
  akaze->detectAndCompute(gray(scene), cv::noArray(), kp2, d2);
  std::vector<std::vector<cv::DMatch>> knn;
  cv::BFMatcher(cv::NORM_HAMMING).knnMatch(d1, d2, knn, 2);
  std::vector<cv::Point2f> from, to;
  for (const auto& m : knn)
    if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance) {
      from.push_back(kp1[static_cast<size_t>(m[0].queryIdx)].pt);
      to.push_back(kp2[static_cast<size_t>(m[0].trainIdx)].pt);
    }
  cv::Mat plain = cv::findHomography(from, to, cv::RANSAC, 3.0);
  ASSERT_FALSE(plain.empty());

  cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(128, 128, 128));
  const cv::Point2f offset(64, 48);
  scene.copyTo(frame(cv::Rect(cv::Point(offset), scene.size())));
  std::vector<cv::Point2f> expected = project(plain, box.size());
  for (cv::Point2f& p : expected) p += offset;

  ArManager* ar = ArManager::GetInstance();
  ArMarker* boxMarker = ar->AddMarker(box, 0.2f, 600);
  ArMarker* other = ar->AddMarker(featurePicture(7), 0.2f, 600);
  ASSERT_TRUE(boxMarker && other);
  for (int i = 0; i < 3; i++) {
    LASTDATA data = frameOf(frame);
    ArFeaturedDetector::pass(data);
    EXPECT_FALSE(other->IsVisible()) << i;
    if (i == 0) {
      ASSERT_TRUE(boxMarker->IsVisible());
      EXPECT_LT(maxCornerError(boxMarker->GetCorners(), expected), 15.0);
    }
    other->SetVisible(true);  // forced off again by the next pass while the box is visible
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
