// The sensor manager's shared part (see sensor_manager.h): the instance, the queries by type, the
// callback registrations and the posting of samples to them.
#include "sensor_manager.h"

#include <memory>

#include "sdl_sensor_manager.h"
#include "sensor_plugin.h"

// One manager is shared by the whole process from the first GetInstance until Kill. Queries by
// type search its sensor set, except that orientation is answered from the accelerometer and the
// gyroscope together. Callbacks are linked to the sensor found for their type, and samples are
// posted to them by serial number, so a record holds no pointer to a registration.
SSensorManager* SSensorManager::mSingletonInstance = nullptr;

SSensorManager* SSensorManager::GetInstance() {
  if (!mSingletonInstance) mSingletonInstance = new SSDLSensorManager();
  return mSingletonInstance;
}

void SSensorManager::Kill() {
  delete mSingletonInstance;
  mSingletonInstance = nullptr;
}

SSensorManager::SSensorManager() : tracker_(new OrientationTracker()) {}

SSensorManager::~SSensorManager() { delete tracker_; }

// With two sensors of one type the lower address wins. Enabling, adding and removing callbacks all
// search this way and so reach the same sensor.
SSensor* SSensorManager::GetSensorByType(SSensorType type) const {
  for (SSensor* sensor : sensors_) {
    if (sensor->GetType() == type) return sensor;
  }
  return nullptr;
}

bool SSensorManager::IsAvailable(SSensorType type) const {
  if (type == SENSOR_TYPE_ORIENTATION) {
    return GetSensorByType(SENSOR_TYPE_ACCELEROMETER) && GetSensorByType(SENSOR_TYPE_GYROSCOPE);
  }
  return GetSensorByType(type) != nullptr;
}

bool SSensorManager::IsEnabled(SSensorType type) const {
  if (type == SENSOR_TYPE_ORIENTATION) {
    SSensor* accelerometer = GetSensorByType(SENSOR_TYPE_ACCELEROMETER);
    SSensor* gyroscope = GetSensorByType(SENSOR_TYPE_GYROSCOPE);
    return accelerometer && accelerometer->IsEnabled() && gyroscope && gyroscope->IsEnabled();
  }
  SSensor* sensor = GetSensorByType(type);
  return sensor && sensor->IsEnabled();
}

SSensorCb* SSensorManager::AddSensorCallBack(SSensorType type) {
  SSensor* sensor = GetSensorByType(type);
  // Orientation ends here too, even when IsAvailable accepts it.
  if (!sensor) return nullptr;
  auto callback = std::make_unique<SSensorCb>(type);
  sensor->callbacks.push_back(callback.get());
  return callback.release();
}

void SSensorManager::RemoveSensorCallBack(SSensorCb* callback) {
  if (!callback) return;
  // Unlinked before it is freed, or the next sample would reach a dangling pointer.
  if (SSensor* sensor = GetSensorByType(callback->type)) sensor->callbacks.remove(callback);
  delete callback;
}

Quaternion SSensorManager::GetDeviceOrientation(double ahead) {
  if (tracker_ && IsEnabled(SENSOR_TYPE_ORIENTATION)) return tracker_->lastHeadView(ahead);
  return Quaternion::IDENTITY;
}

void SSensor::CallSensorCb(const SSensorData& sample) {
  for (SSensorCb* callback : callbacks) {
    // Each record gets its own copy, because the handler takes ownership of it.
    zelm::postRecord(SENSOR_DATA_CB, callback->serial(), std::make_unique<SSensorData>(sample));
  }
}
