// The dynamic cube map on the real render system: six coloured quads around the map read back from
// the cube's faces, also with the node turned; one-shot and every-frame rendering counted on the
// faces; the target material's object left out of its own map; sizes, enabling and the binding
// given back; deletion while the faces render.
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>

#include "KQ7Material.h"
#include "KQ7RenderTargetNodes.h"
#include "KQ7Scene.h"
#include "OgreBridge.h"
#include "live_target_fixture.h"

namespace {

const char* const GROUP = "CubeMapTest";

// Counts the renders of the faces it listens to.
struct FaceCount : Ogre::RenderTargetListener {
  int renders = 0;
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override { renders++; }
};

struct Side {
  Ogre::Vector3 direction;
  Ogre::ColourValue colour;
};
// In OGRE's face order: +X, -X, +Y, -Y, +Z, -Z.
const Side SIDES[6] = {
    {Ogre::Vector3::UNIT_X, Ogre::ColourValue(1, 0, 0)},          {Ogre::Vector3::NEGATIVE_UNIT_X, Ogre::ColourValue(0, 1, 0)},
    {Ogre::Vector3::UNIT_Y, Ogre::ColourValue(0, 0, 1)},          {Ogre::Vector3::NEGATIVE_UNIT_Y, Ogre::ColourValue(1, 1, 0)},
    {Ogre::Vector3::UNIT_Z, Ogre::ColourValue(1, 0, 1)},          {Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::ColourValue(0, 1, 1)},
};

// Its plain materials are drawn from both sides so that the ball shows from inside.
class CubeMapTest : public LiveTargetTest {
 protected:
  CubeMapTest() : LiveTargetTest(GROUP, true) {}
  // A window on a scene of six unlit quads of the colours above, 5 units out along each axis and
  // facing the origin, with a white ball carrying the target material at the origin.
  void stage() {
    openStage(64, 64, "cubed");
    Ogre::Camera* eye = manager->createCamera("eye");
    eye->setNearClipDistance(0.1f);
    manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 3))->attachObject(eye);
    window->GetOgreRenderWindowPointer()->addViewport(eye);
    for (int i = 0; i < 6; i++) {
      Ogre::MaterialPtr colour = plain("CubeMapTest/side" + std::to_string(i), SIDES[i].colour);
      Ogre::Entity* quad = manager->createEntity("side" + std::to_string(i), Ogre::SceneManager::PT_PLANE);
      quad->setMaterial(colour);
      Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(SIDES[i].direction * 5);
      node->setOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(-SIDES[i].direction));
      node->setScale(Ogre::Vector3(0.04f));
      node->attachObject(quad);
    }
    target("CubeMapTest/target", Ogre::ColourValue::White);
    Ogre::Entity* ball = manager->createEntity("ball", Ogre::SceneManager::PT_SPHERE);
    ball->setMaterialName("CubeMapTest/target", GROUP);
    Ogre::SceneNode* ballNode = manager->getRootSceneNode()->createChildSceneNode();
    ballNode->setScale(Ogre::Vector3(0.01f));
    ballNode->attachObject(ball);
    map = scene->CreateDynamicCubeMap("env");
  }
  Ogre::TextureUnitState* unit() const {
    return material->getOgreMaterialPointer()->getTechnique(0)->getPass(0)->getTextureUnitState(0);
  }
  // The faces' renders in one frame, counted by a listener of the test.
  int facesRenderedInAFrame() {
    FaceCount count;
    Ogre::TexturePtr texture = map->GetTexture();
    for (size_t i = 0; i < 6; i++) texture->getBuffer(i, 0)->getRenderTarget()->addListener(&count);
    root().Update();
    for (size_t i = 0; i < 6; i++) texture->getBuffer(i, 0)->getRenderTarget()->removeListener(&count);
    return count.renders;
  }
  // The RGBA pixel at the centre of a face of the map's texture.
  std::array<unsigned char, 4> faceCentre(size_t face) {
    Ogre::TexturePtr texture = map->GetTexture();
    const uint32_t size = texture->getWidth();
    std::vector<unsigned char> pixels(size * size * 4);
    Ogre::PixelBox box(size, size, 1, Ogre::PF_BYTE_RGBA, pixels.data());
    texture->getBuffer(face, 0)->blitToMemory(box);
    const size_t at = (size / 2 * size + size / 2) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
  }
  // OGRE's cube maps are sampled left-handed: the faces of +Z and -Z hold what lies along the
  // world's -Z and +Z, the others what lies along their own axis.
  void expectSideColours(const std::string& when) {
    const size_t seen[6] = {0, 1, 2, 3, 5, 4};
    for (size_t face = 0; face < 6; face++) {
      const std::array<unsigned char, 4> got = faceCentre(face);
      const Ogre::ColourValue& want = SIDES[seen[face]].colour;
      EXPECT_EQ(got[0], static_cast<unsigned char>(want.r * 255)) << when << " face " << face;
      EXPECT_EQ(got[1], static_cast<unsigned char>(want.g * 255)) << when << " face " << face;
      EXPECT_EQ(got[2], static_cast<unsigned char>(want.b * 255)) << when << " face " << face;
    }
  }
  void tearDownStage() {
    if (map) scene->DeleteDynamicCubeMap(map);
    window->GetOgreRenderWindowPointer()->removeAllViewports();
    closeStage();
  }
  KQ7::SDynamicCubeMap* map = nullptr;
};

