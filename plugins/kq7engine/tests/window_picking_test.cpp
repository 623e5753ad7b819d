// Picking in a render window without the GPU selector buffer: the camera's ray through a pixel
// into the scene's pointing query, the window's last ray cast and its validity test, viewport
// priorities, the pick after each rendering under the last mouse position, and the selector's
// switches and modes.
#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Raycast.h"
#include "KQ7Scene.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7ViewPort.h"
#include "KQ7ZELM.h"
#include "engine_fixture.h"

namespace {

class WindowPickingTest : public EngineTest {
 protected:
  // A 160 x 120 window onto a sphere of radius 0.5 at the origin and one of radius 1 at x -2.5,
  // which reaches the window's leftmost column, seen from (0, 0, 5); picking by camera ray.
  void buildScene() {
    window = makeRenderWindow(160, 120);
    window->SetSelectorEnable(false);
    scene = root().CreateScene("picked");
    centre = sphere("centre", Ogre::Vector3::ZERO, 0.01f);
    left = sphere("left", Ogre::Vector3(-2.5f, 0, 0), 0.02f);
    camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    root().Update();
  }
  KQ7::SEntity* sphere(const std::string& name, const Ogre::Vector3& position, float scale) {
    KQ7::SEntity* entity = scene->CreateEntity(name, KQ7::SEntity::PREFAB_SPHERE);
    entity->SetPosition(position);
    entity->SetScale(Ogre::Vector3(scale));
    return entity;
  }
  void TearDown() override {
    KQ7::iLastMousePos = -1;
    EngineTest::TearDown();
  }
  static int64_t mouseAt(int32_t x, int32_t y) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) | static_cast<uint32_t>(x));
  }

  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  KQ7::SEntity* centre = nullptr;
  KQ7::SEntity* left = nullptr;
  KQ7::SCamera* camera = nullptr;
  KQ7::SViewPort* viewport = nullptr;
};

TEST_F(WindowPickingTest, TheEntityUnderAPixelIsPickedAndEmptySpaceIsNot) {
  onVm([&] {
    buildScene();
    ASSERT_EQ(window->GetSelectorBuffer(), nullptr);
    const KQ7::SRaycastResult hit = window->RayCast(80, 60);
    EXPECT_EQ(hit.entity, centre);
    EXPECT_EQ(hit.entityName, "centre");
    EXPECT_EQ(hit.scene, scene);
    EXPECT_EQ(hit.sceneName, "picked");
    EXPECT_EQ(hit.viewport, viewport);
    EXPECT_NEAR(hit.distance, 4.5f, 0.05f);
    EXPECT_NEAR(hit.position.z, 0.5f, 0.05f);
    EXPECT_EQ(window->GetLastRayCast().entity, centre);
    // The viewport's form takes its own rectangle's coordinates and keeps the result too.
    EXPECT_EQ(viewport->RayCast(80, 60).entity, centre);

    // Empty space: nothing is named and that becomes the last ray cast.
    const KQ7::SRaycastResult miss = window->RayCast(150, 10);
    EXPECT_EQ(miss.entity, nullptr);
    EXPECT_EQ(miss.scene, nullptr);
    EXPECT_EQ(miss.distance, -1.0f);
    EXPECT_EQ(window->GetLastRayCast().entity, nullptr);

    // A pick for a touch point leaves the last ray cast alone.
    EXPECT_EQ(window->IndRayCast(80, 60).entity, centre);
    EXPECT_EQ(window->GetLastRayCast().entity, nullptr);
    root().DeleteScene(scene);
  });
}

