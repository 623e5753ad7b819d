// The water object in real scenes and viewports: its log, components, viewports, frame step,
// underwater test, the one-at-a-time rule and what a hundred creations leave behind.
#include <OgreEntity.h>
#include <OgreMeshManager.h>

#include <cmath>
#include <memory>

#include "water_fixture.h"

namespace {

using Hydrax::MaterialManager;
using namespace water_test;

TEST_F(WaterTest, CreateLogsItsStepsInOrderAndTwiceOnlySaysSo) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("water");
    View view = makeView(scene, "eye", 10);
    HydraxLines log;
    // Held by pointer so that the test can end the water's life before the scene is deleted and
    // still read the log afterwards.
    auto water = std::make_unique<Hydrax::Hydrax>(scene->GetOgreScenePointer(), view.ogre());
    EXPECT_EQ(log.lines, std::vector<std::string>{"Hydrax created."});
    // Without a module, create only logs and returns; the water stays uncreated and can be created
    // later, as happens below.
    water->create();
    EXPECT_TRUE(log.has("Module isn't set, skipping..."));
    EXPECT_FALSE(water->isCreated());

    water->setModule(new Hydrax::Module::ProjectedGrid(water.get(), new TestNoise, waterPlane(),
                                                       MaterialManager::NM_VERTEX, gridOptions(16)));
    log.lines.clear();
    water->create();
    // Compares the complete list letter for letter, so a reworded, added or moved message fails
    // the test. The module comes before the mesh, and the water material's two lines appear once
    // before the mesh and once after it.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  "Creating module...", "Creating ProjectedGridVertex module.", "ProjectedGridVertex created.",
                  "Module created.", "Initializating RTT Manager...", "RTT manager initialized.",
                  "Registring device restored listener...", "Device restored listener registred.",
                  "Creating materials...", "Creating water material...", "Water material created.",
                  "Materials created.", "Creating water mesh...", "Water mesh created.", "Creating water material...",
                  "Water material created."}));
    EXPECT_TRUE(water->isCreated());
    // Kept to show that the second create leaves the existing entity in place and doesn't build
    // another.
    Ogre::Entity* entity = water->getMesh()->getEntity();
    log.lines.clear();
    water->create();
    EXPECT_EQ(log.lines, std::vector<std::string>{"Hydrax is alredy created, skipping..."});
    EXPECT_EQ(water->getMesh()->getEntity(), entity);
    EXPECT_EQ(water->getMesh()->getMaterialName(), "_Hydrax_Water_Material");
    // Destroying the water without calling remove first must also destroy the module, which the
    // log confirms.
    water.reset();
    EXPECT_TRUE(log.has("Hydrax object removed."));
    EXPECT_TRUE(log.has("ProjectedGridVertex destroyed."));
    root().DeleteScene(scene);
  });
}

