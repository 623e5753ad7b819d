// A volumetric light's shafts: the light camera's clip clamps, the quads along the light, the
// resources kept apart per scene and given back, and the shafts as drawn in a black scene.
#include <OgreBillboard.h>
#include <OgreBillboardSet.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "KQ7Light.h"
#include "KQ7LightShaft.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

class LightShaftTest : public EngineTest {};

float fragmentFloat(const Ogre::MaterialPtr& material, const std::string& name) {
  Ogre::GpuProgramParametersSharedPtr params = material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
  return *params->getFloatPointer(params->getConstantDefinition(name).physicalIndex);
}

// OGRE's render targets, textures and materials.
std::vector<size_t> ogreCounts() {
  Ogre::RenderSystem::RenderTargetIterator targets = Ogre::Root::getSingleton().getRenderSystem()->getRenderTargetIterator();
  Ogre::ResourceManager::ResourceMapIterator textures = Ogre::TextureManager::getSingleton().getResourceIterator();
  Ogre::ResourceManager::ResourceMapIterator materials = Ogre::MaterialManager::getSingleton().getResourceIterator();
  return {static_cast<size_t>(std::distance(targets.begin(), targets.end())),
          static_cast<size_t>(std::distance(textures.begin(), textures.end())),
          static_cast<size_t>(std::distance(materials.begin(), materials.end()))};
}

KQ7::SLight* volumetricSpot(KQ7::SScene* scene, const std::string& name) {
  KQ7::SLight* light = scene->CreateLight(name);
  light->SetType(KQ7::SLight::LT_SPOT);
  light->SetVolumetric(true);
  return light;
}

TEST_F(LightShaftTest, TheClipRangeIsClampedAndTheQuadsFollowTheLight) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("s");
    KQ7::SLight* light = volumetricSpot(scene, "lamp");
    KQ7::SLightShaft* shaft = light->GetLightShaft();
    ASSERT_NE(shaft, nullptr);
    ASSERT_TRUE(shaft->GetShaftMaterial());
    ASSERT_TRUE(shaft->GetDepthMaterial());
    ASSERT_TRUE(shaft->GetDepthTexture());
    EXPECT_EQ(shaft->GetDepthTexture()->getWidth(), 128u);

    struct Clip {
      float nearIn, farIn, nearOut, farOut;
    };
    const Clip clips[] = {{0.05f, 500, 0.1f, 500}, {10, 5, 0.625f, 5}, {0.3f, 0.1f, 0.025f, 0.2f},
                          {1, 2000, 1, 1000},        {0.05f, 0.1f, 0.1f, 0.2f}};
    for (const Clip& c : clips) {
      shaft->SetLightClipping(c.nearIn, c.farIn);
      EXPECT_FLOAT_EQ(shaft->GetLightCamera()->getNearClipDistance(), c.nearOut) << c.nearIn << " " << c.farIn;
      EXPECT_FLOAT_EQ(shaft->GetLightCamera()->getFarClipDistance(), c.farOut) << c.nearIn << " " << c.farIn;
      EXPECT_FLOAT_EQ(fragmentFloat(shaft->GetShaftMaterial(), "uLightFarClipDistance"), c.nearOut + c.farOut);
      EXPECT_FLOAT_EQ(fragmentFloat(shaft->GetDepthMaterial(), "uLightFarClipDistance"), c.nearOut + c.farOut);
    }

    // The quads lie ahead of the light at minStep N² ΔW / 2, sized by their distance over the range.
    shaft->SetLightClipping(1, 50);
    shaft->SetLightFov(Ogre::Radian(0.8f));
    shaft->SetMinStep(0.01f);
    shaft->Update();
    const Ogre::Vector3* corners = shaft->GetLightCamera()->getWorldSpaceCorners();
    const float widening = corners[4].distance(corners[5]) - corners[0].distance(corners[1]);
    Ogre::BillboardSet* set = shaft->GetBillboardSet();
    ASSERT_GT(set->getNumBillboards(), 2);
    ASSERT_LE(set->getNumBillboards(), KQ7::SLightShaft::QUADS);
    for (int n = 0; n < set->getNumBillboards(); n++) {
      const float distance = 0.01f * n * n * widening * 0.5f;
      Ogre::Billboard* quad = set->getBillboard(n);
      EXPECT_NEAR(quad->getPosition().z, -distance, 1e-4f) << n;
      EXPECT_NEAR(quad->getOwnWidth(), distance / 49 * widening, 1e-4f) << n;
    }
    EXPECT_GE(0.01f * (set->getNumBillboards() - 1) * (set->getNumBillboards() - 1) * widening * 0.5f, 50.0f);

    // Step 0 puts every quad at the light: size 0, or the source size of a rect light.
    shaft->SetMinStep(0);
    shaft->Update();
    ASSERT_EQ(set->getNumBillboards(), KQ7::SLightShaft::QUADS);
    EXPECT_EQ(set->getBillboard(39)->getPosition(), Ogre::Vector3::ZERO);
    EXPECT_FLOAT_EQ(set->getBillboard(39)->getOwnWidth(), 0);
    light->SetType(KQ7::SLight::LT_RECTANGLE);
    light->SetSourceSize(2, 1);
    ASSERT_NE(light->GetLightShaft(), nullptr);
    light->GetLightShaft()->SetMinStep(0);
    light->GetLightShaft()->Update();
    Ogre::BillboardSet* rectSet = light->GetLightShaft()->GetBillboardSet();
    ASSERT_EQ(rectSet->getNumBillboards(), KQ7::SLightShaft::QUADS);
    EXPECT_FLOAT_EQ(rectSet->getBillboard(5)->getOwnWidth(), 2);
    EXPECT_FLOAT_EQ(rectSet->getBillboard(5)->getOwnHeight(), 1);
    root().DeleteScene(scene);
  });
}

