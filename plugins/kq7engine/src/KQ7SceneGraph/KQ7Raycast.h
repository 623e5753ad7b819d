// The result of a pick or ray cast (KQ7::SRaycastResult), copied by value between windows,
// viewports, widgets and scripts.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>

namespace KQ7 {

class SScene;
class SViewPort;
class SEntity;
class SMaterial;

struct SRaycastResult {
  SScene* scene = nullptr;
  std::string sceneName;
  SViewPort* viewport = nullptr;
  SEntity* entity = nullptr;
  std::string entityName;
  SMaterial* material = nullptr;
  float distance = -1.0f;
  Ogre::Vector3 position = Ogre::Vector3::ZERO;
  int flags = 0;
  int subEntityIndex = -1;
  Ogre::Vector3 vertices[3] = {Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO};
  Ogre::Vector2 uvs[3] = {Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2::ZERO};
  Ogre::Vector2 coordinates = Ogre::Vector2::ZERO;
};

}  // namespace KQ7
