// Lights as drawn: a white plane seen through an orthographic camera, lit by each kind of light
// node with the engine's generated programs, against pictures ImageMagick computes pixel by pixel
// from the lighting equation (attenuation, the cosine of incidence and the spot cone).
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "KQ7Light.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

const int SIZE = 128;
// The view is VIEW units wide, centred on the origin of the plane z = 0.
const float VIEW = 12;
// The light's colour, packed as scripts give it: red 255, green 204, blue 102, opaque.
const int LIGHT_COLOUR = static_cast<int>((255u << 23) | (204u << 15) | (102u << 7) | 0x7Eu);
const char* const LIGHT_RGB = "rgb(255,204,102)";
// The resource group every scene makes for its own materials, after its name.
const char* const SCENE = "lit";
const char* const GROUP = "litGeneral";

class LightFramesTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  KQ7::SWindow* window = nullptr;
  KQ7::SLight* light = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(SIZE, SIZE);
      scene = root().CreateScene(SCENE);
      Ogre::SceneManager* manager = scene->GetOgreScenePointer();
      // Through the scene: its environment's sun puts the scene's own ambient back on the manager.
      scene->SetAmbientLight(Ogre::ColourValue::Black);
      manager->setFog(Ogre::FOG_NONE, Ogre::ColourValue::White, 0, 0, 0);
      Ogre::Camera* camera = manager->createCamera("eye");
      camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
      camera->setOrthoWindow(VIEW, VIEW);
      camera->setNearClipDistance(1);
      camera->setFarClipDistance(100);
      KQ7::SNode* eye = scene->CreateNode("eyeNode");
      eye->GetOgreSceneNodePointer()->attachObject(camera);
      eye->SetPosition(Ogre::Vector3(0, 0, 30));
      Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
      viewport->setBackgroundColour(Ogre::ColourValue::Black);
      viewport->setMaterialScheme("KQ7_LEGACY");

      Ogre::MaterialPtr white = Ogre::MaterialManager::getSingleton().create("LightFrames/White", GROUP);
      Ogre::Pass* pass = white->getTechnique(0)->getPass(0);
      pass->setAmbient(0, 0, 0);
      pass->setDiffuse(1, 1, 1, 1);
      pass->setSpecular(0, 0, 0, 0);
      EXPECT_TRUE(scene->CreateMaterial(GROUP, "LightFrames/White", false)->GetTechnique(0)->GetPass(0)->IsShaderGenerated());
      Ogre::Entity* plane = manager->createEntity("plane", Ogre::SceneManager::PT_PLANE);
      plane->setMaterialName("LightFrames/White", GROUP);
      KQ7::SNode* ground = scene->CreateNode("ground");
      ground->GetOgreSceneNodePointer()->attachObject(plane);
      ground->SetScale(Ogre::Vector3(0.1f, 0.1f, 1));

      light = scene->CreateLight("lamp");
      light->SetDiffuseColour(LIGHT_COLOUR);
      light->SetSpecularColour(0);
    });
  }
  void TearDown() override {
    onVm([&] {
      window->GetOgreRenderWindowPointer()->removeAllViewports();
      root().DeleteScene(scene);
      root().DeleteRenderWindow(window);
    });
    EngineTest::TearDown();
  }
  // Points the light down the world direction `direction`: a light node shines along its own +z.
  void aim(const Ogre::Vector3& direction) {
    light->SetOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(direction.normalisedCopy()));
  }
  // The window's picture against the light's colour times `intensity`, an ImageMagick -fx expression
  // of the world coordinates xx, yy of each pixel's centre on the plane.
  ::testing::AssertionResult drawn(const std::string& name, const std::string& intensity) {
    for (int i = 0; i < 2; i++) root().Update();
    const std::string dir = ::testing::TempDir();
    const std::string picture = dir + name + ".png";
    const std::string reference = dir + name + ".reference.png";
    window->WriteContentsToFile(picture);
    std::ostringstream command;
    command << "convert -size " << SIZE << "x" << SIZE << " 'xc:" << LIGHT_RGB << "' -fx '"
            << "xx = (i + 0.5) * " << VIEW / SIZE << " - " << VIEW / 2 << "; "
            << "yy = " << VIEW / 2 << " - (j + 0.5) * " << VIEW / SIZE << "; "
            << "u * (" << intensity << ")' -depth 8 '" << reference << "'";
    if (std::system(command.str().c_str()) != 0) return ::testing::AssertionFailure() << command.str();
    return framesMatch(picture, reference, FrameTolerance{2.0, 0.5});
  }
};

