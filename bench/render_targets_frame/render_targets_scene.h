// What both sides of the render targets benchmark share beyond the live maps' scene: the kinds of
// frame, the render texture's size and the second camera whose view it holds, shown by a screen
// behind the spheres where the live maps' mirror stands.
#pragma once

#include <Ogre.h>

#include <string>

const int RENDER_TARGETS_MODE_COUNT = 2;
const char* const RENDER_TARGETS_MODES[RENDER_TARGETS_MODE_COUNT] = {"spheres", "render targets"};

// The render texture's edge; the cube map keeps the live maps' MAP_SIZE (256).
const unsigned int SCREEN_SIZE = 512;
// The second camera looks at the spheres from the right, at the origin.
const Ogre::Vector3 INSET_POSITION(3, 0, 4);

// The screen's material: an unlit pass whose one unit starts over a 2 x 2 texture.
inline Ogre::MaterialPtr screenMaterial(const std::string& name) {
  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setLightingEnabled(false);
  pass->createTextureUnitState()->setTexture(Ogre::TextureManager::getSingleton().createManual(
      name + "/start", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA));
  return material;
}
