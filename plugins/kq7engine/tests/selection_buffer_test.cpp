// GPU picking on the real selection buffers: the selection picture of two entities against a
// reference drawn from their rectangles, picks of each and of the background, depth in a window's
// pick, the slice plane, mouse flags, a viewport added to a window's buffer and a background widget
// over it, the window and camera buffers' sizes, switches and read-back, and the material
// switcher's colours and restorations.
#include <OgreOverlay.h>
#include <OgreOverlayManager.h>
#include <OGRE/RenderSystems/GL3Plus/OgreGLRenderSystemCommon.h>

#include <cstdlib>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Raycast.h"
#include "KQ7Scene.h"
#include "KQ7SelectionTargets.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7SubEntitySelectorMaterialSwitcher.h"
#include "KQ7ViewPort.h"
#include "KQ7Widgets.h"
#include "KQ7ZELM.h"
#include "OgreBridge.h"
#include "engine_fixture.h"
#include "frame_compare.h"
#include "test_meshes.h"

namespace {

const char* const GROUP = "M06Selection";

// Counts the updates of a render target and notes the polygon mode a camera has during them.
struct TargetWatch : Ogre::RenderTargetListener {
  Ogre::Camera* camera = nullptr;
  int updates = 0;
  Ogre::PolygonMode modeDuring = Ogre::PM_SOLID;
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
    updates++;
    if (camera) modeDuring = camera->getPolygonMode();
  }
};

class SelectionBufferTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
      if (!groups.resourceGroupExists(GROUP)) groups.createResourceGroup(GROUP);
      groups.initialiseResourceGroup(GROUP);
    });
  }
  // A square of side 2 in the XY plane facing +Z, on vertices with texture coordinates.
  Ogre::MeshPtr square(const std::string& name) {
    Ogre::ManualObject manual(name + "/build");
    manual.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST, GROUP);
    for (const Ogre::Vector2& c :
         {Ogre::Vector2(-1, -1), Ogre::Vector2(1, -1), Ogre::Vector2(1, 1), Ogre::Vector2(-1, 1)}) {
      manual.position(c.x, c.y, 0);
      manual.normal(0, 0, 1);
      manual.textureCoord(0.5f * (c.x + 1), 0.5f * (1 - c.y));
    }
    manual.quad(0, 1, 2, 3);
    manual.end();
    return manual.convertToMesh(name, GROUP);
  }
  KQ7::SEntity* squareEntity(const std::string& name, const Ogre::Vector3& position, float halfSide) {
    KQ7::SEntity* entity = scene->CreateEntity(name, GROUP, square(name + ".mesh"));
    entity->SetPosition(position);
    entity->SetScale(Ogre::Vector3(halfSide, halfSide, 1));
    return entity;
  }
  // A width x height window onto the scene "picked" through `camera` at (0, 0, 10), picking in
  // `mode`; false where the render system has no format to pick with.
  bool buildWindow(int width, int height, KQ7::SWindow::SelectorMode mode) {
    window = makeRenderWindow(width, height);
    Ogre::PixelFormat format;
    if (!root().GetRttPixelFormat(format, true, false)) return false;
    scene = root().CreateScene("picked");
    camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 10));
    viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    window->SetSelectorEnable(false);
    window->SetSelectorMode(mode);
    window->SetSelectorEnable(true);
    scene->SetFrameClock([](bool) { return 16000; });
    return true;
  }
  KQ7::SSubEntitySelectorBuffer* buffer() const { return window->GetSelectorBuffer(); }
  Ogre::SubEntity* sub(KQ7::SEntity* entity) const { return entity->getOgreEntityPointer()->getSubEntity(0); }
  // Two frames: the selection is drawn in the first, the pick reads it in the second's wake.
  void frames() {
    root().Update();
    root().Update();
  }
  // The colour texture, written to a PNG file (alpha opaque).
  std::string selectionPicture(const std::string& file) {
    Ogre::TexturePtr texture = buffer()->GetColourTexture();
    const size_t w = texture->getWidth(), h = texture->getHeight();
    std::vector<unsigned char> rgba(w * h * 4);
    Ogre::PixelBox box(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1, Ogre::PF_BYTE_RGBA, rgba.data());
    texture->getBuffer()->blitToMemory(box);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    const std::string path = ::testing::TempDir() + file;
    OgreBridge::SaveImage(path, rgba.data(), static_cast<int>(w), static_cast<int>(h));
    return path;
  }
  // The read-back material's "inMouse" after the last read-back.
  static Ogre::Vector4 lastMouse() {
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(
        "KQ7/Internal/EntitySelector/Material/MouseColor", Ogre::RGN_AUTODETECT);
    const Ogre::GpuProgramParametersSharedPtr params =
        material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
    const Ogre::GpuConstantDefinition& inMouse = params->getConstantDefinition("inMouse");
    const float* v = params->getFloatPointer(inMouse.physicalIndex);
    return Ogre::Vector4(v[0], v[1], v[2], v[3]);
  }
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  KQ7::SCamera* camera = nullptr;
  KQ7::SViewPort* viewport = nullptr;
};

