// What the water's rendering tests share: a noise and a module that record what the water asks of
// them, the water's log lines, and windows with one camera each.
#pragma once

#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgreTechnique.h>
#include <OgreLogManager.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Hydrax.h"
#include "KQ7Camera.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "ProjectedGrid.h"
#include "engine_fixture.h"

namespace water_test {

// A noise of one height everywhere, or of a plane sloping along x; it counts its time steps.
class TestNoise : public Hydrax::Noise::Noise {
 public:
  explicit TestNoise(float height = 0, float slope = 0) : Noise("Test", false), height(height), slope(slope) {}
  void update(const float& dt) override { steps.push_back(dt); }
  float getValue(const float& x, const float&) override { return height + slope * x; }

  float height, slope;
  std::vector<float> steps;
};

// A module of the base's behaviour with a fixed height; it records what the water asks of it.
class TestModule : public Hydrax::Module::Module {
 public:
  explicit TestModule(float height = 0)
      : Module("TestModule", new TestNoise, Hydrax::Mesh::Options(8, Hydrax::Size(0, 0), 10, 1),
               Hydrax::MaterialManager::NM_VERTEX),
        height(height) {}
  void update(const float& dt, const Ogre::Camera* camera) override {
    Module::update(dt, camera);
    steps.push_back(dt);
    if (!failure.empty()) OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, failure, "TestModule::update");
  }
  float getHeigth(const Ogre::Vector2& position) override {
    asked.push_back(position);
    return height;
  }

  float height;
  // A text here makes update raise OGRE's exception with it.
  std::string failure;
  std::vector<float> steps;
  std::vector<Ogre::Vector2> asked;
};

// The water's "[Hydrax] " lines of OGRE's default log, in order.
class HydraxLines : public Ogre::LogListener {
 public:
  HydraxLines() { Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this); }
  ~HydraxLines() override { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override {
    if (message.rfind("[Hydrax] ", 0) == 0) lines.push_back(message.substr(9));
  }
  bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  std::vector<std::string> lines;
};

class WaterTest : public EngineTest {
 protected:
  // A window with a scene and one camera filling it; cameras stand at the given heights.
  struct View {
    KQ7::SWindow* window;
    KQ7::SCamera* camera;
    KQ7::SViewPort* viewport;
    Ogre::Viewport* ogre() const { return viewport->GetOgreViewPortPointer(); }
  };
  View makeView(KQ7::SScene* scene, const std::string& name, float height, int width = 64, int heightPixels = 48) {
    View view;
    view.window = makeRenderWindow(width, heightPixels, name);
    view.camera = scene->CreateCamera(name);
    view.camera->SetPosition(Ogre::Vector3(0, height, 0));
    view.viewport = view.window->CreateViewport(view.camera, 0, 0, 0, 1, 1);
    return view;
  }
  // An unlit box of one colour, 2 on a side.
  Ogre::Entity* box(KQ7::SScene* scene, const std::string& name, const Ogre::ColourValue& colour,
                    const Ogre::Vector3& at) {
    return unlitShape(scene, name, colour, at, Ogre::SceneManager::PT_CUBE, 0.02f);
  }
  // An unlit prefab of one colour (the cube 100 on a side, the sphere 50 in radius), scaled.
  Ogre::Entity* unlitShape(KQ7::SScene* scene, const std::string& name, const Ogre::ColourValue& colour,
                           const Ogre::Vector3& at, Ogre::SceneManager::PrefabType shape, float scale) {
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, "General");
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->createTextureUnitState()->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT,
                                                         colour);
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::Entity* entity = manager->createEntity(name, shape);
    entity->setMaterial(material);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(at);
    node->setScale(scale, scale, scale);
    node->attachObject(entity);
    return entity;
  }
  // Mean colour of a rectangle of the window, each channel in [0, 1].
  Ogre::Vector3 mean(KQ7::SWindow* window, int x0, int y0, int x1, int y1) {
    Ogre::Vector3 sum(0, 0, 0);
    int n = 0;
    for (int y = y0; y < y1; y += 2) {
      for (int x = x0; x < x1; x += 2) {
        const std::array<unsigned char, 4> p = pixelAt(window, x, y);
        sum += Ogre::Vector3(p[0], p[1], p[2]) / 255.0f;
        n++;
      }
    }
    return sum / static_cast<float>(n);
  }
  // An opaque colour in the VM's colour integer: red from bit 23, green from 15, blue from 7.
  static int vmColour(int r, int g, int b) { return (r << 23) | (g << 15) | (b << 7) | 0x7E; }
  static Ogre::Plane waterPlane() { return Ogre::Plane(Ogre::Vector3::UNIT_Y, 0); }
  static Hydrax::Module::ProjectedGrid::Options gridOptions(int complexity) {
    Hydrax::Module::ProjectedGrid::Options options;
    options.Complexity = complexity;
    return options;
  }
};

}  // namespace water_test