TEST_F(CubeMapTest, OneUpdateRendersEachFaceOnceWithTheWorldsColoursAndWithoutTheTarget) {
  onVm([&] {
    stage();
    map->SetMaterial(material, 0, 0, 0);
    map->SetEnable(true);
    EXPECT_EQ(unit()->_getTexturePtr(), map->GetTexture());
    EXPECT_EQ(facesRenderedInAFrame(), 6);
    EXPECT_EQ(facesRenderedInAFrame(), 0);
    // The white ball around the map's camera is drawn from inside and would fill every face.
    expectSideColours("after enabling");

    map->Yaw(0.7f, KQ7::SNode::LOCAL_TS);
    map->Pitch(0.4f, KQ7::SNode::LOCAL_TS);
    map->Update();
    EXPECT_EQ(facesRenderedInAFrame(), 6);
    EXPECT_EQ(facesRenderedInAFrame(), 0);
    expectSideColours("with the node turned");

    // A request made while disabled waits for the enabling, which asks for one in any case.
    map->SetEnable(false);
    map->Update();
    EXPECT_EQ(facesRenderedInAFrame(), 0);
    map->SetEnable(true);
    EXPECT_EQ(facesRenderedInAFrame(), 6);
    tearDownStage();
  });
}

TEST_F(CubeMapTest, AutoUpdateRendersEveryFrameAlsoDisabledAndWhenEnabledTwice) {
  onVm([&] {
    stage();
    map->SetAutoUpdate(true);
    EXPECT_EQ(facesRenderedInAFrame(), 6);
    EXPECT_EQ(facesRenderedInAFrame(), 6);
    map->SetMaterial(material, 0, 0, 0);
    map->SetEnable(true);
    map->SetEnable(true);
    EXPECT_TRUE(map->GetEnable());
    EXPECT_EQ(facesRenderedInAFrame(), 6);
    EXPECT_EQ(facesRenderedInAFrame(), 6);
    expectSideColours("in auto update");
    // Back in manual mode the enabling's request, never honoured while every frame rendered, is.
    map->SetAutoUpdate(false);
    EXPECT_EQ(facesRenderedInAFrame(), 6);
    EXPECT_EQ(facesRenderedInAFrame(), 0);
    map->SetAutoUpdate(true);
    // Deleted while its faces render: the frames after it find no listener of the map.
    scene->DeleteDynamicCubeMap(map);
    map = nullptr;
    EXPECT_EQ(unit()->_getTexturePtr(), before);
    root().Update();
    root().Update();
    tearDownStage();
  });
}

TEST_F(CubeMapTest, SizesEnablingWithoutAMaterialAndTheBindingGivenBack) {
  onVm([&] {
    stage();
    map->SetEnable(true);
    EXPECT_FALSE(map->GetEnable());
    const Ogre::TexturePtr first = map->GetTexture();
    map->SetSize(256);
    EXPECT_EQ(map->GetTexture(), first);
    for (unsigned int bad : {300u, 0u, 32768u}) {
      EXPECT_EQ(errorText([&] { map->SetSize(bad); }), "Cube map texture size must be a power of 2 number!") << bad;
      EXPECT_EQ(map->GetSize(), 256u) << bad;
    }
    map->SetSize(1);
    EXPECT_EQ(map->GetSize(), 1u);
    EXPECT_EQ(map->GetTexture()->getWidth(), 1u);

    map->SetMaterial(material, 0, 0, 0);
    map->SetEnable(true);
    map->SetSize(16);
    EXPECT_TRUE(map->GetEnable());
    EXPECT_EQ(unit()->_getTexturePtr(), map->GetTexture());
    EXPECT_EQ(facesRenderedInAFrame(), 6);
    expectSideColours("at size 16");
    map->SetEnable(false);
    EXPECT_EQ(unit()->_getTexturePtr(), before);

    // A unit that had no texture is made blank again.
    unit()->setBlank();
    map->SetEnable(true);
    EXPECT_EQ(unit()->_getTexturePtr(), map->GetTexture());
    map->SetEnable(false);
    EXPECT_TRUE(unit()->isBlank());
    unit()->setTexture(before);

    // Out-of-range indexes bind nothing; the flags still follow.
    map->SetMaterial(material, 0, 0, 3);
    map->SetEnable(true);
    EXPECT_TRUE(map->GetEnable());
    EXPECT_EQ(unit()->_getTexturePtr(), before);

    // Left rendering every frame, the map goes with its scene.
    map->SetAutoUpdate(true);
    root().Update();
    map = nullptr;
    tearDownStage();
    root().Update();
  });
}

