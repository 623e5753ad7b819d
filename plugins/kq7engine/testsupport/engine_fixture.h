// The arrangement of the engine's rendering tests: this (main) thread owns SDL and serves the
// engine's main-thread calls, a second thread plays the VM thread for the whole test (OGRE's GL
// context lives there), and the plugin is booted on it. Frames are read back from render windows
// and compared with references in testdata/frames.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "KQ7Root.h"
#include "KQ7Window.h"
#include "frame_compare.h"
#include "plugin_fixture.h"

// Work handed from one thread to another, run in order by the thread that serves it.
class TaskQueue {
 public:
  std::future<void> push(std::function<void()> work);
  // Runs what is queued, waiting up to `ms` for the first task; false when nothing ran.
  bool runFor(int ms);

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<std::packaged_task<void()>> tasks_;
};

class EngineTest : public PluginTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `body` on the VM thread and serves main-thread work here until it has finished.
  void onVm(const std::function<void()>& body);
  // Boots the plugin on the VM thread (SetUp does it unless bootInSetUp is false).
  void bootEngine();
  // A shown SDL window made on the main thread; callable from either thread.
  SDL_Window* makeSdlWindow(int width, int height);
  // The X11 window id of an SDL window; 0 off X11.
  static uintptr_t x11WindowOf(SDL_Window* window);
  // The root and a render window inside a new SDL window (VM thread).
  KQ7::SRoot& root() const { return *KQ7::SRoot::getSingletonPtr(); }
  KQ7::SWindow* makeRenderWindow(int width, int height, const std::string& name = "ZELM_buffer",
                                 const std::string& fsaa = "default");
  // Makes the window's buffer VM object and leaves it at the stack's top, where the buffer natives'
  // calls below find it (VM thread).
  void bindBufferObject(KQ7::SWindow* window);
  // The native's result for the buffer at the stack's top (or NIL in its place) and these arguments.
  int32_t callOnBuffer(int (*native)(Mmachine*), std::initializer_list<int32_t> args, bool nilBuffer = false);

  // The folder that stands for the user's files; a vbquser.ini written there is read at boot.
  std::string userFolder() const { return home_ + "/Documents"; }
  void writeUserConfig(const std::string& text);

  // Reads the window back into a PNG file (through the bridge's writer) and compares it with the
  // reference testdata/frames/<name>.png.
  ::testing::AssertionResult frameMatches(KQ7::SWindow* window, const std::string& name);
  // The RGBA pixel at (x, y) of the window's contents.
  std::array<unsigned char, 4> pixelAt(KQ7::SWindow* window, int x, int y);

  // The description of what `f` throws (OGRE's, the engine's or any std::exception's), else
  // "no exception".
  static std::string errorText(const std::function<void()>& f);

  // Whether the machine's log holds the text anywhere.
  bool logged(const std::string& part) const { return log->text().find(part) != std::string::npos; }

  bool bootInSetUp = true;

 private:
  void serveUntil(std::future<void>& done);
  TaskQueue vmTasks_, mainTasks_;
  std::thread vmThread_;
  std::thread::id mainThread_;
  bool stopping_ = false;
  std::string home_;
  std::vector<SDL_Window*> sdlWindows_;
};
