// Viewports of a render window: Z-orders, the clear rule, scheme names, the visibility bits,
// projection and camera rays, compositors, picking by pixel, deletion during a frame, and two
// overlapping viewports with their own cameras drawn into one frame.
#include "KQ7Camera.h"
#include "KQ7MainThread.h"
#include "KQ7PostProcessSeams.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "engine_fixture.h"

namespace {

// Each test runs its whole body through onVm and makes its own render window there. Cleanup goes
// from the inside out: the viewports a test deletes itself go first, then its scene, and the
// window goes last.
class ViewportTest : public EngineTest {};

// An opaque colour in the VM's colour integer: red from bit 23, green from 15, blue from 7.
int vmColour(int r, int g, int b) { return (r << 23) | (g << 15) | (b << 7) | 0x7E; }

TEST_F(ViewportTest, ZOrdersFollowCreationAndADeletionLeavesNoGap) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    // The second argument is 7, 7 and -3 for the first three viewports, yet their priorities come
    // out as 0, 1 and 2, so the order of creation decides and not the number passed.
    KQ7::SViewPort* first = window->CreateViewport(nullptr, 7, 0, 0, 1, 1);
    KQ7::SViewPort* second = window->CreateViewport(nullptr, 7, 0, 0, 0.5f, 0.5f);
    KQ7::SViewPort* third = window->CreateViewport(nullptr, -3, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(first->GetPriority(), 0);
    EXPECT_EQ(second->GetPriority(), 1);
    EXPECT_EQ(third->GetPriority(), 2);
    EXPECT_EQ(window->GetViewport(1), second);
    window->DeleteViewport(first);
    // Looking up a priority that is gone is an error, not a null answer. It also shows that the
    // second viewport did not move down from 1 to 0 when the first was deleted.
    EXPECT_EQ(errorText([&] { window->GetViewport(0); }),
              "Can not find Viewport with this priority, windows do not have such element!");
    KQ7::SViewPort* fourth = window->CreateViewport(nullptr, 0, 0, 0, 1, 1);
    // With 1 and 2 still in the window, the new viewport gets 3; the freed 0 is not handed out
    // again.
    EXPECT_EQ(fourth->GetPriority(), 3);
    EXPECT_EQ(window->GetViewportList().size(), 3u);
    // The clash is found by priority: the window already holds one with 3, here the very same
    // object.
    EXPECT_EQ(errorText([&] { window->AddViewport(fourth); }),
              "Can not add Viewport, an identical element with the same priority already exist!");
    // Removing only takes the viewport out of the window. The object lives on, so it can be passed
    // to a second removal, which fails, and then be added back.
    window->RemoveViewport(fourth);
    EXPECT_EQ(errorText([&] { window->RemoveViewport(fourth); }), "Can not remove Viewport, element not found!");
    window->AddViewport(fourth);
    // The window's end deletes the viewports it still holds, before its OGRE window goes.
    root().DeleteRenderWindow(window);
  });
}

