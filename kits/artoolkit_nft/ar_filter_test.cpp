// Tests of the pose low-pass filter.
#include <gtest/gtest.h>

#include <cmath>

#include "ar_filter.h"

namespace {

void pose(float m[3][4], float angle, float x) {
  float c = std::cos(angle), s = std::sin(angle);
  float p[3][4] = {{c, -s, 0, x}, {s, c, 0, 2}, {0, 0, 1, 300}};
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 4; k++) m[r][k] = p[r][k];
}

}  // namespace

TEST(ArFilter, ResetTakesThePoseAndLaterPosesAreSmoothed) {
  ARFilterTransMatInfo* f = arFilterTransMatInit(30, 20);
  ASSERT_NE(f, nullptr);
  float m[3][4];
  pose(m, 0.5f, 10);
  ASSERT_EQ(arFilterTransMat(f, m, 1), 0);
  EXPECT_FLOAT_EQ(m[0][3], 10);
  EXPECT_NEAR(m[1][0], std::sin(0.5f), 1e-6);
  // A jump is followed part of the way, in position and in angle alike.
  pose(m, 0.7f, 20);
  ASSERT_EQ(arFilterTransMat(f, m, 0), 0);
  EXPECT_GT(m[0][3], 10);
  EXPECT_LT(m[0][3], 20);
  float angle = std::atan2(m[1][0], m[0][0]);
  EXPECT_GT(angle, 0.5f);
  EXPECT_LT(angle, 0.7f);
  EXPECT_FLOAT_EQ(m[2][3], 300);
  // Held still, the filtered pose settles on the pose.
  for (int i = 0; i < 50; i++) {
    pose(m, 0.7f, 20);
    arFilterTransMat(f, m, 0);
  }
  EXPECT_NEAR(m[0][3], 20, 1e-3);
  EXPECT_NEAR(std::atan2(m[1][0], m[0][0]), 0.7f, 1e-4);
  // The rotation stays a rotation.
  EXPECT_NEAR(m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0], 1, 1e-5);
  // A reset drops the history.
  pose(m, -1.0f, -5);
  ASSERT_EQ(arFilterTransMat(f, m, 1), 0);
  EXPECT_FLOAT_EQ(m[0][3], -5);
  EXPECT_EQ(arFilterTransMat(nullptr, m, 0), -1);
  EXPECT_EQ(arFilterTransMat(f, nullptr, 0), -1);
  arFilterTransMatFinal(f);
  arFilterTransMatFinal(nullptr);
}

TEST(ArFilter, BadRatesGiveNoFilter) {
  EXPECT_EQ(arFilterTransMatInit(0, 20), nullptr);
  EXPECT_EQ(arFilterTransMatInit(30, -1), nullptr);
  EXPECT_EQ(arFilterTransMatInit(NAN, 20), nullptr);
}
