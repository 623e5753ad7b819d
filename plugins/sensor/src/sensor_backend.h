// What the SDL sensor manager asks of the platform's sensor interface: SDL's in the program, a
// stand-in in the tests (SDL has no sensor driver for this platform).
#pragma once

#include <memory>

class SensorBackend {
 public:
  // SDL's device types the manager takes.
  static constexpr int ACCELEROMETER = 1;
  static constexpr int GYROSCOPE = 2;

  virtual ~SensorBackend() = default;
  // Starts the sensor interface; stopped again by the destructor.
  virtual void start() = 0;
  virtual int count() = 0;
  virtual int deviceType(int index) = 0;
  // The opened device, or null.
  virtual void* open(int index) = 0;
  // 0 when `count` values were read.
  virtual int read(void* device, float* values, int count) = 0;
  virtual void close(void* device) = 0;
};

// SDL's sensors: the subsystem, opens and closes on the main thread (here once it has stopped).
std::unique_ptr<SensorBackend> makeSdlSensorBackend();
// The backend the next manager is built on, SDL's unless a test installs another first.
void useSensorBackend(std::unique_ptr<SensorBackend> backend);
std::unique_ptr<SensorBackend> takeSensorBackend();
