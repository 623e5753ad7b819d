// A scene's environment (KQ7::SEnvironment: sky, sun, moon and water, and the viewports they draw
// into), its sky lights (KQ7::SSkyLight) and its terrains (KQ7::STerrain). The scene makes and
// deletes them. Sky, water and terrain pages arrive with the engine's environment subsystem: for
// now the environment keeps its viewports and has no sun or moon, and a terrain keeps its light.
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

class STerrain : public SData {
 public:
  STerrain(SScene* scene, const std::string& name) : SData(name), scene(scene) {}
  virtual ~STerrain();

  SScene* GetParentScene() const { return scene; }
  // Keeps the colours as the terrain's composite-map colours; the direction is not used.
  void UpdateLight(Ogre::ColourValue ambient, Ogre::ColourValue diffuse, Ogre::Vector3 direction);
  const Ogre::ColourValue& GetCompositeMapAmbient() const { return ambient; }
  const Ogre::ColourValue& GetCompositeMapDiffuse() const { return diffuse; }

 private:
  SScene* scene;
  Ogre::ColourValue ambient = Ogre::ColourValue::Black;
  Ogre::ColourValue diffuse = Ogre::ColourValue::White;
};

}  // namespace KQ7
