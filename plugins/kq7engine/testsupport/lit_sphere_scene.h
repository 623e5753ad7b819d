// The lit sphere that the engine's run-time shader path and a plain OGRE program (tests/tools/
// plain_rtss_frame.cpp) both draw, so that their frames can be compared pixel for pixel: an
// orthographic 2 x 2 view down -Z, a sphere of radius 0.5 at the origin, a directional and a
// point light, and the sphere's material values.
#pragma once

#include <Ogre.h>

namespace lit_sphere {

const int SIZE = 128;
const Ogre::ColourValue AMBIENT(0.2f, 0.2f, 0.2f);

inline Ogre::Camera* addCamera(Ogre::SceneManager& manager) {
  Ogre::Camera* camera = manager.createCamera("eye");
  camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
  camera->setNearClipDistance(1);
  camera->setFarClipDistance(10);
  camera->setOrthoWindow(2, 2);
  manager.getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 5))->attachObject(camera);
  return camera;
}

inline Ogre::Entity* addSphere(Ogre::SceneManager& manager) {
  Ogre::Entity* sphere = manager.createEntity("ball", Ogre::SceneManager::PT_SPHERE);
  Ogre::SceneNode* node = manager.getRootSceneNode()->createChildSceneNode();
  node->setScale(Ogre::Vector3(0.01f));
  node->attachObject(sphere);
  return sphere;
}

inline void addLights(Ogre::SceneManager& manager) {
  Ogre::Light* sun = manager.createLight("sun");
  sun->setType(Ogre::Light::LT_DIRECTIONAL);
  sun->setDiffuseColour(0.7f, 0.7f, 0.6f);
  sun->setSpecularColour(0.5f, 0.5f, 0.5f);
  Ogre::SceneNode* sunNode = manager.getRootSceneNode()->createChildSceneNode();
  sunNode->attachObject(sun);
  sunNode->setDirection(Ogre::Vector3(-1, -1, -2).normalisedCopy(), Ogre::Node::TS_WORLD);
  Ogre::Light* lamp = manager.createLight("lamp");
  lamp->setType(Ogre::Light::LT_POINT);
  lamp->setDiffuseColour(0.3f, 0.4f, 0.8f);
  lamp->setSpecularColour(0, 0, 0);
  lamp->setAttenuation(10, 1, 0.045f, 0.075f);
  manager.getRootSceneNode()->createChildSceneNode(Ogre::Vector3(1, -0.5f, 1))->attachObject(lamp);
}

inline void preparePass(Ogre::Pass* pass) {
  pass->setAmbient(0.5f, 0.5f, 0.5f);
  pass->setDiffuse(0.8f, 0.5f, 0.3f, 1);
  pass->setSpecular(0.6f, 0.6f, 0.6f, 1);
  pass->setShininess(24);
}

}  // namespace lit_sphere