TEST_F(WindowPickingTest, OverlapsNoViewportAndVanishedTargets) {
  onVm([&] {
    buildScene();
    // A viewport of higher priority over the right half, onto a scene with nothing in it.
    KQ7::SScene* empty = root().CreateScene("empty");
    KQ7::SCamera* other = empty->CreateCamera("other");
    other->SetPosition(Ogre::Vector3(0, 0, 5));
    KQ7::SViewPort* front = window->CreateViewport(other, 3, 0.5f, 0, 0.5f, 1);
    root().Update();
    const KQ7::SRaycastResult overlap = window->RayCast(82, 60);
    EXPECT_EQ(overlap.viewport, front);
    EXPECT_EQ(overlap.entity, nullptr);
    EXPECT_EQ(window->RayCast(78, 60).entity, centre);

    // Shrunk to the left half, the window has no viewport at the right: the last result stays.
    window->DeleteViewport(front);
    viewport->SetPositionAndSize(0, 0, 0.5f, 1);
    root().Update();
    EXPECT_EQ(window->RayCast(40, 60).entity, centre);
    EXPECT_EQ(window->RayCast(150, 60).entity, centre);
    EXPECT_EQ(window->IndRayCast(150, 60).entity, nullptr);
    EXPECT_EQ(window->IndRayCast(150, 60).distance, -1.0f);

    // The hit entity deleted, then the hit scene: the last ray cast reads empty.
    viewport->SetPositionAndSize(0, 0, 1, 1);
    root().Update();
    EXPECT_EQ(window->RayCast(80, 60).entity, centre);
    scene->DeleteEntity(centre);
    EXPECT_EQ(window->GetLastRayCast().entity, nullptr);
    EXPECT_TRUE(window->GetLastRayCast().sceneName.empty());
    EXPECT_EQ(window->RayCast(0, 60).entity, left);
    root().DeleteScene(scene);
    EXPECT_EQ(window->GetLastRayCast().entity, nullptr);
    root().DeleteScene(empty);
  });
}

TEST_F(WindowPickingTest, EachRenderingPicksUnderTheLastMousePositionColumnZeroIncluded) {
  onVm([&] {
    buildScene();
    EXPECT_EQ(window->RayCast(80, 60).entity, centre);
    // No mouse yet: no pick after the frame.
    KQ7::iLastMousePos = -1;
    root().Update();
    EXPECT_EQ(window->GetLastRayCast().entity, centre);
    KQ7::iLastMousePos = mouseAt(0, 60);
    root().Update();
    EXPECT_EQ(window->GetLastRayCast().entity, left);
    KQ7::iLastMousePos = mouseAt(150, 10);
    root().Update();
    EXPECT_EQ(window->GetLastRayCast().entity, nullptr);
    root().DeleteScene(scene);
  });
}

TEST_F(WindowPickingTest, SelectorSwitchesAndModes) {
  onVm([&] {
    window = makeRenderWindow(64, 48);
    Ogre::PixelFormat format;
    if (!root().GetRttPixelFormat(format, true, false)) GTEST_SKIP() << "no render-target format for picking";
    // The window starts with a depth-reading buffer in depth mode.
    KQ7::SSubEntitySelectorBuffer* first = window->GetSelectorBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window->GetSelectorMode(), KQ7::SWindow::SELECTOR_DEPTH);
    EXPECT_TRUE(first->WantsDepth());
    window->SetSelectorEnable(true);
    EXPECT_EQ(window->GetSelectorBuffer(), first);
    window->SetSelectorMode(KQ7::SWindow::SELECTOR_DEPTH);
    EXPECT_EQ(window->GetSelectorBuffer(), first);
    // Another mode makes the running buffer again, without depth.
    window->SetSelectorMode(KQ7::SWindow::SELECTOR_TRIANGLE);
    ASSERT_NE(window->GetSelectorBuffer(), nullptr);
    EXPECT_FALSE(window->GetSelectorBuffer()->WantsDepth());
    window->SetSelectorEnable(false);
    EXPECT_EQ(window->GetSelectorBuffer(), nullptr);
    // With picking off a mode is only stored; switching on uses it.
    window->SetSelectorMode(KQ7::SWindow::SELECTOR_DEPTH);
    EXPECT_EQ(window->GetSelectorBuffer(), nullptr);
    EXPECT_EQ(window->GetSelectorMode(), KQ7::SWindow::SELECTOR_DEPTH);
    window->SetSelectorEnable(true);
    ASSERT_NE(window->GetSelectorBuffer(), nullptr);
    EXPECT_TRUE(window->GetSelectorBuffer()->WantsDepth());
  });
}

}  // namespace
