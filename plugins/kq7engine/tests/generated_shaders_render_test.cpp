// What the engine's own programs draw, checked against values worked out by hand: a square filling
// an orthographic view, drawn with the pass's generated programs (the viewport's scheme is the one
// the wrapped technique keeps), under ambient, directional and point lights and the slice plane;
// and the slice plane in the run-time shader system's programs (the root's active scheme).
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <RTShaderSystem/OgreShaderExHardwareSkinning.h>

#include "KQ7Material.h"
#include "KQ7RTShaderExtensions.h"
#include "OgreBridge.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"
#include "lit_sphere_scene.h"

namespace {

// The view is 2 units wide, so a pixel covers 1/64 of a unit and the view's centre lies on the
// border between pixels 63 and 64, not on a pixel.
const int SIZE = 128;

// A test calls stage() first, because every other helper that draws or reads pixels uses the
// pointers it sets. After that the order is material() or plainMaterial(), then frame(), then
// near(). The tests do all of this inside onVm().
class GeneratedShadersRenderTest : public EngineTest {
 protected:
  // A window looking down -Z at a 2 x 2 square centred on the origin that fills the view.
  void stage(const std::string& scheme = "KQ7_LEGACY") {
    window = makeRenderWindow(SIZE, SIZE);
    scene = root().CreateScene("r");
    manager = scene->GetOgreScenePointer();
    // Through the scene: its environment's sun puts the scene's own ambient back on the manager.
    scene->SetAmbientLight(Ogre::ColourValue::Black);
    // Density 0 and an empty linear range: no fog at all.
    manager->setFog(Ogre::FOG_NONE, Ogre::ColourValue::White, 0, 0, 0);
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    camera->setNearClipDistance(1);
    camera->setFarClipDistance(10);
    camera->setOrthoWindow(2, 2);
    // The square lies in the plane z = 0, so it is 5 units in front of the eye and between the
    // clip distances 1 and 10. The fog tests use this same depth of 5.
    Ogre::SceneNode* eye = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 5));
    eye->attachObject(camera);
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue::Black);
    // The scheme picks the technique that is drawn. With the default argument these are the
    // engine's generated programs, and with the shader generator's scheme the run-time shader
    // system's.
    viewport->setMaterialScheme(scheme);
    square = manager->createEntity("square", Ogre::SceneManager::PT_PLANE);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode();
    // OGRE's prefab plane is 200 units wide, so a scale of 0.01 makes it 2 x 2, exactly the
    // orthographic window. The prefab sphere has a radius of 50 and becomes 0.5 on the same node.
    node->setScale(Ogre::Vector3(0.01f));
    node->attachObject(square);
  }
  // A new OGRE material set up by `prepare`, drawn on the square and never wrapped.
  void plainMaterial(const std::string& name, const std::function<void(Ogre::Pass*)>& prepare) {
    // The name has to be new within the group, since create() does not hand back an existing
    // material. There is no CreateMaterial() call here, so the engine adds nothing of its own to
    // the pass.
    Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create(name, "rGeneral");
    prepare(ogre->getTechnique(0)->getPass(0));
    square->setMaterialName(name, "rGeneral");
  }
  // Wraps a new material set up by `prepare` and draws the square with it.
  KQ7::SMaterial* material(const std::string& name, const std::function<void(Ogre::Pass*)>& prepare) {
    Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create(name, "rGeneral");
    Ogre::Pass* pass = ogre->getTechnique(0)->getPass(0);
    // Cleared before `prepare` runs, so the expected values need no specular term, while a
    // callback can still set one.
    pass->setSpecular(0, 0, 0, 0);
    prepare(pass);
    // Wrapping comes after `prepare`, so that the wrapper finds the pass with its lighting,
    // colours and texture units already in place.
    KQ7::SMaterial* wrapped = scene->CreateMaterial("rGeneral", name, false);
    EXPECT_TRUE(wrapped->GetTechnique(0)->GetPass(0)->IsShaderGenerated());
    square->setMaterialName(name, "rGeneral");
    return wrapped;
  }
  void frame() {
    // Each call makes two updates, so the pixels read afterwards come from the second one after a
    // change.
    for (int i = 0; i < 2; i++) root().Update();
  }
  // Puts a sphere of radius 0.5 at the origin in the square's place (the helpers above then draw it).
  void useSphere() {
    // Call this after stage() and before a material is set: materials are put on the entity
    // `square` points to, and the new ball has none of the earlier ones. The plane is only
    // detached. It still belongs to the scene manager but is no longer drawn.
    Ogre::SceneNode* node = square->getParentSceneNode();
    node->detachObject(square);
    square = manager->createEntity("ball", Ogre::SceneManager::PT_SPHERE);
    node->attachObject(square);
  }
  // A 2 x 2 texture of one colour.
  static Ogre::TexturePtr solidTexture(const std::string& name, const std::array<unsigned char, 4>& texel,
                                       const std::string& group = Ogre::RGN_DEFAULT) {
    // PF_BYTE_RGBA fixes the order of the bytes in memory as red, green, blue, alpha, whatever the
    // machine's byte order. The texels can therefore be written as plain bytes.
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        name, group, Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA);
    unsigned char texels[16];
    // The four bytes of the colour repeat over the 2 x 2 x 4 = 16 bytes of the texture.
    for (int i = 0; i < 16; i++) texels[i] = texel[i % 4];
    texture->getBuffer()->blitFromMemory(Ogre::PixelBox(2, 2, 1, Ogre::PF_BYTE_RGBA, texels));
    return texture;
  }
  // The world position of a pixel's centre on the square.
  static Ogre::Vector2 worldOf(int x, int y) {
    // The half moves from the pixel's corner to its centre, and y is turned round because row 0 is
    // at the top. Pixel (64, 64) gives (0.0078, -0.0078) and pixel (127, 127) gives (0.992,
    // -0.992).
    return Ogre::Vector2((x + 0.5f) / SIZE * 2 - 1, 1 - (y + 0.5f) / SIZE * 2);
  }
  ::testing::AssertionResult near(int x, int y, Ogre::ColourValue expected, int tolerance = 2) {
    // Compares red, green and blue in steps of 1/255 and ignores alpha. The expected colour is not
    // clamped, so a caller must keep it within 0 to 1: an expected 1.2 would ask for 306, which no
    // pixel can reach.
    const std::array<unsigned char, 4> got = pixelAt(window, x, y);
    const float want[3] = {expected.r * 255, expected.g * 255, expected.b * 255};
    for (int c = 0; c < 3; c++) {
      if (std::fabs(got[c] - want[c]) > tolerance) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(got[0]) << " "
                                             << int(got[1]) << " " << int(got[2]) << ", expected " << want[0] << " "
                                             << want[1] << " " << want[2];
      }
    }
    return ::testing::AssertionSuccess();
  }

  // The pointers are null until stage() has run.
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  Ogre::SceneManager* manager = nullptr;
  // The entity that receives the materials: the plane at first, the sphere after useSphere().
  Ogre::Entity* square = nullptr;
};