TEST_F(WaterTest, TwoViewportsInOneFrameAdvanceTheModuleOnceAndTestBothCameras) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("water");
    View first = makeView(scene, "first", 10);
    View second = makeView(scene, "second", 0.5f);
    // Moved off the origin so that its query can be told from the first camera's, and low enough
    // to lie within the underwater margin.
    second.camera->SetPosition(Ogre::Vector3(7, 0.5f, -3));
    {  // The water goes before its scene.
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), first.ogre());
      auto* module = new TestModule(0);
      water.setModule(module);
      water.setComponents(Hydrax::HYDRAX_COMPONENT_UNDERWATER);
      water.create();
      water.registerViewport(second.ogre());
      // Registering runs the underwater test at once for the new camera (0.5 above a surface at 0).
      EXPECT_TRUE(water._isCurrentFrameUnderwater());
      // Registering has already asked for a height; clearing leaves just the queries of the coming
      // frame.
      module->asked.clear();
      water.update(0.5f);
      root().Update();
      // Each viewport drawn steps the module, but the time is used up by the first: it gets 0.5
      // and the second gets 0. Otherwise the waves would run twice as fast with two viewports.
      EXPECT_EQ(module->steps, (std::vector<float>{0.5f, 0}));
      ASSERT_EQ(module->asked.size(), 2u);
      // The height is asked at the camera's x and z, in the order in which the viewports are
      // drawn.
      EXPECT_EQ(module->asked[0], Ogre::Vector2(0, 0));
      EXPECT_EQ(module->asked[1], Ogre::Vector2(7, -3));
      // The second drawn is the camera under water.
      EXPECT_TRUE(water._isCurrentFrameUnderwater());

      // Two updates before a frame: the last one counts, they do not add up.
      module->steps.clear();
      water.update(0.25f);
      water.update(0.75f);
      // The pending time is replaced, not summed, so the first step gets 0.75 and not 1.
      root().Update();
      EXPECT_EQ(module->steps, (std::vector<float>{0.75f, 0}));

      // A frozen water keeps drawing with no time passing.
      module->steps.clear();
      water.setTimeMultiplier(0);
      water.update(0.5f);
      root().Update();
      // The steps still happen, one for each viewport, but 0.5 times the multiplier 0 leaves no
      // time for them.
      EXPECT_EQ(module->steps, (std::vector<float>{0, 0}));
      EXPECT_TRUE(water.getMesh()->getEntity()->isVisible());

      // Hiding and showing asks again for every registered camera.
      module->asked.clear();
      water.setVisible(false);
      // Hiding asks nothing, and the frame drawn while hidden does not step the module at all.
      EXPECT_TRUE(module->asked.empty());
      EXPECT_FALSE(water.getMesh()->getEntity()->isVisible());
      module->steps.clear();
      root().Update();
      EXPECT_TRUE(module->steps.empty());
      water.setVisible(true);
      // The cameras may have moved while the water was hidden, so showing it tests both of them at
      // once, without waiting for a frame.
      EXPECT_EQ(module->asked.size(), 2u);
      EXPECT_TRUE(water.getMesh()->getEntity()->isVisible());

      // A viewport that leaves is no longer drawn with the water's step.
      water.unregisterViewport(second.ogre());
      // Repeated on purpose: taking out a viewport that is no longer registered must change
      // nothing.
      water.unregisterViewport(second.ogre());
      module->steps.clear();
      root().Update();
      EXPECT_EQ(module->steps.size(), 1u);
      EXPECT_EQ(water.getViewports(), std::vector<Ogre::Viewport*>{first.ogre()});
      water.remove();
    }
    root().DeleteScene(scene);
  });
}

TEST_F(WaterTest, TheUnderwaterTestComparesWithTheMarginAndWithoutAModuleUsesMinusOne) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("water");
    View view = makeView(scene, "eye", 10);
    View probe = makeView(scene, "probe", 10);
    {  // The water goes before its scene.
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      water.setComponents(Hydrax::HYDRAX_COMPONENT_UNDERWATER);
      // No module: the height is -1, so with the margin 1.25 a camera below 0.25 is under water.
      const struct {
        float height;
        bool under;
      } unset[] = {{0.2f, true}, {0.3f, false}, {-5, true}};
      for (const auto& row : unset) {
        probe.camera->SetPosition(Ogre::Vector3(0, row.height, 0));
        // Registering runs the test at once, so no frame is needed. The viewport is taken out
        // again at the end of the round so that the next row can register it anew.
        water.registerViewport(probe.ogre());
        EXPECT_EQ(water._isCurrentFrameUnderwater(), row.under) << row.height;
        water.unregisterViewport(probe.ogre());
      }

      auto* module = new TestModule(0);
      water.setModule(module);
      water.create();
      // The comparison is strict: with the surface at 0 and a margin of 1.25, a camera at exactly
      // 1.25 is above water and one at 1.2 is below. With no margin the limit is the surface
      // itself.
      const struct {
        float margin, height;
        bool under;
      } rows[] = {{1.25f, 1.25f, false}, {1.25f, 1.2f, true}, {0, 0, false}, {0, -0.01f, true}, {1.25f, 50, false}};
      for (const auto& row : rows) {
        water._setUnderwaterCameraSwitchDelta(row.margin);
        view.camera->SetPosition(Ogre::Vector3(3, row.height, 4));
        root().Update();
        EXPECT_EQ(water._isCurrentFrameUnderwater(), row.under) << row.margin << " " << row.height;
      }
      // A height that is not a number counts as above water.
      module->height = std::nanf("");
      water._setUnderwaterCameraSwitchDelta(1.25f);
      view.camera->SetPosition(Ogre::Vector3(3, -10, 4));
      root().Update();
      EXPECT_FALSE(water._isCurrentFrameUnderwater());
      // Without the underwater component nobody is under water.
      module->height = 100;
      water.setComponents(Hydrax::HYDRAX_COMPONENTS_NONE);
      root().Update();
      EXPECT_FALSE(water._isCurrentFrameUnderwater());
    }
    root().DeleteScene(scene);
  });
}

