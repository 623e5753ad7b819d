// The frame loop (SRoot::Update): windows kept in step with their native windows, the scenes'
// steps around one OGRE frame, and the viewports and scenes deleted during the frame deleted after
// it, entities' deferred loads before it. The main-loop hook calls it once per VM cycle.
#include <utility>
#include <vector>

#include <algorithm>

#include "KQ7Entity.h"
#include "KQ7MainThread.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"
#include "OgreBridge.h"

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
  runEntityLoads();
  forEachScene([](SScene* scene) { scene->PreUpdate(); });
  // A callback that destroyed a buffer, or ended the machine, took the buffer's native window with
  // it: drawing this frame would draw into a window the X server no longer has.
  const bool windowLost = std::any_of(windows.begin(), windows.end(),
                                      [this](const auto& entry) { return !renderWindows.count(entry.first); });
  bool result = false;
  if (!windowLost) {
    rendering = true;
    try {
      result = ogreRoot->renderOneFrame();
    } catch (const Ogre::Exception& e) {
      Ogre::LogManager::getSingleton().logMessage("An exception has occurred: " + e.getDescription(),
                                                  Ogre::LML_NORMAL);
      result = false;
    }
    rendering = false;
    UseMainContext();
  }
  forEachScene([](SScene* scene) { scene->PostUpdate(); });
  updating = false;
  const auto after = renderWindows;
  for (const auto& entry : after) entry.second->CleanViewports();
  deletePendingScenes();
  return result;
}

void SRoot::UseMainContext() { OgreBridge::UseMainContext(ogreRenderSystem, primaryWindow); }

void SRoot::QueueEntityLoad(SEntity* entity) {
  if (std::find(entityLoads.begin(), entityLoads.end(), entity) == entityLoads.end()) entityLoads.push_back(entity);
}

void SRoot::CancelEntityLoad(SEntity* entity) {
  entityLoads.erase(std::remove(entityLoads.begin(), entityLoads.end(), entity), entityLoads.end());
}

int SRoot::RemoveMeshUser(Ogre::ResourceHandle mesh) {
  auto it = meshUsers.find(mesh);
  if (it == meshUsers.end()) return 0;
  const int left = --it->second.entities;
  if (left <= 0) meshUsers.erase(it);
  return std::max(left, 0);
}

bool SRoot::IsMeshCompleted(const Ogre::Mesh& mesh) const {
  auto it = meshUsers.find(mesh.getHandle());
  return it != meshUsers.end() && it->second.completedState == mesh.getStateCount();
}

void SRoot::SetMeshCompleted(const Ogre::Mesh& mesh) {
  auto it = meshUsers.find(mesh.getHandle());
  if (it != meshUsers.end()) it->second.completedState = mesh.getStateCount();
}

// Each entity leaves the queue before its load runs, so that a failed load is not tried again.
void SRoot::runEntityLoads() {
  while (!entityLoads.empty()) {
    SEntity* entity = entityLoads.front();
    entityLoads.erase(entityLoads.begin());
    try {
      entity->RunDeferredLoad();
    } catch (const Ogre::Exception& e) {
      ww->MMechostr(16, "SEntity: %s could not be loaded: %s\n", entity->GetName().c_str(), e.getDescription().c_str());
    }
  }
}

}  // namespace KQ7
