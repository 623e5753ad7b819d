// Resource files loaded into a scene again: a material script edited on disk replaces what it
// defined (names from its current text, keywords in any case, quotes dropped, parents kept,
// program references left alone), a missing file is logged once and still answers true, meshes
// load and textures are only declared.
#include <fstream>

#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

const char* const GROUP = "E05Scripts";

class ResourceScriptTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  KQ7::SWindow* window = nullptr;
  std::string folder;
  void SetUp() override {
    EngineTest::SetUp();
    folder = ::testing::TempDir() + "e05_scripts";
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    write("reload.material",
          "material E05/Reloaded\n{\n  technique\n  {\n    pass\n    {\n      diffuse 1 0 0\n    }\n  }\n}\n"
          "material E05/Kept\n{\n}\n");
    // OGRE indexes a folder's files when it is added: the files edited later exist from here.
    write("unload.txt", "  MATERIAL E05/Kept\n");
    write("programs.txt", "vertex_program_ref E05/Program\n");
    onVm([&] {
      window = makeRenderWindow(32, 32);
      Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
      groups.addResourceLocation(folder, "FileSystem", GROUP);
      groups.addResourceLocation(KQ7_TEST_MESHES, "FileSystem", GROUP);
      groups.initialiseResourceGroup(GROUP);
      scene = root().CreateScene("s");
    });
  }
  void TearDown() override {
    EngineTest::TearDown();
    std::system(("rm -rf '" + folder + "'").c_str());
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(folder + "/" + name) << text; }
  static Ogre::MaterialPtr material(const std::string& name) {
    return Ogre::MaterialManager::getSingleton().getByName(name, GROUP);
  }
  size_t occurrences(const std::string& part) const {
    size_t count = 0;
    const std::string text = log->text();
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
  }
};

TEST_F(ResourceScriptTest, AnEditedMaterialScriptReplacesWhatItDefines) {
  onVm([&] {
    Ogre::MaterialPtr before = material("E05/Reloaded");
    ASSERT_TRUE(before);
    ASSERT_TRUE(material("E05/Kept"));
    // The current text decides what goes: a quoted name, and a parent after a colon that stays.
    write("reload.material",
          "material \"E05/Reloaded\"\n{\n  technique\n  {\n    pass\n    {\n      diffuse 0 1 0\n    }\n  }\n}\n"
          "material E05/Child : E05/Kept\n{\n}\n");
    EXPECT_TRUE(scene->ParseResourceScript(GROUP, "reload.material", KQ7::SResource::RESOURCE_MATERIAL));
    Ogre::MaterialPtr after = material("E05/Reloaded");
    ASSERT_TRUE(after);
    EXPECT_NE(after.get(), before.get());
    EXPECT_EQ(after->getTechnique(0)->getPass(0)->getDiffuse(), Ogre::ColourValue(0, 1, 0));
    EXPECT_TRUE(material("E05/Kept"));
    EXPECT_TRUE(material("E05/Child"));
    EXPECT_FALSE(logged("KQ7 Error while parsing"));

    EXPECT_FALSE(scene->UnloadMaterials("", GROUP));
    EXPECT_FALSE(scene->UnloadMaterials("missing.material", GROUP));
    EXPECT_TRUE(scene->UnloadMaterials("reload.material", GROUP));
    EXPECT_FALSE(material("E05/Reloaded"));
    EXPECT_FALSE(material("E05/Child"));
    EXPECT_TRUE(material("E05/Kept"));
    // The keyword in any case; a program reference is no program definition.
    Ogre::GpuProgramPtr program = Ogre::GpuProgramManager::getSingleton().createProgram(
        "E05/Program", GROUP, "void main() {}", Ogre::GPT_VERTEX_PROGRAM, "glsl");
    EXPECT_TRUE(scene->UnloadVertexPrograms("programs.txt", GROUP));
    EXPECT_TRUE(Ogre::GpuProgramManager::getSingleton().getResourceByName("E05/Program", GROUP));
    write("programs.txt", "Vertex_Program E05/Program glsl\n");
    EXPECT_TRUE(scene->UnloadVertexPrograms("programs.txt", GROUP));
    EXPECT_FALSE(Ogre::GpuProgramManager::getSingleton().getResourceByName("E05/Program", GROUP));
    EXPECT_TRUE(scene->UnloadMaterials("unload.txt", GROUP));
    EXPECT_FALSE(material("E05/Kept"));
  });
}

TEST_F(ResourceScriptTest, AMissingFileIsLoggedOnceAndAnsweredTrue) {
  onVm([&] {
    EXPECT_TRUE(scene->ParseResourceScript(GROUP, "missing.material", KQ7::SResource::RESOURCE_MATERIAL));
    EXPECT_EQ(occurrences("KQ7 Error while parsing missing.material : "), 1u);
    // A kind outside the table opens the file and does nothing else.
    EXPECT_TRUE(scene->ParseResourceScript(GROUP, "reload.material", static_cast<KQ7::SResource::ResourceType>(9)));
    EXPECT_TRUE(material("E05/Reloaded"));
    EXPECT_TRUE(scene->ParseResourceScript(GROUP, "absent", static_cast<KQ7::SResource::ResourceType>(9)));
    EXPECT_EQ(occurrences("KQ7 Error while parsing absent : "), 1u);
  });
}

TEST_F(ResourceScriptTest, MeshesLoadAndTexturesAreDeclared) {
  onVm([&] {
    EXPECT_TRUE(scene->ParseResourceScript(GROUP, "two_parts.mesh", KQ7::SResource::RESOURCE_MESH));
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName("two_parts.mesh", GROUP);
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->isLoaded());
    EXPECT_TRUE(scene->ParseResourceScript(GROUP, "later.png", KQ7::SResource::RESOURCE_TEXTURE));
    bool declared = false;
    for (const auto& declaration : Ogre::ResourceGroupManager::getSingleton().getResourceDeclarationList(GROUP)) {
      declared = declared || (declaration.resourceName == "later.png" && declaration.resourceType == "Texture");
    }
    EXPECT_TRUE(declared);
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().getByName("later.png", GROUP));
    EXPECT_TRUE(scene->ParseResourceScript(GROUP, "skinned.skeleton", KQ7::SResource::RESOURCE_SKELETON));
    Ogre::SkeletonPtr skeleton = Ogre::SkeletonManager::getSingleton().getByName("skinned.skeleton", GROUP);
    ASSERT_TRUE(skeleton);
    EXPECT_TRUE(skeleton->isLoaded());
    EXPECT_FALSE(logged("KQ7 Error while parsing"));
  });
}

}  // namespace
