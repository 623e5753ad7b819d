// The engine beside the real 2D plugin, in the program's own arrangement: this thread is the main
// thread and serves the service's main-thread queue, the service's VM thread boots both plugins,
// runs a script that opens a window with _CRwindow, and the engine makes its render window inside
// that window from the window's record.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <future>

#include <boost/asio/post.hpp>

#include "KQ7Root.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"
#include "bench_scene.h"
#include "environments.h"
#include "frame_compare.h"
#include "lib2d/window_record.h"
#include "machine_setup.h"
#include "package_loader.h"
#include "paths.h"
#include "plugin_loader.h"
#include "plugin_requests.h"
#include "service.h"
#include "service_hooks.h"
#include "testsupport/machine_fixture.h"
#include "variables.h"
#include "vm/interpreter.h"
#include "zelm_main.h"

namespace {

void bootBothPlugins() {
  requestedPlugins.clear();
  loadedPlugins.clear();
  SCiniDLLs();
  SCregistStaticPlugin("vuviz2a24");
  SCregistStaticPlugin("kq7engine");
  if (SCinit(&mzelm, 0x40000) == 0) mm = &mzelm;
}

class In2DWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kq7home.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    home_ = name;
    std::filesystem::create_directories(home_ + "/Documents");
    setenv("HOME", home_.c_str(), 1);
    const std::string exec = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    snprintf(execpath, sizeof execpath, "%s", exec.c_str());
    snprintf(mydcmtspath, sizeof mydcmtspath, "%s/Documents", home_.c_str());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    service_ = ZelmService::GetInstance();
    zelmVmSteps = {};
    zelmVmSteps.load = bootBothPlugins;
    zelmVmSteps.closeMachine = CloseMachine;
    zelmVmSteps.freePlugins = SCfreeDLLs;
    service_->Start();
    serveUntil([this] { return service_->IsUpdated(); });
  }
  void TearDown() override {
    service_->Stop();
    ZelmService::Kill();
    zelmVmSteps = {};
    requestedPlugins.clear();
    loadedPlugins.clear();
    std::filesystem::remove_all(home_);
  }

  // Serves the main thread (the service's queue and SDL's events) until the condition holds, for at
  // most 30 s; the condition's last answer.
  bool serveUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition() && std::chrono::steady_clock::now() < end) {
      service_->PollMainThreadService();
      // The program's main loop: SDL's events go to the VM thread's window-event hooks.
      SDL_Event e;
      while (SDL_PollEvent(&e)) service_->PostWindowEvent(new SDL_Event(e));
      SDL_Delay(2);
    }
    return condition();
  }
  // Runs `work` on the VM thread between two cycles, serving the main thread meanwhile.
  void onVm(const std::function<void()>& work) {
    auto task = std::make_shared<std::packaged_task<void()>>(work);
    std::future<void> done = task->get_future();
    boost::asio::post(service_->GetEventQueue(), [task] { (*task)(); });
    ASSERT_TRUE(serveUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    done.get();
  }
  // VM thread: compiles `package` in the system environment and runs its function `main`; its value
  // (valid until the next allocation), NIL when it failed.
  int32_t run(const std::string& package) {
    Mmachine* m = &mzelm;
    if (MMpush(m, MMgetglobal(m, GLOBAL_SYSTEM_ENV))) return NIL;
    if (VRK_PKloaderS(m, package.c_str(), "in_2d_window.pkg")) return NIL;
    const int32_t record = Msearchinpak(m, MMget(m, 0), "main");
    if (record < 0 || MMpush(m, MMfetch(m, record, VAR_VALUE))) return NIL;
    return Minterpreter(m) == 1 ? MMget(m, 0) : NIL;
  }

  LogCapture log;
  ZelmService* service_ = nullptr;
  std::string home_;
};