TEST_F(GeneratedShadersRenderTest, AnUnlitSquareShowsItsTexture) {
  onVm([&] {
    stage();
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        "quadrants", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA);
    // Rows run from the top: red and green first, then blue and white.
    const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // PixelBox takes a pointer to non-const data even when it is only the source of a copy, hence
    // the cast.
    texture->getBuffer()->blitFromMemory(Ogre::PixelBox(2, 2, 1, Ogre::PF_BYTE_RGBA, const_cast<unsigned char*>(texels)));
    material("textured", [&](Ogre::Pass* p) {
      p->setLightingEnabled(false);
      Ogre::TextureUnitState* unit = p->createTextureUnitState();
      unit->setName("diffuse");
      unit->setTexture(texture);
      // Without filtering each quadrant keeps its pure colour. Pixel 20 has the texture coordinate
      // 20.5 / 128 = 0.16, outside the first texel's centre at 0.25, so bilinear filtering with
      // wrapping would mix in the neighbouring texel.
      unit->setTextureFiltering(Ogre::TFO_NONE);
    });
    frame();
    // The square's top left corner has the coordinates (0, 0).
    EXPECT_TRUE(near(20, 20, Ogre::ColourValue::Red));
    EXPECT_TRUE(near(107, 20, Ogre::ColourValue::Green));
    EXPECT_TRUE(near(20, 107, Ogre::ColourValue::Blue));
    EXPECT_TRUE(near(107, 107, Ogre::ColourValue::White));
  });
}

TEST_F(GeneratedShadersRenderTest, ADirectionalLightAtSixtyDegreesAndTheAmbient) {
  onVm([&] {
    stage();
    scene->SetAmbientLight(Ogre::ColourValue(0.2f, 0.2f, 0.2f));
    Ogre::Light* light = manager->createLight("sun");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    light->setDiffuseColour(Ogre::ColourValue::White);
    // The light's specular colour is black too, so only the ambient and the diffuse terms reach
    // the pixel.
    light->setSpecularColour(Ogre::ColourValue::Black);
    const float angle = Ogre::Math::PI / 3;
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode();
    node->attachObject(light);
    // The square's normal is +Z and the light travels along (0, -sin, -cos), so N.L is cos 60
    // degrees = 0.5.
    node->setDirection(Ogre::Vector3(0, -std::sin(angle), -std::cos(angle)), Ogre::Node::TS_WORLD);
    material("lit", [](Ogre::Pass* p) {
      p->setAmbient(0.5f, 0.5f, 0.5f);
      p->setDiffuse(0.8f, 0.4f, 0.2f, 1.0f);
    });
    frame();
    // Red is 0.2 * 0.5 + 0.8 * 0.5 = 0.5, green is 0.1 + 0.2 = 0.3 and blue is 0.1 + 0.1 = 0.2.
    const Ogre::ColourValue expected = Ogre::ColourValue(0.2f, 0.2f, 0.2f) * Ogre::ColourValue(0.5f, 0.5f, 0.5f) +
                                       Ogre::ColourValue(0.8f, 0.4f, 0.2f) * std::cos(angle);
    // A directional light falls on a flat square evenly, so one colour must hold over the whole
    // grid of samples from 3 to 123.
    for (int y = 3; y < SIZE; y += 20) {
      for (int x = 3; x < SIZE; x += 20) EXPECT_TRUE(near(x, y, expected));
    }
  });
}

// Each light the object has adds its share, the third as the first: one light per channel, at
// angles whose cosines differ.
TEST_F(GeneratedShadersRenderTest, EveryLightOfTheObjectAddsItsShare) {
  onVm([&] {
    stage();
    // With one colour channel for each light, a light that is left out, counted twice or given
    // another's direction shows up in its own channel.
    const struct {
      const char* name;
      Ogre::ColourValue colour;
      float cosine;
    } lights[] = {{"red", Ogre::ColourValue::Red, 1.0f},
                  {"green", Ogre::ColourValue::Green, 0.5f},
                  {"blue", Ogre::ColourValue::Blue, 0.25f}};
    for (const auto& l : lights) {
      Ogre::Light* light = manager->createLight(l.name);
      light->setType(Ogre::Light::LT_DIRECTIONAL);
      light->setDiffuseColour(l.colour);
      light->setSpecularColour(Ogre::ColourValue::Black);
      Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode();
      node->attachObject(light);
      // The sine makes (sine, 0, -cosine) a vector of length one, so N.L against the normal +Z is
      // exactly the cosine in the table.
      const float sine = std::sqrt(1 - l.cosine * l.cosine);
      node->setDirection(Ogre::Vector3(sine, 0, -l.cosine), Ogre::Node::TS_WORLD);
    }
    material("threeLights", [](Ogre::Pass* p) {
      p->setAmbient(0, 0, 0);
      p->setDiffuse(1, 1, 1, 1);
    });
    frame();
    // White diffuse and no ambient leave just the cosines: about 255, 128 and 64 in the three
    // channels.
    const Ogre::ColourValue expected(1.0f, 0.5f, 0.25f);
    for (int y = 3; y < SIZE; y += 40) {
      for (int x = 3; x < SIZE; x += 40) EXPECT_TRUE(near(x, y, expected));
    }
  });
}

