// The joypad tests' fixture: the machine runs on the service's real VM thread while the test thread
// plays the program's main thread (it pumps SDL, posts SDL's events to the VM thread's window-event
// hooks and serves the main-thread calls), and SDL's virtual controllers stand in for game pads.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/post.hpp>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plugin_fixture.h"
#include "service.h"

// A virtual game controller, plugged and driven from the test (main) thread. Its rumble callback
// records what SDL asked of the motors, or refuses.
class VirtualPad {
 public:
  ~VirtualPad() { unplug(); }

  // Plugs the controller in; SDL's joystick subsystem must be started. Its device index, or -1.
  int plug() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "zelm test pad";
    desc.userdata = this;
    desc.Rumble = rumble;
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (index_ < 0) return -1;
    joystick_ = SDL_JoystickOpen(index_);
    return joystick_ ? index_ : -1;
  }
  void unplug() {
    if (joystick_) SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    index_ = -1;
  }
  // Applied by SDL's next joystick update (the main thread's next pump).
  void axis(SDL_GameControllerAxis a, int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }
  void button(SDL_GameControllerButton b, bool pressed) { SDL_JoystickSetVirtualButton(joystick_, b, pressed); }
  void releaseAll() {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++) button(static_cast<SDL_GameControllerButton>(b), false);
  }

  std::atomic<bool> refuseRumble{false};
  // Every motor request (low, high) SDL passed on, in order.
  std::vector<std::pair<int, int>> rumbles() {
    std::lock_guard<std::mutex> hold(lock_);
    return rumbles_;
  }

 private:
  static int SDLCALL rumble(void* self, Uint16 low, Uint16 high) {
    auto* pad = static_cast<VirtualPad*>(self);
    if (pad->refuseRumble) return SDL_SetError("the test pad refuses to rumble");
    std::lock_guard<std::mutex> hold(pad->lock_);
    pad->rumbles_.emplace_back(low, high);
    return 0;
  }

  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
  std::mutex lock_;
  std::vector<std::pair<int, int>> rumbles_;
};

class JoypadLiveTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("joypad");
    // The script keeps the number of samples and the last one as it came, and makes it text only
    // when asked: the twelve integers of the stick, hat and trigger values, the length of the
    // button list, then its elements. The callback allocates little, so that it keeps up with the
    // poll thread even when every allocation collects.
    ASSERT_EQ(compile("typeof chn = Chn;;\n"
                      "typeof pad = ObjJoypad;;\n"
                      "var samples = 0;;\n"
                      "typeof last = [[I I] I [I I] I [I I I I] [I I] [I r1]];;\n"
                      "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"
                      "fun listText(l) = if l == nil then \"\" else strcat strcat \" \" itoa hd l listText tl l;;\n"
                      "fun onPad(p, u, left, z, right, zr, hats, trig, buttons) =\n"
                      "  set samples = samples + 1;\n"
                      "  set last = [left z right zr hats trig buttons];\n"
                      "  0;;\n"
                      "fun lastText() =\n"
                      "  if last == nil then \"\" else\n"
                      "  let last -> [left z right zr hats trig buttons] in\n"
                      "  let left -> [lx ly] in let right -> [rx ry] in let hats -> [h0 h1 h2 h3] in\n"
                      "  let trig -> [tl tr] in\n"
                      "  strcat sprintf \"%d %d %d %d %d %d %d %d %d %d %d %d %d\"\n"
                      "    [lx ly z rx ry zr h0 h1 h2 h3 tl tr sizelist buttons] listText buttons;;\n"
                      "fun open(i) = set pad = _OpenJoypadEx chn i @onPad 0; pad;;\n"),
              0)
        << log->text();
    ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
    service = ZelmService::GetInstance();
    service->Start();
  }

  void TearDown() override {
    if (service) {
      if (service->IsStarted()) vm([this] { return evaluate("_killchannel chn"); });
      service->Stop();
      // Events still queued for the hooks would reach the next test's Joypads: they run here,
      // where no Joypad is left.
      service->GetWindowEventQueue().restart();
      service->GetWindowEventQueue().poll();
    }
    pad.unplug();
    PluginTest::TearDown();
  }

  // One pass of the main thread: SDL's queue drained to the VM thread (each event a copy the
  // service frees once the hooks have read it, as the program's main loop hands them over), then
  // the main-thread calls.
  void serveMain() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) service->PostWindowEvent(new SDL_Event(e));
    service->PollMainThreadService();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void serveFor(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) serveMain();
  }

  // Runs `work` on the VM thread, under its lock, serving the main thread meanwhile.
  template <typename Work>
  auto vm(Work work) -> decltype(work()) {
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto done = task.get_future();
    boost::asio::post(service->GetEventQueue(), [&task] { task(); });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      // The task refers to this frame: a VM thread that never takes it leaves no way to go on.
      if (std::chrono::steady_clock::now() > end) {
        fprintf(stderr, "the VM thread took no work for 30 s\n");
        std::abort();
      }
      serveMain();
    }
    return done.get();
  }

  // Evaluates on the VM thread: the value as an integer, -999999 for anything else.
  int vmInt(const std::string& expression) {
    return vm([&] {
      if (evaluate(expression) != 1 || (result() & 1)) return -999999;
      return resultInt();
    });
  }
  std::string vmString(const std::string& expression) {
    return vm([&] { return evaluate(expression) == 1 ? resultString() : std::string("<failed>"); });
  }

  // The last sample the callback saw, as integers (empty before the first).
  std::vector<int> lastSample() {
    std::istringstream text(vmString("lastText"));
    std::vector<int> values;
    for (int v; text >> v;) values.push_back(v);
    return values;
  }

  // Waits, for at most `ms`, until `condition` holds of the last sample; the last sample then.
  template <typename Condition>
  std::vector<int> waitSample(Condition condition, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::vector<int> sample = lastSample();
    while (!condition(sample) && std::chrono::steady_clock::now() < end) {
      serveFor(5);
      sample = lastSample();
    }
    return sample;
  }

  bool waitSamplesAbove(int count, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (vmInt("samples") <= count && std::chrono::steady_clock::now() < end) serveFor(5);
    return vmInt("samples") > count;
  }

  // Waits until no sample has come for 150 ms; false when they kept coming for `ms`.
  bool waitSamplesStop(int ms = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int before = vmInt("samples");
    while (std::chrono::steady_clock::now() < end) {
      serveFor(150);
      int now = vmInt("samples");
      if (now == before) return true;
      before = now;
    }
    return false;
  }

  ZelmService* service = nullptr;
  VirtualPad pad;
};
