// A scene's environment (KQ7::SEnvironment: sky, sun, moon and water, and the viewports they draw
// into) and its sky lights (KQ7::SSkyLight). The scene makes and deletes them. Sky and water pages
// arrive with the engine's environment subsystem: for now the environment keeps its viewports and
// has no sun or moon.
#pragma once

#include "KQ7Prerequisites.h"

#include <set>
#include <string>

#include "KQ7DataZelm.h"

namespace KQ7 {

class SScene;
class SViewPort;

class SSkyLight {
 public:
  explicit SSkyLight(Ogre::Light* light) : light(light) {}
  Ogre::Light* GetOgreLight() const { return light; }
  void UpdateShadowFarDistance(const float& distance) { light->setShadowFarDistance(distance); }
  void UpdateShadowFarClipDistance(const float& distance);

 private:
  Ogre::Light* light;
};

class SEnvironment : public SData {
 public:
  SEnvironment(SScene* scene, const std::string& name) : SData(name), scene(scene) {}
  virtual ~SEnvironment() = default;

  bool IsRegisteredViewport(SViewPort* viewport) const { return viewports.count(viewport) != 0; }
  // Attaching an attached viewport throws Ogre::ItemIdentityException.
  void RegisterViewport(SViewPort* viewport);
  void UnregisterViewport(SViewPort* viewport) { viewports.erase(viewport); }
  void UpdateCamera(SViewPort*) {}
  void UnregisterCamera(Ogre::Camera*) {}
  SSkyLight* GetSun() const { return nullptr; }
  SSkyLight* GetMoon() const { return nullptr; }
  SScene* GetScene() const { return scene; }

 private:
  SScene* scene;
  std::set<SViewPort*> viewports;
};

}  // namespace KQ7
