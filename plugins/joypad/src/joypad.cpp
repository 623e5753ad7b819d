// The Joypad (see joypad.h). SDL's subsystem start, opens, closes and rumbles run on the main
// thread; the poll thread only reads the open controller, between SDL's joystick lock.
#include "joypad.h"

#include <chrono>
#include <set>
#include <string>

#include "joypad_plugin.h"
#include "main_thread.h"

namespace {

constexpr auto POLL_PERIOD = std::chrono::milliseconds(16);
constexpr Uint32 RUMBLE_MS = 500;
constexpr int NO_BUTTON = -1;

// The SDL button behind each state button; the ones without a button always read 0.
const int buttonSources[] = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK, NO_BUTTON,                       NO_BUTTON,
    SDL_CONTROLLER_BUTTON_GUIDE,
};

// What the main-thread work of construction found; 0 is the main-thread call's answer when the
// work never ran.
enum OpenResult { NOT_RUN = 0, INIT_FAILED, NO_JOYSTICK, OPEN_FAILED, OPENED };

// The live Joypads, which the window-event hook visits. Only the VM thread makes, destroys and
// visits them; the lock keeps that true even if a hook ever runs elsewhere.
std::mutex joypadsLock;
std::set<Joypad*> joypads;

}  // namespace

Joypad::Joypad(int deviceIndex) : deviceIndex_(deviceIndex), state_(emptyJoypadState()) {
  std::string error;
  int result = zelm::runOnMain([&] {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) {
      error = SDL_GetError();
      return static_cast<int>(INIT_FAILED);
    }
    if (SDL_NumJoysticks() <= 0) return static_cast<int>(NO_JOYSTICK);
    SDL_GameController* opened = SDL_GameControllerOpen(deviceIndex_);
    if (!opened) {
      error = SDL_GetError();
      return static_cast<int>(OPEN_FAILED);
    }
    std::lock_guard<std::mutex> hold(handleLock_);
    controller_ = opened;
    connected_ = true;
    return static_cast<int>(OPENED);
  });
  switch (result) {
    case NOT_RUN:
      error = "the main thread has stopped";
      [[fallthrough]];
    case INIT_FAILED:
      ww->MMechostr(2, "Joypad SDL_Init Error: %s", error.c_str());
      running_ = false;
      return;
    case NO_JOYSTICK:
      ww->MMechostr(2, "Joypad No joysticks connected!");
      break;
    case OPEN_FAILED:
      ww->MMechostr(2, "Joypad Unable to open game controller: %s", error.c_str());
      break;
    default:
      break;
  }
  {
    std::lock_guard<std::mutex> hold(joypadsLock);
    joypads.insert(this);
  }
  thread_ = std::thread(&Joypad::run, this);
}

