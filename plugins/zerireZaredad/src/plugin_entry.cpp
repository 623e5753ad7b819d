// The four entry points the kernel's plugin loader calls for the key "zerirezaredad", and the table
// of toolkit loaders the load entry walks.
#include <opencv2/core/utility.hpp>

#include "ar_manager.h"
#include "bt_guard.h"
#include "camera_input.h"
#include "entry_points.h"
#include "toolkits.h"

const ToolkitLoader toolkitLoaders[] = {
    {"MathToolkit", LoadMathToolkit},
    {"ZerireZaredad", LoadZerireZareDad},
    {"CaptureToolkit", LoadCaptureToolkit},
    {"ArToolkit", LoadArToolkit},
    {"MlToolkit", LoadMlToolkit},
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
    return UnloadArToolkit();
  });
}

// Cameras, media players and the AR manager pause and resume themselves through these hooks once
// their toolkits are loaded. The kernel records the hooks and never calls them; the machine is not
// touched.
int ZelmZerireZaredadPauseWindowPlugin(Mmachine*) {
  ww->MMechostr(1, "BT : Pause plugin -> pause cameras\n");
  ICameraInput::SetCameraInputsState(false);
  if (ArManager* ar = ArManager::Existing()) ar->Pause();
  return 0;
}

int ZelmZerireZaredadResumeWindowPlugin(Mmachine*) {
  ww->MMechostr(1, "BT : Resume plugin -> resume cameras\n");
  ICameraInput::SetCameraInputsState(true);
  if (ArManager* ar = ArManager::Existing()) ar->Resume();
  return 0;
}
