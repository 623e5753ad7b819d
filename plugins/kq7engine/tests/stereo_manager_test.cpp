// The stereo manager's records and eye targets: registration, the mode switch and the re-applying
// setters, the eye textures' sizes and formats per mode, the per-window names, the compositor
// switches, the eye placement, the separate output window, the distortion meshes, and OGRE's tables
// left as they were after every mode has come and gone.
#include <dlfcn.h>

#include <limits>

#include "stereo_fixture.h"

namespace {

using Mode = KQ7::StereoManager::StereoMode;
using Data = KQ7::StereoManager::StereoViewportData;
using KQ7::SPoint;

class StereoManagerTest : public StereoTest {
 protected:
  const KQ7::StereoManager& stereo() const { return window->GetStereoManager(); }
  const Data* data(KQ7::SViewPort* v = nullptr) const {
    return stereo().GetViewportData((v ? v : viewport)->GetOgreViewPortPointer());
  }
  static SPoint<int> sizeOf(const Ogre::TexturePtr& t) {
    return t ? SPoint<int>(static_cast<int>(t->getWidth()), static_cast<int>(t->getHeight())) : SPoint<int>(0, 0);
  }
};

// Writes down where the camera is while an eye is drawn (added after the manager's own listener).
struct EyeWitness : Ogre::RenderTargetListener {
  explicit EyeWitness(Ogre::Camera* camera) : camera(camera) {}
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
    position = camera->getParentSceneNode()->_getDerivedPosition();
    offset = camera->getFrustumOffset();
  }
  Ogre::Camera* camera;
  Ogre::Vector3 position = Ogre::Vector3(99);
  Ogre::Vector2 offset = Ogre::Vector2(99);
};