// One viewport is carried through all the blocks, so each block starts from the state the one
// before left behind.
TEST_F(ViewportTest, SwitchesSchemesAndVisibilityBits) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    KQ7::SViewPort* viewport = window->CreateViewport(nullptr, 0, 0, 0, 1, 1);
    Ogre::Viewport* ogre = viewport->GetOgreViewPortPointer();
    EXPECT_TRUE(ogre->getClearEveryFrame());
    EXPECT_EQ(ogre->getClearBuffers(), static_cast<unsigned int>(Ogre::FBT_COLOUR | Ogre::FBT_DEPTH));
    // Each setter switches only its own buffer bit, and clearing stays on while at least one bit
    // is left. Colour off leaves depth alone, depth off as well stops the clearing, and colour on
    // again brings back a clear of colour only.
    viewport->SetClearColor(false);
    EXPECT_TRUE(ogre->getClearEveryFrame());
    EXPECT_EQ(ogre->getClearBuffers(), static_cast<unsigned int>(Ogre::FBT_DEPTH));
    viewport->SetClearDepth(false);
    EXPECT_FALSE(ogre->getClearEveryFrame());
    viewport->SetClearColor(true);
    EXPECT_TRUE(ogre->getClearEveryFrame());
    EXPECT_EQ(ogre->getClearBuffers(), static_cast<unsigned int>(Ogre::FBT_COLOUR));

    EXPECT_EQ(viewport->GetMaterialScheme(), "DefaultScheme");
    // Each row holds the name set and the name read back. The empty name and both spellings of
    // "default" become DefaultScheme, the prefix ShaderGenerator is cut off, and other names come
    // back as given.
    const struct {
      const char* given;
      const char* read;
    } schemes[] = {{"", "DefaultScheme"},    {"default", "DefaultScheme"}, {"Default", "DefaultScheme"},
                   {"Glow", "Glow"},         {"ShaderGeneratorX", "X"},    {"DefaultScheme", "DefaultScheme"}};
    for (const auto& row : schemes) {
      viewport->SetMaterialScheme(row.given);
      EXPECT_EQ(viewport->GetMaterialScheme(), row.read) << row.given;
    }

    EXPECT_EQ(viewport->GetVisibilityMask(), 0xFFFFFFFFu);
    viewport->SetVisibilityMask(0);
    // The index wraps at 32 bits: 33 stands for bit 1, so the mask goes from 0 to 2.
    viewport->SetVisibilityMaskIndexEnable(33, true);
    EXPECT_EQ(viewport->GetVisibilityMask(), 2u);
    EXPECT_TRUE(viewport->GetVisibilityMaskIndexEnable(33));
    EXPECT_TRUE(viewport->GetVisibilityMaskIndexEnable(1));
    EXPECT_FALSE(viewport->GetVisibilityMaskIndexEnable(0));
    // Indices 33 and 1 name the same bit, so clearing 1 undoes what was set through 33.
    viewport->SetVisibilityMaskIndexEnable(1, false);
    EXPECT_EQ(viewport->GetVisibilityMask(), 0u);

    viewport->SetBackgroundColour(vmColour(0x33, 0x66, 0x99));
    // The integer must come back exactly although OGRE keeps the colour as floats; green 0x66 is
    // 102, held as 102 / 255 = 0.4.
    EXPECT_EQ(viewport->GetBackgroundColor(), vmColour(0x33, 0x66, 0x99));
    const Ogre::ColourValue background = viewport->GetOgreViewPortPointer()->getBackgroundColour();
    EXPECT_FLOAT_EQ(background.g, 0x66 / 255.0f);
    viewport->SetHDREnable(true);
    EXPECT_TRUE(viewport->GetHDREnable());
    viewport->SetSSAOEnable(true);
    EXPECT_TRUE(viewport->GetSSAOEnable());

    KQ7::SCompositor* glow = viewport->CreateCompositor("glow", "s");
    // A name already in use returns the existing compositor; the different second argument is not
    // an error and no second entry appears.
    EXPECT_EQ(viewport->CreateCompositor("glow", "t"), glow);
    EXPECT_EQ(viewport->GetCompositorList().size(), 1u);
    EXPECT_EQ(errorText([&] { viewport->AddCompositor(glow); }),
              "Can not add Compositor named \"glow\", an element with the same name already exist!");
    // Removal takes the compositor off the viewport without destroying it. That is why deleting by
    // name then finds nothing, while the same pointer can be added back and deleted properly.
    viewport->RemoveCompositor(glow);
    EXPECT_EQ(errorText([&] { viewport->DeleteCompositor("glow"); }),
              "Can not remove Compositor named \"glow\", element not found!");
    viewport->AddCompositor(glow);
    viewport->DeleteCompositor("glow");
    EXPECT_EQ(viewport->GetCompositor("glow"), nullptr);
    // This one is still attached when the viewport is deleted below, so that deletion also runs
    // with a compositor in the list.
    viewport->CreateCompositor("kept", "s");

    // The size is given in pixels but kept as fractions of the window: 32 / 64 = 0.5 and 12 / 48 =
    // 0.25.
    viewport->ResizeToWindow(32, 12);
    EXPECT_FLOAT_EQ(viewport->GetWidth(), 0.5f);
    EXPECT_FLOAT_EQ(viewport->GetHeight(), 0.25f);
    EXPECT_TRUE(logged("KQ7ViewportResize 64 48 0.500000 0.250000"));
    window->DeleteViewport(viewport);
    root().DeleteRenderWindow(window);
  });
}

