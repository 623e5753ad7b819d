// The sensor manager on the platform's sensor interface (see sdl_sensor_manager.h).
#include "sdl_sensor_manager.h"

#include "plugin_kernel.h"

// The manager starts its backend, then opens one sensor for each accelerometer and gyroscope
// listed. Each Update reads the enabled sensors, posts their samples to the registered callbacks
// and, while both kinds are on, feeds the orientation tracker. Sensors hold a reference to the
// manager's backend, so they must be deleted before it.
SSDLSensor::SSDLSensor(SSensorType type, SensorBackend& backend, int index)
    : SSensor(type), backend_(backend), device_(backend.open(index)) {}

SSDLSensor::~SSDLSensor() {
  if (device_) backend_.close(device_);
}

void SSDLSensor::UpdateData() {
  if (!IsEnabled() || !device_) return;
  SSensorData sample;
  float values[3] = {0.0f, 0.0f, 0.0f};
  if (backend_.read(device_, values, 3) == 0) {
    sample.vector.set(values[0], values[1], values[2]);
    CallSensorCb(sample);
    // Existing is used so that reading a sensor cannot create a manager.
    SSensorManager* manager = SSensorManager::Existing();
    OrientationTracker* tracker = manager ? manager->GetOrientationTracker() : nullptr;
    if (tracker && manager->IsEnabled(SENSOR_TYPE_ORIENTATION)) {
      if (GetType() == SENSOR_TYPE_ACCELEROMETER) {
        tracker->processAcceleration(sample.vector, GetTickCountNano());
      } else {
        tracker->processGyro(sample.vector, GetTickCountNano());
      }
    }
  }
  // A failed read leaves a zero sample.
  last_ = sample;
}

SSDLSensorManager::SSDLSensorManager() : backend_(takeSensorBackend()) {
  backend_->start();
  for (int i = 0, n = backend_->count(); i < n; i++) {
    int type = backend_->deviceType(i);
    if (type == SensorBackend::ACCELEROMETER) {
      ww->MMechostr(16, "SSensorManager() : an accelerometer has been found\n");
      sensors_.insert(new SSDLSensor(SENSOR_TYPE_ACCELEROMETER, *backend_, i));
    } else if (type == SensorBackend::GYROSCOPE) {
      ww->MMechostr(16, "SSensorManager() : a gyroscope has been found\n");
      sensors_.insert(new SSDLSensor(SENSOR_TYPE_GYROSCOPE, *backend_, i));
    }
  }
}

SSDLSensorManager::~SSDLSensorManager() {
  // Each sensor closes its device through backend_, a member that is destroyed only after this
  // body has run.
  for (SSensor* sensor : sensors_) delete sensor;
  sensors_.clear();
}

int SSDLSensorManager::SetSensorEnable(SSensorType type, bool enable) {
  // Orientation is derived from two sensors and has no switch of its own, so it ends in -2.
  SSensor* sensor = type == SENSOR_TYPE_ORIENTATION ? nullptr : GetSensorByType(type);
  if (!sensor) return -2;
  sensor->SetEnabled(enable);
  return 1;
}

void SSDLSensorManager::Update() {
  const std::set<SSensor*> sensors = sensors_;
  for (SSensor* sensor : sensors) {
    if (sensor->IsEnabled()) sensor->UpdateData();
  }
}