TEST_F(StereoManagerTest, RecordsModesAndTheSettingsThatRebuild) {
  onVm([&] {
    stage();
    const Data* record = data();
    ASSERT_NE(record, nullptr);
    viewport->RegisterStereoViewport();
    EXPECT_EQ(data(), record);
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    const Ogre::TexturePtr left = record->leftTexture;
    ASSERT_TRUE(left);
    EXPECT_EQ(sizeOf(left).x, 320);
    // The same mode again builds nothing anew, also after a setting that does not re-apply.
    window->SetStereoEyesSpacing(0.1f);
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    EXPECT_EQ(record->leftTexture, left);
    // The aspect-ratio switch follows the value: 0 clears it, NaN sets it.
    window->SetStereoAspectRatio(0);
    EXPECT_FALSE(stereo().GetUseStereoAspectRatio());
    window->SetStereoAspectRatio(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(stereo().GetUseStereoAspectRatio());
    window->SetStereoAspectRatio(0);
    // An eye size of 0 changes nothing; valid sizes rebuild the eyes at those sizes.
    const Ogre::TexturePtr before = record->leftTexture;
    window->SetStereoMeshRttSize(SPoint<int>(0, 100), SPoint<int>(100, 100));
    EXPECT_EQ(record->leftTexture, before);
    window->SetStereoMeshRttSize(SPoint<int>(200, 100), SPoint<int>(100, 50));
    EXPECT_NE(record->leftTexture, before);
    EXPECT_EQ(sizeOf(record->leftTexture).x, 200);
    EXPECT_EQ(sizeOf(record->rightTexture).y, 50);
    EXPECT_EQ(stereo().GetStereoViewportSize().second.x, 100);
    const auto names = stereo().GetStereoTextures();
    EXPECT_NE(names.first, 0u);
    EXPECT_NE(names.second, 0u);
    EXPECT_NE(names.first, names.second);
    // Both are textures of the OpenGL context current on this thread, asked through the driver
    // OGRE loaded.
    using IsTexture = unsigned char (*)(unsigned int);
    auto isTexture = reinterpret_cast<IsTexture>(dlsym(RTLD_DEFAULT, "glIsTexture"));
    ASSERT_NE(isTexture, nullptr);
    EXPECT_TRUE(isTexture(names.first));
    EXPECT_TRUE(isTexture(names.second));
    EXPECT_FALSE(isTexture(0));
    window->SetStereoMode(Mode::NONE);
    EXPECT_FALSE(record->leftTexture);
    EXPECT_EQ(stereo().GetStereoTextures().first, 0u);
    // Unregistering a viewport twice: the second time there is nothing to do.
    viewport->UnregisterStereoViewport();
    EXPECT_EQ(data(), nullptr);
    viewport->UnregisterStereoViewport();
    viewport->RegisterStereoViewport();
    EXPECT_NE(data(), nullptr);
  });
}

TEST_F(StereoManagerTest, MonoHasOneEyeThatNeverMoves) {
  onVm([&] {
    stage();
    cameraNode()->setPosition(1, 2, 3);
    window->SetStereoMode(Mode::MONO);
    const Data* record = data();
    EXPECT_TRUE(record->leftTexture);
    EXPECT_FALSE(record->rightTexture);
    EXPECT_NE(record->leftListener, nullptr);
    EXPECT_EQ(record->rightListener, nullptr);
    EXPECT_NE(record->leftViewport, nullptr);
    EXPECT_EQ(record->rightViewport, nullptr);
    EXPECT_EQ(stereo().GetStereoViewportSize().second.x, 0);
    EXPECT_EQ(stereo().GetStereoViewportSize().second.y, 0);
    EyeWitness witness(ogreCamera());
    record->leftTexture->getBuffer()->getRenderTarget()->addListener(&witness);
    frame();
    EXPECT_EQ(witness.position, Ogre::Vector3(1, 2, 3));
    EXPECT_EQ(witness.offset, Ogre::Vector2::ZERO);
    record->leftTexture->getBuffer()->getRenderTarget()->removeListener(&witness);
  });
}

TEST_F(StereoManagerTest, TheEyesSitHalfTheSpacingEitherSideAlongTheCameraX) {
  onVm([&] {
    stage();
    cameraNode()->setPosition(1, 0, 0);
    cameraNode()->yaw(Ogre::Degree(90));
    window->SetStereoMode(Mode::ANAGLYPH_RC);
    const Data* record = data();
    EyeWitness left(ogreCamera()), right(ogreCamera());
    record->leftTexture->getBuffer()->getRenderTarget()->addListener(&left);
    record->rightTexture->getBuffer()->getRenderTarget()->addListener(&right);
    frame();
    // Turned 90 degrees about Y, the camera's X axis is the world's -Z.
    EXPECT_TRUE(left.position.positionEquals(Ogre::Vector3(1, 0, 0.03f), 1e-5f)) << left.position;
    EXPECT_TRUE(right.position.positionEquals(Ogre::Vector3(1, 0, -0.03f), 1e-5f)) << right.position;
    EXPECT_FLOAT_EQ(left.offset.x, 0.03f);
    EXPECT_FLOAT_EQ(right.offset.x, -0.03f);
    record->leftTexture->getBuffer()->getRenderTarget()->removeListener(&left);
    record->rightTexture->getBuffer()->getRenderTarget()->removeListener(&right);
    window->SetStereoMode(Mode::NONE);
    EXPECT_EQ(cameraNode()->getPosition(), Ogre::Vector3(1, 0, 0));
  });
}

TEST_F(StereoManagerTest, EyeSizesAndFormatsFollowTheMode) {
  onVm([&] {
    stage(1280, 800);
    window->SetStereoMode(Mode::CARDBOARD);
    EXPECT_EQ(sizeOf(data()->leftTexture).x, 640);
    EXPECT_EQ(sizeOf(data()->rightTexture).y, 800);
    window->SetStereoMeshRttSize(SPoint<int>(1000, 900), SPoint<int>(800, 700));
    EXPECT_EQ(sizeOf(data()->leftTexture).x, 500);
    EXPECT_EQ(sizeOf(data()->leftTexture).y, 900);
    EXPECT_EQ(sizeOf(data()->rightTexture).x, 400);
    EXPECT_EQ(sizeOf(data()->rightTexture).y, 700);
    // One configured width still 1: both eyes take the viewport's size.
    window->SetStereoMeshRttSize(SPoint<int>(1, 900), SPoint<int>(800, 700));
    window->SetStereoMode(Mode::ANAGLYPH_RC);
    EXPECT_EQ(sizeOf(data()->leftTexture).x, 1280);
    EXPECT_EQ(sizeOf(data()->rightTexture).y, 800);
    EXPECT_EQ(data()->leftTexture->getFormat(), Ogre::PF_R8G8B8);
    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    // The viewport's chain holds its ambient-occlusion and HDR compositors, which the eyes take over.
    EXPECT_EQ(data()->compositorOrder.size(), 15u);
    EXPECT_TRUE(compositors.hasCompositorChain(data()->leftViewport));
    window->SetStereoMode(Mode::OPENVR);
    EXPECT_EQ(data()->leftTexture->getFormat(), Ogre::PF_R8G8B8A8);
    window->SetStereoMode(Mode::OPENXR);
    EXPECT_EQ(data()->leftTexture->getFormat(), Ogre::PF_SHORT_RGBA);
    EXPECT_TRUE(data()->leftTexture->isHardwareGammaEnabled());
    for (Ogre::Viewport* eye : {data()->leftViewport, data()->rightViewport}) {
      ASSERT_TRUE(compositors.hasCompositorChain(eye));
      Ogre::CompositorInstance* flip = compositors.getCompositorChain(eye)->getCompositor("FlipVertically");
      ASSERT_NE(flip, nullptr);
      EXPECT_TRUE(flip->getEnabled());
    }
    window->SetStereoMode(Mode::QUAD_BUFFER);
    EXPECT_EQ(stereo().GetStereoMode(), Mode::NONE);
  });
}

// OCULUSM shrinks the window's viewport to two pixels while it is on, and gives the whole window back
// after; a viewport already narrower or lower than two pixels keeps its rectangle both ways.
TEST_F(StereoManagerTest, OculusmShrinksTheViewportToTwoPixelsUnlessItIsSmaller) {
  onVm([&] {
    stage();
    struct Case {
      float width, height;  // relative to the 320 x 240 window
      int onWidth, onHeight, offWidth, offHeight;
    };
    const Case cases[] = {
        {1, 1, 2, 2, 320, 240},
        {1.0f / 320, 1, 1, 240, 1, 240},
        {1, 1.0f / 240, 320, 1, 320, 1},
    };
    Ogre::Viewport* v = viewport->GetOgreViewPortPointer();
    for (const Case& c : cases) {
      v->setDimensions(0, 0, c.width, c.height);
      window->SetStereoMode(Mode::OCULUSM);
      frame();
      EXPECT_EQ(v->getActualWidth(), c.onWidth) << c.width;
      EXPECT_EQ(v->getActualHeight(), c.onHeight) << c.height;
      EXPECT_EQ(sizeOf(data()->leftTexture), SPoint<int>(c.offWidth, c.offHeight));
      EXPECT_GT(v->getCamera()->getAspectRatio(), 0.0f);
      window->SetStereoMode(Mode::NONE);
      EXPECT_EQ(v->getActualWidth(), c.offWidth) << c.width;
      EXPECT_EQ(v->getActualHeight(), c.offHeight) << c.height;
    }
  });
}

TEST_F(StereoManagerTest, CompositorSwitchesReachTheEyesOnlyWhereTheyAre) {
  onVm([&] {
    stage();
    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    Ogre::Viewport* main = viewport->GetOgreViewPortPointer();
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    compositors.addCompositor(main, "FlipVertically");
    EXPECT_FALSE(viewport->UpdateStereoCompositorState("FlipVertically", true));
    EXPECT_TRUE(data()->compositorStates.at("FlipVertically"));
    window->SetStereoMode(Mode::NONE);
    EXPECT_FALSE(viewport->UpdateStereoCompositorState("FlipVertically", true));
    // Remembered from the chain when stereo starts (on, as the record last said), switched off on
    // the eyes while the viewport's own one waits, and given back as the last switch left it.
    Ogre::CompositorInstance* own = compositors.getCompositorChain(main)->getCompositor("FlipVertically");
    EXPECT_TRUE(own->getEnabled());
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    ASSERT_EQ(data()->compositorOrder.size(), 16u);
    EXPECT_EQ(data()->compositorOrder.back(), "FlipVertically");
    EXPECT_FALSE(own->getEnabled());
    Ogre::CompositorInstance* onEye = compositors.getCompositorChain(data()->rightViewport)->getCompositor("FlipVertically");
    EXPECT_TRUE(onEye->getEnabled());
    EXPECT_TRUE(viewport->UpdateStereoCompositorState("FlipVertically", false));
    EXPECT_FALSE(onEye->getEnabled());
    EXPECT_FALSE(own->getEnabled());
    window->SetStereoMode(Mode::NONE);
    EXPECT_FALSE(own->getEnabled());
    // Behind the viewport's fourteen ambient-occlusion compositors and its HDR compositor.
    EXPECT_EQ(compositors.getCompositorChain(main)->getNumCompositors(), 16u);
    compositors.removeCompositor(main, "FlipVertically");
  });
}

TEST_F(StereoManagerTest, NamesAreUniquePerZOrderAndWindow) {
  onVm([&] {
    stage();
    KQ7::SViewPort* second = window->CreateViewport(camera, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    KQ7::SWindow* other = makeRenderWindow(160, 120, "other");
    KQ7::SCamera* otherCamera = scene->CreateCamera("otherEye");
    KQ7::SViewPort* third = other->CreateViewport(otherCamera, 0, 0, 0, 1, 1);
    window->SetStereoMode(Mode::INTERLACED_V);
    other->SetStereoMode(Mode::INTERLACED_V);
    ASSERT_NE(data()->stereoScene, nullptr);
    ASSERT_NE(data(second)->stereoScene, nullptr);
    EXPECT_EQ(data()->stereoScene->getName().rfind("KQ7/Internal/STEREO/SCENE1", 0), 0u);
    EXPECT_EQ(data(second)->stereoScene->getName().rfind("KQ7/Internal/STEREO/SCENE2", 0), 0u);
    const Data* otherRecord = other->GetStereoManager().GetViewportData(third->GetOgreViewPortPointer());
    ASSERT_NE(otherRecord->stereoScene, nullptr);
    EXPECT_NE(otherRecord->stereoScene->getName(), data()->stereoScene->getName());
    EXPECT_TRUE(otherRecord->leftTexture);
    other->SetStereoMode(Mode::NONE);
    window->SetStereoMode(Mode::NONE);
  });
}

TEST_F(StereoManagerTest, TheOutputWindowComesOnceAndGoes) {
  onVm([&] {
    stage();
    Ogre::Root& ogre = Ogre::Root::getSingleton();
    window->SetStereoWindow(SPoint<int>(0, 0), SPoint<int>(320, 200), 0, false);
    EXPECT_EQ(stereo().GetStereoRenderWindow(), nullptr);
    window->SetStereoWindow(SPoint<int>(0, 0), SPoint<int>(320, 200), 0, true);
    Ogre::RenderWindow* output = stereo().GetStereoRenderWindow();
    ASSERT_NE(output, nullptr);
    window->SetStereoWindow(SPoint<int>(0, 0), SPoint<int>(320, 200), 0, true);
    EXPECT_EQ(stereo().GetStereoRenderWindow(), output);
    EXPECT_EQ(ogre.getRenderTarget("STEREO"), output);
    EXPECT_EQ(output->getWidth(), 320u);
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    EXPECT_EQ(output->getNumViewports(), 1u);
    frame();
    window->SetStereoWindow(SPoint<int>(0, 0), SPoint<int>(320, 200), 0, false);
    EXPECT_EQ(stereo().GetStereoRenderWindow(), nullptr);
    EXPECT_EQ(ogre.getRenderTarget("STEREO"), nullptr);
    frame();
    window->SetStereoMode(Mode::NONE);
  });
}

TEST_F(StereoManagerTest, DistortionMeshesKeepWholeTrianglesAndDefaultTheirFactors) {
  onVm([&] {
    stage();
    const std::vector<Ogre::Vector3> quad = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const std::vector<std::vector<Ogre::Vector2>> uvs = {{{0, 1}}, {{1, 1}}, {{1, 0}}, {}};
    window->SetStereoMeshLeft(quad, uvs, {0.5f}, {}, {0, 1, 2, 0, 2, 7, 0, 2, 3, 1});
    const Ogre::MeshPtr& mesh = stereo().GetStereoOgreMesh(true);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getName(), "KQ7/Internal/STEREO/LEFT/MESH");
    EXPECT_EQ(mesh->getSubMesh(0)->indexData->indexCount, 6u);
    EXPECT_EQ(mesh->sharedVertexData->vertexCount, 4u);
    // The packed factors: the first given, the rest 1 and 0.
    Ogre::HardwareVertexBufferSharedPtr first = mesh->sharedVertexData->vertexBufferBinding->getBuffer(0);
    std::vector<unsigned char> bytes(first->getSizeInBytes());
    first->readData(0, bytes.size(), bytes.data());
    EXPECT_EQ(bytes[12], 127);
    EXPECT_EQ(bytes[13], 0);
    EXPECT_EQ(bytes[16 * 3 + 12], 255);
    EXPECT_EQ(bytes[16 * 3 + 13], 0);
    window->SetStereoMeshRight(quad, uvs, {}, {}, {0, 1, 2});
    // Built in OCULUS, the sub-meshes name the mode's eye materials.
    window->SetStereoMode(Mode::OCULUS);
    EXPECT_TRUE(data()->leftTexture);
    window->SetStereoMeshRight(quad, uvs, {}, {}, {0, 1, 2});
    EXPECT_EQ(stereo().GetStereoOgreMesh(false)->getSubMesh(0)->getMaterialName(), "Stereo/Oculus/Right");
    window->SetStereoMode(Mode::NONE);
    window->SetStereoMeshLeft({}, {}, {}, {}, {});
    EXPECT_FALSE(stereo().GetStereoOgreMesh(true));
    EXPECT_FALSE(Ogre::MeshManager::getSingleton().resourceExists("KQ7/Internal/STEREO/LEFT/MESH", "KQ7/Internal"));
    // Without both meshes the head-mounted mode builds no eyes.
    window->SetStereoMode(Mode::OCULUS);
    EXPECT_FALSE(data()->leftTexture);
    window->SetStereoMode(Mode::NONE);
  });
}

// OGRE's tables: scene managers, textures, materials and render targets.
template <typename Iterator>
size_t elements(Iterator it) {
  size_t n = 0;
  for (; it.hasMoreElements(); it.moveNext()) n++;
  return n;
}

std::vector<size_t> countNow() {
  Ogre::Root& ogre = Ogre::Root::getSingleton();
  return {ogre.getSceneManagers().size(), elements(Ogre::TextureManager::getSingleton().getResourceIterator()),
          elements(Ogre::MaterialManager::getSingleton().getResourceIterator()),
          elements(ogre.getRenderSystem()->getRenderTargetIterator())};
}

class StereoCountsTest : public StereoManagerTest {
 protected:
  // Two registered viewports and both distortion meshes; every mode of `modes` on, a frame drawn,
  // `passes` times over: OGRE's tables end as they began.
  void cycle(const std::vector<int>& modes, int passes) {
    stage();
    window->CreateViewport(camera, 1, 0.5f, 0, 0.5f, 0.5f);
    const std::vector<Ogre::Vector3> triangle = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
    const std::vector<std::vector<Ogre::Vector2>> uvs = {{{0, 0}}, {{1, 0}}, {{1, 1}}};
    window->SetStereoMeshLeft(triangle, uvs, {}, {}, {0, 1, 2});
    window->SetStereoMeshRight(triangle, uvs, {}, {}, {0, 1, 2});
    frame();
    // Before any stereo output: the viewports' effects, never switched on, hold nothing it could
    // leave behind.
    const std::vector<size_t> before = countNow();
    for (int pass = 0; pass < passes; pass++) {
      for (int mode : modes) {
        window->SetStereoMode(static_cast<Mode>(mode));
        frame();
      }
      window->SetStereoMode(Mode::NONE);
      frame();
    }
    EXPECT_EQ(countNow(), before);
  }
};

TEST_F(StereoCountsTest, EveryModeTwentyTimesWithTwoViewportsLeavesOgresTablesAsTheyWere) {
  onVm([&] { cycle({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 20); });
}

TEST_F(StereoCountsTest, AFewModesOnceLeaveOgresTablesAsTheyWere) {
  onVm([&] { cycle({1, 9, 11, 14, 15}, 1); });
}

}  // namespace
