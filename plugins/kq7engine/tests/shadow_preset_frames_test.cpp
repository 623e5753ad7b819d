// The shadow presets as a script sets them, drawn: a lit ball over a lit ground under a directional
// light, the ground's material one of the scene's own. With the stencil preset, where the ball stands
// between the light and the ground the ground is its lit colour times the shadow colour, everywhere
// else it keeps it; with the parallel-split maps the ball's half toward the light stays as lit as
// without shadows, up to where it turns away, while its shadow falls on the ground.
#include <cmath>
#include <string>
#include <vector>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Light.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "engine_fixture.h"

namespace {

const int WIDTH = 200;
const int HEIGHT = 150;
const Ogre::Vector3 LIGHT(1, -2, 0.5f);
const Ogre::Vector3 BALL(0, 1.2f, 0);
const float RADIUS = 0.6f;

using Frame = std::vector<unsigned char>;

class ShadowPresetFramesTest : public EngineTest {
 protected:
  Frame frame() {
    for (int i = 0; i < 2; i++) root().Update();
    Ogre::RenderWindow* target = window->GetOgreRenderWindowPointer();
    Frame pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    Ogre::PixelBox box(WIDTH, HEIGHT, 1, Ogre::PF_A8B8G8R8, pixels.data());
    target->copyContentsToMemory(Ogre::Box(0, 0, WIDTH, HEIGHT), box, Ogre::RenderTarget::FB_AUTO);
    root().UseMainContext();
    return pixels;
  }
  // How far from the ball's centre the ray from a ground point towards the light passes.
  static float missBy(const Ogre::Vector3& ground, const Ogre::Vector3& light = LIGHT) {
    const Ogre::Vector3 toLight = -light.normalisedCopy();
    const Ogre::Vector3 offset = BALL - ground;
    return (offset - toLight * offset.dotProduct(toLight)).length();
  }
  // The window, the script's scene "shadows" with the eye, the ground, the ball (of `rings` and
  // `segments`) and the light along `light`; false, with a failure, where the script fails.
  bool stage(const Ogre::Vector3& eye, const Ogre::Vector3& target, const Ogre::Vector3& light, int rings,
             int segments) {
    window = makeRenderWindow(WIDTH, HEIGHT);
    EXPECT_EQ(compile("typeof chn = Chn;;\n"
                      "typeof s = KQ7_SCENE;;\n"
                      "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"),
              0)
        << log->text();
    EXPECT_EQ(evaluate("unplugged"), 1);
    EXPECT_EQ(evaluate("set s = KQ7SceneCreate chn \"shadows\""), 1) << log->text();
    scene = root().GetScene("shadows");
    if (!scene) {
      ADD_FAILURE() << "no scene";
      return false;
    }
    scene->SetFrameClock([](bool) { return 16000; });
    scene->SetAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
    KQ7::SCamera* camera = scene->CreateCamera("eye");
    camera->SetPosition(eye);
    ogreCamera = camera->GetOgreCameraPointer();
    ogreCamera->lookAt(target);
    viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    const std::string group = "shadowsGeneral";
    KQ7::SEntity* ground = scene->CreatePlane(group, "ground", KQ7::SPoint<float>(8, 8), KQ7::SPoint<int>(1, 1),
                                              KQ7::SPoint<float>(1, 1));
    KQ7::SMaterial* soil = scene->CreateMaterial(group, "soil", false);
    soil->GetTechnique(0)->GetPass(0)->SetDiffuseColor(Ogre::ColourValue(0.6f, 0.5f, 0.4f));
    ground->SetMaterial(soil, 0);
    // One of the scene's materials too, so that the ball receives shadows as well as casting them.
    KQ7::SEntity* ball = scene->CreateSphere(group, "ball", RADIUS, rings, segments);
    ball->SetPosition(BALL);
    KQ7::SMaterial* paint = scene->CreateMaterial(group, "paint", false);
    paint->GetTechnique(0)->GetPass(0)->SetDiffuseColor(Ogre::ColourValue(0.9f, 0.9f, 0.9f));
    ball->SetMaterial(paint, 0);
    KQ7::SLight* sun = scene->CreateLight("sun");
    sun->SetType(KQ7::SLight::LT_DIRECTIONAL);
    sun->SetOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(light.normalisedCopy()));
    return true;
  }
  void finish() {
    window->DeleteViewport(viewport);
    evaluate("_killchannel chn");
    root().DeleteRenderWindow(window);
  }
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  Ogre::Camera* ogreCamera = nullptr;
  KQ7::SViewPort* viewport = nullptr;
};

