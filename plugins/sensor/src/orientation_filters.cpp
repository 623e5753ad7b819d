// The low-pass filter, the gyroscope bias estimator and the orientation filter of
// orientation_filters.h; the orientation tracker feeds them.
#include "orientation_filters.h"

#include <algorithm>
#include <cmath>

namespace {
// Accelerometer and gyroscope samples pass through low-pass filters that judge whether the device
// is still, and still periods teach the gyroscope bias. The Kalman filter keeps a world-to-sensor
// rotation with a 3x3 covariance: gyroscope samples turn it forward and accelerometer samples pull
// its predicted gravity towards the measured one. Both steps leave their small rotation in
// so3LastMotion_, which the covariance update consumes. Until the first accelerometer sample
// aligns the rotation with gravity, the filter is not ready.
constexpr double NS_TO_S = 1e-9;
constexpr double TWO_PI = 6.283185307179586;
constexpr int MAX_FILTER_SAMPLES = 1000;
constexpr double ACCEL_STILL_DIFF = 0.5;
constexpr double GYRO_STILL_DIFF = 0.00800000037997961;
constexpr double BIAS_MAX_GYRO = 0.25;
constexpr double BIAS_WEIGHT_SLOPE = 25.0;
constexpr int BIAS_MIN_SAMPLES = 30;
constexpr double BIAS_RAMP_SAMPLES = 100.0;
constexpr double MAX_GYRO_STEP_S = 0.04;
// 0.95 and 1 - 0.95 in single precision.
constexpr double STEP_KEEP = 0.949999988079071;
constexpr double STEP_TAKE = 0.050000011920928955;
constexpr double GRAVITY = 9.8100004196167;
constexpr double JACOBIAN_STEP = 1e-7;
}  // namespace

// The time constant is 1 / (2 pi f): a cutoff of 1 Hz gives about 0.159 s.
LowPassFilter::LowPassFilter(double cutoffFrequency) : timeConstant_(1.0 / (TWO_PI * cutoffFrequency)) {}

void LowPassFilter::addSample(const Vector3d& sample, int64_t timeNs) { addWeightedSample(sample, timeNs, 1.0); }

void LowPassFilter::addWeightedSample(const Vector3d& sample, int64_t timeNs, double weight) {
  numSamples_++;
  // The count stops at 1000 while filtering goes on. It must not fall back to 1, which would make
  // the next sample replace the filtered value.
  if (numSamples_ > MAX_FILTER_SAMPLES) {
    numSamples_ = MAX_FILTER_SAMPLES;
  } else if (numSamples_ == 1) {
    filtered_.set(sample);
    lastTimeNs_ = timeNs;
    return;
  }
  // A weight of 0 makes alpha 0: the filtered value stays, but the count and the last time still
  // advance.
  double dt = weight * static_cast<double>(timeNs - lastTimeNs_) * NS_TO_S;
  double alpha = dt / (timeConstant_ + dt);
  filtered_.scale(1.0 - alpha);
  Vector3d taken = sample;
  taken.scale(alpha);
  Vector3d::add(taken, filtered_, filtered_);
  lastTimeNs_ = timeNs;
}

GyroscopeBiasEstimator::GyroscopeBiasEstimator() { reset(); }

void GyroscopeBiasEstimator::reset() {
  accelLowPass_ = LowPassFilter(1.0);
  gyroLowPass_ = LowPassFilter(10.0);
  gyroBiasLowPass_ = LowPassFilter(0.1500000059604645);
  smoothedGyroDiff_.setZero();
  smoothedAccelDiff_.setZero();
  accelStaticCounter_ = IsStaticCounter();
  gyroStaticCounter_ = IsStaticCounter();
}

void GyroscopeBiasEstimator::processAccelerometer(const Vector3d& acc, int64_t timeNs) {
  accelLowPass_.addSample(acc, timeNs);
  // Subtracting the smoothed value removes steady gravity, so the length measures how much the
  // acceleration is changing. The first sample equals its own filtered value and counts as still.
  Vector3d::sub(acc, accelLowPass_.getFilteredData(), smoothedAccelDiff_);
  accelStaticCounter_.appendFrame(smoothedAccelDiff_.length() < ACCEL_STILL_DIFF);
}