TEST_F(SelectionBufferTest, TwoEntitiesDrawTheirColoursAndArePickedThroughAnOrthographicCamera) {
  onVm([&] {
    if (!buildWindow(160, 120, KQ7::SWindow::SELECTOR_TRIANGLE)) GTEST_SKIP() << "no format to pick with";
    // 16 x 12 units over 160 x 120 pixels, 40 x 30 in the selection: 2.5 selection pixels a unit.
    KQ7::SEntity* a = squareEntity("a", Ogre::Vector3(-4, 0, 0), 2);
    KQ7::SEntity* b = squareEntity("b", Ogre::Vector3(4, 0, 0), 2);
    camera->SetProjectionType(Ogre::PT_ORTHOGRAPHIC);
    camera->SetOrthoWindow(KQ7::SPoint<float>(16, 12));
    ASSERT_NE(buffer()->GetSwitcher(), nullptr);
    EXPECT_EQ(buffer()->GetBufferWidth(), 40u);
    EXPECT_EQ(buffer()->GetBufferHeight(), 30u);
    frames();

    KQ7::SSubEntitySelectorMaterialSwitcher* switcher = buffer()->GetSwitcher();
    const Ogre::ColourValue first(0, 0, 1 / 255.0f), second(0, 0, 2 / 255.0f);
    ASSERT_NE(switcher->GetSubEntity(first), nullptr);
    const bool aFirst = switcher->GetSubEntity(first) == sub(a);
    EXPECT_EQ(switcher->GetSubEntity(second), aFirst ? sub(b) : sub(a));
    const std::string reference = ::testing::TempDir() + "selection_reference.png";
    const std::string draw = std::string("convert -size 40x30 xc:black -fill 'rgb(0,0,") + (aFirst ? "1" : "2") +
                             ")' -draw 'rectangle 5,10 14,19' -fill 'rgb(0,0," + (aFirst ? "2" : "1") +
                             ")' -draw 'rectangle 25,10 34,19' -depth 8 '" + reference + "'";
    ASSERT_EQ(std::system(draw.c_str()), 0);
    EXPECT_TRUE(framesMatch(selectionPicture("selection.png"), reference, FrameTolerance{0.0, 0.0}));

    EXPECT_EQ(buffer()->GetSelectedSubEntity(40, 60), sub(a));
    EXPECT_EQ(buffer()->GetSelectedSubEntity(120, 60), sub(b));
    EXPECT_EQ(buffer()->GetSelectedSubEntity(80, 60), nullptr);
    EXPECT_EQ(window->RayCast(40, 60).entity, a);
    EXPECT_EQ(window->RayCast(120, 60).entity, b);
    // Outside the window, and before its edges, nothing is read.
    EXPECT_EQ(buffer()->GetSelectedSubEntity(160, 60), nullptr);
    EXPECT_EQ(buffer()->GetSelectedSubEntity(40, 120), nullptr);
    EXPECT_EQ(buffer()->GetSelectedSubEntity(-1, 60), nullptr);
    root().DeleteScene(scene);
  });
}