TEST_F(ShadowPresetFramesTest, TheStencilPresetShadowsTheGroundOfALitSceneWhereTheBallHidesTheLight) {
  onVm([&] {
    ASSERT_TRUE(stage(Ogre::Vector3(0, 5, 5), Ogre::Vector3::ZERO, LIGHT, 16, 24));
    const Frame plain = frame();

    ASSERT_EQ(evaluate("KQ7SceneSetShadowPreset s KQ7_SHADOWS_PRESET_STENCIL"), 1);
    EXPECT_EQ(resultInt(), 1);
    ASSERT_EQ(evaluate("KQ7SceneGetShadowPreset s"), 1);
    EXPECT_EQ(resultInt(), 1);
    const Frame shadowed = frame();
    window->WriteContentsToFile(::testing::TempDir() + "stencil_preset.png");

    const Ogre::ColourValue shade = scene->GetOgreScenePointer()->getShadowColour();
    int inside = 0, outside = 0, wrongInside = 0, wrongOutside = 0;
    for (int py = 0; py < HEIGHT; py++) {
      for (int px = 0; px < WIDTH; px++) {
        const Ogre::Ray ray = ogreCamera->getCameraToViewportRay((px + 0.5f) / WIDTH, (py + 0.5f) / HEIGHT);
        // The ball itself, shaded on its side away from the light by its own volume, is left out.
        if (ray.intersects(Ogre::Sphere(BALL, RADIUS * 1.1f)).first) continue;
        const std::pair<bool, Ogre::Real> hit = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, 0));
        if (!hit.first) continue;
        const Ogre::Vector3 point = ray.getPoint(hit.second);
        if (std::fabs(point.x) > 3.5f || std::fabs(point.z) > 3.5f) continue;
        const float miss = missBy(point);
        const bool inShadow = miss < RADIUS * 0.85f, outShadow = miss > RADIUS * 1.15f;
        const size_t at = (static_cast<size_t>(py) * WIDTH + px) * 4;
        for (int c = 0; c < 3; c++) {
          const float channelShade = c == 0 ? shade.r : c == 1 ? shade.g : shade.b;
          const int expected = static_cast<int>(std::lround(plain[at + c] * channelShade));
          if (inShadow && std::abs(shadowed[at + c] - expected) > 3) wrongInside++;
          if (outShadow && shadowed[at + c] != plain[at + c]) wrongOutside++;
        }
        inside += inShadow;
        outside += outShadow;
      }
    }
    EXPECT_GT(inside, 300);
    EXPECT_GT(outside, 5000);
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);
    // The ground is lit: the light's share shows over the ambient one.
    EXPECT_GT(plain[(static_cast<size_t>(HEIGHT) * 7 / 8 * WIDTH + WIDTH / 8) * 4], 100);

    evaluate("KQ7SceneSetShadowPreset s KQ7_SHADOWS_PRESET_NONE");
    EXPECT_TRUE(frame() == plain);
    finish();
  });
}

TEST_F(ShadowPresetFramesTest, TheParallelSplitPresetLeavesTheBallsSideTowardTheLightLit) {
  onVm([&] {
    // Low from the side: the lit half faces the eye's right, the shadow falls to the left.
    const Ogre::Vector3 side(-1, -0.8f, -0.2f);
    ASSERT_TRUE(stage(Ogre::Vector3(0, 2.5f, 4), Ogre::Vector3(-0.6f, 0.8f, 0), side, 32, 32));
    const Frame plain = frame();
    ASSERT_EQ(evaluate("KQ7SceneSetShadowPreset s KQ7_SHADOWS_PRESET_PSSM"), 1);
    ASSERT_EQ(scene->GetShadowType(), KQ7::SShadowManager::SHADOW_PSSM);
    const Frame shadowed = frame();
    window->WriteContentsToFile(::testing::TempDir() + "pssm_preset_side_light.png");

    const Ogre::Vector3 toLight = -side.normalisedCopy();
    int lit = 0, litWrong = 0, nearTerminator = 0, ground = 0, groundDark = 0;
    for (int py = 0; py < HEIGHT; py++) {
      for (int px = 0; px < WIDTH; px++) {
        const Ogre::Ray ray = ogreCamera->getCameraToViewportRay((px + 0.5f) / WIDTH, (py + 0.5f) / HEIGHT);
        const size_t at = (static_cast<size_t>(py) * WIDTH + px) * 4;
        const std::pair<bool, Ogre::Real> ball = ray.intersects(Ogre::Sphere(BALL, RADIUS));
        if (ball.first) {
          // Inside the outline, off its faceted rim.
          if (!ray.intersects(Ogre::Sphere(BALL, RADIUS * 0.95f)).first) continue;
          const float facing = (ray.getPoint(ball.second) - BALL).normalisedCopy().dotProduct(toLight);
          if (facing <= 0.08f) continue;
          lit++;
          nearTerminator += facing < 0.3f;
          bool same = true;
          for (int c = 0; c < 3; c++) same = same && std::abs(shadowed[at + c] - plain[at + c]) <= 3;
          litWrong += !same;
          continue;
        }
        const std::pair<bool, Ogre::Real> hit = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, 0));
        if (!hit.first || missBy(ray.getPoint(hit.second), side) > RADIUS * 0.8f) continue;
        ground++;
        groundDark += shadowed[at] + 10 < plain[at];
      }
    }
    EXPECT_GT(lit, 1000);
    EXPECT_GT(nearTerminator, 150);
    EXPECT_EQ(litWrong, 0);
    EXPECT_GT(ground, 300);
    EXPECT_GE(groundDark, 0.95 * ground);
    evaluate("KQ7SceneSetShadowPreset s KQ7_SHADOWS_PRESET_NONE");
    finish();
  });
}

}  // namespace