TEST_F(GeneratedShadersRenderTest, APointLightFadesWithDistanceAsItsAttenuationSays) {
  onVm([&] {
    stage();
    Ogre::Light* light = manager->createLight("bulb");
    light->setType(Ogre::Light::LT_POINT);
    light->setDiffuseColour(Ogre::ColourValue::White);
    light->setSpecularColour(Ogre::ColourValue::Black);
    // The range of 10 reaches well past the square: its corners are sqrt(1 + 1 + 1) = 1.73 from
    // the light. The other three numbers are the constant, linear and quadratic terms used in the
    // expected value below.
    light->setAttenuation(10, 1, 0.045f, 0.075f);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 1));
    node->attachObject(light);
    material("bulbLit", [](Ogre::Pass* p) {
      p->setAmbient(0, 0, 0);
      p->setDiffuse(1, 1, 1, 1);
    });
    frame();
    // The samples run from the middle, where the light is nearest, out to a corner, so that both
    // the attenuation and the angle vary.
    const int samples[][2] = {{64, 64}, {80, 64}, {100, 40}, {127, 127}, {5, 120}};
    for (const auto& s : samples) {
      const Ogre::Vector2 at = worldOf(s[0], s[1]);
      // The light stands 1 in front of the square, so the squared distance is the squared offset
      // in the plane plus 1.
      const float d = std::sqrt(at.squaredLength() + 1);
      // The last factor is N.L: the light's height of 1 over the distance. At the middle d is
      // about 1 and the value is 1 / 1.12 = 0.89. At pixel (127, 127) d is 1.72 and the value is
      // about 0.45.
      const float value = 1 / (1 + 0.045f * d + 0.075f * d * d) * (1 / d);
      EXPECT_TRUE(near(s[0], s[1], Ogre::ColourValue(value, value, value))) << "at distance " << d;
    }
  });
}

TEST_F(GeneratedShadersRenderTest, ASpotLightLightsInsideItsConeOnly) {
  onVm([&] {
    stage();
    Ogre::Light* light = manager->createLight("spot");
    light->setType(Ogre::Light::LT_SPOTLIGHT);
    light->setDiffuseColour(Ogre::ColourValue::White);
    light->setSpecularColour(Ogre::ColourValue::Black);
    // These are full angles, so the half angles are 10 and 12.5 degrees. From 2 units away the
    // inner cone has a radius of 2 * tan(10) = 0.35 on the square, about 23 pixels, and the outer
    // one 0.44, about 28 pixels.
    light->setSpotlightRange(Ogre::Degree(20), Ogre::Degree(25));
    // The cone applies with a quadratic term only.
    light->setAttenuation(100, 1, 0, 0.0001f);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 2));
    node->attachObject(light);
    node->setDirection(Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Node::TS_WORLD);
    material("spotLit", [](Ogre::Pass* p) {
      p->setAmbient(0, 0, 0);
      p->setDiffuse(1, 1, 1, 1);
    });
    frame();
    // Both samples are well inside the inner cone, the second about 7 pixels from the centre, so
    // no falloff between the cones enters the value.
    for (const auto& s : {std::make_pair(64, 64), std::make_pair(70, 60)}) {
      const Ogre::Vector2 at = worldOf(s.first, s.second);
      const float d = std::sqrt(at.squaredLength() + 4);
      // The light is 2 units away, so N.L is 2 / d. The quadratic term is tiny: at d = 2 it takes
      // off just 0.04 percent.
      const float value = 1 / (1 + 0.0001f * d * d) * (2 / d);
      EXPECT_TRUE(near(s.first, s.second, Ogre::ColourValue(value, value, value)));
    }
    // The nearest of these, (64, 100), is about 36 pixels from the centre and so outside the outer
    // cone's 28.
    for (const auto& s : {std::make_pair(5, 5), std::make_pair(120, 64), std::make_pair(64, 100)}) {
      EXPECT_TRUE(near(s.first, s.second, Ogre::ColourValue::Black));
    }
  });
}

TEST_F(GeneratedShadersRenderTest, LinearFogMixesInItsColourByDepth) {
  onVm([&] {
    stage();
    // The range is in clip-space depth rather than world units, which is why it can start below
    // zero.
    const float start = -1, end = 0.5f;
    manager->setFog(Ogre::FOG_LINEAR, Ogre::ColourValue::Red, 0, start, end);
    material("fogged", [](Ogre::Pass* p) { p->setLightingEnabled(false); });
    frame();
    // The programs take the clip-space depth of the square (at 5 in front of the camera).
    Ogre::Camera* camera = manager->getCamera("eye");
    const Ogre::Vector4 clip = camera->getProjectionMatrixWithRSDepth() * Ogre::Vector4(0, 0, -5, 1);
    // For a depth range of -1 to 1, a distance of 5 between the planes 1 and 10 gives z = -1/9,
    // and the factor is (0.5 + 0.11) / 1.5 = 0.41. A factor of 1 means no fog, 0 means fog only.
    const float fog = Ogre::Math::saturate((end - clip.z) / (end - start));
    // At 0 or 1 the expected colour would be plain red or plain white, and the check below would
    // say nothing about the mixing.
    ASSERT_GT(fog, 0.1f);
    ASSERT_LT(fog, 0.9f);
    // White mixed with red fog keeps its red at 1, while green and blue drop to the factor.
    EXPECT_TRUE(near(40, 70, Ogre::ColourValue(1, fog, fog)));
  });
}

