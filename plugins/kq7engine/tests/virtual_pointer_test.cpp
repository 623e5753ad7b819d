// Virtual pointers over stand-in camera buffers: identifiers, the pointer camera, the scene's
// factory, enabling and its buffer, the pick in each selector mode with plain and widget materials,
// the queries while disabled, vanished targets and the widget input the pointer gives a widget of
// the manager on the picked material, as a recording listener hears it; then one pointer picking
// through its real camera buffer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Exception.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7VirtualPointer.h"
#include "KQ7Widgets.h"
#include "engine_fixture.h"
#include "stand_in_selectors.h"
#include "test_widget.h"
#include "test_meshes.h"
#include "widget_fixture.h"

namespace {

const char* const GROUP = "E06Pointer";

using Lines = std::vector<std::string>;

class VirtualPointerTest : public EngineTest {
 protected:
  // The two-part mesh at the origin (its first part a quad of side 2 facing +Z) and a pointer at
  // (0.3, -0.2, 5) aiming along -Z at the quad; a viewport shows the scene, whose rendering keeps
  // the bounds the scene's queries test up to date, as the pointer's buffer would.
  void buildScene() {
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    openTestMeshes(GROUP);
    scene = root().CreateScene("pointed");
    quad = scene->CreateEntity(GROUP, "quad", "two_parts.mesh", false);
    pointer = scene->CreateVirtualPointer("p");
    pointer->SetPosition(Ogre::Vector3(0.3f, -0.2f, 5));
    KQ7::SCamera* camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    window->CreateViewport(camera, 0, 0, 0, 1, 1);
    // The quad shows a texture, which a widget can take over.
    Ogre::MaterialPtr textured = Ogre::MaterialManager::getSingleton().create("pointedQuad", GROUP);
    textured->getTechnique(0)->getPass(0)->setLightingEnabled(false);
    textured->getTechnique(0)->getPass(0)->createTextureUnitState("blackpix.jpg");
    quad->SetMaterial(scene->CreateMaterial(GROUP, "pointedQuad", false), 0);
    root().Update();
    material = scene->GetMaterial(GROUP, subEntity()->getMaterialName(), true);
    ASSERT_NE(material, nullptr);
    // A widget of 100 x 50 pixels on the quad's material, shown there only where a test says.
    KQ7::SWidgetManager& widgets = KQ7::SWidgetManager::getSingleton();
    factory = std::make_unique<TestWidgetFactory>();
    widgets.AddWidgetFactory(factory.get());
    widgets.AddWidgetListener(&listener);
    widget = static_cast<TestWidget*>(widgets.CreateWidget(scene, "w", 100, 50, material, 0, 0, 0, TestWidget::TYPE));
    widget->journal = &listener.lines;
    material->SetAssociatedWidget(nullptr);
  }
  // The widget goes before its material's scene.
  void deleteScene() {
    KQ7::SWidgetManager::getSingleton().DeleteWidget(widget);
    root().DeleteScene(scene);
  }
  void TearDown() override {
    if (KQ7::SWidgetManager* widgets = KQ7::SWidgetManager::getSingletonPtr()) {
      widgets->RemoveWidgetListener(&listener);
      if (factory) widgets->RemoveWidgetFactory(factory.get());
    }
    EngineTest::TearDown();
  }
  Ogre::SubEntity* subEntity() const { return quad->getOgreEntityPointer()->getSubEntity(0); }
  // The depth an OpenGL projection of the pointer camera gives a point `distance` along its axis.
  float glDepthAt(float distance) const {
    const Ogre::Camera* camera = pointer->GetOgreCameraPointer();
    const float n = camera->getNearClipDistance(), f = camera->getFarClipDistance();
    return ((-(f + n) / (f - n)) * -distance - 2.0f * f * n / (f - n)) / distance;
  }
  // "<report> w <values> <pointer id>" of a report with the pointer's id last.
  std::string by(const std::string& report) const { return report + " " + std::to_string(pointer->GetID()); }

