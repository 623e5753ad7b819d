// The sky kit's moon (SkyX::MoonManager): one billboard on the dome in the moon's direction, drawn
// with the shared material "SkyX_Moon"; its phase and the sun's direction are its own billboard
// set's custom parameters, so skies of different scenes share the material without a quarrel.
#pragma once

#include <OgreBillboardSet.h>
#include <OgreCamera.h>
#include <OgreSceneNode.h>

namespace SkyX {

class SkyX;

class MoonManager {
 public:
  static const char* const MATERIAL;
  static const char* const TEXTURE;

  explicit MoonManager(SkyX* skyx) : skyx(skyx) {}
  ~MoonManager() { remove(); }

  void create();
  void remove();

  Ogre::BillboardSet* getMoonBillboard() const { return billboards; }
  Ogre::SceneNode* getMoonSceneNode() const { return node; }
  // The billboard's size as a fraction of the dome's radius.
  void setMoonSize(const float& size);
  float getMoonSize() const { return moonSize; }
  // Places the billboard for the camera and hands the phase and the sun to its program.
  void updateMoon(const Ogre::Camera* camera);

 private:
  static void ensureMaterial();

  SkyX* skyx;
  float moonSize = 0.195f;
  Ogre::BillboardSet* billboards = nullptr;
  Ogre::SceneNode* node = nullptr;
};

}  // namespace SkyX
