// The blob rows of the AR natives on a booted machine: the parameters read from script values
// (defaults, magnitudes, switches), the dots and frame size of a detector's last frame as script
// values, and NIL or destroyed detectors.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ar_blob_detector.h"
#include "ar_blob_params.h"
#include "ar_manager.h"
#include "mm_pointer.h"
#include "toolkit_fixture.h"

namespace {

// Tests the blob natives by evaluating script expressions and comparing the results with the C++
// side. One test turns script tuples into OpenCV parameters through paramsOf, with no detector
// involved. The other follows one detector from creation through an empty state and a real frame
// to its destruction, reading the dots and size back as script values. The second test waits for
// the detector's thread, since the manager only hands it the frame. The manager is killed around
// each test, so the count of detectors starts at zero.
class BlobNatives : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ArManager::Kill();
  }
  void TearDown() override {
    ToolkitTest::TearDown();
    ArManager::Kill();
  }
  // The parameters of the seven argument values that `tuple` (a script tuple of them) holds.
  cv::SimpleBlobDetector::Params paramsOf(const std::string& tuple) {
    EXPECT_EQ(compile("typeof args = [I [I I I] [I I I] [I F F] [I I] [I F F] [I F F]];;"), 0) << log->text();
    EXPECT_EQ(evaluate("set args = " + tuple + "; args"), 1) << tuple << log->text();
    int32_t block = OTOP(result());
    auto at = [&](int i) { return ww->MMfetch(m, block, i); };
    // The tuple's order is that of the BlobArgs fields, so position alone decides which parameter
    // a value sets.
    return blobParams(m, {at(0), at(1), at(2), at(3), at(4), at(5), at(6)});
  }
};

TEST_F(BlobNatives, ParametersTakeDefaultsMagnitudesAndSwitches) {
  // Seven nils leave each tuple out, so every value checked here is a default.
  cv::SimpleBlobDetector::Params p = paramsOf("[nil nil nil nil nil nil nil]");
  EXPECT_EQ(p.minDistBetweenBlobs, 10);
  EXPECT_EQ(p.minRepeatability, 1u);
  EXPECT_EQ(p.thresholdStep, 10);
  EXPECT_EQ(p.minThreshold, 50);
  EXPECT_EQ(p.maxThreshold, 220);
  EXPECT_FALSE(p.filterByArea || p.filterByCircularity || p.filterByColor || p.filterByConvexity || p.filterByInertia);
  EXPECT_EQ(p.minArea, 25);
  EXPECT_EQ(p.maxArea, 5000);
  EXPECT_FLOAT_EQ(p.minCircularity, 0.8f);
  EXPECT_FLOAT_EQ(p.maxCircularity, 1.0f);
  EXPECT_EQ(p.blobColor, 0);
  EXPECT_FLOAT_EQ(p.minConvexity, 0.95f);
  EXPECT_FLOAT_EQ(p.minInertiaRatio, 0.1f);
  EXPECT_FLOAT_EQ(p.maxInertiaRatio, 1.0f);

  // Negative numbers count by magnitude, so -7 gives 7 and 0.0 -. 0.5 gives 0.5. The colour 511 is
  // 0x1FF, whose low 8 bits are 255. Convexity and inertia are switched off by 0 and -1, yet their
  // bounds are still read.
  p = paramsOf("[(-7) [0 (-20) nil] [1 (-30) 900] [2 (0.0 -. 0.5) nil] [1 511] [0 0.5 0.9] [(-1) 0.2 0.7]]");
  EXPECT_EQ(p.minDistBetweenBlobs, 7);
  EXPECT_EQ(p.thresholdStep, 1) << "a step of 0 is 1";
  EXPECT_EQ(p.minThreshold, 20);
  EXPECT_EQ(p.maxThreshold, 220);
  EXPECT_TRUE(p.filterByArea);
  EXPECT_EQ(p.minArea, 30);
  EXPECT_EQ(p.maxArea, 900);
  EXPECT_TRUE(p.filterByCircularity);
  EXPECT_FLOAT_EQ(p.minCircularity, 0.5f);
  EXPECT_FLOAT_EQ(p.maxCircularity, 1.0f);
  EXPECT_TRUE(p.filterByColor);
  EXPECT_EQ(p.blobColor, 255) << "the low 8 bits";
  EXPECT_FALSE(p.filterByConvexity);
  EXPECT_FLOAT_EQ(p.minConvexity, 0.5f);
  EXPECT_FALSE(p.filterByInertia) << "only a switch above 0 is on";
  EXPECT_FLOAT_EQ(p.maxInertiaRatio, 0.7f);

  // Tuples that exist but hold nils act like missing ones element by element: the step falls back
  // to 10, and a nil switch is off while the minimum area of 1 beside it is still taken.
  p = paramsOf("[3 [nil nil nil] [nil 1 nil] nil [nil nil] nil nil]");
  EXPECT_EQ(p.minDistBetweenBlobs, 3);
  EXPECT_EQ(p.thresholdStep, 10);
  EXPECT_FALSE(p.filterByArea);
  EXPECT_EQ(p.minArea, 1);
  EXPECT_FALSE(p.filterByColor);
}