TEST_F(SelectionBufferTest, DepthGivesThePlanesDistanceAndTheSlicePlaneCutsWhatItHides) {
  onVm([&] {
    if (!buildWindow(160, 120, KQ7::SWindow::SELECTOR_DEPTH)) GTEST_SKIP() << "no format to pick with";
    ASSERT_TRUE(buffer()->UseDepthBuffer());
    // The distance runs from the near plane.
    camera->GetOgreCameraPointer()->setNearClipDistance(0.01f);
    KQ7::SEntity* wall = squareEntity("wall", Ogre::Vector3(0, 0, 5), 1);
    frames();
    const KQ7::SRaycastResult hit = window->RayCast(80, 60);
    EXPECT_EQ(hit.entity, wall);
    EXPECT_EQ(hit.viewport, viewport);
    EXPECT_NEAR(hit.distance, 5.0f, 0.05f);
    EXPECT_NEAR(hit.position.z, 5.0f, 0.05f);
    EXPECT_GT(buffer()->GetSelectedZdepth(80, 60), 0.0f);
    // The background: nothing, at depth 0.
    EXPECT_EQ(buffer()->GetSelectedSubEntity(2, 2), nullptr);
    EXPECT_EQ(buffer()->GetSelectedZdepth(2, 2), 0.0f);
    EXPECT_EQ(buffer()->GetSelectedZdepth(160, 60), 0.0f);

    // The slice plane x = 0 takes the wall's right half away from the picture and the picks.
    root().SetSlicePlane(Ogre::Vector4(1, 0, 0, 0));
    root().SetSlicePlaneState(true);
    frames();
    EXPECT_EQ(window->RayCast(70, 60).entity, wall);
    EXPECT_EQ(window->RayCast(90, 60).entity, nullptr);
    root().SetSlicePlaneState(false);
    frames();
    EXPECT_EQ(window->RayCast(90, 60).entity, wall);
    root().DeleteScene(scene);
  });
}

TEST_F(SelectionBufferTest, AnUnpickableEntityHidesWhatLiesBehindAndTheForegroundOneIsPickedOverIt) {
  onVm([&] {
    if (!buildWindow(160, 120, KQ7::SWindow::SELECTOR_TRIANGLE)) GTEST_SKIP() << "no format to pick with";
    KQ7::SEntity* near = squareEntity("near", Ogre::Vector3(0, 0, 4), 1);
    KQ7::SEntity* far = squareEntity("far", Ogre::Vector3(0, 0, 0), 3);
    frames();
    EXPECT_EQ(window->RayCast(80, 60).entity, near);
    near->SetSceneNodeIsMouseClick(false);
    frames();
    EXPECT_EQ(window->RayCast(80, 60).entity, nullptr);
    // The far one still shows beside the near one.
    EXPECT_EQ(window->RayCast(80, 20).entity, far);

    near->SetSceneNodeIsMouseClick(true);
    far->SetSceneNodeIsMouseForeground(true);
    const Ogre::uint8 queue = far->getOgreEntityPointer()->getRenderQueueGroup();
    frames();
    EXPECT_EQ(window->RayCast(80, 60).entity, far);
    EXPECT_EQ(far->getOgreEntityPointer()->getRenderQueueGroup(), queue);
    root().DeleteScene(scene);
  });
}

// The window's own buffer, made with the window, picks in a viewport created after it; a 2D
// background widget over the whole window, which writes no depth, hides nothing in the pick as it
// hides nothing in the picture.
TEST_F(SelectionBufferTest, ALaterViewportIsPickedAndABackgroundWidgetHidesNothing) {
  onVm([&] {
    window = makeRenderWindow(160, 120);
    Ogre::PixelFormat format;
    if (!root().GetRttPixelFormat(format, true, false)) GTEST_SKIP() << "no format to pick with";
    ASSERT_NE(buffer(), nullptr);
    scene = root().CreateScene("picked");
    scene->SetFrameClock([](bool) { return 16000; });
    camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 10));
    KQ7::SEntity* wall = squareEntity("wall", Ogre::Vector3(0, 0, 5), 1);
    viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    EXPECT_NE(buffer()->GetSelectionViewport(viewport), nullptr);
    frames();
    EXPECT_EQ(window->RayCast(80, 60).entity, wall);

    KQ7::SWidgetManager& widgets = KQ7::SWidgetManager::getSingleton();
    KQ7::SWidget* background = widgets.CreateWidget(scene, "bg", 0, 0, 160, 120, viewport, "BitmapWidget");
    frames();
    EXPECT_EQ(window->RayCast(80, 60).entity, wall);
    EXPECT_EQ(window->RayCast(2, 2).entity, nullptr);
    widgets.DeleteWidget(background);
    root().DeleteScene(scene);
  });
}

