// The face detector's pass over the manager's face markers: a face handed to a free marker on the
// first frame and followed afterwards without the classifier, two faces to two markers in the
// classifier's order, a followed face not handed out twice, a lost face found again, frames it
// skips, and a cascade that cannot be loaded.
#include "ar_face_detector.h"

#include <gtest/gtest.h>

#include "ar_manager.h"
#include "face_test_frames.h"
#include "featured_test_scene.h"
#include "mm_pointer.h"
#include "toolkit_fixture.h"

using namespace face_test;

namespace {

class FacePass : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ArManager::Kill();
  }
  void TearDown() override {
    ArManager::Kill();
    ToolkitTest::TearDown();
  }
  // Face markers in the manager's registry, without a detector thread of their own: the test runs
  // the passes.
  std::vector<ArFaceMarker*> addMarkers(int count) {
    for (int i = 0; i < count; i++)
      ArManager::GetInstance()->AddMarkerOfKind(
          ArMarker::MARKER_FACE, [] { return std::make_unique<DetectorLoop>(); },
          [](unsigned int id) { return std::make_unique<ArFaceMarker>(id, 0.2f); });
    std::vector<ArFaceMarker*> inOrder;
    for (ArMarker* marker : ArManager::GetInstance()->markers) inOrder.push_back(dynamic_cast<ArFaceMarker*>(marker));
    return inOrder;
  }
  std::vector<cv::Rect> cascadeFaces(const cv::Mat& bgr) {
    cv::CascadeClassifier cascade(ZELM_FACE_CASCADE);
    std::vector<cv::Rect> faces;
    cascade.detectMultiScale(record(bgr).grayImage, faces, 1.2, 3, 6, cv::Size(30, 30));
    return faces;
  }
  void pass(ArFaceDetector& detector, const cv::Mat& bgr) {
    LASTDATA data = record(bgr);
    detector.pass(data);
  }
};

TEST_F(FacePass, TheFirstFrameGivesTheFaceLaterFramesOnlyFollowIt) {
  std::vector<ArFaceMarker*> markers = addMarkers(1);
  ArFaceDetector detector(ZELM_FACE_CASCADE);
  ASSERT_TRUE(detector.HasCascade());
  cv::Mat frame = oneFace();
  std::vector<cv::Rect> faces = cascadeFaces(frame);
  ASSERT_EQ(faces.size(), 1u);
  pass(detector, frame);
  EXPECT_EQ(detector.ClassifierRuns(), 1u);
  ArFaceMarker* marker = markers[0];
  EXPECT_TRUE(marker->IsInitialized());
  EXPECT_EQ(marker->FaceRect(), faceMiddle(faces[0]));
  ASSERT_TRUE(marker->IsVisible());
  Vector3 pixel = marker->GetPixelPosition();
  EXPECT_TRUE(faces[0].contains(cv::Point(static_cast<int>(pixel.x), static_cast<int>(pixel.y))));
  for (int i = 0; i < 3; i++) pass(detector, frame);
  EXPECT_EQ(detector.ClassifierRuns(), 1u);
  EXPECT_TRUE(marker->IsVisible());
}

// The classifier's order varies from run to run (its search is parallel), so the faces are the ones
// this very search answered.
TEST_F(FacePass, TwoFacesGoToTwoMarkersInTheClassifiersOrder) {
  std::vector<ArFaceMarker*> markers = addMarkers(2);
  ArFaceDetector detector(ZELM_FACE_CASCADE);
  LASTDATA frame = record(twoFaces());
  std::vector<cv::Rect> faces =
      detector.DetectFaces(frame.grayImage, markers, frame.cameraParam.Intrinsics(), false);
  ASSERT_EQ(faces.size(), 2u);
  for (int i = 0; i < 2; i++) {
    EXPECT_TRUE(markers[i]->IsInitialized()) << i;
    EXPECT_EQ(markers[i]->FaceRect(), faceMiddle(faces[i])) << i;
  }
}

TEST_F(FacePass, AFollowedFaceIsNotHandedOutAgain) {
  std::vector<ArFaceMarker*> markers = addMarkers(2);
  ArFaceDetector detector(ZELM_FACE_CASCADE);
  cv::Mat frame = oneFace();
  for (int i = 0; i < 3; i++) pass(detector, frame);
  EXPECT_EQ(detector.ClassifierRuns(), 3u) << "a marker is free: every frame is searched";
  EXPECT_EQ(markers[0]->IsInitialized() + markers[1]->IsInitialized(), 1);
}

TEST_F(FacePass, ALostFaceIsFoundAgainOnTheNextFrame) {
  std::vector<ArFaceMarker*> markers = addMarkers(1);
  ArFaceDetector detector(ZELM_FACE_CASCADE);
  pass(detector, oneFace());
  ASSERT_TRUE(markers[0]->IsInitialized());
  pass(detector, noFace());
  EXPECT_FALSE(markers[0]->IsInitialized());
  EXPECT_FALSE(markers[0]->IsVisible());
  pass(detector, oneFace());
  EXPECT_TRUE(markers[0]->IsInitialized());
  EXPECT_TRUE(markers[0]->IsVisible());
  EXPECT_EQ(detector.ClassifierRuns(), 2u) << "the face was lost during the second pass, searched for on the third";
}