TEST_F(ViewportTest, ProjectionRaysAndPickingByPixel) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    KQ7::SScene* scene = root().CreateScene("view");
    KQ7::SCamera* camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    KQ7::SViewPort* full = window->CreateViewport(nullptr, 0, 0, 0, 1, 1);
    Ogre::Vector2 screen(-1, -1);
    // Without a camera the two directions differ: projecting a point just answers false, while
    // casting a ray is an error.
    EXPECT_FALSE(full->GetScreenPosFromWorldPos(Ogre::Vector3::ZERO, screen));
    Ogre::Vector3 direction;
    EXPECT_EQ(errorText([&] { full->RayCastCamera(1, 1, 1, direction); }), "There is now active camera on viewport");

    full->SetCamera(camera);
    // Setting the camera links both sides and fits its aspect ratio to the viewport's pixels.
    EXPECT_EQ(camera->getCurrentViewPort(), full);
    EXPECT_FLOAT_EQ(camera->GetAspectRatio(), 64.0f / 48.0f);
    ASSERT_TRUE(full->GetScreenPosFromWorldPos(Ogre::Vector3::ZERO, screen));
    // The camera at z 5 looks down -Z, so the origin lies on its axis and lands in the middle of
    // 64 x 48.
    EXPECT_NEAR(screen.x, 32, 1e-3);
    EXPECT_NEAR(screen.y, 24, 1e-3);
    // Behind the camera: false even though it would project into the rectangle.
    screen = Ogre::Vector2(-1, -1);
    EXPECT_FALSE(full->GetScreenPosFromWorldPos(Ogre::Vector3(0, 0, 9), screen));
    // A failed projection leaves the output argument as it was, so callers must check the result
    // before using it.
    EXPECT_EQ(screen, Ogre::Vector2(-1, -1));
    // A point on the left edge (found through the ray of the window's left pixel column, moved in
    // by less than a thousandth of a pixel against rounding) projects to x 0.
    const Ogre::Vector3 edge = full->RayCastCamera(0, 24, 5, direction);
    EXPECT_NEAR(direction.length(), 1, 1e-5);
    ASSERT_TRUE(full->GetScreenPosFromWorldPos(edge + Ogre::Vector3(1e-4f, 0, 0), screen));
    EXPECT_NEAR(screen.x, 0, 1e-2);
    // Just outside the left edge the projection answers false, although the point is in front of
    // the camera.
    EXPECT_FALSE(full->GetScreenPosFromWorldPos(edge - Ogre::Vector3(1e-2f, 0, 0), screen));

    KQ7::SViewPort* corner = window->CreateViewport(nullptr, 0, 0.5f, 0.5f, 0.5f, 0.5f);
    // The corner viewport starts at pixel (32, 24) and lies over the full one. Where both cover a
    // pixel the later one is picked; one pixel further left, at 31, only the full one is there.
    EXPECT_EQ(window->GetViewport(10, 10), full);
    EXPECT_EQ(window->GetViewport(32, 24), corner);
    // The far edges count as inside, so (64, 48) still hits although the last pixel is (63, 47);
    // 65 is outside and gives null.
    EXPECT_EQ(window->GetViewport(64, 48), corner);
    EXPECT_EQ(window->GetViewport(31, 24), full);
    EXPECT_EQ(window->GetViewport(65, 10), nullptr);
    window->DeleteViewport(corner);
    window->DeleteViewport(full);
    // Deleting a viewport clears the camera's link to it, and the camera itself lives on until its
    // scene is deleted.
    EXPECT_EQ(camera->getCurrentViewPort(), nullptr);
    EXPECT_EQ(window->GetViewport(10, 10), nullptr);
    root().DeleteScene(scene);
    root().DeleteRenderWindow(window);
  });
}