// GL render textures belong to the context current when they are made, and a renderable drawn
// under two contexts in one frame (a window's render texture and its selection) crashes Mesa: after
// a frame and after a window's read-back the main context is current again.
TEST_F(SelectionBufferTest, FramesAndReadBacksGiveTheMainContextBack) {
  onVm([&] {
    // The first window holds the main context; the picked one has a context of its own.
    makeRenderWindow(32, 32, "first");
    if (!buildWindow(160, 120, KQ7::SWindow::SELECTOR_DEPTH)) GTEST_SKIP() << "no format to pick with";
    // The GL render systems' classes are not exported: their shared base is taken by the name.
    Ogre::RenderSystem* system = Ogre::Root::getSingleton().getRenderSystem();
    if (system->getName().find("OpenGL") == std::string::npos) GTEST_SKIP() << "not a GL render system";
    auto* gl = static_cast<Ogre::GLRenderSystemCommon*>(system);
    KQ7::SEntity* wall = squareEntity("wall", Ogre::Vector3(0, 0, 5), 1);
    ASSERT_NE(gl->_getMainContext(), nullptr);
    frames();
    EXPECT_EQ(gl->_getCurrentContext(), gl->_getMainContext());
    window->WriteContentsToFile(::testing::TempDir() + "selection_main_context.png");
    EXPECT_EQ(gl->_getCurrentContext(), gl->_getMainContext());
    pixelAt(window, 80, 60);
    EXPECT_EQ(gl->_getCurrentContext(), gl->_getMainContext());
    EXPECT_EQ(window->RayCast(80, 60).entity, wall);
    root().DeleteScene(scene);
  });
}