TEST_F(LightShaftTest, LightsOfOneNameInTwoScenesEachGetTheirShaftsAndGiveThemBack) {
  onVm([&] {
    KQ7::SScene* first = root().CreateScene("first");
    KQ7::SScene* second = root().CreateScene("second");
    const std::vector<size_t> before = ogreCounts();
    KQ7::SLight* one = volumetricSpot(first, "sun");
    KQ7::SLight* other = volumetricSpot(second, "sun");
    ASSERT_NE(one->GetLightShaft(), nullptr);
    ASSERT_NE(other->GetLightShaft(), nullptr);
    EXPECT_TRUE(one->GetLightShaft()->GetShaftMaterial());
    EXPECT_TRUE(other->GetLightShaft()->GetShaftMaterial());
    EXPECT_NE(one->GetLightShaft()->GetDepthScheme(), other->GetLightShaft()->GetDepthScheme());
    for (int i = 0; i < 100; i++) {
      one->SetVolumetric(false);
      one->SetVolumetric(true);
      ASSERT_NE(one->GetLightShaft(), nullptr);
    }
    one->SetVolumetric(false);
    other->SetVolumetric(false);
    EXPECT_EQ(ogreCounts(), before);
    root().DeleteScene(first);
    root().DeleteScene(second);
  });
}

const int WIDTH = 320;
const int HEIGHT = 240;
const float PIXELS_PER_UNIT = 40;

std::vector<unsigned char> readFrame(KQ7::SWindow* window) {
  std::vector<unsigned char> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
  Ogre::PixelBox box(WIDTH, HEIGHT, 1, Ogre::PF_A8B8G8R8, pixels.data());
  window->GetOgreRenderWindowPointer()->copyContentsToMemory(Ogre::Box(0, 0, WIDTH, HEIGHT), box,
                                                             Ogre::RenderTarget::FB_AUTO);
  return pixels;
}

// The pixel that shows the point (x, y) of the plane z = 0 to the side view below.
size_t pixelOf(float x, float y) {
  const int px = static_cast<int>(WIDTH / 2.0f + x * PIXELS_PER_UNIT);
  const int py = static_cast<int>(HEIGHT / 2.0f - (y - 1.5f) * PIXELS_PER_UNIT);
  return (static_cast<size_t>(py) * WIDTH + px) * 4;
}

// The spot light of the side view: at (0, 3, 0) pointing down, cone angle 0.5 rad, range 5.
const float APEX_Y = HEIGHT / 2.0f - 1.5f * PIXELS_PER_UNIT;
const float HALF_ANGLE = 0.25f;

