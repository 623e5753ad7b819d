// What the live render-target tests share: a render window onto a scene of their own resource
// group at a fixed frame time, lit by white ambient light only, the plain materials it is built of,
// and the target material whose first unit starts on a 2 x 2 texture of its own, so that a test can
// tell the node's texture from the one it gives back. cube_map_test, render_to_texture_test and
// reflection_map_test derive from it and add their cameras, viewports and node.
#pragma once

#include <Ogre.h>

#include <functional>
#include <string>

#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7Window.h"
#include "engine_fixture.h"

class LiveTargetTest : public EngineTest {
 protected:
  // Resources go into group `group`; `bothSides` turns culling off in the plain materials, for a
  // scene seen from inside or from behind.
  LiveTargetTest(const char* group, bool bothSides) : group_(group), bothSides_(bothSides) {}

  // A window of width x height and a scene named `sceneName`, still without a camera (VM thread).
  void openStage(int width, int height, const std::string& sceneName) {
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceGroupExists(group_)) groups.createResourceGroup(group_);
    groups.initialiseResourceGroup(group_);
    window = makeRenderWindow(width, height);
    scene = root().CreateScene(sceneName);
    scene->SetFrameClock([](bool) { return 16000; });
    scene->SetAmbientLight(Ogre::ColourValue::White);
    manager = scene->GetOgreScenePointer();
  }
  // Lit by the white ambient only, so that the colour reads back unchanged.
  Ogre::MaterialPtr plain(const std::string& name, const Ogre::ColourValue& colour) {
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(name, group_);
    Ogre::Pass* pass = m->getTechnique(0)->getPass(0);
    pass->setAmbient(colour);
    pass->setDiffuse(0, 0, 0, 1);
    pass->setSpecular(0, 0, 0, 0);
    if (bothSides_) pass->setCullingMode(Ogre::CULL_NONE);
    return m;
  }
  // The plain material `name` whose first unit shows `before`, given to `prepare` before the scene
  // wraps the material as `material`: what the wrapper finds on the unit then is what the node
  // gives back.
  Ogre::MaterialPtr target(const std::string& name, const Ogre::ColourValue& colour,
                           const std::function<void(Ogre::TextureUnitState*)>& prepare = {}) {
    Ogre::MaterialPtr m = plain(name, colour);
    Ogre::Pass* pass = m->getTechnique(0)->getPass(0);
    before = Ogre::TextureManager::getSingleton().createManual(std::string(group_) + "/before", group_,
                                                               Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA);
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    unit->setTexture(before);
    if (prepare) prepare(unit);
    material = scene->CreateMaterial(group_, name, false);
    return m;
  }
  // After the test's own node and viewports have gone.
  void closeStage() {
    root().DeleteScene(scene);
    root().DeleteRenderWindow(window);
    Ogre::TextureManager::getSingleton().remove(before->getHandle());
    before.reset();
  }

  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  Ogre::SceneManager* manager = nullptr;
  KQ7::SMaterial* material = nullptr;
  Ogre::TexturePtr before;

 private:
  const char* const group_;
  const bool bothSides_;
};
