// The sensor manager on the platform's sensor interface: accelerometers and gyroscopes only,
// polled once per pass of the VM thread's loop; vibration and location do nothing here.
#pragma once

#include <memory>

#include "sensor_backend.h"
#include "sensor_manager.h"

class SSDLSensor : public SSensor {
 public:
  SSDLSensor(SSensorType type, SensorBackend& backend, int index);
  ~SSDLSensor() override;
  SSensorData GetData() const override { return last_; }
  void UpdateData() override;

 private:
  SensorBackend& backend_;
  void* device_;
  SSensorData last_;
};

class SSDLSensorManager : public SSensorManager {
 public:
  SSDLSensorManager();
  ~SSDLSensorManager() override;
  int SetSensorEnable(SSensorType type, bool enable) override;
  void Update() override;
  void Vibrate(long) override {}
  void StartVibration() override {}
  void StopVibration() override {}
  void VibratePattern(const std::vector<int>&, bool) override {}
  void StartLocationService() override {}
  void StopLocationService() override {}
  bool GetLocation(float&, float&, float&) override { return false; }

 private:
  std::unique_ptr<SensorBackend> backend_;
};
