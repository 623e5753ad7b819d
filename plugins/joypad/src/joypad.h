// One opened game controller: a poll thread samples it every 16 ms and posts each sample to the VM
// thread; the window-event hook moves it between plugged and unplugged. Made and destroyed by the
// joypad natives on the VM thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "joypad_state.h"
#include "posted_records.h"

class Joypad : public zelm::LiveObject {
 public:
  explicit Joypad(int deviceIndex);
  ~Joypad() override;

  // A copy of a fresh sample, or null while no controller is open.
  std::unique_ptr<JoypadState> initData();
  bool IsConnected() const;
  bool IsRunning() const { return running_; }
  // One pulse of half a second on both motors; false when nothing is plugged or SDL refuses.
  bool StartRumble(float strength);
  void StopRumble();

  // SDL's controller notifications, handed over by the window-event hook on the VM thread: applied
  // to every live Joypad.
  static void handleEvent(const SDL_Event& event);

 private:
  void run();
  void controllerAdded(int deviceIndex);
  void controllerRemoved(SDL_JoystickID instance);
  static int32_t getNormalizedAxisValue(SDL_GameController* controller, SDL_GameControllerAxis axis);

  const int deviceIndex_;
  // Held while the poll thread samples and while the main thread replaces or uses the handle, so
  // that no sample reads a controller being closed.
  mutable std::mutex handleLock_;
  SDL_GameController* controller_ = nullptr;
  bool connected_ = false;
  JoypadState state_;  // written by the poll thread only
  std::atomic<bool> running_{true};
  std::mutex sleepLock_;
  std::condition_variable wake_;
  std::thread thread_;
};
