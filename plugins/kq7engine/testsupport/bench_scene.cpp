// The benchmark's scene (see bench_scene.h).
#include "bench_scene.h"

#include <OgreRTShaderSystem.h>

// Puts a fixed, lit grid of spheres on a render window and takes it down again. The build step
// creates a scene manager and passes the fill step a callback, which the fill step calls once per
// grid place after setting up camera, light and material. Code that has its own manager can start
// at the fill step with another callback. The returned struct only points at objects that the
// manager and window own, so its pointers die with them.
BenchScene buildBenchScene(Ogre::Root& root, Ogre::RenderWindow& window, int perPlace,
                           std::vector<Ogre::SceneNode*>* nodes, const std::string& type) {
  Ogre::SceneManager* manager = root.createSceneManager(type);
  // The shader generator follows the lights of the scenes it knows.
  if (auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) generator->addSceneManager(manager);
  return fillBenchScene(manager, window,
                        [&](const Ogre::Vector3& position, const Ogre::Vector3& scale, const Ogre::MaterialPtr& material) {
                          for (int k = 0; k < perPlace; k++) {
                            Ogre::Entity* sphere = manager->createEntity(Ogre::SceneManager::PT_SPHERE);
                            sphere->setMaterial(material);
                            Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(position);
                            node->setScale(scale);
                            node->attachObject(sphere);
                            if (nodes) nodes->push_back(node);
                          }
                        });
}

BenchScene fillBenchScene(Ogre::SceneManager* manager, Ogre::RenderWindow& window, const SphereMaker& makeSphere) {
  BenchScene s;
  s.scene = manager;
  s.scene->setAmbientLight(Ogre::ColourValue(0.2f, 0.2f, 0.2f));
  Ogre::SceneNode* cameraNode = s.scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 5));
  // Camera and light names are fixed and must be unique within a scene manager, so one manager can
  // be filled only once.
  s.camera = s.scene->createCamera("BenchCamera");
  s.camera->setNearClipDistance(0.1f);
  s.camera->setAutoAspectRatio(true);
  cameraNode->attachObject(s.camera);
  s.viewport = window.addViewport(s.camera);
  s.viewport->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
  Ogre::Light* light = s.scene->createLight("BenchLight");
  light->setType(Ogre::Light::LT_DIRECTIONAL);
  Ogre::SceneNode* lightNode = s.scene->getRootSceneNode()->createChildSceneNode();
  lightNode->attachObject(light);
  lightNode->setDirection(Ogre::Vector3(0, 0, -1), Ogre::Node::TS_WORLD);
  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName("Bench/Diffuse");
  // Materials belong to the global manager and outlive the scene, so a later build reuses this
  // one; creating the name twice would throw.
  if (!material) {
    material = Ogre::MaterialManager::getSingleton().create("Bench/Diffuse", Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setDiffuse(0.9f, 0.6f, 0.2f, 1.0f);
    pass->setAmbient(0.3f, 0.3f, 0.3f);
  }
  for (int row = 0; row < 10; row++) {
    for (int column = 0; column < 10; column++) {
      // Centres span -2.25 to 2.25 in X and -1.8 to 1.8 in Y; the prefab's radius of 50 becomes
      // 0.175, so rows 0.4 apart don't touch.
      makeSphere(Ogre::Vector3(-2.25f + 0.5f * column, -1.8f + 0.4f * row, 0), Ogre::Vector3(0.0035f), material);
    }
  }
  return s;
}

void destroyBenchScene(Ogre::Root& root, Ogre::RenderWindow& window, BenchScene& s) {
  // Viewports refer to the scene's camera, so they go before the manager that destroys it.
  window.removeAllViewports();
  if (auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) generator->removeSceneManager(s.scene);
  root.destroySceneManager(s.scene);
  s = BenchScene();
}
