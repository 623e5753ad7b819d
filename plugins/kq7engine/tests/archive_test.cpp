// The engine's archive type as OGRE uses it: a resource location of type "ZelmFileSystem" on a
// folder of its own, whose material script is parsed and whose texture, asked for in other letter
// case than the file on disk, loads.
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "KQ7ConversionTools.h"
#include "engine_fixture.h"

namespace {

namespace fs = std::filesystem;

class ArchiveLocationTest : public EngineTest {};

TEST_F(ArchiveLocationTest, MaterialScriptAndTextureComeThroughTheArchive) {
  char name[] = "/tmp/kq7location.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const fs::path dir = name;
  fs::create_directories(dir / "textures");
  const unsigned char pixels[4 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9,
                                           1,   2, 3, 4, 5,   6, 7, 8, 9,   10, 11, 12};
  ASSERT_TRUE(KQ7::ConversionTools::SaveImage((dir / "textures/wood.png").string(), 4, 2, 3, pixels, 90));
  std::ofstream(dir / "wood.material")
      << "material KQ7Test/Wood\n{\n  technique\n  {\n    pass\n    {\n      texture_unit\n      {\n"
         "        texture Textures/Wood.PNG\n      }\n    }\n  }\n}\n";
  onVm([&] {
    makeRenderWindow(64, 64);
    const std::string group = "KQ7ArchiveTest";
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(group, false);
    groups.addResourceLocation(dir.string(), "ZelmFileSystem", group);
    groups.initialiseResourceGroup(group);
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName("KQ7Test/Wood", group);
    ASSERT_TRUE(material);
    Ogre::TextureUnitState* unit = material->getTechnique(0)->getPass(0)->getTextureUnitState(0);
    EXPECT_EQ(unit->getTextureName(), "Textures/Wood.PNG");
    // The index holds only the script: the texture is found by the archive's own resolution.
    EXPECT_FALSE(groups.resourceExists(group, "Textures/Wood.PNG"));
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().load("Textures/Wood.PNG", group);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->isLoaded());
    EXPECT_EQ(texture->getWidth(), 4u);
    EXPECT_EQ(texture->getHeight(), 2u);
    Ogre::Archive* archive = Ogre::ArchiveManager::getSingleton().load(dir.string(), "ZelmFileSystem", true);
    EXPECT_EQ(archive->getType(), "ZelmFileSystem");
    groups.destroyResourceGroup(group);
  });
  EXPECT_TRUE(logged(">>> Open archive : Textures/Wood.PNG"));
  fs::remove_all(dir);
}

}  // namespace