TEST_F(In2DWindowTest, TheRenderWindowOpensInsideTheScriptsWindow) {
  void* sdl = nullptr;
  uintptr_t x11 = 0;
  KQ7::SWindow* window = nullptr;
  intptr_t handle = 0;  // the 2D window object's handle
  BenchScene scene;
  onVm([&] {
    ASSERT_TRUE(loadedPlugins.count("vuviz2a24") && loadedPlugins.count("kq7engine")) << log.text();
    ASSERT_NE(KQ7::SRoot::getSingletonPtr(), nullptr) << log.text();
    Mmachine* m = &mzelm;
    const int32_t win = run(
        "typeof win = ObjWin;;\n"
        "fun onSize(w, u, x, y) = 0;;\n"
        "fun main() =\n"
        "  set win = _CRwindow _openchannel nil \"\" nil nil 0 0 160 120 0 \"engine\";\n"
        "  _CBwinSize win @onSize 0; win;;\n");
    const int32_t block = lib2d::windowRecordBlock(m, win);
    ASSERT_GE(block, 0) << log.text();
    const int32_t* record = lib2d::windowRecord(m, block);
    sdl = lib2d::readRecordPointer(record, lib2d::WINREC_SDL_WINDOW);
    x11 = lib2d::readRecordX11Window(record);
    ASSERT_NE(sdl, nullptr);
    // The engine names the 2D window by the handle of its object, as the 2D plugin's events do.
    handle = reinterpret_cast<intptr_t>(lib2d::readRecordPointer(record, lib2d::WINREC_WINDOW));
    void* native = nullptr;
    int width = 0, height = 0;
    ASSERT_TRUE(KQ7::ReadWindowRecord(m, handle, native, width, height)) << log.text();
    EXPECT_EQ(native, sdl);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    window = root.CreateRenderWindow(native, "ZELM_buffer", width, height, "default");
    ASSERT_NE(window, nullptr) << log.text();
    scene = buildBenchScene(*root.GetOgreRootPointer(), *window->GetOgreRenderWindowPointer());
  });
  ASSERT_NE(window, nullptr);
  EXPECT_NE(log.text().find("SWindow Creating X11 window\n"), std::string::npos) << log.text();
  // The VM thread's cycles render through the engine's main-loop hook.
  for (int i = 0; i < 5; i++) onVm([] {});
  ASSERT_NE(x11, 0u);
  const std::string picture = ::testing::TempDir() + "e01_script_window.png";
  ASSERT_TRUE(captureWindow(x11, picture));
  EXPECT_TRUE(framesMatch(picture, std::string(KQ7_TEST_FRAMES) + "/e01_inside_2d_window.png"));
  onVm([&] {
    Ogre::RenderWindow* w = window->GetOgreRenderWindowPointer();
    std::vector<unsigned char> pixels(static_cast<size_t>(w->getWidth()) * w->getHeight() * 4);
    Ogre::PixelBox box(w->getWidth(), w->getHeight(), 1, Ogre::PF_A8B8G8R8, pixels.data());
    w->copyContentsToMemory(Ogre::Box(0, 0, w->getWidth(), w->getHeight()), box, Ogre::RenderTarget::FB_AUTO);
    EXPECT_EQ(pixels[0], 51);
    // The green of the clear colour, 0.3 of 255, lies halfway between 76 and 77: Mesa's software
    // renderer takes 76 in the x86-64 build and 77 in the i386 one.
    EXPECT_NEAR(pixels[1], 76.5, 0.5);
    EXPECT_EQ(pixels[2], 102);
  });
  // The 2D window is resized from outside, as a user or window manager does (SDL reports its own
  // resizes as a size change only); the size event reaches the 2D plugin on the VM thread, which
  // keeps the size in the record and tells the engine, and the render window takes the new size.
  const std::string resize = "xdotool windowsize " + std::to_string(x11) + " 200 150";
  ASSERT_EQ(std::system(resize.c_str()), 0);
  EXPECT_TRUE(serveUntil([&] {
    bool fitted = false;
    onVm([&] {
      void* native = nullptr;
      int width = 0, height = 0;
      fitted = KQ7::ReadWindowRecord(&mzelm, handle, native, width, height) &&
               width == 200 && height == 150;
      fitted = fitted && window->GetWidth() == 200 && window->GetHeight() == 150 && !window->GetSizeDirty();
    });
    return fitted;
  })) << log.text();
  onVm([&] {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    destroyBenchScene(*root.GetOgreRootPointer(), *window->GetOgreRenderWindowPointer(), scene);
    root.DeleteRenderWindow(window);
  });
}

}  // namespace
