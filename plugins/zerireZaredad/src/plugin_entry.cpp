// The four entry points the kernel's plugin loader calls for the key "zerirezaredad", and the table
// of toolkit loaders the load entry walks.
#include <opencv2/core/utility.hpp>

#include "ar_manager.h"
#include "bt_guard.h"
#include "camera_input.h"
#include "entry_points.h"
#include "media_natives.h"
#include "media_player.h"
#include "toolkits.h"

const ToolkitLoader toolkitLoaders[] = {
    {"MathToolkit", LoadMathToolkit},
    {"ZerireZaredad", LoadZerireZareDad},
    {"CaptureToolkit", LoadCaptureToolkit},
    {"ArToolkit", LoadArToolkit},
    {"MlToolkit", LoadMlToolkit},
    {"MediaPlayerToolkit", LoadMediaPlayerToolkit},
};
const size_t toolkitLoaderCount = sizeof toolkitLoaders / sizeof toolkitLoaders[0];

void logToolkitLoading(const char* title) { ww->MMechostr(16, " > Loading %s\n", title); }

void logToolkitLoaded() { ww->MMechostr(16, " > Successfully Loaded\n\n"); }

int ZelmZerireZaredadLoadPlugin(Mmachine* m, CBmachine* table) {
  zelm::keepKernel(m, table);
  // A toolkit that fails has logged why; the others load all the same.
  for (size_t i = 0; i < toolkitLoaderCount; i++) {
    bt::guardCall(toolkitLoaders[i].title, 0, [&] { return toolkitLoaders[i].load(m); });
  }
  return 0;
}

int ZelmZerireZaredadUnloadPlugin() {
  return bt::guardCall("ZelmZerireZaredadUnloadPlugin", 0, [] {
    // The machine is closed: OpenCV's loops run on this thread from now on, and nothing calls it.
    cv::setNumThreads(1);
    int k = UnloadArToolkit();
    UnloadMediaPlayerToolkit();
    return k;
  });
}

// Cameras, media players and the AR manager pause and resume themselves through these hooks, each
// step guarded on its own. The kernel records the hooks and never calls them; the machine is not
// touched.
int ZelmZerireZaredadPauseWindowPlugin(Mmachine*) {
  ww->MMechostr(1, "BT : Pause plugin -> pause cameras\n");
  bt::guardCall("SetCameraInputsState", 0, [] {
    ICameraInput::SetCameraInputsState(false);
    return 0;
  });
  bt::guardCall("SetGlobalPause", 0, [] {
    MediaPlayer::SetGlobalPause(true);
    return 0;
  });
  bt::guardCall("ArManager::Pause", 0, [] {
    if (ArManager* ar = ArManager::Existing()) ar->Pause();
    return 0;
  });
  return 0;
}

int ZelmZerireZaredadResumeWindowPlugin(Mmachine*) {
  ww->MMechostr(1, "BT : Resume plugin -> resume cameras\n");
  bt::guardCall("SetCameraInputsState", 0, [] {
    ICameraInput::SetCameraInputsState(true);
    return 0;
  });
  bt::guardCall("SetGlobalPause", 0, [] {
    MediaPlayer::SetGlobalPause(false);
    return 0;
  });
  bt::guardCall("ArManager::Resume", 0, [] {
    if (ArManager* ar = ArManager::Existing()) ar->Resume();
    return 0;
  });
  return 0;
}
