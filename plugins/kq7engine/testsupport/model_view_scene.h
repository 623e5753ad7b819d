// The view of a model that the engine's live load and a plain OGRE program reading the converted
// model (tests/tools/dotscene_reader.cpp) both draw, so that their frames can be compared: white
// ambient light and a white directional light down -Z, the model's own lights switched off (the
// run-time shader system and the engine's programs count and pick several lights their own ways),
// and an orthographic camera looking down -Z at a box (the live scene's entities'), framed with a
// tenth to spare.
#pragma once

#include <Ogre.h>

#include <algorithm>

namespace model_view {

const int SIZE = 128;
const Ogre::ColourValue AMBIENT(0.6f, 0.6f, 0.6f);
const Ogre::ColourValue SUN(0.4f, 0.4f, 0.4f);

// The box of every entity of the scene; null for none.
inline Ogre::AxisAlignedBox entitiesBox(Ogre::SceneManager& manager) {
  Ogre::AxisAlignedBox box;
  for (const auto& entry : manager.getMovableObjects("Entity")) box.merge(entry.second->getWorldBoundingBox(true));
  return box;
}

// The light and the camera; null for a null box.
inline Ogre::Camera* addView(Ogre::SceneManager& manager, const Ogre::AxisAlignedBox& box) {
  if (box.isNull()) return nullptr;
  for (const auto& entry : manager.getMovableObjects("Light")) entry.second->setVisible(false);
  manager.setAmbientLight(AMBIENT);
  Ogre::Light* sun = manager.createLight("model_view_sun");
  sun->setType(Ogre::Light::LT_DIRECTIONAL);
  sun->setDiffuseColour(SUN);
  sun->setSpecularColour(Ogre::ColourValue::Black);
  Ogre::SceneNode* sunNode = manager.getRootSceneNode()->createChildSceneNode();
  sunNode->attachObject(sun);
  sunNode->setDirection(Ogre::Vector3(0, 0, -1), Ogre::Node::TS_WORLD);
  const Ogre::Vector3 size = box.getSize();
  Ogre::Camera* camera = manager.createCamera("model_view_eye");
  camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
  camera->setAspectRatio(1);
  camera->setOrthoWindow(std::max(size.x, size.y) * 1.1f, std::max(size.x, size.y) * 1.1f);
  camera->setNearClipDistance(0.5f);
  camera->setFarClipDistance(size.z + 200);
  Ogre::SceneNode* eye = manager.getRootSceneNode()->createChildSceneNode(box.getCenter() + Ogre::Vector3(0, 0, size.z / 2 + 100));
  eye->attachObject(camera);
  return camera;
}

}  // namespace model_view