  StandInSelectors selectors;
  std::unique_ptr<TestWidgetFactory> factory;
  RecordingListener listener;
  TestWidget* widget = nullptr;
  KQ7::SScene* scene = nullptr;
  KQ7::SEntity* quad = nullptr;
  KQ7::SVirtualPointer* pointer = nullptr;
  KQ7::SMaterial* material = nullptr;
};

// First in this program, which makes no other pointer: the process's first two identifiers.
TEST_F(VirtualPointerTest, IdentifiersCameraAndTheScenesFactory) {
  onVm([&] {
    buildScene();
    KQ7::SScene* other = root().CreateScene("other");
    KQ7::SVirtualPointer* second = other->CreateVirtualPointer("q");
    EXPECT_EQ(pointer->GetID(), 128);
    EXPECT_EQ(second->GetID(), 129);
    EXPECT_EQ(pointer->GetNodeType(), KQ7::SNode::TYPE_VIRTUAL_POINTER);
    EXPECT_EQ(scene->GetNode("p"), pointer);

    const Ogre::Camera* camera = pointer->GetOgreCameraPointer();
    EXPECT_EQ(camera->getName(), "camera_p");
    EXPECT_NEAR(camera->getFOVy().valueRadians(), 0.0872665f, 1e-6f);
    EXPECT_EQ(camera->getAspectRatio(), 1.0f);
    EXPECT_NEAR(camera->getNearClipDistance(), 0.01f, 1e-7f);
    EXPECT_EQ(camera->getFarClipDistance(), 100.0f);
    EXPECT_EQ(pointer->GetMaxLength(), 100.0f);
    EXPECT_FALSE(camera->getCastShadows());
    EXPECT_EQ(camera->getParentSceneNode(), pointer->GetOgreSceneNodePointer());
    pointer->SetMaxLength(50);
    EXPECT_EQ(camera->getFarClipDistance(), 50.0f);
    EXPECT_EQ(pointer->GetMaxLength(), 50.0f);

    // A taken name throws from the pointer's own factory and leaves the registry as it was.
    EXPECT_EQ(errorText([&] { scene->CreateVirtualPointer("quad"); }),
              "Can not add node named \"quad\", an element with the same name already exist!");
    try {
      scene->CreateVirtualPointer("p");
      ADD_FAILURE() << "a taken name was accepted";
    } catch (const KQ7::SExceptionItemIdentity& e) {
      EXPECT_EQ(e.GetSource(), "SScene::CreateVirtualPointer");
    }
    EXPECT_EQ(scene->GetNode("p"), pointer);
    EXPECT_EQ(scene->GetNode("quad"), quad);
    root().DeleteScene(other);
    deleteScene();
  });
}

TEST_F(VirtualPointerTest, EnablingKeepsOneBufferAndQueriesHideTheHitWhileDisabled) {
  onVm([&] {
    buildScene();
    // The window's buffer came from the stand-ins too; the pointer's are counted from here.
    const int windowBuffers = selectors.made;
    selectors.picked = subEntity();
    selectors.depth = glDepthAt(4.5f);
    // Never enabled: no buffer, and an update does nothing.
    pointer->Update();
    EXPECT_EQ(pointer->GetSelectorBuffer(), nullptr);
    EXPECT_EQ(pointer->GetRaycastResult().entity, nullptr);
    EXPECT_EQ(selectors.made - windowBuffers, 0);

    pointer->SetEnable(true);
    KQ7::SSubEntityCameraSelectorBuffer* buffer = pointer->GetSelectorBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->GetEnable());
    EXPECT_TRUE(buffer->UseDepthBuffer());
    EXPECT_EQ(buffer->GetWidth(), 32u);
    EXPECT_EQ(buffer->GetCamera(), pointer->GetOgreCameraPointer());
    pointer->Update();
    EXPECT_EQ(selectors.askedX, 16);
    EXPECT_EQ(selectors.askedY, 16);
    // Mode 0 on a plain material: the depth gives the distance from the near plane and the point.
    EXPECT_NEAR(pointer->GetLength(), 4.49f, 1e-3f);
    EXPECT_NEAR(pointer->GetTargetPosition().z, 0.5f, 1e-3f);
    EXPECT_EQ(pointer->GetSelectedSubEntity(), 0);
    EXPECT_EQ(pointer->GetSelectedObject(), quad);
    EXPECT_EQ(pointer->GetSelectedMaterial(), material);
    EXPECT_EQ(pointer->GetRaycastResult().sceneName, "pointed");

    // Disabled: neutral answers, the result kept, the buffer kept but off, and the widgets told
    // the pointer moved over nothing, which takes it off the widget it was over.
    material->SetAssociatedWidget(widget);
    pointer->Update();
    pointer->MoveCursor(0);
    EXPECT_EQ(listener.taken(), (Lines{"enter w", by("enterId w"), "got move w 65 30 0", by("move w 65 30 0")}));
    pointer->SetEnable(false);
    EXPECT_EQ(pointer->GetLength(), 0.0f);
    EXPECT_EQ(pointer->GetTargetPosition(), Ogre::Vector3::ZERO);
    EXPECT_EQ(pointer->GetSelectedSubEntity(), 0);
    EXPECT_EQ(pointer->GetSelectedObject(), nullptr);
    EXPECT_EQ(pointer->GetSelectedMaterial(), nullptr);
    EXPECT_EQ(pointer->GetRaycastResult().entity, quad);
    EXPECT_EQ(pointer->GetSelectorBuffer(), buffer);
    EXPECT_FALSE(buffer->GetEnable());
    EXPECT_EQ(listener.taken(), (Lines{"exit w", by("exitId w")}));
    EXPECT_FALSE(widget->GetMouseOver());
    material->SetAssociatedWidget(nullptr);
    pointer->Update();
    EXPECT_EQ(pointer->GetRaycastResult().entity, quad);

    pointer->SetEnable(true);
    EXPECT_EQ(pointer->GetSelectorBuffer(), buffer);
    EXPECT_EQ(selectors.made - windowBuffers, 1);
    // The same mode rebuilds nothing; another one makes a buffer without depth, drawing while the
    // pointer is enabled and not while it is disabled.
    pointer->SetSelectorMode(KQ7::SWindow::SELECTOR_DEPTH);
    EXPECT_EQ(selectors.made - windowBuffers, 1);
    pointer->SetSelectorMode(KQ7::SWindow::SELECTOR_TRIANGLE);
    EXPECT_EQ(selectors.made - windowBuffers, 2);
    ASSERT_NE(pointer->GetSelectorBuffer(), nullptr);
    EXPECT_FALSE(pointer->GetSelectorBuffer()->UseDepthBuffer());
    EXPECT_TRUE(pointer->GetSelectorBuffer()->GetEnable());
    EXPECT_TRUE(pointer->GetEnable());
    pointer->SetEnable(false);
    pointer->SetSelectorMode(KQ7::SWindow::SELECTOR_ENTITY_RAY);
    EXPECT_EQ(selectors.made - windowBuffers, 3);
    EXPECT_FALSE(pointer->GetSelectorBuffer()->GetEnable());
    pointer->SetEnable(true);
    EXPECT_TRUE(pointer->GetSelectorBuffer()->GetEnable());

    // Nothing under the centre: the empty result.
    selectors.picked = nullptr;
    pointer->Update();
    EXPECT_EQ(pointer->GetLength(), -1.0f);
    EXPECT_EQ(pointer->GetSelectedObject(), nullptr);

    // The hit entity deleted: no object, and the result empties.
    selectors.picked = subEntity();
    material->SetAssociatedWidget(widget);
    pointer->Update();
    pointer->MoveCursor(0);
    EXPECT_EQ(pointer->GetSelectedObject(), quad);
    scene->DeleteEntity(quad);
    EXPECT_EQ(pointer->GetSelectedObject(), nullptr);
    EXPECT_TRUE(pointer->GetRaycastResult().sceneName.empty());
    EXPECT_EQ(pointer->GetRaycastResult().distance, -1.0f);

    // Deleted while enabled, the pointer first leaves the widgets as disabling does.
    const std::string exitById = by("exitId w");
    listener.taken();
    scene->DeleteNode(pointer);
    EXPECT_EQ(scene->GetNode("p"), nullptr);
    EXPECT_EQ(listener.taken(), (Lines{"exit w", exitById}));
    EXPECT_EQ(scene->GetOgreScenePointer()->hasCamera("camera_p"), false);
    deleteScene();
  });
}