TEST_F(ViewportTest, CamerasChangeHandsAndFollowTheWindowSize) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    KQ7::SScene* scene = root().CreateScene("view");
    KQ7::SCamera* first = scene->CreateCamera("first");
    KQ7::SCamera* second = scene->CreateCamera("second");
    KQ7::SViewPort* viewport = window->CreateViewport(first, 0, 0, 0, 1, 1);
    EXPECT_EQ(viewport->GetCamera(), first);
    viewport->SetCamera(second);
    // A change of camera releases the old one, links the new one and passes it on to the OGRE
    // viewport.
    EXPECT_EQ(first->getCurrentViewPort(), nullptr);
    EXPECT_EQ(second->getCurrentViewPort(), viewport);
    EXPECT_EQ(viewport->GetOgreViewPortPointer()->getCamera(), second->GetOgreCameraPointer());

    // The OGRE window follows its SDL window; the frame loop fits the viewports and cameras.
    auto resize = [&](int width, int height) {
      SDL_Window* sdl = static_cast<SDL_Window*>(const_cast<void*>(window->GetWindowHandle()));
      // SDL wants window calls and event pumping on the main thread, so they are sent there from
      // the test's body.
      KQ7::RunOnMain([&] {
        SDL_SetWindowSize(sdl, width, height);
        // A window system may deliver the new size some time after the request, so events are
        // pumped for about 100 ms (20 rounds of 5 ms) before the frame reads it.
        for (int i = 0; i < 20; i++) {
          SDL_PumpEvents();
          SDL_Delay(5);
        }
        return 0;
      });
      root().Update();
    };
    resize(100, 50);
    EXPECT_EQ(viewport->GetWidthPixels(), 100);
    EXPECT_EQ(viewport->GetHeightPixels(), 50);
    EXPECT_FLOAT_EQ(second->GetAspectRatio(), 2.0f);
    // Setting the ratio by hand stops it from following the window: 80 x 60 would give 1.33, but
    // 0.5 stays.
    second->SetAspectRatio(0.5f);
    resize(80, 60);
    EXPECT_EQ(viewport->GetHeightPixels(), 60);
    EXPECT_FLOAT_EQ(second->GetAspectRatio(), 0.5f);

    viewport->SetCamera(nullptr);
    EXPECT_EQ(second->getCurrentViewPort(), nullptr);
    EXPECT_EQ(viewport->GetOgreViewPortPointer()->getCamera(), nullptr);

    // A scheme OGRE misses is logged and answered with the engine's default technique, if any.
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("E04/Missed", Ogre::RGN_DEFAULT);
    Ogre::MaterialPtr fallback = Ogre::MaterialManager::getSingleton().getByName("KQ7/Internal/Default", "KQ7/Internal");
    Ogre::Technique* technique = viewport->handleSchemeNotFound(0, "Glow", material.get(), 0, nullptr);
    EXPECT_TRUE(logged(">>>>>>>>> Material scheme missed : Glow for material : E04/Missed"));
    // The expected answer depends on whether the default material is loaded in this run; without
    // it the result must be null.
    EXPECT_EQ(technique, fallback ? fallback->getTechnique(0) : nullptr);
    window->DeleteViewport(viewport);
    root().DeleteScene(scene);
    root().DeleteRenderWindow(window);
  });
}