TEST_F(WaterTest, AnErrorInTheFrameStepIsLoggedOnceAndTheFrameGoesOn) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("water");
    View view = makeView(scene, "eye", 10);
    {  // The water goes before its scene.
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      auto* module = new TestModule(0);
      water.setModule(module);
      water.create();
      HydraxLines log;
      module->failure = "the surface broke";
      // The same failure comes back in three frames. It must reach the log once, not once a frame,
      // and each frame must still try the step.
      for (int i = 0; i < 3; i++) root().Update();
      EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "the surface broke"), 1);
      EXPECT_EQ(module->steps.size(), 3u);
      module->failure = "";
      root().Update();
      // One more step after the failure ends: the earlier errors did not switch the module off.
      EXPECT_EQ(module->steps.size(), 4u);
      // Without a module the created water draws nothing of its own and removes cleanly.
      water.setModule(nullptr);
      root().Update();
      EXPECT_EQ(water.getModule(), nullptr);
      water.remove();
    }
    root().DeleteScene(scene);
  });
}

TEST_F(WaterTest, ComponentsDropWhatTheirPrerequisitesLack) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("water");
    View view = makeView(scene, "eye", 10);
    {  // The water goes before its scene.
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      EXPECT_TRUE(water.isComponent(Hydrax::HYDRAX_COMPONENTS_NONE));
      using namespace Hydrax;
      // Each row gives a request and what is left of it. Caustics go without depth but stay with
      // it, smoothing can't stand alone, god rays are dropped even with depth and underwater
      // present, and underwater reflections go without the underwater component. What has its
      // prerequisites is kept, so the full set passes unchanged.
      const struct {
        uint32_t given, kept;
      } rows[] = {
          {HYDRAX_COMPONENT_CAUSTICS | HYDRAX_COMPONENT_SUN, HYDRAX_COMPONENT_SUN},
          {HYDRAX_COMPONENT_CAUSTICS | HYDRAX_COMPONENT_DEPTH, HYDRAX_COMPONENT_CAUSTICS | HYDRAX_COMPONENT_DEPTH},
          {HYDRAX_COMPONENT_SMOOTH, 0},
          {HYDRAX_COMPONENT_UNDERWATER_GODRAYS | HYDRAX_COMPONENT_DEPTH | HYDRAX_COMPONENT_UNDERWATER,
           HYDRAX_COMPONENT_DEPTH | HYDRAX_COMPONENT_UNDERWATER},
          {HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS | HYDRAX_COMPONENT_FOAM, HYDRAX_COMPONENT_FOAM},
          {HYDRAX_COMPONENTS_ALL, HYDRAX_COMPONENTS_ALL},
      };
      for (const auto& row : rows) {
        // A combination of flags is not a named enumerator, hence the casts here and in the mask
        // queries below.
        water.setComponents(static_cast<HydraxComponent>(row.given));
        EXPECT_EQ(static_cast<uint32_t>(water.getComponents()), row.kept) << row.given;
      }
      EXPECT_TRUE(water.isComponent(HYDRAX_COMPONENT_FOAM));
      // Asking for none is true only for a water with no components, as at the start of the test;
      // it is not a mask that matches everything.
      EXPECT_FALSE(water.isComponent(HYDRAX_COMPONENTS_NONE));
      water.setComponents(HYDRAX_COMPONENT_SUN);
      // A mask of several flags matches if one of them is set. With only the sun on, foam or depth
      // is false, while foam or sun is true.
      EXPECT_FALSE(water.isComponent(static_cast<HydraxComponent>(HYDRAX_COMPONENT_FOAM | HYDRAX_COMPONENT_DEPTH)));
      EXPECT_TRUE(water.isComponent(static_cast<HydraxComponent>(HYDRAX_COMPONENT_FOAM | HYDRAX_COMPONENT_SUN)));
      // The polygon mode needs a created water; the device events follow the device.
      water.setPolygonMode(Ogre::PM_WIREFRAME);
      EXPECT_EQ(water.getPolygonMode(), Ogre::PM_SOLID);
    }
    root().DeleteScene(scene);
  });
}