TEST_F(SelectionBufferTest, WindowBufferSizesRebuildsModesClearsAndPauses) {
  onVm([&] {
    if (!buildWindow(1280, 720, KQ7::SWindow::SELECTOR_TRIANGLE)) GTEST_SKIP() << "no format to pick with";
    KQ7::SEntity* wall = squareEntity("wall", Ogre::Vector3(0, 0, 5), 1);
    EXPECT_EQ(buffer()->GetBufferWidth(), 320u);
    EXPECT_EQ(buffer()->GetBufferHeight(), 180u);
    frames();
    EXPECT_EQ(buffer()->GetSelectedSubEntity(640, 360), sub(wall));
    EXPECT_EQ(lastMouse().x, 0.5f);
    EXPECT_EQ(lastMouse().y, 0.5f);
    EXPECT_EQ(buffer()->GetSelectedSubEntity(1280, 360), nullptr);
    EXPECT_EQ(buffer()->GetSelectedSubEntity(640, 720), nullptr);

    // Unchanged size: nothing is rebuilt unless forced.
    const Ogre::ResourceHandle built = buffer()->GetColourTexture()->getHandle();
    buffer()->UpdateBufferSize(false);
    EXPECT_EQ(buffer()->GetColourTexture()->getHandle(), built);
    buffer()->UpdateBufferSize(true);
    EXPECT_NE(buffer()->GetColourTexture()->getHandle(), built);

    // A wireframe camera draws the selection solid and is wireframe again afterwards.
    Ogre::Camera* eye = camera->GetOgreCameraPointer();
    eye->setPolygonMode(Ogre::PM_WIREFRAME);
    TargetWatch watch;
    watch.camera = eye;
    watch.modeDuring = Ogre::PM_POINTS;
    buffer()->GetDrawnTarget()->addListener(&watch);
    frames();
    buffer()->GetDrawnTarget()->removeListener(&watch);
    EXPECT_GT(watch.updates, 0);
    EXPECT_EQ(watch.modeDuring, Ogre::PM_SOLID);
    EXPECT_EQ(eye->getPolygonMode(), Ogre::PM_WIREFRAME);
    eye->setPolygonMode(Ogre::PM_SOLID);

    // The selection viewports clear what the window viewport clears, and both when it clears none.
    viewport->SetClearColor(false);
    viewport->SetClearDepth(false);
    buffer()->UpdateBufferSize(true);
    EXPECT_EQ(buffer()->GetSelectionViewport(viewport)->getClearBuffers(), Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
    viewport->SetClearColor(true);
    buffer()->UpdateBufferSize(true);
    EXPECT_EQ(buffer()->GetSelectionViewport(viewport)->getClearBuffers(), static_cast<unsigned>(Ogre::FBT_COLOUR));
    viewport->SetClearDepth(true);
    buffer()->UpdateBufferSize(true);

    // Paused: nothing to read; resumed: picking again.
    buffer()->DestroyBuffers();
    EXPECT_EQ(buffer()->GetSelectedSubEntity(640, 360), nullptr);
    EXPECT_EQ(buffer()->GetSelectedZdepth(640, 360), 0.0f);
    buffer()->CreateBuffers();
    EXPECT_EQ(buffer()->GetBufferWidth(), 320u);
    frames();
    EXPECT_EQ(buffer()->GetSelectedSubEntity(640, 360), sub(wall));

    // A debug view still shown goes with its buffer.
    buffer()->CreateDebugOverlay();
    ASSERT_NE(buffer()->GetDebugOverlay(), nullptr);
    const std::string overlay = buffer()->GetDebugOverlay()->getName();
    frames();
    window->SetSelectorEnable(false);
    EXPECT_EQ(Ogre::OverlayManager::getSingleton().getByName(overlay), nullptr);
    root().DeleteScene(scene);
  });
}

TEST(SelectionSizes, SquareSideAndDepthDecoding) {
  struct Side {
    unsigned width, height, side;
  };
  for (const Side& c : {Side{1280, 720, 256}, Side{100, 100, 32}, Side{720, 1280, 256}, Side{0, 0, 1}, Side{2, 2, 1}}) {
    EXPECT_EQ(KQ7::SquareSelectionSide(c.width, c.height), c.side) << c.width << " x " << c.height;
  }
  EXPECT_EQ(KQ7::DecodeSelectionDepth(Ogre::ColourValue(1, 0, 0, 0)), 1.0f);
  EXPECT_EQ(KQ7::DecodeSelectionDepth(Ogre::ColourValue(0, 1, 0, 0)), 0.00390625f);
  EXPECT_EQ(KQ7::DecodeSelectionDepth(Ogre::ColourValue(0, 0, 0, 0)), 0.0f);
}

TEST_F(SelectionBufferTest, CameraBufferDrawsOnlyWhileEnabledAndKeepsItsLastPicture) {
  onVm([&] {
    if (!buildWindow(160, 120, KQ7::SWindow::SELECTOR_TRIANGLE)) GTEST_SKIP() << "no format to pick with";
    KQ7::SEntity* wall = squareEntity("wall", Ogre::Vector3(0, 0, 5), 1);
    Ogre::Camera* eye = camera->GetOgreCameraPointer();
    for (bool depth : {false, true}) {
      KQ7::SSubEntityCameraSelectorBuffer cameraBuffer(eye, depth ? "withDepth" : "plain", 32, 32, depth);
      EXPECT_EQ(cameraBuffer.UseDepthBuffer(), depth);
      EXPECT_EQ(cameraBuffer.GetBufferWidth(), 32u);
      EXPECT_EQ(cameraBuffer.GetBufferHeight(), 32u);
      TargetWatch watch;
      cameraBuffer.GetDrawnTarget()->addListener(&watch);
      frames();
      EXPECT_EQ(watch.updates, 0) << depth;
      EXPECT_EQ(cameraBuffer.GetSelectedSubEntity(16, 16), nullptr) << depth;
      EXPECT_EQ(lastMouse().x, 0.5f);
      EXPECT_EQ(lastMouse().y, 0.5f);

      cameraBuffer.SetEnable(true);
      EXPECT_TRUE(cameraBuffer.GetDrawnTarget()->isAutoUpdated());
      // In depth mode the colour target never draws on its own.
      EXPECT_EQ(cameraBuffer.GetColourTarget()->isAutoUpdated(), !depth);
      frames();
      EXPECT_GT(watch.updates, 0) << depth;
      EXPECT_EQ(cameraBuffer.GetSelectedSubEntity(16, 16), sub(wall)) << depth;
      EXPECT_EQ(cameraBuffer.GetSelectedZdepth(16, 16) > 0.0f, depth);
      EXPECT_EQ(cameraBuffer.GetSelectedSubEntity(32, 16), nullptr);

      cameraBuffer.SetEnable(false);
      EXPECT_FALSE(cameraBuffer.GetDrawnTarget()->isAutoUpdated());
      EXPECT_FALSE(cameraBuffer.GetColourTarget()->isAutoUpdated());
      const int drawn = watch.updates;
      frames();
      EXPECT_EQ(watch.updates, drawn) << depth;
      EXPECT_EQ(cameraBuffer.GetSelectedSubEntity(16, 16), sub(wall)) << depth;

      const Ogre::ResourceHandle built = cameraBuffer.GetColourTexture()->getHandle();
      cameraBuffer.UpdateBufferSize(32, 32, false);
      EXPECT_EQ(cameraBuffer.GetColourTexture()->getHandle(), built);
      cameraBuffer.GetDrawnTarget()->removeListener(&watch);
    }
    // Nothing asked for, nothing built, nothing read.
    KQ7::SSubEntityCameraSelectorBuffer empty(eye, "empty", 0, 0, false);
    EXPECT_EQ(empty.GetBufferWidth(), 0u);
    EXPECT_EQ(empty.GetDrawnTarget(), nullptr);
    empty.SetEnable(true);
    frames();
    EXPECT_EQ(empty.GetSelectedSubEntity(0, 0), nullptr);
    EXPECT_EQ(empty.GetSelectedZdepth(0, 0), 0.0f);
    root().DeleteScene(scene);
  });
}

TEST_F(SelectionBufferTest, TheSwitcherGivesOneColourARenderableAndRestoresWhatItChanged) {
  onVm([&] {
    if (!buildWindow(160, 120, KQ7::SWindow::SELECTOR_TRIANGLE)) GTEST_SKIP() << "no format to pick with";
    const std::string scheme = "KQ7/Internal/EntitySelector/switcher";
    Ogre::ResourceGroupManager::getSingleton().createResourceGroup(scheme, false);
    {
      KQ7::SSubEntitySelectorMaterialSwitcher switcher(scheme, false);
      ASSERT_TRUE(switcher.Ready());
      struct Count {
        int nth;
        Ogre::uint8 r, g, b;
      };
      for (const Count& c : {Count{1, 0, 0, 1}, Count{2, 0, 0, 2}, Count{256, 0, 1, 0}, Count{65536, 1, 0, 0}}) {
        switcher.ResetSwitcher();
        Ogre::ColourValue colour;
        for (int i = 0; i < c.nth; i++) colour = switcher.GetNextColour();
        EXPECT_EQ(static_cast<uint32_t>(colour.getAsARGB()),
                  0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b)
            << c.nth;
      }

      KQ7::SEntity* a = squareEntity("a", Ogre::Vector3(-4, 0, 0), 1);
      KQ7::SEntity* b = squareEntity("b", Ogre::Vector3(4, 0, 0), 1);
      Ogre::Entity* raw = scene->GetOgreScenePointer()->createEntity("raw", "b.mesh", GROUP);
      const auto handOut = [&](Ogre::SubEntity* renderable) {
        return switcher.handleSchemeNotFound(0, scheme, renderable->getMaterial().get(), 0, renderable);
      };
      const Ogre::ColourValue first(0, 0, 1 / 255.0f), second(0, 0, 2 / 255.0f), third(0, 0, 3 / 255.0f);
      switcher.ResetSwitcher();
      EXPECT_EQ(switcher.handleSchemeNotFound(0, scheme, nullptr, 0, nullptr), nullptr);
      // Met twice in a pass: one technique and one colour.
      Ogre::Technique* drawn = handOut(sub(a));
      ASSERT_NE(drawn, nullptr);
      EXPECT_EQ(handOut(sub(a)), drawn);
      EXPECT_EQ(drawn->getSchemeName(), scheme);
      EXPECT_EQ(sub(a)->getCustomParameter(1), Ogre::Vector4(0, 0, 1 / 255.0f, 1));
      // No engine entity, or no mouse click: drawn unpickable, no colour spent.
      Ogre::Technique* hidden = handOut(raw->getSubEntity(0));
      EXPECT_EQ(hidden->getParent()->getName(), scheme + "/Material/Transparent");
      b->SetSceneNodeIsMouseClick(false);
      EXPECT_EQ(handOut(sub(b)), hidden);
      // What writes no depth hides nothing in the picture: its stand-in draws nothing at all.
      Ogre::Entity* flat = scene->GetOgreScenePointer()->createEntity("flat", "b.mesh", GROUP);
      Ogre::MaterialPtr depthless = Ogre::MaterialManager::getSingleton().getByName("BaseWhite")->clone("M06Flat");
      depthless->getTechnique(0)->getPass(0)->setDepthWriteEnabled(false);
      flat->getSubEntity(0)->setMaterial(depthless);
      Ogre::Technique* unseen = handOut(flat->getSubEntity(0));
      EXPECT_NE(unseen, hidden);
      EXPECT_EQ(unseen->getSchemeName(), scheme);
      EXPECT_FALSE(unseen->getPass(0)->getDepthWriteEnabled());
      EXPECT_FALSE(unseen->getPass(0)->getColourWriteEnabled());
      EXPECT_TRUE(hidden->getPass(0)->getDepthWriteEnabled());
      scene->GetOgreScenePointer()->destroyEntity(flat);
      Ogre::MaterialManager::getSingleton().remove(depthless);
      EXPECT_EQ(switcher.GetSubEntity(first), sub(a));
      EXPECT_EQ(switcher.GetSubEntity(second), nullptr);
      EXPECT_EQ(switcher.GetSubEntity(Ogre::ColourValue::Black), nullptr);

      // Raised and fog-less during the pass, back afterwards.
      b->SetSceneNodeIsMouseClick(true);
      b->SetSceneNodeIsMouseForeground(true);
      Ogre::SceneManager* manager = scene->GetOgreScenePointer();
      const Ogre::ColourValue fogColour(0.2f, 0.3f, 0.4f);
      const Ogre::uint8 queue = b->getOgreEntityPointer()->getRenderQueueGroup();
      switcher.ResetSwitcher();
      manager->setFog(Ogre::FOG_LINEAR, fogColour, 0.01f, 10.0f, 20.0f);
      EXPECT_NE(handOut(sub(b))->getParent()->getName().find("/Material/PlainColorForeground"), std::string::npos);
      EXPECT_EQ(b->getOgreEntityPointer()->getRenderQueueGroup(), 100);
      EXPECT_EQ(manager->getFogMode(), Ogre::FOG_NONE);
      switcher.ResetPriorizedObject();
      EXPECT_EQ(b->getOgreEntityPointer()->getRenderQueueGroup(), queue);
      EXPECT_EQ(manager->getFogMode(), Ogre::FOG_LINEAR);
      EXPECT_EQ(manager->getFogColour(), fogColour);
      EXPECT_EQ(manager->getFogDensity(), 0.01f);
      EXPECT_EQ(manager->getFogStart(), 10.0f);
      EXPECT_EQ(manager->getFogEnd(), 20.0f);

      // Points of size 3 whatever the camera asks: drawn as points of size 6.
      Ogre::MaterialPtr points = Ogre::MaterialManager::getSingleton().getByName("BaseWhite")->clone("M06Points");
      Ogre::Pass* pointPass = points->getTechnique(0)->getPass(0);
      pointPass->setPolygonMode(Ogre::PM_POINTS);
      pointPass->setPolygonModeOverrideable(false);
      pointPass->setPointSize(3);
      Ogre::Technique* dots = switcher.handleSchemeNotFound(0, scheme, points.get(), 0, sub(a));
      EXPECT_EQ(dots->getPass(0)->getPolygonMode(), Ogre::PM_POINTS);
      EXPECT_EQ(dots->getPass(0)->getPointSize(), 6.0f);
      EXPECT_EQ(switcher.GetSubEntity(second), sub(a));
      Ogre::MaterialManager::getSingleton().remove(points);

      // A colour whose entity went, even if another took its name, stands for nothing.
      EXPECT_EQ(switcher.GetSubEntity(third), nullptr);
      // (Something else is made first where the old one was, as a program would.)
      scene->DeleteEntity(a);
      squareEntity("other", Ogre::Vector3(-4, 0, 0), 1);
      squareEntity("a", Ogre::Vector3(-4, 0, 0), 1);
      EXPECT_EQ(switcher.GetSubEntity(second), nullptr);
      manager->destroyEntity(raw);
    }
    Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(scheme);
    root().DeleteScene(scene);
  });
}

}  // namespace
