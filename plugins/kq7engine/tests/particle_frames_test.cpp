// Particle systems as drawn, frame by frame at a fixed frame time, from a template read out of a
// particle script the scene parses: the live count grows by rate times frame time, twice as fast at
// speed 2; paused, two frames are the same picture; disabled, no particle comes and the live ones
// move on; particles draw in their material's colours, OGRE's unlit default of another group
// included.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>

#include "KQ7ParticleSystem.h"
#include "KQ7Resource.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

const char* const GROUP = "ParticleFrames";
const int SIZE = 128;
// A quarter of a second a frame: two particles a frame from an emitter of eight a second.
const float FRAME_TIME = 0.25f;
const float RATE = 8;
const float VELOCITY = 6;

class ParticleFramesTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  KQ7::SWindow* window = nullptr;
  KQ7::SParticleSystem* particles = nullptr;
  std::string folder;
  int pictures = 0;
  void SetUp() override {
    EngineTest::SetUp();
    folder = ::testing::TempDir() + "particle_frames";
    ASSERT_EQ(std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str()), 0);
    // OGRE looks the template's material up in the template's own group: it sits beside the script.
    std::ofstream(folder + "/dot.material")
        << "material ParticleFrames/Dot\n{\n  technique\n  {\n    pass\n    {\n      lighting off\n    }\n  }\n}\n";
    // Straight up from one point, at a fixed rate, living far longer than the test; under a name
    // OGRE does not parse by itself when the group is initialised.
    std::ofstream(folder + "/fountain.txt")
        << "particle_system ParticleFrames/Fountain\n{\n  material ParticleFrames/Dot\n  particle_width 4\n"
        << "  particle_height 4\n  quota 200\n  billboard_type point\n  emitter Point\n  {\n"
        << "    emission_rate " << RATE << "\n    angle 0\n    direction 0 1 0\n    velocity " << VELOCITY << "\n"
        << "    time_to_live 1000\n    position 0 -60 0\n  }\n}\n";
    onVm([&] {
      window = makeRenderWindow(SIZE, SIZE);
      Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
      groups.addResourceLocation(folder, "FileSystem", GROUP);
      groups.initialiseResourceGroup(GROUP);
      scene = root().CreateScene("sparks");
      ASSERT_TRUE(scene->ParseResourceScript(GROUP, "fountain.txt", KQ7::SResource::RESOURCE_PARTICLE_SYSTEM));
      Ogre::SceneManager* manager = scene->GetOgreScenePointer();
      Ogre::Camera* camera = manager->createCamera("eye");
      camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
      camera->setOrthoWindow(SIZE, SIZE);
      camera->setNearClipDistance(1);
      camera->setFarClipDistance(100);
      KQ7::SNode* eye = scene->CreateNode("eyeNode");
      eye->GetOgreSceneNodePointer()->attachObject(camera);
      eye->SetPosition(Ogre::Vector3(0, 0, 20));
      Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
      viewport->setBackgroundColour(Ogre::ColourValue::Black);
      // OGRE's particles take the frame time of its controllers, not the scene's clock.
      Ogre::ControllerManager::getSingleton().setFrameDelay(FRAME_TIME);
      particles = scene->CreateParticleSystem("fountain", "ParticleFrames/Fountain");
      // The frame the system is made in starts its clock: it emits from the next one on.
      frames(1);
      EXPECT_EQ(live(), 0u);
    });
  }
  void TearDown() override {
    onVm([&] {
      Ogre::ControllerManager::getSingleton().setFrameDelay(0);
      window->GetOgreRenderWindowPointer()->removeAllViewports();
      root().DeleteScene(scene);
      root().DeleteRenderWindow(window);
      Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(GROUP);
    });
    EngineTest::TearDown();
    std::system(("rm -rf '" + folder + "'").c_str());
  }
  size_t live() const { return particles->GetOgreParticleSystem()->getNumParticles(); }
  void frames(int n) {
    for (int i = 0; i < n; i++) root().Update();
  }
  // The highest particle's height.
  float top() const {
    Ogre::ParticleSystem* system = particles->GetOgreParticleSystem();
    float highest = -1e9f;
    for (size_t i = 0; i < system->getNumParticles(); i++) highest = std::max(highest, system->getParticle(i)->mPosition.y);
    return highest;
  }
  // A new picture of the window.
  std::string picture() {
    const std::string file = ::testing::TempDir() + "m05_particles_" + std::to_string(pictures++) + ".png";
    window->WriteContentsToFile(file);
    return file;
  }
};

