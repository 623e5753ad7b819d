// Picking in a render window through a selector buffer (stand-ins that answer the sub-entity and
// depth a test sets): the depth unprojection of perspective and orthographic cameras, the entity-ray
// and triangle stages, widget materials, sub-entity indices, and sub-entities of no engine entity.
#include <cmath>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Material.h"
#include "KQ7Raycast.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Widgets.h"
#include "KQ7ZELM.h"
#include "engine_fixture.h"
#include "stand_in_selectors.h"
#include "test_widget.h"
#include "test_meshes.h"

namespace {

const char* const GROUP = "E06Picking";

class SelectorPickingTest : public EngineTest {
 protected:
  // A 160 x 120 window onto a sphere of radius 0.5 at the origin and, at x 3, the two-part mesh (a
  // quad of side 2 facing the camera, then a line), seen from (0, 0, 5); picking on in `mode`.
  bool buildScene(KQ7::SWindow::SelectorMode mode) {
    window = makeRenderWindow(160, 120);
    Ogre::PixelFormat format;
    if (!root().GetRttPixelFormat(format, true, false)) return false;
    openTestMeshes(GROUP);
    scene = root().CreateScene("picked");
    sphere = scene->CreateEntity("sphere", KQ7::SEntity::PREFAB_SPHERE);
    sphere->SetScale(Ogre::Vector3(0.01f));
    parts = scene->CreateEntity(GROUP, "parts", "two_parts.mesh", false);
    parts->SetPosition(Ogre::Vector3(3, 0, 0));
    camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    window->SetSelectorEnable(false);
    window->SetSelectorMode(mode);
    window->SetSelectorEnable(true);
    root().Update();
    return window->GetSelectorBuffer() != nullptr;
  }
  Ogre::SubEntity* sub(KQ7::SEntity* entity, size_t i) { return entity->getOgreEntityPointer()->getSubEntity(i); }
  KQ7::SMaterial* materialOf(KQ7::SEntity* entity, size_t i) {
    return scene->GetMaterial(entity->GetGroupName(), sub(entity, i)->getMaterialName(), true);
  }
  // The depth an OpenGL projection gives a point `distance` in front of the camera, on its axis.
  float glDepthAt(float distance) const {
    const float n = camera->GetNearClipDistance(), f = camera->GetFarClipDistance();
    return ((-(f + n) / (f - n)) * -distance - 2.0f * f * n / (f - n)) / distance;
  }
  void TearDown() override {
    KQ7::iLastMousePos = -1;
    EngineTest::TearDown();
  }

