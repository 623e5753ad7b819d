// The blob detector: its dots are OpenCV's on the same frame with the same parameters, frames
// without blobs, frames it skips, detectors of different parameters side by side on the manager's
// frames.
#include "ar_blob_detector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ar_manager.h"

namespace {

// Checks the blob detector against OpenCV run directly on the same picture with the same
// parameters. Most tests build a frame record with frameOf and hand it to pass or call DetectBlobs
// on the test's own thread, so the result is there when the call returns. The last test sends a
// frame through the manager and has to wait for the detectors' threads. The fixture kills the
// manager before and after each test, so no detector is carried over, and it needs the sample
// picture on disk.
const std::string kBlobs = "/usr/share/doc/opencv-doc/examples/data/detect_blob.png";

// Every filter is off, so a test switches on just the one it is about. A repeatability of 1 keeps
// blobs seen at a single threshold.
cv::SimpleBlobDetector::Params defaults() {
  cv::SimpleBlobDetector::Params p;
  p.minRepeatability = 1;
  p.filterByArea = p.filterByCircularity = p.filterByColor = p.filterByConvexity = p.filterByInertia = false;
  return p;
}

// Fills what pass looks at before it detects: an 8-bit grey image and valid intrinsics. Without
// either, pass would return early and the stored dots would not change.
LASTDATA frameOf(const cv::Mat& gray) {
  LASTDATA data;
  cv::cvtColor(gray, data.image, cv::COLOR_GRAY2BGR);
  data.grayImage = gray.clone();
  data.cameraParam = ArCameraParam(gray.cols, gray.rows, 0.1f, 100.f, Vector2(640, 640),
                                   Vector2(gray.cols / 2.f, gray.rows / 2.f));
  return data;
}

std::vector<cv::KeyPoint> opencvBlobs(const cv::Mat& gray, const cv::SimpleBlobDetector::Params& p) {
  std::vector<cv::KeyPoint> keypoints;
  cv::SimpleBlobDetector::create(p)->detect(gray, keypoints);
  return keypoints;
}

void expectSameDots(const std::vector<BlobDot>& dots, const std::vector<cv::KeyPoint>& keypoints) {
  // A fatal check, because the loop indexes both lists by the same i. The comparison is exact and
  // in order, as both sides come from the same algorithm on the same pixels.
  ASSERT_EQ(dots.size(), keypoints.size());
  for (size_t i = 0; i < dots.size(); i++) {
    EXPECT_EQ(dots[i].x, keypoints[i].pt.x) << i;
    EXPECT_EQ(dots[i].y, keypoints[i].pt.y) << i;
    EXPECT_EQ(dots[i].size, keypoints[i].size) << i;
  }
}

class BlobDetector : public ::testing::Test {
 protected:
  void SetUp() override {
    ArManager::Kill();
    picture = cv::imread(kBlobs, cv::IMREAD_GRAYSCALE);
    // A fatal failure in SetUp keeps the test body from running, so no test works on an empty
    // picture.
    ASSERT_FALSE(picture.empty()) << kBlobs;
  }
  void TearDown() override { ArManager::Kill(); }
  cv::Mat picture;
};

TEST_F(BlobDetector, DotsAreOpenCvsOnTheSameFrameWithTheFrameSize) {
  cv::SimpleBlobDetector::Params p = defaults();
  p.filterByArea = true;
  p.minArea = 100;
  ArBlobDetector detector(p);
  EXPECT_TRUE(detector.GetLastDotList().empty());
  EXPECT_EQ(detector.GetLastBufferSize(), cv::Size(0, 0));
  LASTDATA data = frameOf(picture);
  detector.pass(data);
  std::vector<cv::KeyPoint> expected = opencvBlobs(picture, p);
  // Guards the comparison below from passing on two empty or nearly empty lists.
  EXPECT_GT(expected.size(), 5u);
  expectSameDots(detector.GetLastDotList(), expected);
  EXPECT_EQ(detector.GetLastBufferSize(), picture.size());
}

TEST_F(BlobDetector, AFrameWithoutBlobsEmptiesTheListAndTheNextFillsIt) {
  ArBlobDetector detector(defaults());
  // cv::Mat takes rows first, so 240 by 320 here reads back as cv::Size(320, 240), width first.
  // Uniform black has nothing above any threshold, hence no blobs.
  LASTDATA blobs = frameOf(picture), blank = frameOf(cv::Mat(240, 320, CV_8UC1, cv::Scalar(0)));
  detector.pass(blobs);
  ASSERT_FALSE(detector.GetLastDotList().empty());
  detector.pass(blank);
  EXPECT_TRUE(detector.GetLastDotList().empty());
  EXPECT_EQ(detector.GetLastBufferSize(), cv::Size(320, 240));
  detector.pass(blobs);
  expectSameDots(detector.GetLastDotList(), opencvBlobs(picture, defaults()));
  EXPECT_EQ(detector.GetLastBufferSize(), picture.size());
}

TEST_F(BlobDetector, SkippedFramesLeaveThePreviousDotsAndSize) {
  ArBlobDetector detector(defaults());
  LASTDATA first = frameOf(picture);
  detector.pass(first);
  size_t found = detector.GetLastDotList().size();
  ASSERT_GT(found, 0u);
  // If one of these frames were analysed, pass would store 100 by 100 as the frame size, which the
  // checks in the loop would show.
  cv::Mat blank(100, 100, CV_8UC1, cv::Scalar(200));
  LASTDATA noCamera = frameOf(blank), colour = frameOf(blank), empty = frameOf(blank);
  // Each record breaks one condition of pass: a default camera has no valid intrinsics, the colour
  // image has three channels instead of CV_8UC1, and the released image is empty.
  noCamera.cameraParam = ArCameraParam();
  colour.grayImage = colour.image;
  empty.grayImage.release();
  for (LASTDATA* skipped : {&noCamera, &colour, &empty}) {
    detector.pass(*skipped);
    EXPECT_EQ(detector.GetLastDotList().size(), found);
    EXPECT_EQ(detector.GetLastBufferSize(), picture.size());
  }
}

TEST_F(BlobDetector, AFrameOpenCvRefusesGivesNoDots) {
  ArBlobDetector detector(defaults());
  // DetectBlobs does not test the image type as pass does, so the float image reaches OpenCV and
  // its exception ends as an empty list. The invalid intrinsics do not matter, since DetectBlobs
  // ignores them.
  cv::Mat floats(50, 50, CV_32FC1, cv::Scalar(1));
  EXPECT_TRUE(detector.DetectBlobs(floats, aruco::CameraParameters(), false).empty());
}

// Through the manager and the detectors' own threads: each detector keeps its own list.
TEST_F(BlobDetector, TwoDetectorsOnTheManagersFramesKeepTheirOwnLists) {
  cv::SimpleBlobDetector::Params all = defaults(), large = defaults();
  large.filterByArea = true;
  large.minArea = 2000;
  // Raised because OpenCV's own default maximum area of 5000 would also drop the biggest blobs.
  large.maxArea = 1e6f;
  ArManager* ar = ArManager::GetInstance();
  auto* first = dynamic_cast<ArBlobDetector*>(ar->AddBlobDetector(all));
  auto* second = dynamic_cast<ArBlobDetector*>(ar->AddBlobDetector(large));
  ASSERT_TRUE(first && second);
  cv::Mat frame;
  cv::cvtColor(picture, frame, cv::COLOR_GRAY2BGR);
  ArCameraParam camera(frame.cols, frame.rows, 0.1f, 100.f, Vector2(640, 640), Vector2(frame.cols / 2.f, frame.rows / 2.f));
  ar->UpdateMarkers(frame, camera, false, false);
  LASTDATA stored;
  // The stored record supplies both the time that identifies this frame and the grey image the
  // detectors worked on, so the expected dots are computed from that image and not from picture.
  ar->GetLastData(stored);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Both detectors must have finished this very frame before their lists are compared. The
  // deadline ends the wait after 20 seconds, so a stuck thread cannot hang the run.
  while ((first->lastPassFrameTime.load() != stored.time || second->lastPassFrameTime.load() != stored.time) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  expectSameDots(first->GetLastDotList(), opencvBlobs(stored.grayImage, all));
  expectSameDots(second->GetLastDotList(), opencvBlobs(stored.grayImage, large));
  // The area filter must drop some blobs but not all, or equal lists could hide two detectors
  // sharing their dots.
  EXPECT_LT(second->GetLastDotList().size(), first->GetLastDotList().size());
  EXPECT_FALSE(second->GetLastDotList().empty());
}

}  // namespace