// What the shafts add at a point of the picture plane `below` the light and `aside` the axis, from
// the quads' rule: with G the width the light camera's frustum gains from its near plane (0.5) to
// its far plane (50), 40 camera-facing squares on the axis at distances 0.0001 x n^2 x G / 2, each
// of side distance / 49.5 x G (the cone's width there), each adding 1 / (0.1 + 0.9 d + 0.3 d^2) / 40
// (d the point's distance to the light) where it covers the point inside the cone.
float shaftModel(float aside, float below) {
  const float gained = 2 * std::tan(HALF_ANGLE) * (50 - 0.5f);
  const float d = std::hypot(aside, below);
  float sum = 0;
  for (int n = 0; n < 40; n++) {
    const float at = 0.0001f * n * n * gained * 0.5f, half = at / 49.5f * gained * 0.5f;
    if (std::fabs(aside) <= half && std::fabs(below - at) <= half) sum += 1 / (0.1f + 0.9f * d + 0.3f * d * d) / 40;
  }
  return std::fabs(aside) <= below * std::tan(HALF_ANGLE) ? sum : 0;
}

// The cone's projection widened (or narrowed, negative) by `margin` pixels, from the light down to
// `depth` pixels below it, as an ImageMagick polygon.
std::string conePolygon(float margin, float depth) {
  const float apex = APEX_Y - margin / std::sin(HALF_ANGLE), bottom = APEX_Y + depth;
  const float half = depth * std::tan(HALF_ANGLE) + margin / std::cos(HALF_ANGLE);
  std::ostringstream polygon;
  polygon << "polygon " << WIDTH / 2.0f << "," << apex << " " << WIDTH / 2.0f + half << "," << bottom << " "
          << WIDTH / 2.0f - half << "," << bottom;
  return polygon.str();
}

