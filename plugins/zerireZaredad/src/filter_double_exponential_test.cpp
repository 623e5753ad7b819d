// The corner smoother: the first two updates, the jitter blend and the deviation limit.
#include "filter_double_exponential.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

std::vector<cv::Point2f> square(float x, float y) { return {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}}; }

TEST(FilterDoubleExponential, FirstUpdateGivesRawSecondTheMean) {
  FilterDoubleExponential f;
  f.Update(square(0, 0));
  EXPECT_EQ(f.Output(), square(0, 0));
  f.Update(square(20, 40));
  EXPECT_EQ(f.Output(), square(10, 20));
  EXPECT_EQ(f.FrameCount(), 2);
}

TEST(FilterDoubleExponential, ResetStartsOverAndWrongCountsAreIgnored) {
  FilterDoubleExponential f;
  f.Update(square(5, 5));
  f.Update(square(6, 6));
  f.Update({{1, 1}, {2, 2}, {3, 3}});
  EXPECT_EQ(f.FrameCount(), 2);
  f.Reset();
  EXPECT_EQ(f.FrameCount(), 0);
  EXPECT_EQ(f.Output(), std::vector<cv::Point2f>(4, cv::Point2f(0, 0)));
  f.Update(square(100, 100));
  EXPECT_EQ(f.Output(), square(100, 100));
}

TEST(FilterDoubleExponential, StillCornersStayPut) {
  FilterDoubleExponential f;
  for (int i = 0; i < 10; i++) f.Update(square(50, 60));
  for (size_t i = 0; i < 4; i++) EXPECT_NEAR(cv::norm(f.Output()[i] - square(50, 60)[i]), 0.0, 1e-4);
}

// Within the jitter radius the raw corner counts by d / radius; the trend after two equal frames is 0.
TEST(FilterDoubleExponential, SmallStepIsBlendedByJitterAndSmoothing) {
  FilterDoubleExponential f;
  f.Update(square(0, 0));
  f.Update(square(0, 0));
  f.Update(square(10, 0));
  // d = 10: f = 10 * 0.4 = 4, smoothed 4 * 0.8 = 3.2, trend 0.64, prediction 3.2 + 0.128.
  EXPECT_NEAR(f.Output()[0].x, 3.328f, 1e-4);
  EXPECT_NEAR(f.Output()[0].y, 0.0f, 1e-6);
}

// A jump far beyond the deviation radius is given out exactly 35 pixels from the raw corner, on the
// line towards the prediction.
TEST(FilterDoubleExponential, PredictionFarFromRawIsLimitedToTheDeviationRadius) {
  FilterDoubleExponential f;
  f.Update(square(0, 0));
  f.Update(square(0, 0));
  f.Update(square(400, 0));
  for (size_t i = 0; i < 4; i++) {
    cv::Point2f raw = square(400, 0)[i];
    EXPECT_NEAR(cv::norm(f.Output()[i] - raw), 35.0, 1e-3);
    EXPECT_NEAR(f.Output()[i].y, raw.y, 1e-3);
    EXPECT_LT(f.Output()[i].x, raw.x);
  }
}

}  // namespace