TEST_F(VirtualPointerTest, EachModesPickAndTheWidgetEvents) {
  onVm([&] {
    buildScene();
    selectors.picked = subEntity();
    // A depth that places the hit at 3 while the quad lies at 5: which stage answered shows in the
    // distance.
    selectors.depth = glDepthAt(3.0f);
    pointer->SetEnable(true);
    struct Case {
      KQ7::SWindow::SelectorMode mode;
      bool onWidget;
      float distance;  // about the distance expected
    };
    const Case cases[] = {
        {KQ7::SWindow::SELECTOR_DEPTH, false, 2.99f},
        {KQ7::SWindow::SELECTOR_DEPTH, true, 5.0f},
        {KQ7::SWindow::SELECTOR_ENTITY_RAY, false, 5.0f},
        {KQ7::SWindow::SELECTOR_ENTITY_RAY, true, 5.0f},
        {KQ7::SWindow::SELECTOR_TRIANGLE, false, 5.0f},
    };
    for (const Case& c : cases) {
      pointer->SetSelectorMode(c.mode);
      material->SetAssociatedWidget(nullptr);
      if (c.onWidget) material->SetAssociatedWidget(widget);
      pointer->Update();
      const KQ7::SRaycastResult& hit = pointer->GetRaycastResult();
      EXPECT_EQ(hit.entity, quad) << c.mode << c.onWidget;
      EXPECT_NEAR(hit.distance, c.distance, 0.02f) << c.mode << c.onWidget;
      EXPECT_EQ(hit.subEntityIndex, 0) << c.mode << c.onWidget;
      // The triangle-exact cast of a widget's material brings the texture coordinate under the axis.
      EXPECT_EQ(hit.uvs[0] != hit.uvs[1], c.onWidget) << c.mode;
      if (c.onWidget) {
        EXPECT_NEAR(hit.coordinates.x, 0.65f, 1e-4f) << c.mode;
        EXPECT_NEAR(hit.coordinates.y, 0.6f, 1e-4f) << c.mode;
      }
      EXPECT_EQ(pointer->HasWidgetUnder(), c.onWidget) << c.mode;
    }

    // Input over the widget: a press on it, a release, a move and a wheel, each at the texel the
    // pick found, (0.65, 0.6) of 100 x 50 pixels, with the pointer's id.
    material->SetAssociatedWidget(nullptr);
    material->SetAssociatedWidget(widget);
    pointer->Update();
    struct Event {
      const char* what;
      std::function<void()> send;
      Lines reports;
    };
    const Event events[] = {
        {"click", [&] { pointer->Click(1); }, {"focus w on", "got down w 65 30 1", by("down w 65 30 1")}},
        {"unclick", [&] { pointer->UnClick(1); }, {"got up w 65 30 1", by("up w 65 30 1")}},
        {"move", [&] { pointer->MoveCursor(2); },
         {"enter w", by("enterId w"), "got move w 65 30 2", by("move w 65 30 2")}},
        {"wheel", [&] { pointer->Wheel(-3); }, {"got wheel w 65 30 -3", by("wheel w 65 30 -3")}},
        {"unclick again: nothing pressed", [&] { pointer->UnClick(1); }, {}},
    };
    for (const Event& e : events) {
      e.send();
      EXPECT_EQ(listener.taken(), e.reports) << e.what;
    }
    widget->SetMouseEnable(false);
    EXPECT_FALSE(pointer->HasWidgetUnder());
    widget->SetMouseEnable(true);
    // Without widget a click sends nothing and a wheel takes the focus away; a move leaves the
    // widget.
    material->SetAssociatedWidget(nullptr);
    pointer->Update();
    pointer->Click(1);
    EXPECT_EQ(listener.taken(), Lines{});
    pointer->Wheel(1);
    EXPECT_EQ(listener.taken(), Lines{"focus w off"});
    pointer->MoveCursor(0);
    EXPECT_EQ(listener.taken(), (Lines{"exit w", by("exitId w")}));
    deleteScene();
  });
}

