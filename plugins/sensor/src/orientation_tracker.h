// The device orientation from accelerometer and gyroscope samples: the bias estimator and the
// orientation filter behind three calls. The sensor manager owns one and feeds it on the VM thread.
#pragma once

#include <cstdint>

#include "orientation_filters.h"
#include "rotation_types.h"

// Nanoseconds of the monotonic clock.
int64_t GetTickCountNano();

enum DeviceOrientation { DEVICE_ORIENTATION_0 = 0, DEVICE_ORIENTATION_270 = 1, DEVICE_ORIENTATION_180 = 2, DEVICE_ORIENTATION_90 = 3 };

class OrientationTracker {
 public:
  OrientationTracker() = default;
  virtual ~OrientationTracker() = default;

  void processGyro(const Vector3d& rate, int64_t timeNs);
  void processAcceleration(const Vector3d& acceleration, int64_t timeNs);
  // The orientation a frame ahead of the last gyroscope sample; the identity until the filter has
  // seen both sensors. The argument is not used.
  Quaternion lastHeadView(double);
  bool isReady() const { return ekf_.isReady(); }
  void startTracking(DeviceOrientation orientation);
  void updateDeviceOrientation(DeviceOrientation orientation);
  void stopTracking() {}

 private:
  GyroscopeBiasEstimator biasEstimator_;
  OrientationEKF ekf_;
  Quaternion deviceOrientation_ = Quaternion::IDENTITY;
  // A turn of -90 degrees about x, from the filter's frame to the one scripts see.
  const Quaternion axisCorrection_ = {-0.70710677f, 0.0f, 0.0f, 0.70710677f};
  int64_t lastGyroTimeNs_ = 0;
  Vector3d gyroBias_;
};