TEST_F(WaterTest, OneWaterAtATimeAndCreatingAHundredTimesLeavesNothingBehind) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("water");
    View view = makeView(scene, "eye", 10);
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    auto entities = [&] { return manager->getMovableObjects("Entity").size(); };
    // The counts are taken after the view exists and before the first water, so later differences
    // come from the water alone.
    const size_t entitiesBefore = entities(), camerasBefore = manager->getCameras().size();
    const size_t nodesBefore = manager->getRootSceneNode()->numChildren();
    // Walks the mesh manager's resources, which outlive a scene's entities: a mesh left registered
    // after its entity is gone shows up only here.
    auto meshCount = [] {
      size_t n = 0;
      for (auto it = Ogre::MeshManager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext()) n++;
      return n;
    };
    const size_t meshesBefore = meshCount();
    for (int round = 0; round < 3; round++) {
      {  // The water goes before its scene.
        Hydrax::Hydrax water(manager, view.ogre());
        // The second constructor must throw while the first water lives. The next round then
        // constructs a water again, which shows that the destructor frees the place.
        EXPECT_EQ(errorText([&] { Hydrax::Hydrax second(manager, view.ogre()); }),
                  "Only one water object can exist at a time");
        // Repeats the attempt to look at the exception's type and source. If nothing were thrown
        // this block would pass silently; the check above covers that case.
        try {
          Hydrax::Hydrax second(manager, view.ogre());
        } catch (const Ogre::InvalidStateException& e) {
          EXPECT_EQ(e.getSource(), "Hydrax::Hydrax");
        }
        water.setModule(new Hydrax::Module::ProjectedGrid(&water, new TestNoise, waterPlane(),
                                                          MaterialManager::NM_VERTEX, gridOptions(8)));
        // 100 / 3 + 1 is 34 cycles, so the three rounds make 102 creations, each with one frame
        // drawn before the removal.
        for (int i = 0; i < 100 / 3 + 1; i++) {
          water.create();
          water.update(0.1f);
          root().Update();
          water.remove();
        }
        // Created once more and not removed, so this time the cleaning up is left to the
        // destructor.
        water.create();
        root().Update();
      }
      // Compared with the counts from before the first round, after every round, so that even a
      // single mesh, entity, camera or node left behind fails the test.
      EXPECT_EQ(meshCount(), meshesBefore);
      EXPECT_EQ(entities(), entitiesBefore);
      EXPECT_EQ(manager->getCameras().size(), camerasBefore);
      EXPECT_EQ(manager->getRootSceneNode()->numChildren(), nodesBefore);
    }
    root().DeleteScene(scene);
  });
}

}  // namespace
