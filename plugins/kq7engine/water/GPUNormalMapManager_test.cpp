// The GPU normal-map manager's list and material: what remove takes out of OGRE's managers, on
// OGRE's core with a texture manager that makes no hardware textures.
#include "GPUNormalMapManager.h"

#include <OgreHighLevelGpuProgramManager.h>
#include <OgreGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRoot.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include "WaterTestSupport.h"

namespace {

class WaterGpuNormalMapManagerTest : public WaterTest {
 protected:
  void SetUp() override {
    WaterTest::SetUp();
    root = std::make_unique<Ogre::Root>("", "", "");
    textures = std::make_unique<Ogre::DefaultTextureManager>();
    if (!Ogre::GpuProgramManager::getSingletonPtr()) programs = std::make_unique<Ogre::GpuProgramManager>();
  }
  void TearDown() override {
    textures.reset();
    programs.reset();
    root.reset();
    WaterTest::TearDown();
  }

  // What a noise hands the manager: two height textures and a material whose first pass has a
  // vertex and a fragment program.
  void fill(Hydrax::GPUNormalMapManager& manager) {
    for (const char* name : {"HeightA", "HeightB"}) manager.addTexture(Ogre::TextureManager::getSingleton().create(name, "General"));
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("NormalMapMaterial", "General");
    // The material manager is not initialised here: its materials start without techniques.
    Ogre::Pass* pass = material->createTechnique()->createPass();
    auto& highLevel = Ogre::HighLevelGpuProgramManager::getSingleton();
    highLevel.createProgram("NormalMapVP", "General", "null", Ogre::GPT_VERTEX_PROGRAM);
    highLevel.createProgram("NormalMapFP", "General", "null", Ogre::GPT_FRAGMENT_PROGRAM);
    pass->setVertexProgram("NormalMapVP");
    pass->setFragmentProgram("NormalMapFP");
    manager.setNormalMapMaterial(material);
  }

  static bool exists(Ogre::ResourceManager& resources, const char* name) {
    return static_cast<bool>(resources.getResourceByName(name, "General"));
  }

  std::unique_ptr<Ogre::Root> root;
  std::unique_ptr<Ogre::DefaultTextureManager> textures;
  std::unique_ptr<Ogre::GpuProgramManager> programs;
};

TEST_F(WaterGpuNormalMapManagerTest, RemoveTakesTheTexturesMaterialAndProgramsOutOfOgre) {
  Hydrax::GPUNormalMapManager manager(nullptr);
  fill(manager);
  ASSERT_EQ(manager.getTextureCount(), 2u);
  EXPECT_EQ(manager.getTexture(1)->getName(), "HeightB");
  EXPECT_FALSE(manager.getTexture(2));
  EXPECT_FALSE(manager.getTexture(-1));

  // Not created: nothing is touched.
  manager.remove();
  EXPECT_EQ(manager.getTextureCount(), 2u);
  EXPECT_TRUE(exists(Ogre::TextureManager::getSingleton(), "HeightA"));

  manager.create();
  EXPECT_TRUE(manager.isCreated());
  manager.remove();
  EXPECT_FALSE(manager.isCreated());
  EXPECT_EQ(manager.getTextureCount(), 0u);
  EXPECT_FALSE(manager.getNormalMapMaterial());
  EXPECT_FALSE(exists(Ogre::TextureManager::getSingleton(), "HeightA"));
  EXPECT_FALSE(exists(Ogre::TextureManager::getSingleton(), "HeightB"));
  EXPECT_FALSE(exists(Ogre::MaterialManager::getSingleton(), "NormalMapMaterial"));
  EXPECT_FALSE(exists(Ogre::HighLevelGpuProgramManager::getSingleton(), "NormalMapVP"));
  EXPECT_FALSE(exists(Ogre::HighLevelGpuProgramManager::getSingleton(), "NormalMapFP"));

  // Twice in a row, and on a manager whose material has no programs.
  manager.create();
  manager.remove();
  manager.create();
  manager.setNormalMapMaterial(Ogre::MaterialManager::getSingleton().create("Plain", "General"));
  manager.remove();
  EXPECT_FALSE(exists(Ogre::MaterialManager::getSingleton(), "Plain"));
}

TEST_F(WaterGpuNormalMapManagerTest, DestructionRemovesWhatACreatedManagerHolds) {
  {
    Hydrax::GPUNormalMapManager manager(nullptr);
    fill(manager);
    manager.create();
  }
  EXPECT_FALSE(exists(Ogre::TextureManager::getSingleton(), "HeightA"));
  EXPECT_FALSE(exists(Ogre::MaterialManager::getSingleton(), "NormalMapMaterial"));
}

}  // namespace
