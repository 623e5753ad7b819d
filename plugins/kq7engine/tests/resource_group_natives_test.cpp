// A scene's own resource groups as scripts make them: several groups of one scene, each given the
// engine's shader archives and the partitions, initialise and load side by side, find the
// partition's materials and textures, and still reach the shader library's files.
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "KQ7Scene.h"
#include "engine_fixture.h"
#include "objects.h"
#include "partitions.h"

namespace fs = std::filesystem;

namespace {

// A scene "Room" on an unplugged channel, over a partition holding a material script, its texture
// and a zip of another material script at its root.
class ResourceGroupNativesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    char name[] = "/tmp/kq7groups.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    parts_ = name;
    fs::create_directories(parts_ + "/one");
    fs::create_directories(parts_ + "/cache");
    std::ofstream(parts_ + "/one/wall.material")
        << "material Wall\n{\n  technique\n  {\n    pass\n    {\n      texture_unit\n      {\n"
           "        texture wall.png\n      }\n    }\n  }\n}\n";
    ASSERT_EQ(std::system(("convert -size 4x4 'xc:rgb(10,20,30)' PNG24:'" + parts_ + "/one/wall.png'").c_str()), 0);
    std::ofstream(parts_ + "/extra.material") << "material Extra\n{\n}\n";
    ASSERT_EQ(std::system(("cd '" + parts_ + "' && zip -q one/extra.zip extra.material").c_str()), 0);
    onVm([&] {
      SPdesallocpackdir();
      SPregistPart((parts_ + "/cache/").c_str(), "0", 0);
      SPregistPart((parts_ + "/one/").c_str(), "0", 2);
      SPinitpack();
      window = makeRenderWindow(32, 32);
      ASSERT_NE(window, nullptr);
      ASSERT_EQ(compile("typeof chn = Chn;;\n"
                        "typeof room = KQ7_SCENE;;\n"
                        "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"),
                0)
          << log->text();
      ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
      ASSERT_EQ(evaluate("set room = KQ7SceneCreate chn \"Room\""), 1) << log->text();
      ASSERT_FALSE(isNil("room")) << log->text();
    });
  }
  void TearDown() override {
    onVm([&] {
      evaluate("_killchannel chn");
      SPdesallocpackdir();
    });
    EngineTest::TearDown();
    fs::remove_all(parts_);
  }

  bool isNil(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result() == NIL;
  }
  int intOf(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result() == NIL ? -1 : OTOI(result());
  }

  KQ7::SWindow* window = nullptr;
  std::string parts_;
};

TEST_F(ResourceGroupNativesTest, TwoGroupsOfASceneInitialiseLoadAndFindThePartitionsFiles) {
  onVm([&] {
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const std::string group : {"A", "B"}) {
      SCOPED_TRACE(group);
      const std::string full = "Room" + group;
      ASSERT_EQ(intOf("KQ7GroupCreate room \"" + group + "\""), 1) << log->text();
      // Adding a zip initialises the group: its scripts, the partition's among them, are parsed.
      EXPECT_EQ(intOf("KQ7AddResourceLocationZIP \"" + full + "\" _checkpack \"extra.zip\""), 1) << log->text();
      EXPECT_TRUE(groups.isResourceGroupInitialised(full));
      EXPECT_TRUE(Ogre::MaterialManager::getSingleton().getByName("Wall", full)) << log->text();
      EXPECT_TRUE(Ogre::MaterialManager::getSingleton().getByName("Extra", full)) << log->text();
      EXPECT_EQ(intOf("KQ7GroupReload room \"" + group + "\""), 1) << log->text();
      EXPECT_TRUE(groups.isResourceGroupLoaded(full));
      EXPECT_EQ(intOf("KQ7SceneLoadResource room \"" + group + "\" _checkpack \"wall.material\" KQ7_RESOURCE_MATERIAL"),
                1);
      EXPECT_FALSE(isNil("KQ7SceneGetMaterial room \"" + group + "\" \"Wall\"")) << log->text();
      EXPECT_FALSE(isNil("KQ7SceneGetTexture room \"" + group + "\" \"wall.png\"")) << log->text();
      // The shader library's sources and OGRE's core headers stay reachable from the group, for the
      // includes of the programs made in it.
      EXPECT_TRUE(groups.resourceExists(full, "SGXLib_NormalMap.glsl"));
      EXPECT_TRUE(groups.resourceExists(full, "OgreUnifiedShader.h"));
    }
    // OGRE's internal group keeps what it parsed of the same archives.
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().getByName("RTSS/NormalMapping_SinglePass", Ogre::RGN_INTERNAL));
    EXPECT_FALSE(logged("already exists")) << log->text();
    EXPECT_FALSE(logged("An exception has occurred")) << log->text();
  });
}

}  // namespace