Joypad::~Joypad() {
  {
    std::lock_guard<std::mutex> hold(joypadsLock);
    joypads.erase(this);
  }
  {
    std::lock_guard<std::mutex> hold(sleepLock_);
    running_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // At shutdown the main thread no longer serves calls: the controller is then closed here.
  zelm::runOnMainOrHere([this] {
    if (controller_) SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    return 0;
  });
}

bool Joypad::IsConnected() const {
  std::lock_guard<std::mutex> hold(handleLock_);
  return connected_;
}

int32_t Joypad::getNormalizedAxisValue(SDL_GameController* controller, SDL_GameControllerAxis axis) {
  return normalizeAxis(SDL_GameControllerGetAxis(controller, axis));
}

std::unique_ptr<JoypadState> Joypad::initData() {
  std::lock_guard<std::mutex> hold(handleLock_);
  if (!connected_ || !controller_) return nullptr;
  SDL_GameController* c = controller_;
  SDL_LockJoysticks();
  for (size_t i = 0; i < sizeof buttonSources / sizeof buttonSources[0]; i++) {
    int source = buttonSources[i];
    state_.buttons[i] =
        source != NO_BUTTON && SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(source)) ? 1 : 0;
  }
  state_.leftX = getNormalizedAxisValue(c, SDL_CONTROLLER_AXIS_LEFTX);
  state_.leftY = getNormalizedAxisValue(c, SDL_CONTROLLER_AXIS_LEFTY);
  state_.rightX = getNormalizedAxisValue(c, SDL_CONTROLLER_AXIS_RIGHTX);
  state_.rightY = getNormalizedAxisValue(c, SDL_CONTROLLER_AXIS_RIGHTY);
  state_.leftTrigger = getNormalizedAxisValue(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  state_.rightTrigger = getNormalizedAxisValue(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  state_.hats[0] = hatFromPad(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP),
                              SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                              SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                              SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
  SDL_UnlockJoysticks();
  return std::make_unique<JoypadState>(state_);
}

void Joypad::run() {
  std::unique_lock<std::mutex> hold(sleepLock_);
  while (running_) {
    hold.unlock();
    // A sample on every pass while a controller is open, changed or not.
    if (std::unique_ptr<JoypadState> sample = initData()) zelm::postRecord(JOYPAD_DATA_CB, serial(), std::move(sample));
    hold.lock();
    wake_.wait_for(hold, POLL_PERIOD, [this] { return !running_; });
  }
}

bool Joypad::StartRumble(float strength) {
  const Uint16 motor = motorValue(strength);
  std::string error;
  bool done = zelm::runOnMain([&] {
    std::lock_guard<std::mutex> hold(handleLock_);
    if (!connected_ || !controller_) return 0;
    if (SDL_GameControllerRumble(controller_, motor, motor, RUMBLE_MS) != 0) {
      error = SDL_GetError();
      return 0;
    }
    return 1;
  });
  if (!error.empty()) ww->MMechostr(2, "Joypad StartRumble error: %s", error.c_str());
  return done;
}

void Joypad::StopRumble() {
  zelm::runOnMain([this] {
    std::lock_guard<std::mutex> hold(handleLock_);
    if (connected_ && controller_) SDL_GameControllerRumble(controller_, 0, 0, 0);
    return 0;
  });
}

void Joypad::controllerAdded(int deviceIndex) {
  if (deviceIndex != deviceIndex_) return;
  std::string error;
  zelm::runOnMain([&] {
    SDL_GameController* opened = SDL_GameControllerOpen(deviceIndex);
    if (!opened) error = SDL_GetError();
    SDL_GameController* old;
    {
      std::lock_guard<std::mutex> hold(handleLock_);
      old = controller_;
      controller_ = opened;
      connected_ = true;
    }
    // The poll thread reads the handle only under the lock: the old one is no longer in its hands.
    if (old) SDL_GameControllerClose(old);
    return 0;
  });
  if (!error.empty()) ww->MMechostr(2, "Joypad Unable to open game controller: %s", error.c_str());
}

void Joypad::controllerRemoved(SDL_JoystickID instance) {
  zelm::runOnMain([&] {
    SDL_GameController* gone = SDL_GameControllerFromInstanceID(instance);
    {
      std::lock_guard<std::mutex> hold(handleLock_);
      if (!gone || gone != controller_) return 0;
      controller_ = nullptr;
      connected_ = false;
    }
    SDL_GameControllerClose(gone);
    return 0;
  });
}

void Joypad::handleEvent(const SDL_Event& event) {
  if (event.type != SDL_CONTROLLERDEVICEADDED && event.type != SDL_CONTROLLERDEVICEREMOVED) return;
  std::set<Joypad*> visited;
  {
    std::lock_guard<std::mutex> hold(joypadsLock);
    visited = joypads;
  }
  for (Joypad* joypad : visited) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
      joypad->controllerAdded(event.cdevice.which);
    } else {
      joypad->controllerRemoved(event.cdevice.which);
    }
  }
}
