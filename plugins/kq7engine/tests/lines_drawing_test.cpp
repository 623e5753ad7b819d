// Line entities drawn through an orthographic camera of one world unit a pixel: a polyline in its
// colour, the gap of a dashed line, a line behind a quad hidden by it unless drawn without depth;
// probed pixel by pixel and against the same picture drawn by ImageMagick.
#include <array>
#include <cstdlib>

#include "KQ7LineEntity.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

class LinesDrawingTest : public EngineTest {};

using Pixel = std::array<unsigned char, 4>;

bool near(const Pixel& actual, const Pixel& expected) {
  for (int i = 0; i < 3; i++) {
    if (std::abs(actual[i] - expected[i]) > 5) return false;
  }
  return true;
}

::testing::AssertionResult pixelIs(const Pixel& actual, const Pixel& expected) {
  if (near(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel " << int(actual[0]) << " " << int(actual[1]) << " "
                                       << int(actual[2]);
}

TEST_F(LinesDrawingTest, PolylinesDashesAndDepth) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(128, 128);
    KQ7::SScene* scene = root().CreateScene("drawn");
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    camera->setOrthoWindow(128, 128);
    camera->setNearClipDistance(1);
    camera->setFarClipDistance(100);
    KQ7::SNode* eye = scene->CreateNode("eyeNode");
    eye->GetOgreSceneNodePointer()->attachObject(camera);
    eye->SetPosition(Ogre::Vector3(0, 0, 20));
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue::Black);

    // Pixel (column, row) shows the world point (column - 64 + 0.5, 64 - row - 0.5).
    KQ7::SLines* red = scene->CreateLineEntity("red", false, false)->GetSLines();
    red->SetColour(Ogre::ColourValue::Red);
    red->AddPoint(-40.5f, 20.5f, 0);
    red->AddPoint(40.5f, 20.5f, 0);
    red->AddPoint(40.5f, -10.5f, 0);
    red->Draw();
    KQ7::SLines* dashes = scene->CreateLineEntity("dashes", true, false)->GetSLines();
    dashes->AddLine(-50.5f, -0.5f, 0, -10.5f, -0.5f, 0);
    dashes->AddLine(10.5f, -0.5f, 0, 50.5f, -0.5f, 0);
    dashes->AddPoint(60.5f, 30.5f, 0);
    dashes->Draw();
    // A white quad in front of two lines, one drawn without depth.
    KQ7::SNode* quad = scene->CreateNode("quad");
    Ogre::Entity* plane = manager->createEntity("plane", Ogre::SceneManager::PT_PLANE);
    plane->setMaterialName("BaseWhiteNoLighting");
    quad->GetOgreSceneNodePointer()->attachObject(plane);
    quad->SetScale(Ogre::Vector3(0.2f, 0.2f, 1));
    quad->SetPosition(Ogre::Vector3(-30, -45, 5));
    KQ7::SLines* behind = scene->CreateLineEntity("behind", false, false)->GetSLines();
    behind->SetColour(Ogre::ColourValue::Blue);
    behind->AddLine(-60.5f, -35.5f, 0, 60.5f, -35.5f, 0);
    behind->Draw();
    KQ7::SLines* over = scene->CreateLineEntity("over", false, true)->GetSLines();
    over->SetColour(Ogre::ColourValue::Green);
    over->AddLine(-60.5f, -50.5f, 0, 60.5f, -50.5f, 0);
    over->Draw();
    for (int i = 0; i < 2; i++) root().Update();

    const Pixel black{0, 0, 0, 255}, white{255, 255, 255, 255};
    const struct {
      int column, row;
      Pixel colour;
      const char* what;
    } probes[] = {
        {64, 43, {255, 0, 0, 255}, "the polyline's first segment"},
        {104, 54, {255, 0, 0, 255}, "the polyline's second segment"},
        {64, 54, black, "inside the polyline's corner"},
        {34, 64, white, "the first dash"},
        {94, 64, white, "the second dash"},
        {64, 64, black, "the gap between the dashes"},
        {124, 50, black, "past the odd point"},
        {24, 99, white, "the depth-tested line behind the quad"},
        {94, 99, {0, 0, 255, 255}, "the depth-tested line beside the quad"},
        {24, 114, {0, 255, 0, 255}, "the line without depth over the quad"},
        {24, 90, white, "the quad"},
    };
    for (const auto& probe : probes) {
      EXPECT_TRUE(pixelIs(pixelAt(window, probe.column, probe.row), probe.colour)) << probe.what;
    }
    // The same lines in pixels, in the order they cover each other: the quad over the blue line,
    // the green one over the quad.
    const std::string picture = ::testing::TempDir() + "m05_lines.png";
    const std::string reference = ::testing::TempDir() + "m05_lines.reference.png";
    window->WriteContentsToFile(picture);
    const std::string command =
        "convert -size 128x128 xc:black +antialias -fill none -stroke blue -draw 'line 3,99 124,99' "
        "-fill white -stroke none -draw 'rectangle 14,89 53,127' -fill none -stroke lime -draw 'line 3,114 124,114' "
        "-stroke red -draw 'polyline 23,43 104,43 104,74' -stroke white -draw 'line 13,64 53,64' "
        "-draw 'line 74,64 114,64' '" + reference + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(framesMatch(picture, reference, FrameTolerance{2.0, 0.5}));
    window->GetOgreRenderWindowPointer()->removeAllViewports();
    root().DeleteScene(scene);
    root().DeleteRenderWindow(window);
  });
}

}  // namespace