TEST_F(FacePass, FramesWithoutAGreyImageOrValidCameraAreSkipped) {
  std::vector<ArFaceMarker*> markers = addMarkers(1);
  ArFaceDetector detector(ZELM_FACE_CASCADE);
  LASTDATA colour = record(oneFace()), noCamera = record(oneFace());
  colour.grayImage = colour.image;
  noCamera.cameraParam = ArCameraParam();
  detector.pass(colour);
  detector.pass(noCamera);
  EXPECT_EQ(detector.ClassifierRuns(), 0u);
  EXPECT_FALSE(markers[0]->IsInitialized());
}

TEST_F(FacePass, AMissingCascadeIsLoggedOnceAndNoMarkerEverTracks) {
  std::vector<ArFaceMarker*> markers = addMarkers(1);
  ArFaceDetector detector("/nonexistent/lbpcascade_frontalface.xml");
  EXPECT_FALSE(detector.HasCascade());
  for (int i = 0; i < 3; i++) pass(detector, oneFace());
  EXPECT_FALSE(markers[0]->IsInitialized());
  const std::string line = "ArFaceDetector : cannot load face cascade /nonexistent/lbpcascade_frontalface.xml";
  std::string text = log->text();
  size_t first = text.find(line);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(line, first + 1), std::string::npos);
}

// Corners of a tracking marker against faces: within the face grown by 20 pixels (rounded), or a
// corner of the face inside the box of corners 0 and 2 (truncated).
TEST_F(FacePass, WhichFacesATrackingMarkerFollows) {
  ArFaceMarker marker(1025, 0.2f);
  cv::Rect face(200, 100, 90, 100);
  EXPECT_FALSE(followsFace(marker, face)) << "not tracking";
  cv::Mat frame = featured_test::gray(featured_test::background(4));
  featured_test::gray(featured_test::featurePicture(5, cv::Size(90, 100))).copyTo(frame(face));
  marker.SetImage(frame, {face});
  ASSERT_TRUE(marker.IsInitialized());
  struct Case {
    std::vector<cv::Point2f> corners;
    cv::Rect face;
    bool follows;
  } cases[] = {
      {{{215, 110}, {275, 110}, {275, 190}, {215, 190}}, face, true},
      {{{100, 100}, {150, 100}, {150, 150}, {100, 150}}, {170, 100, 50, 50}, true},      // 150 >= 170 - 20
      {{{100, 100}, {149.4f, 100}, {149.4f, 150}, {100, 150}}, {170, 100, 50, 50}, false},  // rounds to 149
      {{{100, 100}, {149.6f, 100}, {149.4f, 150}, {100, 150}}, {170, 100, 50, 50}, true},   // rounds to 150
      {{{100, 100}, {150, 100}, {150, 150}, {100, 150}}, {171, 100, 50, 50}, false},
      {{{100, 100}, {150, 100}, {150, 150}, {100, 150}}, {21, 21, 60, 60}, true},     // 100 < 21 + 60 + 20
      {{{100, 100}, {150, 100}, {150, 150}, {100, 150}}, {20, 20, 60, 60}, false},    // 100 = 20 + 60 + 20
      {{{100, 100}, {150, 100}, {150, 150}, {100, 150}}, {0, 0, 40, 40}, false},
      // A face much larger than the marker around it holds no corner of the marker, and the other
      // way round: a face inside the marker's box.
      {{{0, 0}, {600, 0}, {600, 400}, {0, 400}}, {250, 150, 40, 40}, true},
      {{{600, 400}, {0, 400}, {0, 0}, {600, 0}}, {250, 150, 40, 40}, false},
  };
  for (const Case& c : cases) {
    marker.SetCoords(c.corners);
    EXPECT_EQ(followsFace(marker, c.face), c.follows) << c.face << " corner 0 " << c.corners[0];
  }
}

TEST_F(FacePass, TheNativeMakesAFaceMarkerAndItsDetector) {
  ASSERT_EQ(compile("typeof face = ObjArMarker;;"), 0);
  ASSERT_EQ(evaluate("_CRarMarkerFromFace _channel nil"), 1);
  EXPECT_EQ(result(), NIL);
  ASSERT_EQ(evaluate("set face = _CRarMarkerFromFace nil 0.25; face"), 1) << "the channel is not tested";
  auto* marker = dynamic_cast<ArFaceMarker*>(zelm::objectOf<ArMarker>(m, result()));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->GetType(), ArMarker::MARKER_FACE);
  EXPECT_FLOAT_EQ(marker->GetSize(), 0.25f);
  EXPECT_GE(marker->GetID(), 1025);
  EXPECT_NE(dynamic_cast<ArFaceDetector*>(ArManager::GetInstance()->detectorOf(ArMarker::MARKER_FACE)), nullptr);
  ASSERT_EQ(evaluate("_DSarMarker face"), 1);
  EXPECT_EQ(ArManager::GetInstance()->detectorOf(ArMarker::MARKER_FACE), nullptr);
}

TEST_F(FacePass, NoFaceMarkerNoSearch) {
  ArFaceDetector detector(ZELM_FACE_CASCADE);
  pass(detector, oneFace());
  EXPECT_EQ(detector.ClassifierRuns(), 0u);
}

}  // namespace
