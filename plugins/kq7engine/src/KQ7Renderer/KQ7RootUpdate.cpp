// The frame loop (SRoot::Update): windows kept in step with their native windows, the scenes'
// steps around one OGRE frame, and the viewports and scenes deleted during the frame deleted after
// it. The main-loop hook calls it once per VM cycle.
#include <utility>
#include <vector>

#include "KQ7MainThread.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Window.h"

namespace KQ7 {

bool SRoot::Update() {
  drainForeignLogLines();
  if (renderWindows.empty() || paused) return false;
  updating = true;
  // One main-thread call per frame for the sizes of all native windows.
  const auto windows = renderWindows;
  std::vector<std::pair<SWindow*, SDL_Window*>> natives;
  for (const auto& entry : windows) {
    natives.emplace_back(entry.second, static_cast<SDL_Window*>(const_cast<void*>(entry.second->GetWindowHandle())));
  }
  std::vector<std::pair<int, int>> sizes(natives.size(), {-1, -1});
  RunOnMain([&] {
    for (size_t i = 0; i < natives.size(); i++) {
      if (natives[i].second) SDL_GetWindowSize(natives[i].second, &sizes[i].first, &sizes[i].second);
    }
    return 0;
  });
  for (size_t i = 0; i < natives.size(); i++) {
    SWindow* window = natives[i].first;
    const bool known = sizes[i].first >= 0;
    if (known && (sizes[i].first != window->GetWidth() || sizes[i].second != window->GetHeight())) {
      window->SetSizeDirty();
    }
    if (window->GetSizeDirty()) window->WindowMovedOrResized();
  }
  forEachScene([](SScene* scene) { scene->PreUpdate(); });
  rendering = true;
  bool result = false;
  try {
    result = ogreRoot->renderOneFrame();
  } catch (const Ogre::Exception& e) {
    Ogre::LogManager::getSingleton().logMessage("An exception has occurred: " + e.getDescription(), Ogre::LML_NORMAL);
    result = false;
  }
  rendering = false;
  forEachScene([](SScene* scene) { scene->PostUpdate(); });
  updating = false;
  const auto after = renderWindows;
  for (const auto& entry : after) entry.second->CleanViewports();
  deletePendingScenes();
  return result;
}

}  // namespace KQ7
