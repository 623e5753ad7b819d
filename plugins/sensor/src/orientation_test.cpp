// The orientation tracker's parts with synthetic samples: matrices, rotation maps, the low-pass and
// bias filters, the orientation filter and the tracker's quaternion.
#include <gtest/gtest.h>

#include <cmath>

#include "orientation_filters.h"
#include "orientation_tracker.h"
#include "rotation_types.h"

namespace {

// Checks the rotation code from the bottom up: matrices and vectors first, then the exponential
// and logarithm maps, the two filters, the Kalman filter and finally the tracker. Expected values
// come from closed forms, such as the filter's alpha or a turn of rate times time. The helpers
// turn the filter's 4x4 array into a 3x3 matrix and reduce the comparison of two rotations to one
// angle. The filter tests supply their own timestamps, while the tracker tests start from the
// monotonic clock because prediction reads it.
constexpr double PI = 3.141592653589793;
constexpr int64_t MS = 1000000;

// A positive angle turns x towards y.
Matrix3x3d rotationZ(double angle) {
  Matrix3x3d r;
  r.set(std::cos(angle), -std::sin(angle), 0, std::sin(angle), std::cos(angle), 0, 0, 0, 1);
  return r;
}

// The angle of the rotation that carries b onto a.
double angleBetween(const Matrix3x3d& a, const Matrix3x3d& b) {
  Matrix3x3d bt, d;
  b.transpose(bt);
  Matrix3x3d::mult(a, bt, d);
  // The trace of a rotation is 1 + 2 cos(angle).
  double c = (d.get(0, 0) + d.get(1, 1) + d.get(2, 2) - 1.0) / 2.0;
  // Rounding can push the cosine just past 1, where acos would return NaN; the clamp prevents
  // that.
  return std::acos(std::max(-1.0, std::min(1.0, c)));
}

Matrix3x3d upperLeft(const double* a) {
  Matrix3x3d r;
  // Skips indices 3, 7 and 11, the fourth column of the row-major array.
  r.set(a[0], a[1], a[2], a[4], a[5], a[6], a[8], a[9], a[10]);
  return r;
}

void expectQuaternion(const Quaternion& q, float x, float y, float z, float w) {
  EXPECT_FLOAT_EQ(q.x, x);
  EXPECT_FLOAT_EQ(q.y, y);
  EXPECT_FLOAT_EQ(q.z, z);
  EXPECT_FLOAT_EQ(q.w, w);
}

// The third matrix, for example, has determinant 1 * (0 - 24) - 2 * (0 - 20) + 3 * (0 - 5) = 1.
TEST(Matrix3x3d, DeterminantsAndInversesAndSingularMatricesLeaveTheTargetAlone) {
  const struct {
    double m[9];
    double determinant;
  } rows[] = {
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 1},
      {{2, 0, 0, 0, 3, 0, 0, 0, 4}, 24},
      {{1, 2, 3, 0, 1, 4, 5, 6, 0}, 1},
      {{0, 1, 0, 1, 0, 0, 0, 0, 1}, -1},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const auto& row : rows) {
    Matrix3x3d a;
    for (int i = 0; i < 9; i++) a.m[i] = row.m[i];
    EXPECT_DOUBLE_EQ(a.determinant(), row.determinant);
    Matrix3x3d inverse;
    // The sevens are a marker: they must survive when invert returns false, which the Kalman
    // update relies on.
    inverse.set(7, 7, 7, 7, 7, 7, 7, 7, 7);
    bool inverted = a.invert(inverse);
    EXPECT_EQ(inverted, row.determinant != 0);
    if (!inverted) {
      for (double v : inverse.m) EXPECT_EQ(v, 7);
      continue;
    }
    Matrix3x3d product;
    Matrix3x3d::mult(a, inverse, product);
    for (int r = 0; r < 3; r++) {
      for (int c = 0; c < 3; c++) EXPECT_NEAR(product.get(r, c), r == c ? 1 : 0, 1e-12);
    }
  }
}

// The rows with two equal components pin down ties, which go to the later axis: (2, 2, 1) gives 1
// and (2, 1, 2) gives 2. The row with -5 shows that size counts and not sign.
TEST(Vector3d, LargestComponentsOrthogonalsAndZeroNormalisation) {
  const struct {
    Vector3d v;
    int largest;
  } rows[] = {{{3, 1, 2}, 0}, {{1, 3, 2}, 1}, {{1, 2, 3}, 2}, {{2, 2, 1}, 1}, {{2, 1, 2}, 2}, {{-5, 1, 1}, 0}};
  for (const auto& row : rows) {
    EXPECT_EQ(Vector3d::largestAbsComponent(row.v), row.largest);
    Vector3d o;
    Vector3d::ortho(row.v, o);
    EXPECT_NEAR(o.length(), 1.0, 1e-12);
    EXPECT_NEAR(Vector3d::dot(o, row.v), 0.0, 1e-12);
  }
  Vector3d zero;
  // Normalising a zero vector must leave it zero and not produce NaN.
  zero.normalize();
  EXPECT_EQ(zero.length(), 0.0);
}

