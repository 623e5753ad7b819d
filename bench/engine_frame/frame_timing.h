// What both frame benchmarks share: the arrangement (SDL on the main thread, rendering on a second
// thread that the main thread serves), the frame counts and the timing of batches.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FrameCounts {
  int warmUp = 30, batches = 5, frames = 300;
  bool child = false;  // print only the median, for the program that runs this one
};

inline FrameCounts parseCounts(int argc, char** argv) {
  FrameCounts c;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--smoke")) c = {2, 1, 10, c.child};
    if (!strcmp(argv[i], "--child")) c.child = true;
    if (!strcmp(argv[i], "--frames") && i + 1 < argc) c.frames = std::max(1, atoi(argv[++i]));
  }
  return c;
}

// The folder given by --pictures DIR, empty without one.
inline std::string picturesDir(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i++) {
    if (!strcmp(argv[i], "--pictures")) return argv[i + 1];
  }
  return "";
}

// The middle value (the upper of the two middle ones for an even count); -1 for none.
inline double medianOf(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median of the batches' milliseconds per frame.
inline double medianFrameMs(const FrameCounts& c, const std::function<void()>& frame) {
  for (int i = 0; i < c.warmUp; i++) frame();
  std::vector<double> ms;
  for (int b = 0; b < c.batches; b++) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < c.frames; i++) frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                 c.frames);
  }
  return medianOf(ms);
}

// One figure a peer timed: `what` is empty for a peer that times one thing.
struct PeerFigure {
  std::string what;
  double value;
  const char* unit = "ms per frame";
};

// A peer's answer: the bare figures on one line for the benchmark that runs it as a child, else a
// line for each saying what it timed.
inline void printPeerFigures(const FrameCounts& counts, const char* peer, const std::vector<PeerFigure>& figures) {
  for (const PeerFigure& f : figures) {
    if (counts.child) {
      printf("%.3f ", f.value);
    } else if (f.what.empty()) {
      printf("%s: %.3f %s\n", peer, f.value, f.unit);
    } else {
      printf("%s, %s: %.3f %s\n", peer, f.what.c_str(), f.value, f.unit);
    }
  }
  if (counts.child) printf("\n");
}

// Work for the main thread, posted by the rendering thread.
class MainThreadWork {
 public:
  int run(const std::function<int()>& work) {
    if (std::this_thread::get_id() == main_) return work();
    std::packaged_task<int()> task(work);
    std::future<int> result = task.get_future();
    {
      std::lock_guard<std::mutex> hold(lock_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_all();
    return result.get();
  }
  // Serves the work until `done` is ready.
  void serve(std::future<void>& done) {
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      std::deque<std::packaged_task<int()>> now;
      {
        std::unique_lock<std::mutex> hold(lock_);
        ready_.wait_for(hold, std::chrono::milliseconds(2), [this] { return !tasks_.empty(); });
        now.swap(tasks_);
      }
      for (auto& t : now) t();
      SDL_PumpEvents();
    }
    done.get();
  }

 private:
  std::thread::id main_ = std::this_thread::get_id();
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<std::packaged_task<int()>> tasks_;
};

inline SDL_Window* makeBenchWindow() {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
  SDL_Window* w = SDL_CreateWindow("engine frame", 0, 0, 640, 480, SDL_WINDOW_SHOWN);
  for (int i = 0; w && i < 20; i++) {
    SDL_PumpEvents();
    SDL_Delay(5);
  }
  return w;
}

// The directory of the running program, where ogre_redist/ is linked.
inline std::string programDir() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string p(path);
  return p.substr(0, p.find_last_of('/'));
}
