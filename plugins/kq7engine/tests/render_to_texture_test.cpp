// The render to texture on the real render system: a second camera's view of a red quad shown by
// a screen quad whose material names the node's texture; one render per update; the scheme names;
// the shared camera square only while it renders into the texture; sizes, bad indexes and the
// binding given back; a compositor's switch seen on the screen; deletion while the node renders.
#include <OgreCompositionPass.h>
#include <OgreCompositionTargetPass.h>
#include <OgreCompositionTechnique.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorManager.h>
#include <OgreRenderTexture.h>
#include <OgreViewport.h>

#include "KQ7Camera.h"
#include "KQ7Material.h"
#include "KQ7PostProcessSeams.h"
#include "KQ7RenderTargetNodes.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "OgreBridge.h"
#include "live_target_fixture.h"

namespace {

const char* const GROUP = "RenderToTextureTest";

// Counts the renders of the texture and notes the camera's aspect ratio during them.
struct TextureWatch : Ogre::RenderTargetListener {
  int renders = 0;
  float aspectDuring = 0;
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override {
    renders++;
    aspectDuring = event.source->getCamera()->getAspectRatio();
  }
};

// Every quad faces its camera, so its plain materials keep OGRE's culling.
class RenderToTextureTest : public LiveTargetTest {
 protected:
  RenderToTextureTest() : LiveTargetTest(GROUP, false) {}
  // A 128 x 64 window through `eye` onto a screen quad filling its view far from everything else;
  // `far` looks from elsewhere at a red quad and renders into the node's texture.
  void stage() {
    openStage(128, 64, "screened");
    eye = scene->CreateCamera("eye");
    eye->SetPosition(Ogre::Vector3(0, 0, 2));
    eye->SetNearClipDistance(0.1f);
    eye->SetAutoAspectRatio(true);
    view = window->CreateViewport(eye, 0, 0, 0, 1, 1);
    other = scene->CreateCamera("other");
    other->SetPosition(Ogre::Vector3(100, 0, 3));
    other->SetNearClipDistance(0.1f);
    quad("red", Ogre::Vector3(100, 0, 0), plain("RenderToTextureTest/red", Ogre::ColourValue(1, 0, 0)));
    quad("screen", Ogre::Vector3(0, 0, 0), target("RenderToTextureTest/screen", Ogre::ColourValue::White));
    rtt = scene->CreateRenderToTexture("inset", other);
  }
  // A quad of side 8 facing +Z.
  void quad(const std::string& name, const Ogre::Vector3& at, const Ogre::MaterialPtr& m) {
    Ogre::Entity* entity = manager->createEntity(name, Ogre::SceneManager::PT_PLANE);
    entity->setMaterial(m);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(at);
    node->setScale(Ogre::Vector3(0.04f));
    node->attachObject(entity);
  }
  Ogre::TextureUnitState* unit() const {
    return material->getOgreMaterialPointer()->getTechnique(0)->getPass(0)->getTextureUnitState(0);
  }
  void tearDownStage() {
    if (rtt) scene->DeleteRenderToTexture(rtt);
    window->DeleteViewport(view);
    closeStage();
  }
  KQ7::SCamera* eye = nullptr;
  KQ7::SCamera* other = nullptr;
  KQ7::SViewPort* view = nullptr;
  KQ7::SRenderToTexture* rtt = nullptr;
};

TEST_F(RenderToTextureTest, TheSecondCamerasViewShowsOnTheScreenByTheTexturesName) {
  onVm([&] {
    stage();
    rtt->SetMaterial(material, 0, 0, 0);
    rtt->SetAutoUpdate(true);
    rtt->SetEnable(true);
    EXPECT_EQ(unit()->getTextureName(), "inset_texture");
    for (int i = 0; i < 2; i++) root().Update();
    const std::array<unsigned char, 4> centre = pixelAt(window, 64, 32);
    EXPECT_GE(centre[0], 254);
    EXPECT_LE(centre[1], 1);
    EXPECT_LE(centre[2], 1);

    // Deleted while it renders: the unit has its texture back and the frames after go on.
    scene->DeleteRenderToTexture(rtt);
    rtt = nullptr;
    EXPECT_EQ(unit()->_getTexturePtr(), before);
    root().Update();
    root().Update();
    tearDownStage();
  });
}

TEST_F(RenderToTextureTest, UpdatesRenderOnceSquareWhileTheWindowKeepsItsRatio) {
  onVm([&] {
    stage();
    // The second camera is also shown by a window viewport, where its ratio is the window's.
    KQ7::SViewPort* corner = window->CreateViewport(other, 1, 0, 0, 0.5f, 0.5f);
    other->SetAutoAspectRatio(true);
    TextureWatch watch;
    rtt->GetRenderTarget()->addListener(&watch);
    rtt->SetEnable(true);
    EXPECT_TRUE(rtt->GetEnable());
    root().Update();
    EXPECT_EQ(watch.renders, 1);
    EXPECT_FLOAT_EQ(watch.aspectDuring, 1.0f);
    EXPECT_FLOAT_EQ(other->GetAspectRatio(), 2.0f);
    root().Update();
    EXPECT_EQ(watch.renders, 1);
    rtt->Update();
    root().Update();
    root().Update();
    EXPECT_EQ(watch.renders, 2);
    // Enabled while rendering every frame, then turned to updates on request: no frame renders
    // until one is asked for.
    rtt->SetEnable(false);
    rtt->SetAutoUpdate(true);
    rtt->SetEnable(true);
    root().Update();
    const int automatic = watch.renders;
    rtt->SetAutoUpdate(false);
    root().Update();
    root().Update();
    EXPECT_EQ(watch.renders, automatic);
    rtt->GetRenderTarget()->removeListener(&watch);
    window->DeleteViewport(corner);

    for (const char* name : {"", "Default", "default", "DefaultScheme"}) {
      rtt->SetMaterialScheme(name);
      EXPECT_EQ(rtt->GetRenderTarget()->getViewport(0)->getMaterialScheme(), OgreBridge::ShaderGeneratorScheme())
          << name;
    }
    rtt->SetMaterialScheme("Inset");
    EXPECT_EQ(rtt->GetRenderTarget()->getViewport(0)->getMaterialScheme(), "Inset");
    tearDownStage();
  });
}

TEST_F(RenderToTextureTest, SizesBadIndexesAndTheBindingGivenBack) {
  onVm([&] {
    stage();
    for (unsigned int bad : {300u, 0u}) {
      EXPECT_EQ(errorText([&] { rtt->SetSize(bad); }), "Render to texture size must be a power of 2 number!");
      EXPECT_EQ(rtt->GetSize(), 256u);
    }
    rtt->SetMaterial(material, 0, 0, 0);
    rtt->SetEnable(true);
    for (const std::array<int, 3>& bad : {std::array<int, 3>{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}}) {
      EXPECT_EQ(errorText([&] { rtt->SetMaterial(material, bad[0], bad[1], bad[2]); }),
                "Render to texture material index out of range");
      EXPECT_TRUE(rtt->GetEnable());
      EXPECT_EQ(unit()->getTextureName(), "inset_texture");
    }
    rtt->SetSize(64);
    EXPECT_EQ(rtt->GetTexture()->getWidth(), 64u);
    EXPECT_EQ(rtt->GetRenderTarget()->getViewport(0)->getCamera(), other->GetOgreCameraPointer());
    EXPECT_EQ(unit()->getTextureName(), "inset_texture");
    rtt->SetEnable(false);
    EXPECT_EQ(unit()->_getTexturePtr(), before);
    tearDownStage();
  });
}

// Whether OGRE's chain on the node's viewport holds the compositor of that name.
bool inChain(Ogre::Viewport* viewport, const std::string& name) {
  Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
  return manager.hasCompositorChain(viewport) && manager.getCompositorChain(viewport)->getCompositor(name);
}

TEST_F(RenderToTextureTest, CompositorsAreKeptByNameAndFollowTheViewportToANewSize) {
  onVm([&] {
    stage();
    // A compositor that passes the scene through.
    Ogre::CompositorPtr through = Ogre::CompositorManager::getSingleton().create("RenderToTextureTest/through", GROUP);
    through->createTechnique()->getOutputTargetPass()->setInputMode(Ogre::CompositionTargetPass::IM_PREVIOUS);
    KQ7::SCompositor* first = rtt->CreateCompositor("RenderToTextureTest/through", "s");
    EXPECT_EQ(rtt->CreateCompositor("RenderToTextureTest/through", "t"), first);
    EXPECT_EQ(rtt->GetCompositorList().size(), 1u);
    first->SetEnable(true);
    Ogre::Viewport* before = rtt->GetRenderTarget()->getViewport(0);
    EXPECT_EQ(first->GetOgreViewport(), before);
    EXPECT_TRUE(inChain(before, "RenderToTextureTest/through"));

    // Of another scheme: a second live compositor of one name and scheme fails on its black materials.
    auto* second = new KQ7::SCompositor("RenderToTextureTest/through", "t");
    EXPECT_EQ(errorText([&] { rtt->AddCompositor(second); }),
              "Can not add Compositor named \"RenderToTextureTest/through\", an element with the same name already exist!");
    delete second;
    EXPECT_EQ(rtt->GetCompositor("RenderToTextureTest/through"), first);

    rtt->SetSize(64);
    Ogre::Viewport* after = rtt->GetRenderTarget()->getViewport(0);
    EXPECT_EQ(first->GetOgreViewport(), after);
    EXPECT_TRUE(inChain(after, "RenderToTextureTest/through"));
    EXPECT_TRUE(first->GetEnable());
    rtt->SetAutoUpdate(true);
    root().Update();

    EXPECT_EQ(errorText([&] { rtt->DeleteCompositor("gone"); }),
              "Can not remove Compositor named \"gone\", element not found!");
    rtt->RemoveCompositor(first);
    EXPECT_EQ(rtt->GetCompositor("RenderToTextureTest/through"), nullptr);
    rtt->AddCompositor(first);
    rtt->DeleteCompositor("RenderToTextureTest/through");
    EXPECT_FALSE(inChain(after, "RenderToTextureTest/through"));
    // Left rendering with a compositor, the node goes with its scene.
    rtt->CreateCompositor("RenderToTextureTest/through", "s");
    rtt = nullptr;
    tearDownStage();
    root().Update();
    Ogre::CompositorManager::getSingleton().remove(through->getHandle());
  });
}

TEST_F(RenderToTextureTest, ACompositorSwitchedOnAndOffShowsOnTheScreen) {
  onVm([&] {
    stage();
    // A compositor that clears its output to green in place of the scene.
    Ogre::CompositorPtr green = Ogre::CompositorManager::getSingleton().create("RenderToTextureTest/green", GROUP);
    Ogre::CompositionTargetPass* output = green->createTechnique()->getOutputTargetPass();
    output->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
    Ogre::CompositionPass* clear = output->createPass(Ogre::CompositionPass::PT_CLEAR);
    clear->setClearColour(Ogre::ColourValue(0, 1, 0));
    rtt->SetMaterial(material, 0, 0, 0);
    rtt->SetAutoUpdate(true);
    rtt->SetEnable(true);
    KQ7::SCompositor* compositor = rtt->CreateCompositor("RenderToTextureTest/green", "s");
    const auto centre = [&] {
      root().Update();
      root().Update();
      const std::array<unsigned char, 4> pixel = pixelAt(window, 64, 32);
      return std::array<unsigned char, 3>{pixel[0], pixel[1], pixel[2]};
    };
    const std::array<unsigned char, 3> RED = {255, 0, 0}, GREEN = {0, 255, 0};
    EXPECT_EQ(centre(), RED);
    compositor->SetEnable(true);
    EXPECT_EQ(centre(), GREEN);
    // On the viewport of a new size the compositor keeps drawing.
    rtt->SetSize(64);
    EXPECT_EQ(centre(), GREEN);
    compositor->SetEnable(false);
    EXPECT_EQ(centre(), RED);
    compositor->SetEnable(true);
    EXPECT_EQ(centre(), GREEN);
    tearDownStage();
    Ogre::CompositorManager::getSingleton().remove(green->getHandle());
  });
}

}  // namespace
