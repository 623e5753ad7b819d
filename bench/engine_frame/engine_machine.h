// The machine the engine benchmarks boot on their rendering thread: the kernel with the engine
// plugin, its log on stderr with only errors echoed.
#pragma once

#include <cstdio>

#include "KQ7Root.h"
#include "frame_timing.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "paths.h"
#include "plugin_loader.h"
#include "plugin_requests.h"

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