::testing::AssertionResult magick(const std::string& arguments) {
  const std::string command = "convert " + arguments;
  if (std::system(command.c_str()) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "failed: " << command;
}

TEST_F(LightShaftTest, ASpotLightsShaftsLightItsConeAndGoWithoutATrace) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(WIDTH, HEIGHT);
    KQ7::SScene* scene = root().CreateScene("shafts");
    Ogre::SceneManager* ogre = scene->GetOgreScenePointer();
    scene->SetAmbientLight(Ogre::ColourValue::Black);
    Ogre::Camera* camera = ogre->createCamera("side");
    camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    camera->setOrthoWindow(WIDTH / PIXELS_PER_UNIT, HEIGHT / PIXELS_PER_UNIT);
    camera->setNearClipDistance(1);
    camera->setFarClipDistance(100);
    KQ7::SNode* eye = scene->CreateNode("eye");
    eye->GetOgreSceneNodePointer()->attachObject(camera);
    eye->SetPosition(Ogre::Vector3(0, 1.5f, 20));
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue::Black);

    KQ7::SLight* light = scene->CreateLight("spot");
    light->SetType(KQ7::SLight::LT_SPOT);
    light->SetSpotlightOuterAngle(0.5f);
    light->SetAttenuation(5);
    light->SetPosition(Ogre::Vector3(0, 3, 0));
    light->SetOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(Ogre::Vector3::NEGATIVE_UNIT_Y));
    for (int i = 0; i < 2; i++) root().Update();
    const std::vector<unsigned char> plain = readFrame(window);
    const std::string dir = ::testing::TempDir(), size = " -size 320x240 ";
    window->WriteContentsToFile(dir + "light_shafts_plain.png");
    light->SetVolumetric(true);
    for (int i = 0; i < 2; i++) root().Update();
    window->WriteContentsToFile(dir + "light_shafts.png");
    const std::vector<unsigned char> lit = readFrame(window);
    // Against references drawn from the cone: nothing changes more than 2 pixels outside it, and
    // 2 pixels inside it every pixel is brighter by 10/255 down to where the quads' rule gives
    // less than 12/255 anywhere across the cone.
    float bright = 0;
    for (float below = 0.05f; below < 4; below += 0.5f / PIXELS_PER_UNIT) {
      const float half = below * std::tan(HALF_ANGLE) - 2 / PIXELS_PER_UNIT / std::cos(HALF_ANGLE);
      bool all = true;
      for (float aside = 0; aside < half; aside += 0.5f / PIXELS_PER_UNIT) all = all && shaftModel(aside, below) >= 12 / 255.0f;
      if (half > 0 && !all) break;
      bright = below;
    }
    ASSERT_GT(bright, 1.5f);
    ASSERT_TRUE(magick(size + "xc:white +antialias -fill black -draw '" + conePolygon(2, HEIGHT) + "' " + dir +
                       "light_shafts_outside_mask.png"));
    ASSERT_TRUE(magick(dir + "light_shafts.png " + dir + "light_shafts_outside_mask.png -compose multiply -composite " +
                       dir + "light_shafts_outside.png"));
    ASSERT_TRUE(magick(size + "xc:black " + dir + "light_shafts_black.png"));
    EXPECT_TRUE(framesMatch(dir + "light_shafts_outside.png", dir + "light_shafts_black.png", FrameTolerance{2.0, 0.0}));
    ASSERT_TRUE(magick(size + "xc:black +antialias -fill white -draw '" + conePolygon(-2, bright * PIXELS_PER_UNIT) +
                       "' " + dir + "light_shafts_inside_mask.png"));
    ASSERT_TRUE(magick(dir + "light_shafts.png -colorspace gray -threshold 3.9% -negate " + dir +
                       "light_shafts_inside_mask.png -compose multiply -composite " + dir + "light_shafts_dim.png"));
    EXPECT_TRUE(framesMatch(dir + "light_shafts_dim.png", dir + "light_shafts_black.png", FrameTolerance{2.0, 0.0}));
    // Along the axis the shafts brighten the air; far beside the cone nothing changes.
    for (float below : {0.5f, 1.0f, 1.5f}) {
      EXPECT_GE(lit[pixelOf(0, 3 - below)], plain[pixelOf(0, 3 - below)] + 10) << below;
    }
    for (float x : {-3.5f, 3.5f}) {
      for (float y : {0.5f, 1.5f, 2.5f}) EXPECT_EQ(lit[pixelOf(x, y)], plain[pixelOf(x, y)]) << x << " " << y;
    }
    // A box across the upper cone stands between the light and the air below it.
    Ogre::Entity* box = ogre->createEntity("box", Ogre::SceneManager::PT_CUBE);
    KQ7::SNode* boxNode = scene->CreateNode("boxNode");
    boxNode->GetOgreSceneNodePointer()->attachObject(box);
    boxNode->SetScale(Ogre::Vector3(0.004f, 0.004f, 0.004f));
    boxNode->SetPosition(Ogre::Vector3(0, 2.4f, 0));
    for (int i = 0; i < 2; i++) root().Update();
    window->WriteContentsToFile(::testing::TempDir() + "light_shafts_box.png");
    const std::vector<unsigned char> shaded = readFrame(window);
    for (float below : {1.0f, 1.5f}) {
      EXPECT_LE(shaded[pixelOf(0, 3 - below)] * 2, lit[pixelOf(0, 3 - below)]) << below;
    }
    // The box's shadow in the depth map: the points below it whose ray to the light crosses its top
    // face (0.4 below the light, half width 0.2); 2 pixels inside the cone and below the box, every
    // pixel that the unoccluded shafts lit by 10/255 keeps at most half of it.
    int checked = 0, brighter = 0;
    for (int py = 0; py < HEIGHT; py++) {
      const float below = (py + 0.5f - APEX_Y) / PIXELS_PER_UNIT;
      if (below < 0.8f + 2 / PIXELS_PER_UNIT || below > bright) continue;
      for (int px = 0; px < WIDTH; px++) {
        const float aside = (px + 0.5f - WIDTH / 2.0f) / PIXELS_PER_UNIT;
        const bool inside = std::fabs(aside) < below * std::tan(HALF_ANGLE) - 2 / PIXELS_PER_UNIT;
        const bool shadowed = std::fabs(aside * 0.4f / below) <= 0.2f;
        const size_t at = (static_cast<size_t>(py) * WIDTH + px) * 4;
        if (!inside || !shadowed || lit[at] < 10) continue;
        checked++;
        brighter += shaded[at] * 2 > lit[at];
      }
    }
    EXPECT_GT(checked, 500);
    EXPECT_EQ(brighter, 0);
    ogre->destroyEntity(box);
    scene->DeleteNode(boxNode);

    light->SetVolumetric(false);
    for (int i = 0; i < 2; i++) root().Update();
    EXPECT_TRUE(readFrame(window) == plain);
    window->WriteContentsToFile(dir + "light_shafts_gone.png");
    EXPECT_TRUE(framesMatch(dir + "light_shafts_gone.png", dir + "light_shafts_plain.png", FrameTolerance{0.0, 0.0}));

    window->GetOgreRenderWindowPointer()->removeAllViewports();
    root().DeleteScene(scene);
    root().DeleteRenderWindow(window);
  });
}

}  // namespace
