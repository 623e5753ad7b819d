// Resource files loaded into a scene again: a material script edited on disk replaces what it
// defined (names from its current text, keywords in any case, quotes dropped, parents kept,
// program references left alone), a missing file is logged once and still answers true, meshes
// load and textures are only declared. A reloaded material reaches the wrappers and the entities
// that draw it, in the next frame. A material declared twice keeps one wrapper; the programs and
// particle systems of a script are OGRE's alone.
#include <fstream>

#include "KQ7Entity.h"
#include "KQ7Material.h"
#include "KQ7ResourceLoader.h"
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
          "material E05/Reloaded\n{\n  technique\n  {\n    pass\n    {\n      ambient 1 0 0\n      diffuse 1 0 0\n    }\n  }\n}\n"
          "material E05/Kept\n{\n}\n");
    // OGRE indexes a folder's files when it is added: the files edited later exist from here.
    write("unload.txt", "  MATERIAL E05/Kept\n");
    write("programs.txt", "vertex_program_ref E05/Program\n");
    write("crlf.txt", "");
    // Read only when a test parses it: one material declared twice beside a program and a particle
    // system.
    write("twice.txt",
          "vertex_program E05/TwiceProgram glsl\n{\n  source twice.vert\n}\n"
          "particle_system E05/Sparks\n{\n  quota 10\n}\n"
          "material E05/Twice\n{\n  technique\n  {\n    pass\n    {\n      ambient 1 0 0\n    }\n  }\n}\n"
          "material E05/Twice\n{\n  technique first\n  {\n    pass\n    {\n      ambient 0 0 1\n    }\n  }\n"
          "  technique second\n  {\n    scheme Other\n  }\n}\n");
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