TEST(SO3Util, TwoVectorsGiveTheRotationBetweenThem) {
  const Vector3d a(1, 2, 3);
  Matrix3x3d r;
  SO3Util::sO3FromTwoVec(a, a, r);
  // Exact comparison is possible because parallel vectors take the identity branch; indices 0, 4
  // and 8 are the diagonal.
  for (int i = 0; i < 9; i++) EXPECT_EQ(r.m[i], i % 4 == 0 ? 1.0 : 0.0);

  // Opposite: a half turn about an axis perpendicular to a.
  SO3Util::sO3FromTwoVec(a, Vector3d(-2, -4, -6), r);
  Vector3d turned;
  Matrix3x3d::mult(r, a, turned);
  EXPECT_NEAR(turned.x, -1, 1e-12);
  EXPECT_NEAR(turned.y, -2, 1e-12);
  EXPECT_NEAR(turned.z, -3, 1e-12);
  // A half turn has trace 1 + 2 cos(pi) = -1.
  EXPECT_NEAR(r.get(0, 0) + r.get(1, 1) + r.get(2, 2), -1.0, 1e-12);
  EXPECT_NEAR(r.determinant(), 1.0, 1e-12);
  Vector3d axis;
  SO3Util::muFromSO3(r, axis);
  // At a half turn the antisymmetric part of the matrix vanishes, so this exercises the branch
  // that reads the axis from the symmetric part.
  EXPECT_NEAR(axis.length(), PI, 1e-9);
  EXPECT_NEAR(Vector3d::dot(axis, a), 0.0, 1e-9);

  // Any other pair: b's direction, and nothing turned about the axis a x b.
  const Vector3d b(0, 0, 9.81);
  SO3Util::sO3FromTwoVec(a, b, r);
  Matrix3x3d::mult(r, a, turned);
  // The rotation keeps the length of a, so the result is normalised before its z is compared with
  // 1.
  turned.normalize();
  EXPECT_NEAR(turned.z, 1.0, 1e-12);
  EXPECT_NEAR(r.determinant(), 1.0, 1e-12);
}

TEST(SO3Util, TheLogarithmUndoesTheExponential) {
  const Vector3d directions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, -2, 0.5}, {-0.3, 0.4, -0.8}};
  // The sizes reach different branches: 1e-5 uses the small-angle series, 1.0 the arc cosine and
  // 3.1 the branch near a half turn. All stay below pi, since a longer vector would come back as
  // the shorter turn the other way.
  for (double size : {1e-5, 1.0, 3.1}) {
    // Taken by value, because the loop body rescales the vector.
    for (Vector3d w : directions) {
      w.normalize();
      w.scale(size);
      Matrix3x3d r;
      SO3Util::sO3FromMu(w, r);
      Vector3d back;
      SO3Util::muFromSO3(r, back);
      EXPECT_NEAR(back.x, w.x, size * 1e-9) << size;
      EXPECT_NEAR(back.y, w.y, size * 1e-9) << size;
      EXPECT_NEAR(back.z, w.z, size * 1e-9) << size;
    }
  }
}

TEST(LowPassFilter, AOneHertzFilterAtOneMillisecondMovesAboutSixPerThousand) {
  LowPassFilter filter(1.0);
  filter.addSample(Vector3d(0, 0, 0), 0);
  filter.addSample(Vector3d(1, 0, 0), MS);
  // dt / (1 / 2 pi + dt)
  EXPECT_NEAR(filter.getFilteredData().x, 0.001 / (1.0 / (2 * PI) + 0.001), 1e-12);
  EXPECT_NEAR(filter.getFilteredData().x, 0.0062, 0.0001);
  // 1500 samples in all, to run past the cap of 1000 on the count.
  for (int i = 2; i < 1500; i++) filter.addSample(Vector3d(1, 0, 0), i * MS);
  EXPECT_EQ(filter.getNumSamples(), 1000);
  // A weighted sample counts its time step that many times.
  LowPassFilter weighted(1.0);
  weighted.addSample(Vector3d(0, 0, 0), 0);
  weighted.addWeightedSample(Vector3d(1, 0, 0), MS, 0.5);
  EXPECT_NEAR(weighted.getFilteredData().x, 0.0005 / (1.0 / (2 * PI) + 0.0005), 1e-12);
}

TEST(GyroscopeBiasEstimator, AStillDevicesOffsetRampsInAfterThirtySamples) {
  GyroscopeBiasEstimator estimator;
  const double offset = 0.01;
  // Both sensors count as still from their third sample, so the bias filter's n-th sample comes
  // with the (n + 2)-th pair: zero up to n = 30, then a linear ramp to the full offset at n = 130.
  const struct {
    int pairs;
    double bias;
  } rows[] = {{1, 0}, {31, 0}, {32, 0}, {33, 0.01 * 0.01}, {82, 0.5 * 0.01}, {132, 0.01}, {200, 0.01}};
  // Carried across the rows, so each row's number of pairs is a running total for the same
  // estimator.
  int fed = 0;
  for (const auto& row : rows) {
    for (; fed < row.pairs; fed++) {
      int64_t t = (fed + 1) * 5 * MS;
      // The accelerometer goes first, so that its third still frame is already counted when the
      // third gyroscope sample arrives. The other order would delay the ramp by one pair.
      estimator.processAccelerometer(Vector3d(0, 0, 9.81), t);
      // A rate of 0.01 is below 0.04, so the samples have a weight above 0. The input is constant,
      // so the filtered bias equals the offset and the ramp alone shapes the result.
      estimator.processGyroscope(Vector3d(0, 0, offset), t);
    }
    Vector3d bias;
    estimator.getGyroBias(bias);
    EXPECT_NEAR(bias.z, row.bias, 1e-12) << row.pairs << " pairs";
    EXPECT_EQ(bias.x, 0.0);
  }
}

