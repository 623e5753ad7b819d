// The root's scene registry and what it forwards to every scene (see KQ7Root.h).
#include <OgreOverlaySystem.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

[[noreturn]] void sceneTaken(const std::string& name) {
  OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
              "Can not add Scene named \"" + name + "\", an element with the same name already exist!",
              "SRoot::AddScene");
}

// A frame length fixed for every scene, in microseconds, when ZELM_KQ7_FRAME_TIME holds a whole number
// from 1 to 1,000,000 (0 otherwise): script cases need frames of a known length, as the simulation
// of a wall-clock frame differs from run to run. A bad value is logged once and ignored.
uint64_t fixedFrameTime() {
  static const uint64_t microseconds = [] {
    const char* text = std::getenv("ZELM_KQ7_FRAME_TIME");
    if (!text) return uint64_t{0};
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno || end == text || *end || text[0] < '0' || text[0] > '9' || value < 1 || value > 1000000) {
      ww->MMechostr(2, "ZELM_KQ7_FRAME_TIME : bad value %s\n", text);
      return uint64_t{0};
    }
    return static_cast<uint64_t>(value);
  }();
  return microseconds;
}

}  // namespace

SScene* SRoot::CreateScene(const std::string& name) {
  // OGRE would refuse the scene manager of a taken name with its own words first.
  if (scenes.count(name)) sceneTaken(name);
  // The scene's default group is its own and goes with it: a group of that name made by anyone
  // else ("General" for the empty name) must neither be taken over nor destroyed with the scene.
  if (Ogre::ResourceGroupManager::getSingleton().resourceGroupExists(name + "General")) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Can not add Scene named \"" + name + "\", its resource group \"" + name + "General\" already exist!",
                "SRoot::AddScene");
  }
  // OGRE's octree scene manager exists once the renderer has started, with or without a window.
  if (!renderInitialised) InitRenderer(nullptr);
  auto* scene = new SScene(this, name);
  if (const uint64_t frame = fixedFrameTime()) scene->SetFrameClock([frame](bool) { return frame; });
  try {
    AddScene(scene);
  } catch (...) {
    delete scene;
    throw;
  }
  return scene;
}

void SRoot::AddScene(SScene* scene) {
  const std::string name = scene->GetName();
  if (scenes.count(name)) sceneTaken(name);
  scenes[name] = scene;
  scene->GetOgreScenePointer()->addRenderQueueListener(overlaySystem);
  if (debugEnabled) scene->SetDebugEnable(true);
}

SScene* SRoot::GetScene(const std::string& name) {
  auto it = scenes.find(name);
  return it == scenes.end() ? nullptr : it->second;
}

void SRoot::RemoveScene(const std::string& name) {
  auto it = scenes.find(name);
  if (it == scenes.end()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "Can not remove Scene named \"" + name + "\", element not found!",
                "SRoot::RemoveScene");
  }
  scenes.erase(it);
}

void SRoot::RemoveScene(SScene* scene) {
  scene->GetOgreScenePointer()->removeRenderQueueListener(overlaySystem);
  RemoveScene(scene->GetName());
}

void SRoot::DeleteScene(SScene* scene) {
  RemoveScene(scene);
  ClearSceneManagerPassMaps();
  if (updating) {
    scene->MarkDeleted();
    scenesToDelete.push_back(scene);
    return;
  }
  delete scene;
}

void SRoot::deletePendingScenes() {
  std::vector<SScene*> pending;
  pending.swap(scenesToDelete);
  for (SScene* scene : pending) delete scene;
}

void SRoot::forEachScene(const std::function<void(SScene*)>& step) {
  const auto copy = scenes;
  for (const auto& entry : copy) {
    auto it = scenes.find(entry.first);
    if (it != scenes.end() && it->second == entry.second) step(entry.second);
  }
}

void SRoot::RegisterViewport(SViewPort* viewport) {
  forEachScene([&](SScene* scene) { scene->RegisterViewport(viewport); });
}

void SRoot::UnregisterViewport(SViewPort* viewport) {
  forEachScene([&](SScene* scene) { scene->UnregisterViewport(viewport); });
}

void SRoot::UpdateCamera(SViewPort* viewport) {
  forEachScene([&](SScene* scene) { scene->UpdateCamera(viewport); });
}

void SRoot::SetDebugEnable(const bool& enable) {
  debugEnabled = enable;
  forEachScene([&](SScene* scene) { scene->SetDebugEnable(enable); });
}

void SRoot::SetDebugDisplay(const int& colour, const int& x, const int& y, const int& width, const int& height,
                            const int& charHeight) {
  forEachScene([&](SScene* scene) { scene->SetDebugDisplay(colour, x, y, width, height, charHeight); });
}

void SRoot::SetDebugText(const std::string& text) {
  forEachScene([&](SScene* scene) { scene->SetDebugText(text); });
}

}  // namespace KQ7