// The programs are compiled for the fog and the lights the scene has: changed between frames, the
// next frame draws with what they are then, and frames that change nothing rebuild nothing.
TEST_F(GeneratedShadersRenderTest, FogAndLightsChangedBetweenFramesTakeEffectOnTheNextFrame) {
  onVm([&] {
    stage();
    Ogre::Light* light = manager->createLight("changing");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    light->setDiffuseColour(Ogre::ColourValue::White);
    light->setSpecularColour(Ogre::ColourValue::Black);
    // The position has no effect while the light is directional. It is there for the step that
    // makes it a point light, 1 unit in front of the square.
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 1));
    node->attachObject(light);
    node->setDirection(Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Node::TS_WORLD);
    material("changing", [](Ogre::Pass* p) {
      p->setAmbient(0, 0, 0);
      p->setDiffuse(0.5f, 0.5f, 0.5f, 1.0f);
    });
    const int x = 40, y = 70;
    // The square's clip-space depth for linear fog; an orthographic camera's w is 1.
    const float start = -1, end = 0.5f;
    const Ogre::Vector4 clip = manager->getCamera("eye")->getProjectionMatrixWithRSDepth() * Ogre::Vector4(0, 0, -5, 1);
    const float linear = Ogre::Math::saturate((end - clip.z) / (end - start));
    // The density 0.5 times a clip-space w of 1, as a power of two: 2^-0.5 = 0.71. Unlike the
    // linear fog, this does not use the depth z.
    const float exponential = std::exp2(-0.5f);
    const Ogre::Vector2 at = worldOf(x, y);
    const float d = std::sqrt(at.squaredLength() + 1);
    // The point light's value at this pixel: the diffuse 0.5, the attenuation and N.L = 1 / d.
    // With d = 1.07 it comes to about 0.41.
    const float bulb = 0.5f / (1 + 0.045f * d + 0.075f * d * d) / d;
    // Mixes a grey of brightness `lit` with the red fog. With a factor of 0.41 and lit = 0.5, red
    // becomes 0.2 + 0.59 = 0.8 and green and blue 0.2. A factor of 1 gives back the unfogged grey.
    const auto fogged = [](float fog, float lit) { return Ogre::ColourValue(lit * fog + 1 - fog, lit * fog, lit * fog); };
    // The steps build on one another: each starts from the fog and lights the one before left
    // behind, so their order matters. The step with a range but no mode expects the linear fog's
    // colour, so a mode of FOG_NONE alone does not turn fog off. The range has to be emptied as
    // well.
    const struct Step {
      const char* what;
      std::function<void()> change;
      Ogre::ColourValue expected;
    } steps[] = {
        {"no fog", [] {}, fogged(1, 0.5f)},
        {"linear fog", [&] { manager->setFog(Ogre::FOG_LINEAR, Ogre::ColourValue::Red, 0, start, end); }, fogged(linear, 0.5f)},
        {"exponential fog", [&] { manager->setFog(Ogre::FOG_EXP, Ogre::ColourValue::Red, 0.5f, start, end); },
         fogged(exponential, 0.5f)},
        {"a range without a mode", [&] { manager->setFog(Ogre::FOG_NONE, Ogre::ColourValue::Red, 0, start, end); },
         fogged(linear, 0.5f)},
        {"no fog again", [&] { manager->setFog(Ogre::FOG_NONE, Ogre::ColourValue::Red, 0, 0, 0); }, fogged(1, 0.5f)},
        {"an attenuated point light",
         [&] {
           light->setType(Ogre::Light::LT_POINT);
           light->setAttenuation(10, 1, 0.045f, 0.075f);
         },
         fogged(1, bulb)},
        {"a directional light again",
         [&] {
           light->setType(Ogre::Light::LT_DIRECTIONAL);
           // The attenuation set for the point light stays on the light when its type changes, so
           // it is put back to a constant 1 here.
           light->setAttenuation(100000, 1, 0, 0);
         },
         fogged(1, 0.5f)},
        // Blue only, shining as the first: it adds a quarter where the diffuse colour is a half.
        {"a second light",
         [&] {
           Ogre::Light* second = manager->createLight("second");
           second->setType(Ogre::Light::LT_DIRECTIONAL);
           second->setDiffuseColour(Ogre::ColourValue(0, 0, 0.5f));
           second->setSpecularColour(Ogre::ColourValue::Black);
           // Attached to the same node, the second light takes over its direction and also meets
           // the square head on.
           node->attachObject(second);
         },
         fogged(1, 0.5f) + Ogre::ColourValue(0, 0, 0.25f)},
        {"the second light gone", [&] { manager->destroyLight("second"); }, fogged(1, 0.5f)},
    };
    // Counts the fragment programs announced in the log so far. The number covers the whole log
    // and not just one step, so it is only useful when compared with an earlier count.
    const auto builds = [this] {
      size_t count = 0;
      const std::string text = log->text();
      for (size_t found = text.find(">> Fragment Shader"); found != std::string::npos;
           found = text.find(">> Fragment Shader", found + 1)) {
        count++;
      }
      return count;
    };
    for (const Step& step : steps) {
      step.change();
      frame();
      EXPECT_TRUE(near(x, y, step.expected)) << step.what;
      // The change may cause builds during the frame just drawn. Counted after it, the number must
      // stay the same through another frame in which nothing changed.
      const size_t built = builds();
      frame();
      EXPECT_EQ(builds(), built) << step.what;
    }
  });
}

TEST_F(GeneratedShadersRenderTest, TheSlicePlaneCutsWithoutARebuildUnlessTheMaterialIgnoresIt) {
  onVm([&] {
    stage();
    root().SetSlicePlaneState(true);
    // The side where the plane's expression is positive is cut away. Here that is x > 0: pixel 20
    // lies at x = -0.68 and stays, pixel 107 at x = 0.68 goes and shows the black background.
    root().SetSlicePlane(Ogre::Vector4(1, 0, 0, 0));
    material("sliced", [](Ogre::Pass* p) {
      p->setLightingEnabled(false);
      p->setDiffuse(1, 1, 1, 1);
    });
    frame();
    EXPECT_TRUE(near(20, 64, Ogre::ColourValue::White));
    EXPECT_TRUE(near(107, 64, Ogre::ColourValue::Black));

    // The log's length now serves as a mark: the search further down starts there and so sees only
    // what was logged after the plane moved.
    const std::string built = log->text();
    root().SetSlicePlane(Ogre::Vector4(-1, 0, 0, 0));
    frame();
    EXPECT_TRUE(near(20, 64, Ogre::ColourValue::Black));
    EXPECT_TRUE(near(107, 64, Ogre::ColourValue::White));
    // Moving the plane must reach the existing programs as a changed value. A new fragment program
    // in the log would mean it had been compiled in.
    EXPECT_EQ(log->text().find(">> Fragment Shader", built.size()), std::string::npos);

    KQ7::SMaterial* whole = material("whole", [](Ogre::Pass* p) {
      p->setLightingEnabled(false);
      p->setDiffuse(1, 1, 1, 1);
    });
    // Set after the material was wrapped with the plane switched on, so the flag has to work on a
    // pass that already has its programs.
    whole->SetIgnoreSlicePlane(true);
    frame();
    EXPECT_TRUE(near(20, 64, Ogre::ColourValue::White));
    EXPECT_TRUE(near(107, 64, Ogre::ColourValue::White));
    // The slice plane belongs to the root and not to this test's scene, so the test switches it
    // off itself.
    root().SetSlicePlaneState(false);
  });
}

