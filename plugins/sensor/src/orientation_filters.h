// The orientation tracker's filters: first-order low-pass filters of vector samples, the gyroscope
// bias estimator that learns the gyroscope's offset while the device lies still, and the extended
// Kalman filter on rotations that turns both sensors into an orientation.
#pragma once

#include <cstdint>

#include "rotation_types.h"

class LowPassFilter {
 public:
  explicit LowPassFilter(double cutoffFrequency);
  void addSample(const Vector3d& sample, int64_t timeNs);
  // As addSample, with the time since the last sample weighted.
  void addWeightedSample(const Vector3d& sample, int64_t timeNs, double weight);
  const Vector3d& getFilteredData() const { return filtered_; }
  int getNumSamples() const { return numSamples_; }

 private:
  double timeConstant_;
  Vector3d filtered_;
  int64_t lastTimeNs_ = 0;
  int numSamples_ = 0;
};

class GyroscopeBiasEstimator {
 public:
  GyroscopeBiasEstimator();
  void reset();
  void processGyroscope(const Vector3d& gyro, int64_t timeNs);
  void processAccelerometer(const Vector3d& acc, int64_t timeNs);
  void getGyroBias(Vector3d& result) const;

 private:
  struct IsStaticCounter {
    int minStaticFrames = 3;
    int consecutiveIsStatic = 0;
    void appendFrame(bool isStatic) { consecutiveIsStatic = isStatic ? consecutiveIsStatic + 1 : 0; }
    bool isRecentlyStatic() const { return consecutiveIsStatic >= minStaticFrames; }
  };
  LowPassFilter accelLowPass_{1.0};
  LowPassFilter gyroLowPass_{10.0};
  LowPassFilter gyroBiasLowPass_{0.1500000059604645};
  Vector3d smoothedGyroDiff_;
  Vector3d smoothedAccelDiff_;
  IsStaticCounter accelStaticCounter_;
  IsStaticCounter gyroStaticCounter_;
};

class OrientationEKF {
 public:
  OrientationEKF();
  virtual ~OrientationEKF() = default;
  void reset();
  bool isReady() const { return alignedToGravity_; }
  void processGyro(const Vector3d& gyro, int64_t timeNs);
  // The time is taken and not used: the gravity observation carries none.
  void processAcc(const Vector3d& acc, int64_t timeNs);
  // The orientation `secondsAhead` into the future, as a row-major 4x4 array (sensor to world).
  const double* getPredictedMatrix(double secondsAhead);

 private:
  void filterGyroTimestep(double timeStep);
  void updateCovariancesAfterMotion();
  void updateAccelCovariance(double currentAccelNorm);
  // The rotation vector that carries the gravity predicted by `so3SensorFromWorld` onto z.
  void accObservationFunctionForNumericalJacobian(const Matrix3x3d& so3SensorFromWorld, Vector3d& result);

  double rotationMatrix_[16] = {};
  Matrix3x3d so3SensorFromWorld_, so3LastMotion_, mP_, mQ_, mRaccel_, mS_, mH_, mK_;
  Vector3d mNu_, mz_, mh_, mu_, mx_, down_;
  int64_t sensorTimeStampGyro_ = 0;
  Vector3d lastGyro_;
  double previousAccelNorm_ = 0;
  double movingAverageAccelNormChange_ = 0;
  double filteredGyroTimestep_ = 0;
  bool timestepFilterInit_ = false;
  bool alignedToGravity_ = false;
};