void GyroscopeBiasEstimator::processGyroscope(const Vector3d& gyro, int64_t timeNs) {
  gyroLowPass_.addSample(gyro, timeNs);
  Vector3d::sub(gyro, gyroLowPass_.getFilteredData(), smoothedGyroDiff_);
  gyroStaticCounter_.appendFrame(smoothedGyroDiff_.length() < GYRO_STILL_DIFF);
  // One moving frame sets its counter back to 0, so learning resumes after three still frames in a
  // row from that sensor.
  if (!accelStaticCounter_.isRecentlyStatic() || !gyroStaticCounter_.isRecentlyStatic()) return;
  // Only slow turns teach the bias, the slower the more.
  double rate = gyro.length();
  if (rate >= BIAS_MAX_GYRO) return;
  // The weight falls to 0 at a rate of 0.04; a rate of 0.01 gives 0.75, squared 0.5625. Rates from
  // 0.04 up to 0.25 add samples of weight 0, which still raise the sample count.
  double weight = std::max(0.0, 1.0 - BIAS_WEIGHT_SLOPE * rate);
  gyroBiasLowPass_.addWeightedSample(gyroLowPass_.getFilteredData(), timeNs, weight * weight);
}

void GyroscopeBiasEstimator::getGyroBias(Vector3d& result) const {
  int n = gyroBiasLowPass_.getNumSamples();
  if (n < BIAS_MIN_SAMPLES) {
    result.setZero();
    return;
  }
  result.set(gyroBiasLowPass_.getFilteredData());
  // The ramp keeps the correction from jumping in: 80 samples give half of the estimate, 130 or
  // more the whole.
  result.scale(std::min(1.0, (n - BIAS_MIN_SAMPLES) / BIAS_RAMP_SAMPLES));
}

OrientationEKF::OrientationEKF() { reset(); }

void OrientationEKF::reset() {
  // Zero means no gyroscope sample yet, so the next one sets the time without integrating.
  sensorTimeStampGyro_ = 0;
  so3SensorFromWorld_.setIdentity();
  so3LastMotion_.setIdentity();
  mP_.setZero();
  mP_.setDiagonal(25.0);
  mQ_.setZero();
  mQ_.setDiagonal(1.0);
  mRaccel_.setZero();
  mRaccel_.setDiagonal(0.5625);
  mS_.setZero();
  mH_.setZero();
  mK_.setZero();
  mNu_.setZero();
  mz_.setZero();
  mh_.setZero();
  mu_.setZero();
  mx_.setZero();
  down_.set(0.0, 0.0, GRAVITY);
  alignedToGravity_ = false;
  timestepFilterInit_ = false;
  previousAccelNorm_ = 0.0;
  movingAverageAccelNormChange_ = 0.0;
}

void OrientationEKF::filterGyroTimestep(double timeStep) {
  if (!timestepFilterInit_) {
    filteredGyroTimestep_ = timeStep;
    timestepFilterInit_ = true;
  } else {
    // A running mean that keeps 95% of the old step; the first step seeds it directly.
    filteredGyroTimestep_ = STEP_KEEP * filteredGyroTimestep_ + STEP_TAKE * timeStep;
  }
}

// Carries the covariance into the turned sensor frame as M P Mᵀ, M being the last motion. M then
// returns to the identity so that it is not applied twice.
void OrientationEKF::updateCovariancesAfterMotion() {
  Matrix3x3d motionT, t;
  so3LastMotion_.transpose(motionT);
  Matrix3x3d::mult(mP_, motionT, t);
  Matrix3x3d::mult(so3LastMotion_, t, mP_);
  so3LastMotion_.setIdentity();
}

void OrientationEKF::processGyro(const Vector3d& gyro, int64_t timeNs) {
  if (sensorTimeStampGyro_ != 0) {
    double dT = static_cast<double>(timeNs - sensorTimeStampGyro_) * NS_TO_S;
    // A long gap is never integrated: the usual step stands in for it.
    if (dT > MAX_GYRO_STEP_S) {
      dT = filteredGyroTimestep_;
    } else {
      filterGyroTimestep(dT);
    }
    mu_.set(gyro);
    // The stored rotation maps world to sensor, so a turn of the device enters with its sign
    // reversed and multiplies from the left.
    mu_.scale(-dT);
    SO3Util::sO3FromMu(mu_, so3LastMotion_);
    Matrix3x3d::mult(so3LastMotion_, so3SensorFromWorld_, so3SensorFromWorld_);
    updateCovariancesAfterMotion();
    Matrix3x3d noise = mQ_;
    // The noise grows with the square of the step: 5 ms adds 0.000025 to each diagonal entry.
    noise.scale(dT * dT);
    mP_.plusEquals(noise);
  }
  sensorTimeStampGyro_ = timeNs;
  lastGyro_.set(gyro);
}

