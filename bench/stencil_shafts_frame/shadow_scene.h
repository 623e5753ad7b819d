// The scene both shadow frame programs draw, made with OGRE calls in a scene manager that exists:
// a 12 x 12 ground and 50 shadow-casting boxes of side 0.5 in a 10 x 5 grid, lit by the sun along
// SUN_DIRECTION, seen from CAMERA_POSITION towards the origin; the spot light whose shafts are
// measured hangs at SPOT_POSITION pointing down. The lights and the camera are each program's own.
#pragma once

#include <Ogre.h>

#include <string>

constexpr int BOX_COUNT = 50;
constexpr float SPOT_OUTER_ANGLE = 0.5f;
constexpr float SPOT_RANGE = 5.0f;
const Ogre::Vector3 CAMERA_POSITION(0, 9, 10);
const Ogre::Vector3 SUN_DIRECTION = Ogre::Vector3(1, -2, -0.5f).normalisedCopy();
const Ogre::Vector3 SPOT_POSITION(0, 5, 0);

// The three frames measured: the plain scene, with stencil shadows, with the spot light's shafts.
constexpr const char* SHADOW_BENCH_MODES[] = {"no shadows", "stencil", "light shafts"};
constexpr int SHADOW_BENCH_MODE_COUNT = 3;

inline Ogre::MaterialPtr diffuseMaterial(const std::string& name, const Ogre::ColourValue& colour) {
  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT);
  if (material) return material;
  material = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setDiffuse(colour);
  pass->setAmbient(colour * 0.3f);
  return material;
}

inline void fillShadowScene(Ogre::SceneManager* manager) {
  manager->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
  Ogre::Entity* ground = manager->createEntity("BenchGround", Ogre::SceneManager::PT_PLANE);
  ground->setMaterial(diffuseMaterial("Bench/Ground", Ogre::ColourValue(0.8f, 0.8f, 0.7f)));
  ground->setCastShadows(false);
  Ogre::SceneNode* groundNode = manager->getRootSceneNode()->createChildSceneNode();
  groundNode->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
  groundNode->setScale(0.06f, 0.06f, 1);
  groundNode->attachObject(ground);
  const Ogre::MaterialPtr boxMaterial = diffuseMaterial("Bench/Box", Ogre::ColourValue(0.9f, 0.6f, 0.2f));
  for (int i = 0; i < BOX_COUNT; i++) {
    Ogre::Entity* box = manager->createEntity("BenchBox" + std::to_string(i), Ogre::SceneManager::PT_CUBE);
    box->setMaterial(boxMaterial);
    box->setCastShadows(true);
    Ogre::SceneNode* node =
        manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(-4.5f + i % 10, 0.5f, -2.0f + i / 10));
    node->setScale(0.005f, 0.005f, 0.005f);
    node->attachObject(box);
  }
}