// A plane whose first three components sum to zero is taken for "no plane", in the engine's programs
// and in the run-time shader system's alike; a plane like (1, -1, 0, 0) then cuts nothing either.
TEST_F(GeneratedShadersRenderTest, ASlicePlaneWhoseDirectionSumsToZeroCutsNothing) {
  onVm([&] {
    stage();
    root().SetSlicePlaneState(true);
    material("unsliced", [](Ogre::Pass* p) {
      p->setLightingEnabled(false);
      p->setDiffuse(1, 1, 1, 1);
    });
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->getViewport(0);
    // The same material is drawn under both schemes by switching the viewport, so both sets of
    // programs are held to the same rule.
    for (const std::string& scheme : {std::string("KQ7_LEGACY"), OgreBridge::ShaderGeneratorScheme()}) {
      viewport->setMaterialScheme(scheme);
      // A plane that does cut comes first, with components summing to 2. It shows that slicing is
      // on in this scheme, so the whole squares expected below are not just the result of a
      // disabled plane.
      root().SetSlicePlane(Ogre::Vector4(1, 1, 0, 0));
      frame();
      // The top right corner (x + y > 0) goes, the bottom left stays.
      EXPECT_TRUE(near(20, 107, Ogre::ColourValue::White)) << scheme;
      EXPECT_TRUE(near(107, 20, Ogre::ColourValue::Black)) << scheme;
      // Each of these has first three components that sum to zero: 1 - 1 + 0, 0 + 0 + 0 and 2 - 1
      // - 1. The fourth component does not count towards the sum.
      for (const Ogre::Vector4& plane : {Ogre::Vector4(1, -1, 0, 0), Ogre::Vector4(0, 0, 0, 1), Ogre::Vector4(2, -1, -1, 5)}) {
        root().SetSlicePlane(plane);
        frame();
        // With 127 - corner the two values reach all four corners: (20, 20), (20, 107), (107, 107)
        // and (107, 20). The plane (1, -1, 0, 0) would otherwise cut the bottom right one, where x
        // - y is positive.
        for (int corner : {20, 107}) {
          EXPECT_TRUE(near(corner, corner, Ogre::ColourValue::White)) << scheme << " " << plane;
          EXPECT_TRUE(near(corner, 127 - corner, Ogre::ColourValue::White)) << scheme << " " << plane;
        }
      }
    }
    root().SetSlicePlaneState(false);
  });
}

TEST_F(GeneratedShadersRenderTest, TheRunTimeShaderSystemCutsEngineMaterialsOnly) {
  onVm([&] {
    stage(OgreBridge::ShaderGeneratorScheme());
    Ogre::RTShader::ShaderGenerator* generator = root().GetShaderGenerator();
    ASSERT_NE(generator, nullptr);
    // Creating a state by its type name works only when a factory for that name is registered with
    // the generator. Each state goes back to the generator that made it.
    for (const Ogre::String* type : {&KQ7::SRS_CLIP_PLANE, &KQ7::SRS_ADV_COOK_TORRANCE_LIGHTING}) {
      Ogre::RTShader::SubRenderState* state = generator->createSubRenderState(*type);
      EXPECT_EQ(state->getType(), *type);
      generator->destroySubRenderState(state);
    }
    // The names are compared with literals as well, because the loop above would pass with any
    // registered name. The first is also the text searched for in the shader source below.
    EXPECT_EQ(KQ7::SRS_CLIP_PLANE, "FFP_Clip_Plane");
    EXPECT_EQ(KQ7::SRS_ADV_COOK_TORRANCE_LIGHTING, "AdvancedCookTorranceLighting");

    root().SetSlicePlaneState(true);
    root().SetSlicePlane(Ogre::Vector4(1, 0, 0, 0));
    // Both materials are set up by the same function, so the wrapper is the only difference
    // between them.
    const auto white = [](Ogre::Pass* p) {
      p->setLightingEnabled(false);
      p->setDiffuse(1, 1, 1, 1);
    };
    material("rtssSliced", white);
    frame();
    // Returns the source of the fragment program the entity is drawn with. It is called after
    // frame(), when the run-time system has made its technique. The scheme check ensures that the
    // source read belongs to that technique and not to the material's own.
    const auto fragmentSource = [&] {
      Ogre::Technique* drawn = square->getSubEntity(0)->getTechnique();
      EXPECT_EQ(drawn->getSchemeName(), OgreBridge::ShaderGeneratorScheme());
      return static_cast<Ogre::HighLevelGpuProgram*>(drawn->getPass(0)->getFragmentProgram().get())->getSource();
    };
    EXPECT_NE(fragmentSource().find("FFP_Clip_Plane"), std::string::npos);
    EXPECT_TRUE(near(20, 64, Ogre::ColourValue::White));
    EXPECT_TRUE(near(107, 64, Ogre::ColourValue::Black));
    root().SetSlicePlane(Ogre::Vector4(-1, 0, 0, 0));
    frame();
    EXPECT_TRUE(near(20, 64, Ogre::ColourValue::Black));
    EXPECT_TRUE(near(107, 64, Ogre::ColourValue::White));

    // The plane is still on and cuts the left half, as the black pixel above shows, yet both
    // halves of this square must stay white.
    plainMaterial("rtssPlain", white);
    frame();
    EXPECT_EQ(fragmentSource().find("FFP_Clip_Plane"), std::string::npos);
    EXPECT_TRUE(near(20, 64, Ogre::ColourValue::White));
    EXPECT_TRUE(near(107, 64, Ogre::ColourValue::White));
    root().SetSlicePlaneState(false);
  });
}

