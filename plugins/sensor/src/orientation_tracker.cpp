// The orientation tracker of orientation_tracker.h and the monotonic clock it reads.
#include "orientation_tracker.h"

#include <cmath>
#include <ctime>

// Gyroscope rates first teach the bias estimator, then reach the orientation filter with the bias
// removed; accelerations go to both unchanged. A head view extrapolates the filter from the
// arrival of the last gyroscope sample to slightly past now, converts the matrix to a quaternion
// and applies the axis and device turns. Starting to track resets both filters.
int64_t GetTickCountNano() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

namespace {

constexpr double LOOK_AHEAD_S = 0.016;

// The rotation of the upper-left 3x3 of a row-major 4x4 array, in single precision.
Quaternion quaternionOf(const double* a) {
  auto at = [a](int r, int c) { return static_cast<float>(a[4 * r + c]); };
  Quaternion q;
  float tr = static_cast<float>(a[0] + a[5] + a[10]);
  if (tr >= 0.0f) {
    // Each branch divides by a root taken from a large component, which avoids dividing by nearly
    // 0. The identity has trace 3, so r is 2 and w is 1.
    float r = std::sqrt(tr + 1.0f), f = 0.5f / r;
    q = {(at(2, 1) - at(1, 2)) * f, (at(0, 2) - at(2, 0)) * f, (at(1, 0) - at(0, 1)) * f, r / 2.0f};
  } else if (at(0, 0) > at(1, 1) && at(0, 0) > at(2, 2)) {
    float r = std::sqrt(at(0, 0) - at(1, 1) - at(2, 2) + 1.0f), f = 0.5f / r;
    q = {r / 2.0f, (at(1, 0) + at(0, 1)) * f, (at(0, 2) + at(2, 0)) * f, (at(2, 1) - at(1, 2)) * f};
  } else if (at(1, 1) > at(2, 2)) {
    float r = std::sqrt(at(1, 1) - at(0, 0) - at(2, 2) + 1.0f), f = 0.5f / r;
    q = {(at(1, 0) + at(0, 1)) * f, r / 2.0f, (at(2, 1) + at(1, 2)) * f, (at(0, 2) - at(2, 0)) * f};
  } else {
    float r = std::sqrt(at(2, 2) - at(0, 0) - at(1, 1) + 1.0f), f = 0.5f / r;
    q = {(at(0, 2) + at(2, 0)) * f, (at(2, 1) + at(1, 2)) * f, r / 2.0f, (at(1, 0) - at(0, 1)) * f};
  }
  return q;
}

}  // namespace

void OrientationTracker::processGyro(const Vector3d& rate, int64_t timeNs) {
  // Arrival time on the monotonic clock, not timeNs, because lastHeadView measures the sample's
  // age against that clock.
  lastGyroTimeNs_ = GetTickCountNano();
  biasEstimator_.processGyroscope(rate, timeNs);
  biasEstimator_.getGyroBias(gyroBias_);
  Vector3d corrected;
  Vector3d::sub(rate, gyroBias_, corrected);
  ekf_.processGyro(corrected, timeNs);
}

void OrientationTracker::processAcceleration(const Vector3d& acceleration, int64_t timeNs) {
  ekf_.processAcc(acceleration, timeNs);
  biasEstimator_.processAccelerometer(acceleration, timeNs);
}

Quaternion OrientationTracker::lastHeadView(double) {
  if (lastGyroTimeNs_ == 0) return Quaternion::IDENTITY;
  // A sample that arrived 4 ms ago is extrapolated by 0.020 s.
  double ahead = static_cast<double>(GetTickCountNano() - lastGyroTimeNs_) * 1e-9 + LOOK_AHEAD_S;
  Quaternion q = quaternionOf(ekf_.getPredictedMatrix(ahead));
  if (!ekf_.isReady()) return Quaternion::IDENTITY;
  // Quaternion products do not commute: the axis correction acts on the output side, the device
  // turn on the sensor side.
  return (axisCorrection_ * q) * deviceOrientation_;
}

void OrientationTracker::updateDeviceOrientation(DeviceOrientation orientation) {
  // Indexed by the enum, so the order is 0, 270, 180 and 90 degrees about z.
  static const Quaternion turns[] = {{0.0f, 0.0f, 0.0f, 1.0f},
                                     {0.0f, 0.0f, 0.70710677f, -0.70710677f},
                                     {0.0f, 0.0f, 1.0f, 0.0f},
                                     {0.0f, 0.0f, 0.70710677f, 0.70710677f}};
  // Any other value keeps the previous orientation.
  if (orientation >= 0 && orientation < 4) deviceOrientation_ = turns[orientation];
}

void OrientationTracker::startTracking(DeviceOrientation orientation) {
  updateDeviceOrientation(orientation);
  biasEstimator_.reset();
  ekf_.reset();
}
