// Animated meshes as drawn: the skeletal bar at the start and the end of its bend, and the morph
// square half-way through its growth, through an orthographic camera, against pictures drawn by
// ImageMagick from where the bones and key shapes put the vertices.
#include <cstdlib>
#include <sstream>
#include <vector>

#include "KQ7Anim.h"
#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"
#include "KQ7Window.h"
#include "engine_fixture.h"
#include "test_meshes.h"

namespace {

const char* const GROUP = "M04Frames";
const int WIDTH = 160;
const int HEIGHT = 120;
// The camera looks down -z at (CX, CY) through a window of 8 by 6 units: 20 pixels a unit, so that
// every edge below lies between two pixels.
const float CX = -0.5f;
const float CY = 0.75f;
const float VIEW_W = 8;
const float VIEW_H = 6;

struct Point {
  float x, y;
};

class AnimationFramesTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  KQ7::SWindow* window = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(WIDTH, HEIGHT);
      openTestMeshes(GROUP);
      Ogre::MaterialPtr white = Ogre::MaterialManager::getSingleton().create("M04/Bar", GROUP);
      white->setLightingEnabled(false);
      white->getTechnique(0)->getPass(0)->setCullingMode(Ogre::CULL_NONE);
      scene = root().CreateScene("s");
      scene->SetFrameClock([](bool) { return 20000; });
      Ogre::SceneManager* manager = scene->GetOgreScenePointer();
      Ogre::Camera* camera = manager->createCamera("eye");
      camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
      camera->setOrthoWindow(VIEW_W, VIEW_H);
      camera->setNearClipDistance(0.1f);
      KQ7::SNode* eye = scene->CreateNode("eyeNode");
      eye->GetOgreSceneNodePointer()->attachObject(camera);
      eye->SetPosition(Ogre::Vector3(CX, CY, 10));
      Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
      viewport->setBackgroundColour(Ogre::ColourValue::Black);
    });
  }
  void frame() {
    for (int i = 0; i < 2; i++) root().Update();
  }
  // The window's picture against the polygons filled in white on black, in world units.
  ::testing::AssertionResult drawn(const std::string& name, const std::vector<std::vector<Point>>& shapes) {
    const std::string dir = ::testing::TempDir();
    const std::string picture = dir + name + ".png";
    const std::string reference = dir + name + ".reference.png";
    window->WriteContentsToFile(picture);
    std::ostringstream command;
    command << "convert -size " << WIDTH << "x" << HEIGHT << " xc:black +antialias -fill white";
    for (const auto& shape : shapes) {
      command << " -draw 'polygon";
      for (const Point& p : shape) {
        command << " " << (p.x - CX) / VIEW_W * WIDTH + WIDTH / 2.0f - 0.5f << ","
                << HEIGHT / 2.0f - (p.y - CY) / VIEW_H * HEIGHT - 0.5f;
      }
      command << "'";
    }
    command << " " << reference;
    if (std::system(command.str().c_str()) != 0) return ::testing::AssertionFailure() << command.str();
    return framesMatch(picture, reference, FrameTolerance{2.0, 0.5});
  }
};

TEST_F(AnimationFramesTest, TheBarFollowsItsBonesFromTheStartToTheEndOfTheBend) {
  onVm([&] {
    KQ7::SEntity* bar = scene->CreateEntity(GROUP, "bar", "bar.mesh", false);
    KQ7::SSkeleton* skeleton = scene->CreateSkeleton("barSkeleton", bar, false);
    KQ7::SAnim* bend = skeleton->GetAnimation("bend");
    bend->SetInitialLoop(false);
    bend->SetEnable(true);
    bend->SetPaused(true);
    frame();
    EXPECT_TRUE(drawn("m04_bar_start", {{{-0.25f, 0}, {0.25f, 0}, {0.25f, 2}, {-0.25f, 2}}}));
    // A quarter turn about z takes (x, y) to (-y, x).
    bend->SetTimePosition(1);
    frame();
    EXPECT_TRUE(drawn("m04_bar_bent", {{{0, -0.25f}, {0, 0.25f}, {-2, 0.25f}, {-2, -0.25f}}}));
  });
}

TEST_F(AnimationFramesTest, TheMorphSquareHalfWayIsTheAverageOfItsKeyShapes) {
  onVm([&] {
    KQ7::SEntity* square = scene->CreateEntity(GROUP, "square", "morph.mesh", false);
    KQ7::SAnim* grow = square->GetAnimation("grow");
    grow->SetInitialLoop(false);
    grow->SetEnable(true);
    grow->SetPaused(true);
    grow->SetTimePosition(0.5f);
    frame();
    // The top edge half-way from y = 1 to y = 3.
    EXPECT_TRUE(drawn("m04_morph_half", {{{-1, -1}, {1, -1}, {1, 2}, {-1, 2}}}));
  });
}

}  // namespace