TEST_F(GeneratedShadersRenderTest, ANormalMapDoesNotTintTheRunTimeShaderSystemsColour) {
  onVm([&] {
    stage(OgreBridge::ShaderGeneratorScheme());
    Ogre::TexturePtr bluish = Ogre::TextureManager::getSingleton().createManual(
        "bluish", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA);
    unsigned char texels[16];
    // The texel (128, 128, 255) is the usual encoding of a normal that points straight out of the
    // surface.
    for (int i = 0; i < 16; i += 4) {
      texels[i] = 128;
      texels[i + 1] = 128;
      texels[i + 2] = 255;
      texels[i + 3] = 255;
    }
    bluish->getBuffer()->blitFromMemory(Ogre::PixelBox(2, 2, 1, Ogre::PF_BYTE_RGBA, texels));
    material("normalMapped", [&](Ogre::Pass* p) {
      p->setLightingEnabled(false);
      Ogre::TextureUnitState* unit = p->createTextureUnitState();
      unit->setName("normal");
      unit->setTexture(bluish);
    });
    frame();
    // Multiplied in as a colour, the map would give (128, 128, 255), as the plain material below
    // shows. White means that it was used only as a normal map.
    EXPECT_TRUE(near(64, 64, Ogre::ColourValue::White));
    // The same unit in a material without wrapper is an ordinary layer.
    plainMaterial("layered", [&](Ogre::Pass* p) {
      p->setLightingEnabled(false);
      p->createTextureUnitState()->setTexture(bluish);
    });
    frame();
    EXPECT_TRUE(near(64, 64, Ogre::ColourValue(128 / 255.0f, 128 / 255.0f, 1)));
  });
}

TEST_F(GeneratedShadersRenderTest, TheRunTimeShaderStatesOfAPass) {
  // One pass setup and the states expected for it. `unit` is the name of the single texture unit,
  // or null for a pass without one. `types` is compared as a whole, so the order of the states
  // counts as well as their presence.
  struct Case {
    const char* label;
    const char* unit;
    bool vertexColour;
    bool slicePlane;
    std::vector<std::string> types;
  };
  const std::string perPixel = OgreBridge::PerPixelLightingType();
  // The normal and roughness maps bring lighting of their own in place of the per-pixel state,
  // together with the engine's texturing state. The emissive and opacity maps add a state ahead of
  // the per-pixel lighting, and a specular map adds none.
  const std::vector<Case> cases = {
      {"empty", nullptr, false, false, {perPixel}},
      {"vertex colour and slice plane", nullptr, true, true,
       {OgreBridge::VertexColourType(), KQ7::SRS_CLIP_PLANE, perPixel}},
      {"normal map", "normal", false, false, {OgreBridge::NormalMapLightingType(), KQ7::SRS_ENGINE_TEXTURING}},
      {"emissive map", "emissive", false, false, {OgreBridge::LayeredBlendingType(), perPixel}},
      {"opacity map", "opacity", false, false, {OgreBridge::AlphaTestType(), perPixel}},
      {"roughness map", "roughness", false, false, {KQ7::SRS_ADV_COOK_TORRANCE_LIGHTING, KQ7::SRS_ENGINE_TEXTURING}},
      {"specular map", "specular", false, false, {perPixel}},
  };
  onVm([&] {
    stage(OgreBridge::ShaderGeneratorScheme());
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        "states_texture", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA);
    Ogre::RTShader::ShaderGenerator* generator = root().GetShaderGenerator();
    int n = 0;
    for (const Case& c : cases) {
      // Set before the material is made and drawn, and set in each round, so that the case with
      // the plane does not affect those after it.
      root().SetSlicePlaneState(c.slicePlane);
      const std::string name = "states" + std::to_string(n++);
      material(name, [&](Ogre::Pass* p) {
        if (c.vertexColour) p->setVertexColourTracking(Ogre::TVC_DIFFUSE);
        if (!c.unit) return;
        Ogre::TextureUnitState* unit = p->createTextureUnitState();
        unit->setName(c.unit);
        unit->setTexture(texture);
      });
      // The frame has to be drawn before the render state is read, since the material is new in
      // this round.
      frame();
      Ogre::RTShader::RenderState* state =
          generator->getRenderState(OgreBridge::ShaderGeneratorScheme(), name, "rGeneral", 0);
      std::vector<std::string> types;
      // Only the type names are kept. The states themselves stay with the generator.
      for (Ogre::RTShader::SubRenderState* added : state->getSubRenderStates()) types.push_back(added->getType());
      EXPECT_EQ(types, c.types) << c.label;
      if (c.unit && std::string(c.unit) == "specular") {
        // The map modulates the specular colour rather than the surface's.
        const Ogre::LayerBlendModeEx mode =
            Ogre::MaterialManager::getSingleton().getByName(name, "rGeneral")->getTechnique(0)->getPass(0)
                ->getTextureUnitState(0)->getColourBlendMode();
        EXPECT_EQ(mode.operation, Ogre::LBX_MODULATE);
        EXPECT_EQ(mode.source1, Ogre::LBS_TEXTURE);
        EXPECT_EQ(mode.source2, Ogre::LBS_SPECULAR);
      }
    }
    EXPECT_EQ(Ogre::RTShader::HardwareSkinningFactory::getSingleton().getMaxCalculableBoneCount(), 80);
    root().SetSlicePlaneState(false);
  });
}

// The metal-roughness model where the normal, the view and the light coincide (the sphere's centre
// under a light along the view axis): N.H = N.V = N.L = V.H = 1, so the distribution is
// 1 / (pi a^2), the visibility 1 / 4 and the Fresnel term F0, with a = roughness^2.
Ogre::ColourValue metalRoughnessAtCentre(Ogre::ColourValue base, float roughness, float metal, Ogre::ColourValue light) {
  // The shader squares the roughness to get alpha, and the distribution uses alpha squared. A
  // roughness of 128 / 255 gives alpha = 0.25 and alpha squared = 0.063. The roughness must be
  // above 0, or the next line divides by zero.
  const float alpha = roughness * roughness;
  // Distribution times visibility, scaled by pi to match the diffuse term, which is not divided by
  // pi. The two pi cancel, leaving 0.25 / 0.063 = 3.94 for a roughness of 128 / 255.
  const float specular = Ogre::Math::PI * (1 / (Ogre::Math::PI * alpha * alpha)) * 0.25f;
  // The reflectance goes from 0.04 for a non-metal to the base colour for a metal, while the
  // diffuse part fades out by the same share.
  Ogre::ColourValue f0 = Ogre::ColourValue(0.04f, 0.04f, 0.04f) * (1 - metal) + base * metal;
  return (base * (1 - metal) + f0 * specular) * light;
}