// The distance from the light at height h above the plane to the pixel's point, and the cosine of
// incidence there, as -fx expressions.
std::string distanceAt(float h) {
  std::ostringstream text;
  text << "sqrt(xx * xx + yy * yy + " << h * h << ")";
  return text.str();
}

TEST_F(LightFramesTest, APointLightOfRangeTenFadesAsItsAttenuationSays) {
  onVm([&] {
    light->SetAttenuation(10);
    light->SetPosition(Ogre::Vector3(0, 0, 1));
    // The nearest point is 1 away, the corners 8.6: every pixel inside the range.
    const std::string d = distanceAt(1);
    EXPECT_TRUE(drawn("m05_point_light", "1 / (1 + 0.045 * " + d + " + 0.075 * " + d + " * " + d + ") * 1 / " + d));
  });
}

TEST_F(LightFramesTest, ADirectionalLightLightsThePlaneEvenly) {
  onVm([&] {
    light->SetType(KQ7::SLight::LT_DIRECTIONAL);
    light->SetAttenuation(10);
    light->SetPosition(Ogre::Vector3(3, 2, 1));
    // Sixty degrees from the plane's normal: half the light's colour everywhere.
    aim(Ogre::Vector3(0, -std::sin(Ogre::Math::PI / 3), -std::cos(Ogre::Math::PI / 3)));
    EXPECT_TRUE(drawn("m05_directional_light", "0.5"));
  });
}

TEST_F(LightFramesTest, ASpotOfOuterAngleHalfARadianLightsADiscOfItsRadius) {
  onVm([&] {
    const float h = 16, inner = 0.3f, outer = 0.5f;
    light->SetType(KQ7::SLight::LT_SPOT);
    light->SetAttenuation(50, 1, 0, 0.001f);
    light->SetSpotlightInnerAngle(inner);
    light->SetSpotlightOuterAngle(outer);
    light->SetSpotlightFalloff(1);
    light->SetPosition(Ogre::Vector3(0, 0, h));
    aim(Ogre::Vector3::NEGATIVE_UNIT_Z);
    // Lit within h tan(outer / 2) = 4.08 units (43.6 pixels) of the centre, brightest inside the
    // inner cone: the cosine of the angle off the axis against the cosines of the half angles.
    const std::string d = distanceAt(h);
    std::ostringstream spot;
    spot << "min(1, max(0, (" << h << " / " << d << " - " << std::cos(outer / 2) << ") / "
         << std::cos(inner / 2) - std::cos(outer / 2) << "))";
    EXPECT_TRUE(drawn("m05_spot_light", "1 / (1 + 0.001 * " + d + " * " + d + ") * " + std::to_string(h) + " / " + d +
                                            " * " + spot.str()));
  });
}

TEST_F(LightFramesTest, ARectangleLightLightsThePlaneInFrontOfItAndNotOneBehind) {
  onVm([&] {
    const float h = 2;
    light->SetType(KQ7::SLight::LT_RECTANGLE);
    light->SetSourceSize(2, 1);
    light->SetAttenuation(10);
    light->SetPosition(Ogre::Vector3(0, 0, h));
    aim(Ogre::Vector3::NEGATIVE_UNIT_Z);
    // Facing the plane: the cosine off its axis weighs the light once more, as a flat emitter's.
    const std::string d = distanceAt(h);
    const std::string cosine = std::to_string(h) + " / " + d;
    EXPECT_TRUE(drawn("m05_rectangle_front",
                      "1 / (1 + 0.045 * " + d + " + 0.075 * " + d + " * " + d + ") * " + cosine + " * " + cosine));
    aim(Ogre::Vector3::UNIT_Z);
    EXPECT_TRUE(drawn("m05_rectangle_behind", "0"));
  });
}

}  // namespace