// Beside the fixture's white dots (lit off, in the template's group): OGRE's own unlit default,
// which sits in its internal group, in the vertex colour a colour affector gives (255, 128, 255), and
// a textured material of the template's group modulating its texture (255, 255, 128) by that colour.
// A quad in the unlit default, which carries no colours, stays white.
TEST_F(ParticleFramesTest, ParticlesDrawInTheirMaterialsColours) {
  // A folder of their own, added to the group once its files are there.
  const std::string coloured = folder + "/coloured";
  ASSERT_EQ(std::system(("mkdir '" + coloured + "' && convert -size 8x8 'xc:rgb(255,255,128)' '" + coloured +
                         "/tint.png'").c_str()),
            0);
  std::ofstream(coloured + "/tinted.material")
      << "material ParticleFrames/Tinted\n{\n  technique\n  {\n    pass\n    {\n      lighting off\n"
      << "      diffuse vertexcolour\n      texture_unit\n      {\n        texture tint.png\n"
      << "        colour_op modulate\n      }\n    }\n  }\n}\n";
  std::ofstream script(coloured + "/coloured.txt");
  const char* const affector =
      "  affector ColourInterpolator\n  {\n    time0 0\n    colour0 1 0.5 1 1\n    time1 1\n    colour1 1 0.5 1 1\n  }\n";
  for (const char* material : {"BaseWhiteNoLighting", "ParticleFrames/Tinted"}) {
    script << "particle_system " << material << "Fountain\n{\n  material " << material
           << "\n  particle_width 4\n  particle_height 4\n  quota 200\n  emitter Point\n  {\n"
           << "    emission_rate " << RATE << "\n    angle 0\n    direction 0 1 0\n    velocity " << VELOCITY
           << "\n    time_to_live 1000\n    position 0 -60 0\n  }\n"
           << affector << "}\n";
  }
  script.close();
  struct Case {
    const char* templateName;
    float x;  // where the system stands, in pixels from the middle
    std::array<int, 3> colour;
  };
  const Case cases[] = {
      {"ParticleFrames/Fountain", 0, {255, 255, 255}},
      {"BaseWhiteNoLightingFountain", -40, {255, 128, 255}},
      {"ParticleFrames/TintedFountain", 40, {255, 128, 128}},
  };
  onVm([&] {
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(coloured, "FileSystem", GROUP);
    ASSERT_TRUE(scene->ParseResourceScript(GROUP, "tinted.material", KQ7::SResource::RESOURCE_MATERIAL));
    ASSERT_TRUE(scene->ParseResourceScript(GROUP, "coloured.txt", KQ7::SResource::RESOURCE_PARTICLE_SYSTEM));
    for (const Case& row : cases) {
      if (row.x == 0) continue;  // the fixture's own system, in the middle
      KQ7::SParticleSystem* system = scene->CreateParticleSystem(row.templateName, row.templateName);
      ASSERT_NE(system, nullptr) << row.templateName;
      system->SetPosition(Ogre::Vector3(row.x, 0, 0));
    }
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::Entity* quad = manager->createEntity("plainQuad", Ogre::SceneManager::PT_PLANE);
    quad->setMaterialName("BaseWhiteNoLighting", Ogre::RGN_INTERNAL);
    Ogre::SceneNode* quadNode = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(-20, -40, 0));
    quadNode->setScale(Ogre::Vector3(0.05f));
    quadNode->attachObject(quad);
    frames(6);
    const std::string file = picture();
    const std::array<unsigned char, 4> plain = pixelAt(window, SIZE / 2 - 20, SIZE / 2 + 40);
    for (int c = 0; c < 3; c++) EXPECT_EQ(plain[c], 255) << "the quad, channel " << c << ", in " << file;
    // Above the newest particle: emitted after the affectors ran, it keeps the emitter's white.
    for (const Case& row : cases) {
      const std::array<unsigned char, 4> pixel = pixelAt(window, SIZE / 2 + static_cast<int>(row.x), 120);
      for (int c = 0; c < 3; c++) {
        EXPECT_NEAR(pixel[c], row.colour[c], 8) << row.templateName << ", channel " << c << ", in " << file;
      }
    }
  });
}

TEST_F(ParticleFramesTest, TheCountGrowsByRateTimesFrameTimeAndTwiceAsFastAtSpeedTwo) {
  onVm([&] {
    EXPECT_EQ(particles->GetParticleTemplateName(), "ParticleFrames/Fountain");
    frames(4);
    EXPECT_EQ(live(), static_cast<size_t>(RATE * 4 * FRAME_TIME));
    particles->SetSpeed(2);
    frames(3);
    EXPECT_EQ(live(), static_cast<size_t>(RATE * 4 * FRAME_TIME + 2 * RATE * 3 * FRAME_TIME));
    particles->ClearParticles();
    EXPECT_EQ(live(), 0u);
  });
}

TEST_F(ParticleFramesTest, PausedTwoFramesAreTheSamePictureAndDisabledTheParticlesMoveOn) {
  onVm([&] {
    frames(6);
    const size_t before = live();
    ASSERT_EQ(before, static_cast<size_t>(RATE * 6 * FRAME_TIME));
    particles->SetPaused(true);
    frames(1);
    const std::string first = picture();
    EXPECT_GT(pixelAt(window, 64, 120)[0], 200) << "no particle drawn above the emitter";
    frames(1);
    EXPECT_TRUE(framesMatch(picture(), first, FrameTolerance{0, 0}));
    EXPECT_EQ(live(), before);

    particles->SetPaused(false);
    particles->SetEnable(false);
    frames(1);
    const std::string moving = picture();
    const float height = top();
    frames(1);
    EXPECT_EQ(live(), before);
    EXPECT_NEAR(top() - height, VELOCITY * FRAME_TIME, 1e-3f);
    // Something was drawn and it moved: the two pictures differ.
    const std::string next = picture();
    EXPECT_FALSE(framesMatch(next, moving, FrameTolerance{0, 0}));
    EXPECT_FALSE(framesMatch(next, first, FrameTolerance{0, 0})) << "the picture is the same as the paused one";
  });
}

}  // namespace