TEST_F(GeneratedShadersRenderTest, ARoughnessMapLightsASphereByTheMetalRoughnessModel) {
  onVm([&] {
    stage(OgreBridge::ShaderGeneratorScheme());
    useSphere();
    Ogre::Light* light = manager->createLight("sun");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    light->setDiffuseColour(Ogre::ColourValue::White);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode();
    node->attachObject(light);
    node->setDirection(Ogre::Vector3(0, 0, -1), Ogre::Node::TS_WORLD);
    const Ogre::ColourValue base(0.2f, 0.1f, 0.05f);
    for (unsigned char metal : {0, 255}) {
      const std::string name = "metal" + std::to_string(metal);
      // The map's green channel is the roughness and its blue channel the metalness, so the two
      // rounds differ only in blue.
      Ogre::TexturePtr map = solidTexture(name + "_roughness", {255, 128, metal, 255}, "rGeneral");
      material(name, [&](Ogre::Pass* p) {
        p->setDiffuse(base);
        Ogre::TextureUnitState* unit = p->createTextureUnitState();
        unit->setName("roughness");
        unit->setTexture(map);
      });
      frame();
      // For metal 0 red is 0.2 + 0.04 * 3.94 = 0.36. For metal 255 the diffuse part is gone and
      // red is 0.2 * 3.94 = 0.79. Both stay below 1, so nothing is clipped.
      const Ogre::ColourValue expected = metalRoughnessAtCentre(base, 128 / 255.0f, metal / 255.0f, Ogre::ColourValue::White);
      EXPECT_TRUE(near(64, 64, expected, 3)) << name;
    }
  });
}

TEST_F(GeneratedShadersRenderTest, AnOcclusionMapsRedScalesTheAmbientOfTheMetalRoughnessLighting) {
  onVm([&] {
    stage(OgreBridge::ShaderGeneratorScheme());
    useSphere();
    scene->SetAmbientLight(Ogre::ColourValue(0.6f, 0.6f, 0.6f));
    // A light behind the sphere: the lighting code is there, the front gets none of it.
    Ogre::Light* light = manager->createLight("back");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode();
    node->attachObject(light);
    // The light travels towards +Z, so on the side facing the camera N.L is negative and the
    // ambient is all that is left.
    node->setDirection(Ogre::Vector3(0, 0, 1), Ogre::Node::TS_WORLD);
    // The texture's name decides whether its red channel counts as occlusion, and upper or lower
    // case makes no difference. The material's name has no say: each one here contains
    // "occlusion", yet the first case keeps the full ambient.
    const struct {
      const char* texture;
      float ambient;
    } cases[] = {{"plain_roughness", 0.6f}, {"rock_orm", 0.6f * 128 / 255}, {"Rock_Occlusion", 0.6f * 128 / 255}};
    for (const auto& c : cases) {
      // Red is 128, so the occlusion is about a half: 0.6 * 128 / 255 = 0.3. Green at 255 and blue
      // at 0 make the surface fully rough and not metallic.
      Ogre::TexturePtr map = solidTexture(c.texture, {128, 255, 0, 255}, "rGeneral");
      material(std::string("occlusion_") + c.texture, [&](Ogre::Pass* p) {
        p->setAmbient(Ogre::ColourValue::White);
        Ogre::TextureUnitState* unit = p->createTextureUnitState();
        unit->setName("roughness");
        unit->setTexture(map);
      });
      frame();
      EXPECT_TRUE(near(64, 64, Ogre::ColourValue(c.ambient, c.ambient, c.ambient), 3)) << c.texture;
    }
  });
}

