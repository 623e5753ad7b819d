// The AR marker: a new marker's state, corner replacement, readouts of one pass, the quaternion of
// known rotations, the overlay's text position and the pattern's bit size.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "ar_marker.h"

namespace {

TEST(ArMarker, ANewMarkerIsAtTheOriginAndNotVisible) {
  ArMarker m(7, 0.1f, ArMarker::MARKER_FIDUCIAL);
  EXPECT_EQ(m.GetID(), 7);
  EXPECT_EQ(m.GetPosition(), Vector3());
  EXPECT_EQ(m.GetPixelPosition(), Vector3());
  EXPECT_EQ(m.GetOrientation(), BtQuaternion(0, 0, 0, 1));
  EXPECT_FALSE(m.IsVisible());
  EXPECT_EQ(m.GetCorners().size(), 4u);
}

TEST(ArMarker, SetCoordsNeedsFourPointsAndTakesTheFirstFour) {
  ArMarker m(1, 0.1f, ArMarker::MARKER_FIDUCIAL);
  m.SetCoords({{1, 1}, {2, 2}, {3, 3}});
  EXPECT_EQ(m.GetCorners()[0], cv::Point2f(0, 0));
  m.SetCoords({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
  std::vector<cv::Point2f> c = m.GetCorners();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[3], cv::Point2f(4, 4));
}

// A detector thread publishes pass after pass while another thread reads: every readout holds the
// corners, pixel position, position and orientation of the one pass whose number it carries.
TEST(ArMarker, AReadoutNeverMixesTwoPasses) {
  ArMarker marker(1, 0.1f, ArMarker::MARKER_PICTURE);
  constexpr uint64_t PASSES = 200000;
  std::atomic<bool> done{false};
  std::thread detector([&] {
    for (uint64_t k = 1; k <= PASSES; k++) {
      const float f = static_cast<float>(k % 65536);
      const std::vector<cv::Point2f> corners(4, cv::Point2f(f, -f));
      marker.Publish(&corners, Vector3(f, f, f), Vector3(-f, f, -f), BtQuaternion(f, 0, 0, 1), k % 2 == 0);
    }
    done = true;
  });
  uint64_t reads = 0, mixed = 0, last = 0;
  while (!done) {
    ArMarker::Readout r = marker.GetReadout();
    if (r.pass == 0) continue;
    const float f = static_cast<float>(r.pass % 65536);
    reads++;
    mixed += r.pass < last || !(r.pixelPosition == Vector3(f, f, f)) || !(r.position == Vector3(-f, f, -f)) ||
             !(r.orientation == BtQuaternion(f, 0, 0, 1)) || r.corners != std::vector<cv::Point2f>(4, cv::Point2f(f, -f)) ||
             r.visible != (r.pass % 2 == 0);
    last = r.pass;
  }
  detector.join();
  EXPECT_GT(reads, 0u);
  EXPECT_EQ(mixed, 0u);
  EXPECT_EQ(marker.GetReadout().pass, PASSES);
}

TEST(ArMarker, QuaternionsOfKnownRotations) {
  struct {
    double M[3][3];
    double q[4];  // x y z w
  } cases[] = {
      {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {1, 0, 0, 0}},
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0, 1}},
      {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {0, 0, 1, 0}},
      {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 0, std::sqrt(0.5), std::sqrt(0.5)}},
  };
  for (const auto& c : cases) {
    double q[4];
    matrixToQuaternion(c.M, q);
    for (int i = 0; i < 4; i++) EXPECT_NEAR(q[i], c.q[i], 1e-12) << i;
  }
}

TEST(ArMarker, TheIdTextSitsAtTheTruncatedMeanOfTheCorners) {
  ArMarker m(3, 0.1f, ArMarker::MARKER_FIDUCIAL);
  m.SetCoords({{10.6f, 10.4f}, {20, 10}, {20, 20}, {10, 20}});
  cv::Mat image(60, 80, CV_8UC3, cv::Scalar(0, 0, 0));
  m.Draw(image);
  cv::Mat expected(60, 80, CV_8UC3, cv::Scalar(0, 0, 0));
  cv::putText(expected, "id=3", cv::Point(15, 15), cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(0, 255, 255), 2);
  cv::Mat yellow, want;
  cv::inRange(image, cv::Scalar(0, 255, 255), cv::Scalar(0, 255, 255), yellow);
  cv::inRange(expected, cv::Scalar(0, 255, 255), cv::Scalar(0, 255, 255), want);
  // The text is drawn last: every pixel of it shows.
  EXPECT_EQ(cv::countNonZero(yellow != want), 0);
}

TEST(ArMarker, PatternsUseAQuarterOfThePixelsPerBit) {
  ArMarker m(42, 0.1f, ArMarker::MARKER_FIDUCIAL);
  EXPECT_EQ(m.GetMarkerBitmap(100).size(), cv::Size(175, 175));
  EXPECT_EQ(m.GetMarkerBitmap(102).size(), cv::Size(175, 175));
  EXPECT_EQ(m.GetMarkerBitmap(100).type(), CV_8UC1);
  EXPECT_TRUE(ArMarker(1025, 0.1f, ArMarker::MARKER_FACE).GetMarkerBitmap(100).empty());
}

}  // namespace