void OrientationEKF::updateAccelCovariance(double currentAccelNorm) {
  double change = std::fabs(currentAccelNorm - previousAccelNorm_);
  previousAccelNorm_ = currentAccelNorm;
  movingAverageAccelNormChange_ = 0.5 * movingAverageAccelNormChange_ + 0.5 * change;
  // Sigma rises linearly from 0.75 for a steady norm to 7 at a mean change of 0.15, where the
  // variance is capped at 49. A shaken device is thus trusted less as a gravity reference. After a
  // reset the previous norm is 0, so the first sample at rest counts as a change of about 9.81.
  double sigma = movingAverageAccelNormChange_ / 0.15 * 6.25 + 0.75;
  mRaccel_.setDiagonal(sigma < 7.0 ? sigma * sigma : 49.0);
}

void OrientationEKF::accObservationFunctionForNumericalJacobian(const Matrix3x3d& so3SensorFromWorld, Vector3d& result) {
  // Works on the members mh_ and mz_, so processAcc must store the measured acceleration in mz_
  // before calling this.
  Matrix3x3d::mult(so3SensorFromWorld, down_, mh_);
  Matrix3x3d rotation;
  SO3Util::sO3FromTwoVec(mh_, mz_, rotation);
  SO3Util::muFromSO3(rotation, result);
}

void OrientationEKF::processAcc(const Vector3d& acc, int64_t) {
  mz_.set(acc);
  updateAccelCovariance(mz_.length());
  // The first sample sets the rotation outright from the two gravity directions, with no Kalman
  // step.
  if (!alignedToGravity_) {
    SO3Util::sO3FromTwoVec(down_, mz_, so3SensorFromWorld_);
    alignedToGravity_ = true;
    return;
  }
  accObservationFunctionForNumericalJacobian(so3SensorFromWorld_, mNu_);
  // Builds the Jacobian numerically: each column is the response to a tiny turn about one sensor
  // axis.
  for (int dof = 0; dof < 3; dof++) {
    Vector3d delta;
    delta.setComponent(dof, JACOBIAN_STEP);
    Matrix3x3d step, moved;
    SO3Util::sO3FromMu(delta, step);
    Matrix3x3d::mult(step, so3SensorFromWorld_, moved);
    Vector3d observed, column;
    accObservationFunctionForNumericalJacobian(moved, observed);
    // Unperturbed minus perturbed, because the residual shrinks as the prediction moves towards
    // the measurement.
    Vector3d::sub(mNu_, observed, column);
    column.scale(1.0 / JACOBIAN_STEP);
    mH_.setColumn(dof, column);
  }
  // S = H P Hᵀ + Ra; K = P Hᵀ S⁻¹. A singular S leaves Hᵀ where its inverse would go.
  Matrix3x3d temp1, temp2;
  mH_.transpose(temp1);
  // temp2 holds P Hᵀ until the gain is formed, so it must not be reused before then.
  Matrix3x3d::mult(mP_, temp1, temp2);
  Matrix3x3d::mult(mH_, temp2, temp1);
  Matrix3x3d::add(temp1, mRaccel_, mS_);
  mH_.transpose(temp1);
  mS_.invert(temp1);
  Matrix3x3d::mult(temp2, temp1, mK_);
  Matrix3x3d::mult(mK_, mNu_, mx_);
  // P = (I - K H) P.
  Matrix3x3d::mult(mK_, mH_, temp1);
  temp2.setIdentity();
  temp2.minusEquals(temp1);
  Matrix3x3d::mult(temp2, mP_, temp1);
  mP_.set(temp1);
  // The correction is itself a rotation vector and is applied from the left, as a gyroscope step
  // is.
  SO3Util::sO3FromMu(mx_, so3LastMotion_);
  Matrix3x3d::mult(so3LastMotion_, so3SensorFromWorld_, so3SensorFromWorld_);
  updateCovariancesAfterMotion();
}

const double* OrientationEKF::getPredictedMatrix(double secondsAhead) {
  // Extrapolates at the last rate without touching the filter's state. The returned array is a
  // member that the next call overwrites.
  Vector3d pmu = lastGyro_;
  pmu.scale(-secondsAhead);
  Matrix3x3d motion, predicted;
  SO3Util::sO3FromMu(pmu, motion);
  Matrix3x3d::mult(motion, so3SensorFromWorld_, predicted);
  for (int i = 0; i < 3; i++) {
    // Swapping the indices transposes the world-to-sensor rotation into the sensor-to-world one.
    for (int j = 0; j < 3; j++) rotationMatrix_[4 * j + i] = predicted.get(i, j);
  }
  rotationMatrix_[3] = rotationMatrix_[7] = rotationMatrix_[11] = 0.0;
  rotationMatrix_[12] = rotationMatrix_[13] = rotationMatrix_[14] = 0.0;
  rotationMatrix_[15] = 1.0;
  return rotationMatrix_;
}