TEST_F(GeneratedShadersRenderTest, AReflectionCubeLightsAMetalSphereFromEachSide) {
  onVm([&] {
    stage(OgreBridge::ShaderGeneratorScheme());
    useSphere();
    // +X red, -X green, +Y blue, -Y yellow, +Z magenta, -Z cyan, in OGRE's face order.
    const unsigned char faces[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
    Ogre::TexturePtr cube = Ogre::TextureManager::getSingleton().createManual(
        "six_colours", "rGeneral", Ogre::TEX_TYPE_CUBE_MAP, 2, 2, 0, Ogre::PF_BYTE_RGBA);
    for (size_t face = 0; face < 6; face++) {
      unsigned char texels[16];
      // Every fourth byte is alpha and fully opaque. The other three come from the face's colour.
      for (int i = 0; i < 16; i++) texels[i] = i % 4 == 3 ? 255 : faces[face][i % 4];
      cube->getBuffer(face)->blitFromMemory(Ogre::PixelBox(2, 2, 1, Ogre::PF_BYTE_RGBA, texels));
    }
    // Smooth and fully metal: the colour is the environment along the reflected view.
    Ogre::TexturePtr map = solidTexture("mirror_roughness", {255, 0, 255, 255}, "rGeneral");
    material("mirror", [&](Ogre::Pass* p) {
      // A full metal reflects in its base colour, so white leaves the cube's colours as they are.
      p->setDiffuse(Ogre::ColourValue::White);
      Ogre::TextureUnitState* roughness = p->createTextureUnitState();
      roughness->setName("roughness");
      roughness->setTexture(map);
      Ogre::TextureUnitState* reflection = p->createTextureUnitState();
      reflection->setName("reflection");
      reflection->setTexture(cube);
    });
    // Where the normal is at 45 degrees to the view axis the view reflects along the normal's side.
    const auto showsEachSide = [&](const std::string& label) {
      frame();
      // The sphere's radius is 0.5 * 64 = 32 pixels, and the normal is at 45 degrees where the
      // offset is 32 * sin 45 = 22.6, rounded to 23. There a view along -Z is reflected straight
      // to the side, onto the middle of a cube face.
      const int offset = static_cast<int>(std::lround(64 * 0.5 * std::sqrt(0.5)));
      const struct {
        int x, y;
        // The centre lies between pixels 63 and 64, so 64 + 23 = 87 and 63 - 23 = 40 mirror each
        // other. Rows count downwards, so the +Y face is looked for at the smaller y.
        int face;
      } sides[] = {{64 + offset, 64, 0}, {63 - offset, 64, 1}, {64, 63 - offset, 2}, {64, 64 + offset, 3}};
      for (const auto& side : sides) {
        const std::array<unsigned char, 4> got = pixelAt(window, side.x, side.y);
        for (int c = 0; c < 3; c++) {
          // The faces use only 0 and 255, so wide bounds are enough to tell them apart without
          // fixing the exact strength of the reflection.
          if (faces[side.face][c]) {
            EXPECT_GT(got[c], 150) << label << ": face " << side.face << " channel " << c;
          } else {
            EXPECT_LT(got[c], 40) << label << ": face " << side.face << " channel " << c;
          }
        }
      }
    };
    showsEachSide("reflection unit");
    // Without a reflection unit the scene's default environment lights the surface.
    scene->SetDefaultIBL("six_colours");
    material("mirror_default", [&](Ogre::Pass* p) {
      p->setDiffuse(Ogre::ColourValue::White);
      Ogre::TextureUnitState* roughness = p->createTextureUnitState();
      roughness->setName("roughness");
      roughness->setTexture(map);
    });
    showsEachSide("scene default");
    scene->SetDefaultIBL("");
  });
}

TEST_F(GeneratedShadersRenderTest, APassWithoutCullingIsLitOnItsBackAsOnItsFront) {
  onVm([&] {
    stage(OgreBridge::ShaderGeneratorScheme());
    Ogre::Light* light = manager->createLight("sun");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    light->setDiffuseColour(Ogre::ColourValue::White);
    light->setSpecularColour(Ogre::ColourValue::Black);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode();
    node->attachObject(light);
    node->setDirection(Ogre::Vector3(0, 0, -1), Ogre::Node::TS_WORLD);
    // The square turned round: the camera sees its back, whose normal points away from the light.
    square->getParentSceneNode()->yaw(Ogre::Degree(180));
    const Ogre::ColourValue diffuse(0.6f, 0.4f, 0.2f);
    material("both_sides", [&](Ogre::Pass* p) {
      p->setDiffuse(diffuse);
      // Without this the back would be culled, and the pixels would show the background.
      p->setCullingMode(Ogre::CULL_NONE);
    });
    frame();
    EXPECT_TRUE(near(64, 64, diffuse));
    EXPECT_TRUE(near(10, 110, diffuse));
  });
}

// The lit sphere's frame as plain OGRE draws it with its run-time shader system, RGBA from the top
// row; empty when the program fails.
std::vector<unsigned char> plainOgreFrame() {
  // Runs a separate program that draws the frame in its own process, apart from the engine in this
  // one, and reads the pixels back from a raw file.
  char self[4096];
  // readlink() does not end the string with a zero, so one byte of the buffer is kept free for it.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  self[length] = 0;
  std::string redist = self;
  // The OGRE files are expected in a directory beside the test's own executable, so the result
  // does not depend on the working directory.
  redist = redist.substr(0, redist.rfind('/')) + "/ogre_redist";
  const std::string raw = ::testing::TempDir() + "plain_rtss_frame.rgba";
  const std::string command = std::string(KQ7_PLAIN_RTSS_FRAME) + " '" + raw + "' '" + redist + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(raw, std::ios::binary);
  // A file that cannot be opened also gives an empty vector, so the caller's check of the size
  // covers that failure too.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(GeneratedShadersRenderTest, TheRunTimeShaderPathDrawsAsPlainOgreDoes) {
  const std::vector<unsigned char> plain = plainOgreFrame();
  // 128 * 128 * 4 = 65536 bytes. The comparison below indexes into this vector without further
  // checks, so a short or empty frame has to end the test here.
  ASSERT_EQ(plain.size(), static_cast<size_t>(SIZE) * SIZE * 4);
  onVm([&] {
    stage(OgreBridge::ShaderGeneratorScheme());
    useSphere();
    scene->SetAmbientLight(lit_sphere::AMBIENT);
    lit_sphere::addLights(*manager);
    // Draws the sphere with its current material and compares each pixel with the reference, whose
    // rows also start at the top.
    const auto matchesPlain = [&](const std::string& label) {
      frame();
      int differing = 0;
      int largest = 0;
      int lit = 0;
      for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
          const std::array<unsigned char, 4> got = pixelAt(window, x, y);
          const unsigned char* want = &plain[(static_cast<size_t>(y) * SIZE + x) * 4];
          int worst = 0;
          for (int c = 0; c < 3; c++) worst = std::max(worst, std::abs(got[c] - want[c]));
          // A pixel counts once, by its worst channel, and only when that is off by more than 2.
          // The largest difference is kept for the message, even when it is within the limit.
          differing += worst > 2;
          largest = std::max(largest, worst);
          // Counts the reference's pixels that are not black, so that two empty frames cannot pass
          // as equal.
          lit += want[0] + want[1] + want[2] > 0;
        }
      }
      EXPECT_EQ(differing, 0) << label << ": largest difference " << largest;
      // The sphere covers about a fifth of the frame.
      EXPECT_GT(lit, SIZE * SIZE / 6) << label;
    };

    // A wrapped pass in scheme "basic" keeps no programs of its own: the run-time system draws it.
    Ogre::MaterialPtr basic = Ogre::MaterialManager::getSingleton().create("cmp_basic", "rGeneral");
    // The scheme has to be set before CreateMaterial() wraps the material. The material() helper
    // is not used here because it expects a pass with generated programs.
    basic->getTechnique(0)->setSchemeName("basic");
    lit_sphere::preparePass(basic->getTechnique(0)->getPass(0));
    scene->CreateMaterial("rGeneral", "cmp_basic", false);
    EXPECT_FALSE(basic->getTechnique(0)->getPass(0)->hasVertexProgram());
    square->setMaterialName("cmp_basic", "rGeneral");
    matchesPlain("wrapped, scheme basic");

    // The same pass setup without the wrapper must match the same reference, so wrapping does not
    // change what the run-time system draws.
    plainMaterial("cmp_plain", lit_sphere::preparePass);
    matchesPlain("without wrapper");
  });
}

}  // namespace
