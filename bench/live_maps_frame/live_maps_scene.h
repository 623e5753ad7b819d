// What both sides of the live maps benchmark share: the kinds of frame, where the chrome ball of the
// cube map and the mirror wall of the reflection map stand in the benchmark's scene of 100 spheres,
// their textures' size and the materials that show the maps.
#pragma once

#include <Ogre.h>

#include <string>

const int LIVE_MAPS_MODE_COUNT = 3;
const char* const LIVE_MAPS_MODES[LIVE_MAPS_MODE_COUNT] = {"spheres", "cube map", "reflection map"};

// The edge of the cube map's faces and of the reflection map, as the engine makes them by default.
const unsigned int MAP_SIZE = 256;
// Their texels, as the engine picks them for a map without alpha on this render system (GL_RGB8).
const Ogre::PixelFormat MAP_FORMAT = Ogre::PF_R8G8B8;
// A prefab sphere (radius 50) shrunk to 0.3, between the spheres and the camera.
const Ogre::Vector3 BALL_POSITION(0, 0, 1.5f);
const float BALL_SCALE = 0.006f;
// A prefab plane (200 x 200, facing +Z) of side 10 behind the spheres, facing the camera.
const Ogre::Vector3 MIRROR_POSITION(0, 0, -1);
const float MIRROR_SCALE = 0.05f;

// The turn that makes a node's XZ plane, the engine's reflection plane, the mirror's.
inline Ogre::Quaternion mirrorOrientation() { return Ogre::Vector3::UNIT_Y.getRotationTo(Ogre::Vector3::UNIT_Z); }

// A unit named for the role it plays on an unlit grey pass, over a 2 x 2 texture of the kind it
// shows (a cube for the ball), so that the programs made for it already sample that kind; the
// ball's unit reflects the view in its cube, on both sides alike.
inline Ogre::MaterialPtr mapMaterial(const std::string& name, Ogre::TextureType kind) {
  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setLightingEnabled(false);
  Ogre::TexturePtr start = Ogre::TextureManager::getSingleton().createManual(name + "/start", Ogre::RGN_DEFAULT, kind,
                                                                              2, 2, 0, Ogre::PF_BYTE_RGBA);
  Ogre::TextureUnitState* unit = pass->createTextureUnitState();
  unit->setName("reflection");
  unit->setTexture(start);
  if (kind == Ogre::TEX_TYPE_CUBE_MAP) unit->setEnvironmentMap(true, Ogre::TextureUnitState::ENV_REFLECTION);
  return material;
}