TEST_F(BlobNatives, DotsAndSizeOfTheLastFrameReachTheScript) {
  ASSERT_EQ(compile("typeof blob = ObjBlobDetector;;"), 0);
  // The last seven arguments line up with BlobArgs: distance 0, default thresholds, the area
  // filter on from 100 up to the default 5000, and the other four filters off.
  ASSERT_EQ(evaluate("set blob = _CRblobDetector _channel nil 0 nil [1 100 nil] nil nil nil nil; blob"), 1)
      << log->text();
  // The object is read as the base type DetectorLoop, and the dynamic_cast then proves that it is
  // a blob detector.
  auto* detector = dynamic_cast<ArBlobDetector*>(zelm::objectOf<DetectorLoop>(m, result()));
  ASSERT_NE(detector, nullptr);
  ASSERT_EQ(ArManager::GetInstance()->blobDetectors().size(), 1u);
  ASSERT_EQ(evaluate("_GETdetectedBlobs blob"), 1);
  EXPECT_EQ(result(), NIL) << "no frame yet: the empty list";
  // Packs both numbers into one integer result: 640 by 480 would give 6400480. A result of 0 means
  // that both are 0.
  ASSERT_EQ(evaluate("let _GETblobDetectorSize blob -> [w h] in w * 10000 + h"), 1);
  EXPECT_EQ(resultInt(), 0);

  cv::Mat frame = cv::imread("/usr/share/doc/opencv-doc/examples/data/detect_blob.png", cv::IMREAD_COLOR);
  ASSERT_FALSE(frame.empty());
  ArCameraParam camera(frame.cols, frame.rows, 0.1f, 100.f, Vector2(640, 640), Vector2(frame.cols / 2.f, frame.rows / 2.f));
  ArManager::GetInstance()->UpdateMarkers(frame, camera, false, false);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The detector works on its own thread, so the test polls until dots appear. Only one frame is
  // sent, so the list copied next is also the one the script reads.
  while (detector->GetLastDotList().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::vector<BlobDot> dots = detector->GetLastDotList();
  ASSERT_FALSE(dots.empty());

  ASSERT_EQ(evaluate("_GETdetectedBlobs blob"), 1);
  std::vector<BlobDot> seen;
  // Walks the script list: field 0 of a cell is the dot, field 1 the next cell, and NIL ends it.
  for (int32_t cell = result(); cell != NIL; cell = ww->MMfetch(m, OTOP(cell), 1)) {
    int32_t dot = OTOP(ww->MMfetch(m, OTOP(cell), 0));
    seen.push_back({static_cast<float>(OTOI(ww->MMfetch(m, dot, 0))), static_cast<float>(OTOI(ww->MMfetch(m, dot, 1))),
                    OTOF(ww->MMfetch(m, dot, 2))});
  }
  ASSERT_EQ(seen.size(), dots.size());
  for (size_t i = 0; i < dots.size(); i++) {
    // The script gets whole pixels cut toward zero, so a centre at 12.9 reads as 12.
    EXPECT_EQ(seen[i].x, std::trunc(dots[i].x)) << i;
    EXPECT_EQ(seen[i].y, std::trunc(dots[i].y)) << i;
    // Tagging a float can cost precision, so the expected size takes the same round trip through
    // FTOO and OTOF.
    EXPECT_EQ(seen[i].size, OTOF(FTOO(dots[i].size))) << i << " (a script float is a tagged word)";
  }
  ASSERT_EQ(evaluate("let _GETblobDetectorSize blob -> [w h] in w * 10000 + h"), 1);
  EXPECT_EQ(resultInt(), frame.cols * 10000 + frame.rows);

  ASSERT_EQ(evaluate("_DSblobDetector blob"), 1);
  EXPECT_EQ(resultInt(), 0);
  EXPECT_TRUE(ArManager::GetInstance()->blobDetectors().empty());
  // The variable blob still holds its value after the destruction, yet each native must answer NIL
  // for it as for nil. A second destruction thus gives NIL, not the 0 of the first.
  for (const char* e : {"_GETdetectedBlobs blob", "_GETblobDetectorSize blob", "_DSblobDetector blob",
                        "_GETdetectedBlobs nil", "_GETblobDetectorSize nil", "_DSblobDetector nil"}) {
    ASSERT_EQ(evaluate(e), 1) << e;
    EXPECT_EQ(result(), NIL) << e;
  }
}

}  // namespace