// A file written with carriage returns, whose last line has no line feed, names the same
// definitions, each kind only its own.
TEST_F(ResourceScriptTest, CarriageReturnsAndAnUnendedLastLineNameTheSameDefinitions) {
  onVm([&] {
    Ogre::GpuProgramManager& programs = Ogre::GpuProgramManager::getSingleton();
    programs.createProgram("E05/Vertex", GROUP, "void main() {}", Ogre::GPT_VERTEX_PROGRAM, "glsl");
    programs.createProgram("E05/Fragment", GROUP, "void main() {}", Ogre::GPT_FRAGMENT_PROGRAM, "glsl");
    Ogre::MaterialManager::getSingleton().create("E05/Crlf", GROUP);
    write("crlf.txt",
          "material E05/Crlf\r\n{\r\n}\r\n\t vertex_program E05/Vertex glsl \r\n"
          "fragment_program \"E05/Fragment\" glsl");
    EXPECT_TRUE(scene->UnloadMaterials("crlf.txt", GROUP));
    EXPECT_FALSE(material("E05/Crlf"));
    EXPECT_TRUE(programs.getResourceByName("E05/Vertex", GROUP));
    EXPECT_TRUE(scene->UnloadVertexPrograms("crlf.txt", GROUP));
    EXPECT_FALSE(programs.getResourceByName("E05/Vertex", GROUP));
    EXPECT_TRUE(programs.getResourceByName("E05/Fragment", GROUP));
    EXPECT_TRUE(scene->UnloadFragmentPrograms("crlf.txt", GROUP));
    EXPECT_FALSE(programs.getResourceByName("E05/Fragment", GROUP));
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

// The quad drawn red from the script as OGRE first read it, then green once the edited script is
// parsed into the scene: the wrapper and the quad's sub-entity hold the new material, whose
// techniques the wrapper binds; a material new in the script gets its wrapper in that scene only.
TEST_F(ResourceScriptTest, AReloadedMaterialIsDrawnInTheNextFrame) {
  onVm([&] {
    KQ7::SScene* other = root().CreateScene("other");
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    scene->SetAmbientLight(Ogre::ColourValue::White);
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setNearClipDistance(0.1f);
    camera->setAutoAspectRatio(true);
    KQ7::SNode* eye = scene->CreateNode("eyeNode");
    eye->GetOgreSceneNodePointer()->attachObject(camera);
    eye->SetPosition(Ogre::Vector3(0, 0, 4));
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));

    KQ7::SMaterial* wrapper = scene->CreateMaterial(GROUP, "E05/Reloaded", false);
    KQ7::SEntity* quad =
        scene->CreatePlane(GROUP, "quad", KQ7::SPoint<float>(2, 2), KQ7::SPoint<int>(1, 1), KQ7::SPoint<float>(1, 1));
    ASSERT_TRUE(quad->SetMaterial(wrapper, -1));
    quad->Pitch(1.5708f, KQ7::SNode::LOCAL_TS);
    for (int i = 0; i < 2; i++) root().Update();
    ASSERT_TRUE(frameMatches(window, "e05_reload_before"));

    const Ogre::MaterialPtr before = wrapper->getOgreMaterialPointer();
    write("reload.material",
          "material E05/Reloaded\n{\n  technique\n  {\n    pass\n    {\n      ambient 0 1 0\n      diffuse 0 1 0\n"
          "    }\n  }\n}\nmaterial E05/Added\n{\n  technique\n  {\n    pass\n    {\n    }\n  }\n}\n");
    EXPECT_TRUE(scene->ParseResourceScript(GROUP, "reload.material", KQ7::SResource::RESOURCE_MATERIAL));
    EXPECT_FALSE(logged("KQ7 Error while parsing"));
    EXPECT_EQ(KQ7::SResourceLoader::getSingleton().GetResourceScene(), nullptr);
    const Ogre::MaterialPtr after = material("E05/Reloaded");
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(wrapper->getOgreMaterialPointer(), after);
    EXPECT_EQ(quad->getOgreEntityPointer()->getSubEntity(0)->getMaterial(), after);
    ASSERT_NE(KQ7::TechniqueWrapperOf(after->getTechnique(0)), nullptr);
    EXPECT_EQ(KQ7::TechniqueWrapperOf(after->getTechnique(0))->GetParentMaterial(), wrapper);

    KQ7::SMaterial* added = scene->GetMaterial(GROUP, "E05/Added", false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getOgreMaterialPointer(), material("E05/Added"));
    EXPECT_EQ(added->getOgreMaterialPointer()->getNumTechniques(), 1u);
    ASSERT_NE(KQ7::TechniqueWrapperOf(added->getOgreMaterialPointer()->getTechnique(0)), nullptr);
    EXPECT_EQ(other->GetMaterial(GROUP, "E05/Added", false), nullptr);

    for (int i = 0; i < 2; i++) root().Update();
    EXPECT_TRUE(frameMatches(window, "e05_reload_after"));
    window->GetOgreRenderWindowPointer()->removeAllViewports();
  });
}

// A wrapper collected during a parse that is not synced, then deleted, is not visited by the next
// sync.
TEST_F(ResourceScriptTest, ADeletedWrapperLeavesTheParsedCollection) {
  onVm([&] {
    KQ7::SResourceLoader& loader = KQ7::SResourceLoader::getSingleton();
    KQ7::SMaterial* wrapper = scene->CreateMaterial(GROUP, "E05/Reloaded", false);
    // The script parsed as OGRE's own parse would, without the scene's sync afterwards.
    auto parse = [&] {
      scene->UnloadMaterials("reload.material", GROUP);
      Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource("reload.material", GROUP);
      Ogre::MaterialManager::getSingleton().parseScript(stream, GROUP);
    };
    loader.SetResourceScene(scene);
    parse();
    loader.SetResourceScene(nullptr);
    EXPECT_NE(scene->GetMaterial(GROUP, "E05/Kept", false), nullptr);
    scene->DeleteMaterial(wrapper);
    scene->DeleteMaterial(scene->GetMaterial(GROUP, "E05/Kept", false));
    loader.SyncParsedMaterials();
    // Outside a parse nothing is wrapped.
    parse();
    EXPECT_EQ(scene->GetMaterial(GROUP, "E05/Reloaded", false), nullptr);
    EXPECT_EQ(scene->GetMaterial(GROUP, "E05/Kept", false), nullptr);
    EXPECT_TRUE(material("E05/Reloaded"));
  });
}

// A material declared twice gets one wrapper, synchronised after each declaration with what OGRE
// compiled last; the program and the particle system of the same script are OGRE's alone.
TEST_F(ResourceScriptTest, ATwiceDeclaredMaterialHasOneWrapperAndOtherDeclarationsPassThrough) {
  onVm([&] {
    EXPECT_TRUE(scene->ParseResourceScript(GROUP, "twice.txt", KQ7::SResource::RESOURCE_MATERIAL));
    KQ7::SMaterial* twice = scene->GetMaterial(GROUP, "E05/Twice", false);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->getOgreMaterialPointer(), material("E05/Twice"));
    ASSERT_EQ(twice->GetNumTechniques(), 2);
    ASSERT_NE(twice->GetTechnique(0), nullptr);
    ASSERT_NE(twice->GetTechnique(1), nullptr);
    EXPECT_EQ(twice->GetTechnique(0)->GetName(), "first");
    EXPECT_EQ(twice->GetTechnique(1)->GetOriginalScheme(), "Other");
    EXPECT_EQ(twice->GetTechnique(0)->GetParentMaterial(), twice);
    EXPECT_EQ(twice->GetTechnique(0)->GetPass(0)->GetOgrePassPointer()->getAmbient(), Ogre::ColourValue(0, 0, 1));
    EXPECT_EQ(scene->GetMaterials(GROUP)->size(), 1u);
    EXPECT_TRUE(Ogre::GpuProgramManager::getSingleton().getResourceByName("E05/TwiceProgram", GROUP));
    EXPECT_NE(Ogre::ParticleSystemManager::getSingleton().getTemplate("E05/Sparks"), nullptr);
  });
}

}  // namespace