// On the GPU camera buffer (no stand-ins): after the tests above, which count the process's first
// identifiers.
class VirtualPointerGpuTest : public EngineTest {};

TEST_F(VirtualPointerGpuTest, APointerPicksWhatItsCameraLooksAt) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    Ogre::PixelFormat format;
    if (!root().GetRttPixelFormat(format, true, false)) GTEST_SKIP() << "no format to pick with";
    openTestMeshes(GROUP);
    KQ7::SScene* scene = root().CreateScene("pointed");
    KQ7::SEntity* quad = scene->CreateEntity(GROUP, "quad", "two_parts.mesh", false);
    KQ7::SCamera* camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    window->CreateViewport(camera, 0, 0, 0, 1, 1);
    KQ7::SVirtualPointer* pointer = scene->CreateVirtualPointer("p");
    pointer->SetPosition(Ogre::Vector3(0.3f, -0.2f, 5));
    pointer->SetEnable(true);
    ASSERT_NE(pointer->GetSelectorBuffer(), nullptr);
    EXPECT_TRUE(pointer->GetSelectorBuffer()->UseDepthBuffer());
    scene->SetFrameClock([](bool) { return 16000; });
    root().Update();
    root().Update();
    pointer->Update();
    EXPECT_EQ(pointer->GetSelectedObject(), quad);
    EXPECT_EQ(pointer->GetSelectedSubEntity(), 0);
    // From its near plane, 0.01 before the pointer.
    EXPECT_NEAR(pointer->GetLength(), 5.0f, 0.05f);
    EXPECT_NEAR(pointer->GetTargetPosition().z, 0.0f, 0.05f);
    // Moved off the quad, it finds nothing.
    pointer->SetPosition(Ogre::Vector3(3, 0, 5));
    root().Update();
    root().Update();
    pointer->Update();
    EXPECT_EQ(pointer->GetSelectedObject(), nullptr);
    root().DeleteScene(scene);
  });
}

}  // namespace