  StandInSelectors selectors;
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  KQ7::SEntity* sphere = nullptr;
  KQ7::SEntity* parts = nullptr;
  KQ7::SCamera* camera = nullptr;
  KQ7::SViewPort* viewport = nullptr;
};

TEST_F(SelectorPickingTest, DepthGivesDistanceAndPositionForPerspectiveAndOrthographicCameras) {
  onVm([&] {
    if (!buildScene(KQ7::SWindow::SELECTOR_DEPTH)) GTEST_SKIP() << "no render-target format for picking";
    ASSERT_EQ(root().GetRenderSystem(), KQ7::SRoot::RS_OPENGL);
    ASSERT_TRUE(window->GetSelectorBuffer()->UseDepthBuffer());
    const float nearClip = camera->GetNearClipDistance();
    selectors.picked = sub(sphere, 0);
    selectors.depth = glDepthAt(4.5f);
    // At the centre the ray runs along the axis from the near plane: it reaches the sphere's front.
    KQ7::SRaycastResult hit = window->RayCast(80, 60);
    EXPECT_EQ(selectors.askedX, 80);
    EXPECT_EQ(selectors.askedY, 60);
    EXPECT_EQ(hit.entity, sphere);
    EXPECT_EQ(hit.entityName, "sphere");
    EXPECT_EQ(hit.scene, scene);
    EXPECT_EQ(hit.sceneName, "picked");
    EXPECT_EQ(hit.viewport, viewport);
    ASSERT_NE(hit.material, nullptr);
    EXPECT_EQ(hit.material, materialOf(sphere, 0));
    EXPECT_NEAR(hit.distance, 4.5f - nearClip, 1e-3f);
    EXPECT_NEAR(hit.position.z, 0.5f, 1e-3f);
    EXPECT_NEAR(hit.position.x, 0.0f, 1e-4f);
    EXPECT_EQ(hit.subEntityIndex, 0);
    EXPECT_EQ(window->GetLastRayCast().entity, sphere);

    // A widget on the material: the triangle cast names the hit and its texture coordinates, the
    // depth still gives distance and position.
    TestWidget widget(scene);
    hit.material->SetAssociatedWidget(&widget);
    KQ7::SRaycastResult onWidget = window->RayCast(80, 60);
    EXPECT_EQ(onWidget.entity, sphere);
    EXPECT_NE(onWidget.uvs[0], onWidget.uvs[1]);
    EXPECT_NEAR(onWidget.distance, 4.5f - nearClip, 1e-3f);
    EXPECT_NEAR(onWidget.position.z, 0.5f, 1e-3f);
    hit.material->SetAssociatedWidget(nullptr);

    // Orthographic: the depth spans the clip range, halved where depth starts at -1.
    camera->SetProjectionType(Ogre::PT_ORTHOGRAPHIC);
    selectors.depth = 0.5f;
    const float range = camera->GetFarClipDistance() - nearClip;
    const KQ7::SRaycastResult flat = window->RayCast(80, 60);
    EXPECT_NEAR(flat.distance, range * 0.5f * 0.5f, 1e-2f);
    EXPECT_NEAR(flat.position.z, 5.0f - nearClip - range * 0.25f, 1e-2f);
    root().DeleteScene(scene);
  });
}

TEST_F(SelectorPickingTest, EntityRayAndTriangleStagesAndTheSubEntityIndex) {
  onVm([&] {
    if (!buildScene(KQ7::SWindow::SELECTOR_ENTITY_RAY)) GTEST_SKIP() << "no render-target format for picking";
    EXPECT_FALSE(window->GetSelectorBuffer()->UseDepthBuffer());
    selectors.picked = sub(sphere, 0);
    // The restricted query hits the picked entity's bounds.
    KQ7::SRaycastResult hit = window->RayCast(80, 60);
    EXPECT_EQ(hit.entity, sphere);
    EXPECT_NEAR(hit.distance, 4.5f, 0.05f);
    EXPECT_EQ(hit.viewport, viewport);
    // Where the query misses the picked entity, the result still names it.
    const KQ7::SRaycastResult missed = window->RayCast(150, 10);
    EXPECT_EQ(missed.entity, sphere);
    EXPECT_EQ(missed.entityName, "sphere");
    EXPECT_EQ(missed.scene, scene);
    EXPECT_EQ(missed.sceneName, "picked");
    EXPECT_EQ(missed.material, materialOf(sphere, 0));
    EXPECT_EQ(missed.viewport, viewport);
    EXPECT_EQ(missed.distance, -1.0f);

    // The triangle stage: the quad's hit point and its texture coordinate there.
    window->SetSelectorMode(KQ7::SWindow::SELECTOR_TRIANGLE);
    camera->SetPosition(Ogre::Vector3(3, 0, 5));
    root().Update();
    selectors.picked = sub(parts, 0);
    const KQ7::SRaycastResult quad = window->RayCast(100, 70);
    EXPECT_EQ(quad.entity, parts);
    EXPECT_EQ(quad.viewport, viewport);
    EXPECT_EQ(quad.subEntityIndex, 0);
    EXPECT_NEAR(quad.position.z, 0.0f, 1e-4f);
    EXPECT_GT(quad.position.x, 3.0f);
    EXPECT_LT(quad.position.y, 0.0f);
    // The distance runs along the camera's ray, which starts on the near plane.
    const Ogre::Ray ray = camera->GetOgreCameraPointer()->getCameraToViewportRay(100.0f / 160, 70.0f / 120);
    EXPECT_NEAR(quad.distance, quad.position.distance(ray.getOrigin()), 1e-3f);
    // Without widget and without asking, no texture coordinate.
    EXPECT_EQ(quad.coordinates, Ogre::Vector2::ZERO);
    TestWidget widget(scene);
    materialOf(parts, 0)->SetAssociatedWidget(&widget);
    const KQ7::SRaycastResult onWidget = window->RayCast(100, 70);
    EXPECT_NEAR(onWidget.coordinates.x, (onWidget.position.x - 3.0f + 1.0f) / 2.0f, 1e-4f);
    EXPECT_NEAR(onWidget.coordinates.y, (1.0f - onWidget.position.y) / 2.0f, 1e-4f);
    materialOf(parts, 0)->SetAssociatedWidget(nullptr);
    // The line holds no triangle: named, at index 1 of its entity, and not hit.
    selectors.picked = sub(parts, 1);
    const KQ7::SRaycastResult line = window->RayCast(80, 60);
    EXPECT_EQ(line.entity, parts);
    EXPECT_EQ(line.subEntityIndex, 1);
    EXPECT_EQ(line.distance, -1.0f);
    root().DeleteScene(scene);
  });
}

TEST_F(SelectorPickingTest, ASubEntityOfNoEngineEntityIsNothingAndTheFrameGoesOn) {
  onVm([&] {
    if (!buildScene(KQ7::SWindow::SELECTOR_DEPTH)) GTEST_SKIP() << "no render-target format for picking";
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::Entity* bare = manager->createEntity("bare", sphere->getOgreEntityPointer()->getMesh());
    for (const KQ7::SWindow::SelectorMode mode :
         {KQ7::SWindow::SELECTOR_DEPTH, KQ7::SWindow::SELECTOR_ENTITY_RAY, KQ7::SWindow::SELECTOR_TRIANGLE}) {
      window->SetSelectorMode(mode);
      selectors.picked = sub(sphere, 0);
      ASSERT_EQ(window->RayCast(80, 60).entity, sphere) << mode;
      selectors.picked = bare->getSubEntity(0);
      const KQ7::SRaycastResult nothing = window->RayCast(80, 60);
      EXPECT_EQ(nothing.entity, nullptr) << mode;
      EXPECT_EQ(nothing.scene, nullptr) << mode;
      EXPECT_EQ(nothing.distance, -1.0f) << mode;
      EXPECT_EQ(nothing.subEntityIndex, -1) << mode;
      // The pick after rendering meets it too, and the frame ends as usual.
      selectors.picked = sub(sphere, 0);
      window->RayCast(80, 60);
      selectors.picked = bare->getSubEntity(0);
      KQ7::iLastMousePos = 60LL << 32 | 80;
      root().Update();
      EXPECT_EQ(window->GetLastRayCast().entity, nullptr) << mode;
    }
    manager->destroyEntity(bare);
    root().DeleteScene(scene);
  });
}

}  // namespace
