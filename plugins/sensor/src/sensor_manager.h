// The device side of the sensor plugin: the process-wide manager of the machine's motion sensors,
// the sensors themselves, their samples and the script callbacks registered on them. The natives
// and the main-loop hook use it on the VM thread; enabling a sensor runs on the main thread while
// the VM thread waits.
#pragma once

#include <atomic>
#include <list>
#include <set>
#include <vector>

#include "orientation_tracker.h"
#include "posted_records.h"
#include "rotation_types.h"

enum SSensorType {
  SENSOR_TYPE_UNKNOWN = 0,
  SENSOR_TYPE_ACCELEROMETER = 1,
  SENSOR_TYPE_MAGNETIC_FIELD = 2,
  SENSOR_TYPE_GYROSCOPE = 3,
  SENSOR_TYPE_LIGHT = 4,
  SENSOR_TYPE_PROXIMITY = 5,
  SENSOR_TYPE_ORIENTATION = 6,  // the accelerometer and the gyroscope together
};

struct SSensorData {
  Vector3d vector;
  float reading = 0.0f;
  double second = 0.0;
};

// One script callback registration; the script's callback object owns it.
class SSensorCb : public zelm::LiveObject {
 public:
  explicit SSensorCb(SSensorType type) : type(type) {}
  const SSensorType type;
};

class SSensor {
 public:
  explicit SSensor(SSensorType type) : type_(type) {}
  virtual ~SSensor() = default;
  virtual SSensorData GetData() const = 0;
  // Reads a new sample; the base has none to read.
  virtual void UpdateData() {}

  SSensorType GetType() const { return type_; }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // Posts a copy of the sample to every registration, in the order they were added.
  void CallSensorCb(const SSensorData& sample);

  std::list<SSensorCb*> callbacks;  // not owned

 private:
  const SSensorType type_;
  std::atomic<bool> enabled_{false};  // written on the main thread, read on the VM thread
};

class SSensorManager {
 public:
  // The manager, made (on SDL) at first use.
  static SSensorManager* GetInstance();
  // The manager if one exists, else null.
  static SSensorManager* Existing() { return mSingletonInstance; }
  static void Kill();

  virtual ~SSensorManager();
  bool IsAvailable(SSensorType type) const;
  bool IsEnabled(SSensorType type) const;
  SSensor* GetSensorByType(SSensorType type) const;
  std::set<SSensor*> GetSensorList() const { return sensors_; }
  OrientationTracker* GetOrientationTracker() const { return tracker_; }
  SSensorCb* AddSensorCallBack(SSensorType type);
  void RemoveSensorCallBack(SSensorCb* callback);
  // The tracker's orientation while the accelerometer and the gyroscope are both on, else the
  // identity. The argument is handed through unused.
  Quaternion GetDeviceOrientation(double ahead);

  // 1, or -2 when no sensor has the type (always for the orientation type).
  virtual int SetSensorEnable(SSensorType type, bool enable) = 0;
  virtual void Update() {}
  virtual void Vibrate(long milliseconds) = 0;
  virtual void StartVibration() = 0;
  virtual void StopVibration() = 0;
  virtual void VibratePattern(const std::vector<int>& pattern, bool repeat) = 0;
  virtual void StartLocationService() = 0;
  virtual void StopLocationService() = 0;
  virtual bool GetLocation(float& a, float& b, float& c) = 0;

 protected:
  SSensorManager();
  std::set<SSensor*> sensors_;  // owned, ordered by address
  OrientationTracker* tracker_;

 private:
  static SSensorManager* mSingletonInstance;
};
