// The engine's test arrangement (see engine_fixture.h).
#include "engine_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <SDL_syswm.h>

#include "KQ7Exception.h"
#include "KQ7MainThread.h"
#include "KQ7VmObjects.h"
#include "paths.h"
#include "plugin_kernel.h"
#include "service.h"

// Runs a test across two threads that hand each other work through a pair of task queues. The main
// thread queues a body for the VM thread, then serves its own queue and SDL events until the
// body's future is ready. Main-thread calls made by the body come back through the carrier
// installed in setup, and block the VM thread until served. Teardown relies on the same exchange,
// so the VM thread is joined before the carrier and the windows go.
std::future<void> TaskQueue::push(std::function<void()> work) {
  std::packaged_task<void()> task(std::move(work));
  std::future<void> done = task.get_future();
  {
    std::lock_guard<std::mutex> hold(lock_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_all();
  return done;
}

bool TaskQueue::runFor(int ms) {
  std::deque<std::packaged_task<void()>> now;
  {
    std::unique_lock<std::mutex> hold(lock_);
    ready_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return !tasks_.empty(); });
    // Takes the whole batch under the lock and runs it after release, so a task can push to this
    // queue without deadlock; what it pushes waits for the next call.
    now.swap(tasks_);
  }
  for (auto& task : now) task();
  return !now.empty();
}

void EngineTest::SetUp() {
  mainThread_ = std::this_thread::get_id();
  ZelmService::GetInstance();
  char name[] = "/tmp/kq7home.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  home_ = name;
  std::filesystem::create_directories(userFolder());
  setenv("HOME", home_.c_str(), 1);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  KQ7::SetMainThreadCarrier([this](const std::function<int()>& work) {
    // Already on the main thread, the work runs directly: queueing it and waiting here would block
    // the one thread that serves the queue.
    if (std::this_thread::get_id() == mainThread_) return work();
    int result = 0;
    // Capturing locals by reference holds because the wait keeps this frame alive until the task
    // has run.
    mainTasks_.push([&] { result = work(); }).wait();
    return result;
  });
  vmThread_ = std::thread([this] {
    while (!stopping_) vmTasks_.runFor(20);
  });
  if (bootInSetUp) bootEngine();
}

void EngineTest::TearDown() {
  onVm([this] { PluginTest::TearDown(); });
  // The flag is set by a task on the VM thread, the same thread that reads it in its loop, so it
  // needs no atomic.
  vmTasks_.push([this] { stopping_ = true; });
  vmThread_.join();
  KQ7::SetMainThreadCarrier(nullptr);
  for (SDL_Window* w : sdlWindows_) SDL_DestroyWindow(w);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::filesystem::remove_all(home_);
}

// Waiting on the future alone would deadlock as soon as the body asked for main-thread work. The
// final get rethrows on this thread whatever the body threw.
void EngineTest::serveUntil(std::future<void>& done) {
  while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    mainTasks_.runFor(2);
    SDL_PumpEvents();
  }
  done.get();
}

void EngineTest::onVm(const std::function<void()>& body) {
  std::future<void> done = vmTasks_.push(body);
  serveUntil(done);
}

void EngineTest::bootEngine() {
  onVm([this] {
    // The engine's archives and files sit beside the test program, the user's files in the home.
    const std::string exec = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    snprintf(execpath, sizeof execpath, "%s", exec.c_str());
    snprintf(mydcmtspath, sizeof mydcmtspath, "%s", userFolder().c_str());
    boot("kq7engine");
  });
}

SDL_Window* EngineTest::makeSdlWindow(int width, int height) {
  SDL_Window* window = nullptr;
  // Runs directly or through the carrier, depending on the calling thread. The loop gives the
  // server about 100 ms (20 rounds of 5 ms).
  KQ7::RunOnMain([&] {
    window = SDL_CreateWindow("kq7 test", 0, 0, width, height, SDL_WINDOW_SHOWN);
    if (window) sdlWindows_.push_back(window);
    // Let the server map it before OGRE puts a child in it.
    for (int i = 0; i < 20; i++) {
      SDL_PumpEvents();
      SDL_Delay(5);
    }
    return 0;
  });
  return window;
}

uintptr_t EngineTest::x11WindowOf(SDL_Window* window) {
  uintptr_t id = 0;
  KQ7::RunOnMain([&] {
    SDL_SysWMinfo info;
    // SDL checks this version before filling the struct, so it must be set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) id = info.info.x11.window;
    return 0;
  });
  return id;
}

KQ7::SWindow* EngineTest::makeRenderWindow(int width, int height, const std::string& name, const std::string& fsaa) {
  SDL_Window* sdl = makeSdlWindow(width, height);
  EXPECT_NE(sdl, nullptr) << SDL_GetError();
  return root().CreateRenderWindow(sdl, name, width, height, fsaa);
}

void EngineTest::writeUserConfig(const std::string& text) { std::ofstream(userFolder() + "/vbquser.ini") << text; }

void EngineTest::bindBufferObject(KQ7::SWindow* window) {
  ASSERT_EQ(ww->MMpush(m, NIL), 0);
  ASSERT_EQ(zelm::pushPointer(m, window), 0);
  ASSERT_EQ(ww->OBJcreate(m, KQ7::KQ7BUFFER, reinterpret_cast<intptr_t>(window), -1, 0), 0);
}

int32_t EngineTest::callOnBuffer(int (*native)(Mmachine*), std::initializer_list<int32_t> args, bool nilBuffer) {
  // The buffer is read from the stack's top before any argument covers it; the arguments then lie
  // above it in order, the last on top.
  EXPECT_EQ(ww->MMpush(m, nilBuffer ? NIL : ww->MMget(m, 0)), 0);
  for (int32_t arg : args) EXPECT_EQ(ww->MMpush(m, arg), 0);
  EXPECT_EQ(native(m), 0);
  return ww->MMpull(m);
}

::testing::AssertionResult EngineTest::frameMatches(KQ7::SWindow* window, const std::string& name) {
  const std::string picture = ::testing::TempDir() + name + ".png";
  window->WriteContentsToFile(picture);
  return framesMatch(picture, std::string(KQ7_TEST_FRAMES) + "/" + name + ".png");
}

std::array<unsigned char, 4> EngineTest::pixelAt(KQ7::SWindow* window, int x, int y) {
  Ogre::RenderWindow* w = window->GetOgreRenderWindowPointer();
  std::vector<unsigned char> pixels(static_cast<size_t>(w->getWidth()) * w->getHeight() * 4);
  Ogre::PixelBox box(w->getWidth(), w->getHeight(), 1, Ogre::PF_A8B8G8R8, pixels.data());
  w->copyContentsToMemory(Ogre::Box(0, 0, w->getWidth(), w->getHeight()), box, Ogre::RenderTarget::FB_AUTO);
  KQ7::SRoot::getSingleton().UseMainContext();
  // Rows are tightly packed at four bytes a pixel: in a window 320 wide, (10, 2) starts at byte (2
  // * 320 + 10) * 4 = 2600. On a little-endian machine the packed format puts red first. The point
  // must lie inside the window.
  const size_t at = (static_cast<size_t>(y) * w->getWidth() + static_cast<size_t>(x)) * 4;
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// OGRE's exception is also a std::exception, so its handler comes before the general one to give
// the bare description instead of the longer what() text.
std::string EngineTest::errorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const Ogre::Exception& e) {
    return e.getDescription();
  } catch (const KQ7::SException& e) {
    return e.GetDescription();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no exception";
}
