// SDL's sensor interface behind SensorBackend, and the backend the next manager takes.
#include <SDL.h>

#include "main_thread.h"
#include "sensor_backend.h"

namespace {

// Starting and stopping the sensor subsystem and opening and closing devices go through
// runOnMainOrHere, while counting, type queries and reads call SDL on the caller's thread. Until a
// start has succeeded, count reports no devices and the destructor leaves SDL alone. A backend
// given to useSensorBackend waits in installed until takeSensorBackend moves it out.
class SdlSensorBackend : public SensorBackend {
 public:
  ~SdlSensorBackend() override {
    if (started_) zelm::runOnMainOrHere([] {
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
        return 0;
      });
  }
  void start() override {
    zelm::runOnMainOrHere([] { return SDL_InitSubSystem(SDL_INIT_SENSOR); });
    // The subsystem's own state decides, not the call's result, so a failed start gives a count of
    // 0.
    started_ = SDL_WasInit(SDL_INIT_SENSOR) != 0;
  }
  int count() override { return started_ ? SDL_NumSensors() : 0; }
  int deviceType(int index) override { return SDL_SensorGetDeviceType(index); }
  void* open(int index) override {
    SDL_Sensor* sensor = nullptr;
    zelm::runOnMainOrHere([&] {
      sensor = SDL_SensorOpen(index);
      return 0;
    });
    return sensor;
  }
  int read(void* device, float* values, int count) override {
    return SDL_SensorGetData(static_cast<SDL_Sensor*>(device), values, count);
  }
  void close(void* device) override {
    zelm::runOnMainOrHere([device] {
      SDL_SensorClose(static_cast<SDL_Sensor*>(device));
      return 0;
    });
  }

 private:
  bool started_ = false;
};

std::unique_ptr<SensorBackend> installed;

}  // namespace

std::unique_ptr<SensorBackend> makeSdlSensorBackend() { return std::make_unique<SdlSensorBackend>(); }

void useSensorBackend(std::unique_ptr<SensorBackend> backend) { installed = std::move(backend); }

// Moving out leaves installed null, so an installed backend serves one manager.
std::unique_ptr<SensorBackend> takeSensorBackend() { return installed ? std::move(installed) : makeSdlSensorBackend(); }