// The live map reflects what surrounds the ball through the run-time shader system and through the
// engine's own programs (the viewport's scheme "KQ7_LEGACY") alike, for a material the engine made
// and one it wraps: the centre shows the wall behind the camera, magenta, added to a lit ball's
// colour (a fifth of white from the ambient light) and tinting an unlit one's white. A unit that
// neither was an environment map nor was named for the reflection is made one while the map is
// bound, and is given back as it was.
TEST_F(CubeMapTest, TheBallReflectsTheWallsOnEitherShaderPathLitOrNot) {
  onVm([&] {
    stage();
    struct Case {
      const char* name;
      bool wrapped;
      bool environment;
      bool lit;
      std::array<int, 3> centre;
    };
    const Case cases[] = {
        {"CubeMapTest/engine", false, false, true, {255, 51, 255}},
        {"CubeMapTest/wrapped", true, false, true, {255, 51, 255}},
        {"CubeMapTest/wrappedReflection", true, true, true, {255, 51, 255}},
        {"CubeMapTest/engineUnlit", false, false, false, {255, 0, 255}},
        {"CubeMapTest/wrappedUnlit", true, true, false, {255, 0, 255}},
    };
    KQ7::STexture* plainTexture = scene->CreateTexture(GROUP, "CubeMapTest/plain", "", 2, 2);
    Ogre::Entity* ball = manager->getEntity("ball");
    Ogre::Viewport* view = window->GetOgreRenderWindowPointer()->getViewport(0);
    for (const Case& c : cases) {
      KQ7::SMaterial* shown = nullptr;
      if (c.wrapped) {
        Ogre::MaterialPtr own = plain(c.name, Ogre::ColourValue(0.2f, 0.2f, 0.2f));
        Ogre::TextureUnitState* unit = own->getTechnique(0)->getPass(0)->createTextureUnitState();
        if (c.environment) unit->setEnvironmentMap(true, Ogre::TextureUnitState::ENV_REFLECTION);
        own->setLightingEnabled(c.lit);
        shown = scene->CreateMaterial(GROUP, c.name, false);
      } else {
        shown = scene->CreateMaterial(GROUP, c.name, false);
        KQ7::SPass* pass = shown->GetTechnique(0)->GetPass(0);
        pass->SetAmbientColor(Ogre::ColourValue(0.2f, 0.2f, 0.2f));
        pass->SetDiffuseColor(Ogre::ColourValue(0, 0, 0));
        pass->SetSpecularColor(Ogre::ColourValue(0, 0, 0, 0));
        pass->SetTexture(0, plainTexture, "");
        pass->SetLightingEnabled(c.lit);
      }
      ball->setMaterialName(c.name, GROUP);
      Ogre::TextureUnitState* unit = shown->getOgreMaterialPointer()->getTechnique(0)->getPass(0)->getTextureUnitState(0);
      const KQ7::SavedEnvironmentMap before = KQ7::EnvironmentMapOf(unit);
      map->SetMaterial(shown, 0, 0, 0);
      map->SetAutoUpdate(true);
      map->SetEnable(true);
      for (const std::string& scheme : {OgreBridge::ShaderGeneratorScheme(), std::string("KQ7_LEGACY")}) {
        view->setMaterialScheme(scheme);
        root().Update();
        root().Update();
        const std::string drawing = std::string(c.name).substr(12) + "_" + scheme;
        window->WriteContentsToFile(::testing::TempDir() + "cube_reflects_" + drawing + ".png");
        const std::array<unsigned char, 4> centre = pixelAt(window, 32, 32);
        for (int channel = 0; channel < 3; channel++) EXPECT_NEAR(centre[channel], c.centre[channel], 4) << drawing;
      }
      map->SetEnable(false);
      map->SetAutoUpdate(false);
      const KQ7::SavedEnvironmentMap after = KQ7::EnvironmentMapOf(unit);
      EXPECT_EQ(after.on, before.on) << c.name;
      EXPECT_EQ(after.type, before.type) << c.name;
    }
    view->setMaterialScheme(Ogre::MaterialManager::DEFAULT_SCHEME_NAME);
    ball->setMaterialName("CubeMapTest/target", GROUP);
    tearDownStage();
  });
}

}  // namespace