TEST(OrientationEKF, TheFirstGyroscopeSampleAndAFirstLongGapMoveNothing) {
  OrientationEKF ekf;
  ekf.processGyro(Vector3d(0, 0, 1), 1000 * MS);
  // Looking 0 seconds ahead shows the stored rotation without extrapolation.
  EXPECT_LT(angleBetween(upperLeft(ekf.getPredictedMatrix(0)), rotationZ(0)), 1e-12);
  // 50 ms is above the longest step taken; the usual step, not yet measured, is 0.
  ekf.processGyro(Vector3d(0, 0, 1), 1050 * MS);
  EXPECT_LT(angleBetween(upperLeft(ekf.getPredictedMatrix(0)), rotationZ(0)), 1e-12);
  // A short step after it integrates.
  ekf.processGyro(Vector3d(0, 0, 1), 1060 * MS);
  // 10 ms at 1 rad/s is 0.01 rad.
  EXPECT_NEAR(angleBetween(upperLeft(ekf.getPredictedMatrix(0)), rotationZ(0)), 0.01, 1e-9);
}

TEST(OrientationEKF, ASecondOfSteadyTurnAboutZEndsWithinADegree) {
  OrientationEKF ekf;
  const int64_t step = 5 * MS;  // 200 Hz
  // Time 0 reads as no sample yet, so the gyroscope samples at i = 0 and i = 1 only set the time.
  // The remaining 199 steps of 5 ms turn 0.995 rad, about 0.3 degrees short of 1 rad and within
  // the tolerance.
  for (int i = 0; i <= 200; i++) {
    // Gravity along the turn axis says nothing about the turn itself, so the angle comes from the
    // gyroscope.
    ekf.processAcc(Vector3d(0, 0, 9.81), i * step);
    ekf.processGyro(Vector3d(0, 0, 1.0), i * step);
  }
  EXPECT_TRUE(ekf.isReady());
  double error = angleBetween(upperLeft(ekf.getPredictedMatrix(0)), rotationZ(1.0));
  EXPECT_LT(error, PI / 180) << error;
}

TEST(OrientationTracker, TheIdentityUntilBothSensorsHaveSpoken) {
  OrientationTracker tracker;
  expectQuaternion(tracker.lastHeadView(0), 0, 0, 0, 1);
  tracker.processGyro(Vector3d(0, 0, 0), GetTickCountNano());
  // The gyroscope has been heard but gravity has not, so the filter is not ready.
  expectQuaternion(tracker.lastHeadView(0), 0, 0, 0, 1);
  EXPECT_FALSE(tracker.isReady());
}

TEST(OrientationTracker, ADeviceLyingStillFacesTheAxisCorrection) {
  OrientationTracker tracker;
  int64_t t = GetTickCountNano();
  for (int i = 0; i < 10; i++) {
    tracker.processGyro(Vector3d(0, 0, 0), t + i * 5 * MS);
    tracker.processAcceleration(Vector3d(0, 0, 9.81), t + i * 5 * MS);
  }
  EXPECT_TRUE(tracker.isReady());
  // The filter's rotation and the device orientation are both the identity here, which leaves the
  // axis correction by itself.
  expectQuaternion(tracker.lastHeadView(0), -0.70710677f, 0, 0, 0.70710677f);
}

TEST(OrientationTracker, DeviceOrientationsTurnTheResultAboutZ) {
  OrientationTracker tracker;
  // Called before the samples, because it resets both filters.
  tracker.startTracking(DEVICE_ORIENTATION_180);
  int64_t t = GetTickCountNano();
  tracker.processGyro(Vector3d(0, 0, 0), t);
  tracker.processAcceleration(Vector3d(0, 0, 9.81), t);
  // c ⊗ (0, 0, 1, 0)
  Quaternion q = tracker.lastHeadView(0);
  EXPECT_NEAR(q.x, 0, 1e-6);
  EXPECT_NEAR(q.y, 0.70710677f, 1e-6);
  EXPECT_NEAR(q.z, 0.70710677f, 1e-6);
  EXPECT_NEAR(q.w, 0, 1e-6);
}

TEST(GetTickCountNano, CountsForward) {
  int64_t a = GetTickCountNano(), b = GetTickCountNano();
  EXPECT_GT(a, 0);
  // Two readings may fall on the same tick, so equality is allowed.
  EXPECT_GE(b, a);
}

}  // namespace