// Deletes one viewport twice from inside a frame.
struct DeleteInFrame : Ogre::RenderTargetListener {
  // Called as the window's update begins, while the frame is under way. The counts are taken here
  // because they differ once the frame has ended, and clearing the pointer keeps later frames from
  // deleting again.
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
    if (!viewport) return;
    window->DeleteViewport(viewport);
    window->DeleteViewport(viewport);
    pendingInFrame = window->GetPendingViewportDeletions().size();
    inMapInFrame = window->GetViewportList().size();
    viewport = nullptr;
  }
  KQ7::SWindow* window = nullptr;
  KQ7::SViewPort* viewport = nullptr;
  size_t pendingInFrame = 0, inMapInFrame = 0;
};

TEST_F(ViewportTest, TwoViewportsDrawAndADeletionWaitsForTheFrameEnd) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(160, 120);
    KQ7::SScene* scene = root().CreateScene("drawn");
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    scene->SetAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
    Ogre::Light* light = manager->createLight("lamp");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    KQ7::SNode* lamp = scene->CreateNode("lampNode");
    lamp->GetOgreSceneNodePointer()->attachObject(light);
    lamp->SetDirection(Ogre::Vector3(-0.3f, -0.5f, -1), KQ7::SNode::WORLD_TS, Ogre::Vector3::NEGATIVE_UNIT_Z);
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("E04/Diffuse", Ogre::RGN_DEFAULT);
    material->getTechnique(0)->getPass(0)->setDiffuse(0.9f, 0.6f, 0.2f, 1.0f);
    KQ7::SNode* cube = scene->CreateNode("cube");
    Ogre::Entity* entity = manager->createEntity("cubeEntity", Ogre::SceneManager::PT_CUBE);
    entity->setMaterial(material);
    cube->GetOgreSceneNodePointer()->attachObject(entity);
    // OGRE's prefab cube is 100 units wide, so this scale makes it one unit.
    cube->SetScale(Ogre::Vector3(0.01f));
    cube->Yaw(0.6f, KQ7::SNode::LOCAL_TS);

    KQ7::SCamera* front = scene->CreateCamera("front");
    front->SetPosition(Ogre::Vector3(0, 0, 4));
    KQ7::SCamera* above = scene->CreateCamera("above");
    // The small z offset keeps the view from running exactly along Y, where a camera held upright
    // has no defined sideways axis.
    above->SetPosition(Ogre::Vector3(0, 4, 0.01f));
    above->GetOgreCameraPointer()->lookAt(Ogre::Vector3::ZERO);
    KQ7::SViewPort* main = window->CreateViewport(front, 0, 0, 0, 1, 1);
    main->SetBackgroundColour(vmColour(0x33, 0x4c, 0x66));
    // The inset covers pixels 88 to 152 across and 6 to 54 down, over the main viewport's picture.
    KQ7::SViewPort* inset = window->CreateViewport(above, 0, 0.55f, 0.05f, 0.4f, 0.4f);
    inset->SetBackgroundColour(vmColour(0x80, 0x20, 0x20));
    for (int i = 0; i < 2; i++) root().Update();
    EXPECT_TRUE(frameMatches(window, "e04_viewports"));
    EXPECT_GT(window->GetTriangleCount(), 0);
    EXPECT_GT(window->GetBatchCount(), 0);

    DeleteInFrame probe;
    probe.window = window;
    probe.viewport = inset;
    // The probe lives on the stack, so it has to be taken off the window again before this body
    // ends.
    window->GetOgreRenderWindowPointer()->addListener(&probe);
    root().Update();
    window->GetOgreRenderWindowPointer()->removeListener(&probe);
    // Two deletions of one viewport queue it once, and until the frame ends the window's list
    // still holds both viewports.
    EXPECT_EQ(probe.pendingInFrame, 1u);
    EXPECT_EQ(probe.inMapInFrame, 2u);
    EXPECT_TRUE(window->GetPendingViewportDeletions().empty());
    EXPECT_EQ(window->GetViewportList().size(), 1u);
    EXPECT_EQ(above->getCurrentViewPort(), nullptr);

    window->DeleteViewport(main);
    root().DeleteScene(scene);
    root().DeleteRenderWindow(window);
  });
}

}  // namespace
