// The sky natives over a drawn scene: a sky plane set twice keeps one unlit copy of its material,
// draws over the clear colour, hides and shows again with its switch; refused segments change
// nothing.
#include <OgreCamera.h>
#include <OgreMaterialManager.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>

#include <cstdlib>
#include <string>

#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Window.h"
#include "engine_fixture.h"

namespace {

// The fixture for scripts that call the sky natives: a 32x32 render window plus three script
// globals, the channel chn, the scene s and the material mat. SetUp fills the globals in that
// order because each creation takes the one before it as an argument, and the test's expressions
// then refer to them by name.
class SceneSkyNativesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(32, 32);
      ASSERT_NE(window, nullptr);
      ASSERT_EQ(compile("typeof chn = Chn;;\n"
                        "typeof s = KQ7_SCENE;;\n"
                        "typeof mat = KQ7_MATERIAL;;\n"
                        "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"),
                0)
          << log->text();
      ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
      ASSERT_EQ(evaluate("set s = KQ7SceneCreate chn \"sky\""), 1) << log->text();
      ASSERT_EQ(evaluate("set mat = KQ7MaterialCreate s \"white\" nil"), 1) << log->text();
      ASSERT_NE(result(), NIL) << log->text();
    });
  }
  void TearDown() override {
    onVm([&] { evaluate("_killchannel chn"); });
    EngineTest::TearDown();
  }

  // A NIL result becomes -1, so a refused call and a native that returns -1 read the same here. A
  // script that fails to evaluate is reported with the log but does not stop the test.
  int intOf(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result() == NIL ? -1 : OTOI(result());
  }
  // A camera at the origin looking down -Z over a quarter-grey clear colour.
  void stage() {
    Ogre::SceneManager* manager = root().GetScene("sky")->GetOgreScenePointer();
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setNearClipDistance(0.5f);
    camera->setFarClipDistance(500);
    manager->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue(0.25f, 0.25f, 0.25f));
  }
  // Draws two frames, then samples one pixel in the middle column near the top edge. The clear
  // colour is 0.25 * 255 = 63.75, about 64 per channel, and a difference of 2 is allowed for
  // rounding.
  bool topIsClear() {
    for (int i = 0; i < 2; i++) root().Update();
    const auto p = pixelAt(window, 16, 1);
    return std::abs(p[0] - 64) <= 2 && std::abs(p[1] - 64) <= 2 && std::abs(p[2] - 64) <= 2;
  }
  // Counts materials by exact name over the manager's whole list, whatever their resource group,
  // which a lookup by name would not do.
  int copies(const std::string& name) {
    int found = 0;
    auto it = Ogre::MaterialManager::getSingleton().getResourceIterator();
    while (it.hasMoreElements()) found += it.getNext()->getName() == name ? 1 : 0;
    return found;
  }

  KQ7::SWindow* window = nullptr;
};

TEST_F(SceneSkyNativesTest, APlaneSetTwiceKeepsOneCopyDrawsAndHides) {
  onVm([&] {
    stage();
    // The baseline: with no sky the pixel shows the clear colour, so a later false means that
    // something was drawn over it.
    ASSERT_TRUE(topIsClear());
    const std::string set = "KQ7SceneSetSkyPlane s mat 50.0 [0.0 (-.1.0) 0.0] 200.0 1.0 0.0 2 2 \"\" 1 1";
    ASSERT_EQ(intOf(set), 1) << log->text();
    ASSERT_EQ(intOf(set), 1) << log->text();
    const KQ7::SScene::SkyRecord record = root().GetScene("sky")->GetSkyRecord(KQ7::SScene::Sky::Plane);
    ASSERT_TRUE(record.set);
    ASSERT_TRUE(record.material);
    const std::string name = record.material->getName();
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(name.rfind("skymSkyPlaneMaterial_", 0), 0u) << name;
    EXPECT_EQ(copies(name), 1);
    EXPECT_FALSE(record.material->getTechnique(0)->getPass(0)->getLightingEnabled());
    EXPECT_FALSE(topIsClear());
    EXPECT_EQ(intOf("KQ7SceneSetSkyPlaneEnable s 0"), 1);
    EXPECT_TRUE(topIsClear());
    EXPECT_EQ(intOf("KQ7SceneSetSkyPlaneEnable s 1"), 1);
    EXPECT_FALSE(topIsClear());
    // Refused segments leave the sky as it was.
    EXPECT_EQ(intOf("KQ7SceneSetSkyPlane s mat 50.0 nil 200.0 1.0 0.0 0 2 \"\" 1 1"), -1);
    // The refused call passed 0 where the accepted one passed 2, and nil for the vector. The name
    // taken before it still finds exactly one material, so the copy was neither dropped nor
    // doubled.
    EXPECT_EQ(copies(name), 1);
    EXPECT_FALSE(topIsClear());
  });
}

}  // namespace
