// What the plain sides of the live maps and render targets benchmarks build alike: prefab entities
// placed in the scene, the face camera's directions and the viewports of their targets.
#pragma once

#include <Ogre.h>

#include <string>

// Where the face camera looks for each face of a cube texture, in OGRE's face order.
const Ogre::Vector3 FACE_DIRECTIONS[6] = {Ogre::Vector3::UNIT_X,          Ogre::Vector3::NEGATIVE_UNIT_X,
                                          Ogre::Vector3::UNIT_Y,          Ogre::Vector3::NEGATIVE_UNIT_Y,
                                          Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::UNIT_Z};

inline Ogre::Entity* placed(Ogre::SceneManager* manager, Ogre::SceneManager::PrefabType prefab,
                            const Ogre::MaterialPtr& material, const Ogre::Vector3& position, float scale) {
  Ogre::Entity* entity = manager->createEntity(prefab);
  entity->setMaterial(material);
  Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(position);
  node->setScale(Ogre::Vector3(scale));
  node->attachObject(entity);
  return entity;
}

// A viewport of a map or inset target: the camera's view in `scheme`, without overlays.
inline Ogre::Viewport* addTargetViewport(Ogre::RenderTarget* target, Ogre::Camera* camera, const std::string& scheme) {
  Ogre::Viewport* viewport = target->addViewport(camera);
  viewport->setOverlaysEnabled(false);
  viewport->setMaterialScheme(scheme);
  return viewport;
}
