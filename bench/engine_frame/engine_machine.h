// The machine the engine benchmarks boot on their rendering thread: the kernel with the engine
// plugin, its log on stderr with only errors echoed.
#pragma once

#include <cstdio>

#include "KQ7MainThread.h"
#include "KQ7Root.h"
#include "frame_timing.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "paths.h"
#include "plugin_loader.h"
#include "plugin_requests.h"
#include "service.h"

// False when the machine or the engine's root did not start.
inline bool bootEngineMachine() {
  flaglog = 1;
  flog = stderr;
  MaskEcho = 0x4;
  snprintf(execpath, sizeof execpath, "%s", programDir().c_str());
  SCiniDLLs();
  SCregistStaticPlugin("kq7engine");
  if (SCinit(&mzelm, 0x100000) || !KQ7::SRoot::getSingletonPtr()) return false;
  mm = &mzelm;
  return true;
}

// The arrangement of the engine's benchmarks: an SDL window on the main thread, which serves the
// engine's main-thread work, and `work` on a rendering thread once the machine has booted, given
// the window to draw into. False, with its line, when the window or the machine did not start.
inline bool runOnEngineThread(const std::function<void(SDL_Window*)>& work) {
  ZelmService::GetInstance();
  SDL_Window* sdl = makeBenchWindow();
  if (!sdl) {
    fprintf(stderr, "no SDL window: %s\n", SDL_GetError());
    return false;
  }
  MainThreadWork main;
  KQ7::SetMainThreadCarrier([&main](const std::function<int()>& task) { return main.run(task); });
  bool booted = false;
  std::future<void> finished = std::async(std::launch::async, [&] {
    booted = bootEngineMachine();
    if (!booted) return;
    work(sdl);
    SCfreeDLLs(&mzelm);
  });
  main.serve(finished);
  KQ7::SetMainThreadCarrier(nullptr);
  SDL_DestroyWindow(sdl);
  SDL_Quit();
  if (!booted) fprintf(stderr, "the engine's machine did not start\n");
  return booted;
}
