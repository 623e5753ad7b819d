// The materials of imported models: hand-built Assimp materials read into fields and texture
// records (names, colours and warnings, switches, alpha modes, which records a material keeps,
// embedded names, the file search kept inside the model's reach), then set up as live passes
// (blending, points, vertex colours, addressing, raw and compressed embedded images), and Assimp's
// textured test models drawn.
#include <assimp/scene.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "ALMaterial.h"
#include "ALScene.h"
#include "ALSceneLoader.h"
#include "ALStringCleaner.h"
#include "KQ7Entity.h"
#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"
#include "engine_fixture.h"
#include "plugin_files.h"

namespace {

namespace fs = std::filesystem;

// Gives materials to the importer and checks what comes out at three depths: the fields and
// texture records read from an Assimp material, the live OGRE pass made from them, and the picture
// drawn with it. Materials are built in memory or come from sample files, some of them copied and
// edited first. `extract` stops after the reading steps, `loadLive` goes on to the live pass, and
// `loadFile` takes a path through the whole loader. They share one scene, one resource group and a
// model folder that SetUp prepares. Material names end in a running number, which the in-memory
// paths reset after each model so that every case starts from the same names.
const char* const GROUP = "ImportedMaterials";
const std::string MODELS = "/usr/share/assimp/models/";
const std::string BOX = MODELS + "glTF2/BoxTextured-glTF/BoxTextured.gltf";
const std::string LOGO = MODELS + "glTF2/BoxTextured-glTF/CesiumLogoFlat.png";

// Read as binary, so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the missing parent folders first, since an output stream does not create them, and
// replaces a file that is already there.
void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// An embedded texture: compressed bytes (height 0) or raw texels of four bytes each, red.
aiTexture* embedded(const std::string& fileName, const std::string& hint, unsigned int width, unsigned int height,
                    const std::string& bytes = "") {
  // The aiScene that the texture is put into frees it, along with the texels allocated here.
  auto* texture = new aiTexture();
  texture->mFilename = fileName;
  // snprintf cuts a hint that is too long and still ends it with a zero, so the fixed array cannot
  // overflow.
  snprintf(texture->achFormatHint, sizeof texture->achFormatHint, "%s", hint.c_str());
  // Assimp marks compressed data by a height of 0 and then keeps the number of bytes in the width,
  // so the `width` argument is not used in that case.
  texture->mWidth = height == 0 ? static_cast<unsigned int>(bytes.size()) : width;
  texture->mHeight = height;
  // Compressed bytes are rounded up to whole texels of four bytes: 5 bytes need 2 texels.
  const size_t texels = height == 0 ? (bytes.size() + 3) / 4 : static_cast<size_t>(width) * height;
  // At least one texel is allocated, even for a width of 0. The parentheses set the texels to
  // zero, which also covers the padding after the last compressed byte.
  texture->pcData = new aiTexel[texels ? texels : 1]();
  if (height == 0) {
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(texture->pcData));
  } else {
    // aiTexel lists blue, green, red and alpha in this order, so these values are opaque red.
    std::fill_n(texture->pcData, texels, aiTexel{0, 0, 255, 255});
  }
  return texture;
}

// One material of one model, built in the test.
struct Model {
  std::unique_ptr<aiScene> scene = std::make_unique<aiScene>();
  // Belongs to the scene once the constructor has put it into the material array, so it is not
  // freed separately.
  aiMaterial* material = new aiMaterial();
  Model() {
    scene->mRootNode = new aiNode("root");
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1]{material};
  }
  // Hands the textures over to the scene. A texture's place in the list is the number in a
  // reference such as "*0". Call it once for a model, since it puts a new array in place of an
  // earlier one without freeing it.
  void textures(std::vector<aiTexture*> list) {
    scene->mNumTextures = static_cast<unsigned int>(list.size());
    scene->mTextures = new aiTexture*[list.size()];
    std::copy(list.begin(), list.end(), scene->mTextures);
  }
  void name(const std::string& text) {
    aiString value(text);
    material->AddProperty(&value, AI_MATKEY_NAME);
  }
  // The keys are passed as plain strings with type and index 0 written out. Assimp's AI_MATKEY
  // macros stand for all three arguments at once and so would not fit a single parameter.
  void colour(const char* key, float r, float g, float b) {
    aiColor4D value(r, g, b, 1);
    material->AddProperty(&value, 1, key, 0, 0);
  }
  void number(const char* key, float value) { material->AddProperty(&value, 1, key, 0, 0); }
  void integer(const char* key, int value) { material->AddProperty(&value, 1, key, 0, 0); }
  void text(const char* key, const std::string& value) {
    aiString string(value);
    material->AddProperty(&string, key, 0, 0);
  }
  // `index` tells several textures of one type apart. The same reference may be given to more than
  // one type.
  void texture(aiTextureType type, const std::string& ref, unsigned int index = 0) {
    aiString value(ref);
    material->AddProperty(&value, AI_MATKEY_TEXTURE(type, index));
  }
  // Assimp files such a property under the texture's type and index, so both must equal those
  // given to texture() or the setting belongs to no texture.
  void textureInt(const char* key, aiTextureType type, int value, unsigned int index = 0) {
    material->AddProperty(&value, 1, key, type, index);
  }
};

std::vector<aiTextureType> typesOf(const std::vector<KQ7::ALTextureData>& records) {
  std::vector<aiTextureType> types;
  for (const auto& record : records) types.push_back(record.mType);
  return types;
}

// OGRE's default log, kept while it lives.
struct LogLines : Ogre::LogListener {
  // Collects the log's messages in the order they arrive. The object registers its own address, so
  // it has to be destroyed while OGRE's log still exists; the destructor takes it off the list.
  std::vector<std::string> lines;
  LogLines() { Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this); }
  ~LogLines() override { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override {
    lines.push_back(message);
  }
};

// Gives each test a new scene, the resource group and an existing model folder, together with the
// three ways of running the importer.
class ImportMaterialsTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  fs::path folder;  // the model folder, inside the user's folder
  void SetUp() override {
    EngineTest::SetUp();
    // Two levels below the user's folder, so that a sibling reached as "../textures" is still
    // inside it.
    folder = fs::path(userFolder()) / "models" / "box";
    fs::create_directories(folder);
    onVm([&] {
      // OGRE can create textures only after a first render window has started its render system,
      // so the window comes before the scene.
      makeRenderWindow(64, 64);
      Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
      // The second argument keeps the group out of OGRE's global pool, so resources here do not
      // clash with equal names in other groups.
      if (!groups.resourceGroupExists(GROUP)) groups.createResourceGroup(GROUP, false);
      scene = root().CreateScene("s");
    });
  }
  void TearDown() override {
    onVm([&] {
      // Done before the base class takes the engine down. The group is looked up first, as
      // destroying one that does not exist is an error in OGRE.
      if (Ogre::ResourceGroupManager::getSingleton().resourceGroupExists(GROUP))
        Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(GROUP);
    });
    EngineTest::TearDown();
  }
  // The material worker of the model's material, its extraction run, the model lying in `folder`.
  template <typename Body>
  void extract(Model& model, Body body, bool vertexColour = false) {
    // No model.obj is written: the model is already in memory, and the path tells the loader in
    // which folder the material's images are to be looked for.
    KQ7::ALSceneLoader loader(scene, (folder / "model.obj").string(), GROUP, 0, 1.0f);
    KQ7::ALScene imported(&loader, scene, GROUP, model.scene.get(), nullptr, "Box", true);
    KQ7::ALMaterial worker(&imported, model.material, vertexColour);
    // These are the reading steps alone. No live material is made, so the body sees what was read
    // before anything is turned into a pass.
    worker.getMatInfo();
    worker.getColorInfo();
    worker.getTexturesCount();
    worker.getTexturesInfo();
    // Called while the worker is alive, because the body may hold references into its records.
    body(worker);
    // Starts the running number again at 0; that is why each case can expect a name such as
    // "Box0".
    ALStringCleaner::resetUID();
  }
  // The model's materials made live, the first pass of the first given to the body.
  template <typename Body>
  void loadLive(Model& model, Body body, bool vertexColour = false) {
    KQ7::ALSceneLoader loader(scene, (folder / "model.obj").string(), GROUP, 0, 1.0f);
    KQ7::ALScene imported(&loader, scene, GROUP, model.scene.get(), nullptr, "Box", true);
    std::vector<KQ7::SMaterial*> materials;
    // The list holds one vertex colour flag for each material, and the model has a single
    // material.
    imported.loadMaterials({vertexColour}, materials);
    // Comes before the assertion, which leaves this function on failure; the next case would
    // otherwise start from another number.
    ALStringCleaner::resetUID();
    ASSERT_EQ(materials.size(), 1u);
    body(materials[0]->GetTechnique(0)->GetPass(0));
  }
  // Loads a model under its file's stem as name. It returns a value, so it can use EXPECT but not
  // ASSERT, which needs a void function; callers check the number of materials themselves.
  std::vector<KQ7::SMaterial*> loadFile(const std::string& path, const std::string& group = GROUP) {
    KQ7::ALSceneLoader loader(scene, path, group, 0, 1.0f);
    std::vector<KQ7::SNode*> nodes;
    std::vector<KQ7::SMaterial*> materials;
    EXPECT_TRUE(loader.loadFile(fs::path(path).stem().string(), nullptr, nodes, materials));
    return materials;
  }
  size_t groupTextures() const {
    // The scene may have no map for the group, which counts as no textures.
    KQ7::SScene::TextureMap* map = scene->GetTextures(GROUP);
    return map ? map->size() : 0;
  }
};

// Each case starts from an empty material and sets just what its label says, so whatever it leaves
// out shows its default.
TEST_F(ImportMaterialsTest, NamesSwitchesAndColoursFollowTheMaterialWithTheirDefaults) {
  struct Case {
    const char* label;
    std::function<void(Model&)> build;
    std::function<void(KQ7::ALMaterial&)> check;
  };
  const Case cases[] = {
      {"no name", [](Model&) {}, [](KQ7::ALMaterial& m) { EXPECT_EQ(m.getName(), "Box0"); }},
      {"a name", [](Model& m) { m.name("Red Wood"); },
       [](KQ7::ALMaterial& m) { EXPECT_EQ(m.getName(), "Box_Red_Wood0"); }},
      {"black diffuse, dim ambient",
       [](Model& m) {
         m.colour("$clr.diffuse", 0, 0, 0);
         // This dim grey comes out white like the black diffuse, whereas the red of 0.1 in the
         // next case is kept as given.
         m.colour("$clr.ambient", 0.05f, 0.05f, 0.05f);
       },
       [](KQ7::ALMaterial& m) {
         EXPECT_EQ(m.getDiffuse(), Ogre::ColourValue::White);
         EXPECT_EQ(m.getAmbient(), Ogre::ColourValue::White);
       }},
      {"red ambient kept", [](Model& m) { m.colour("$clr.ambient", 0.1f, 0, 0); },
       [](KQ7::ALMaterial& m) { EXPECT_EQ(m.getAmbient(), Ogre::ColourValue(0.1f, 0, 0, 1)); }},
      {"nothing given",
       [](Model&) {},
       [](KQ7::ALMaterial& m) {
         EXPECT_EQ(m.getDiffuse(), Ogre::ColourValue::White);
         EXPECT_EQ(m.getSpecular(), Ogre::ColourValue(0, 0, 0, 1));
         EXPECT_EQ(m.getEmissive(), Ogre::ColourValue(0, 0, 0, 1));
         // -1 stands for a shininess that the material does not give; an opacity that is not given
         // reads as fully opaque.
         EXPECT_EQ(m.getShininess(), -1.0f);
         EXPECT_EQ(m.getOpacity(), 1.0f);
         EXPECT_FALSE(m.isTwoSided() || m.isWireframe() || m.isAlphaModeSet());
       }},
      {"shininess, opacity 0, switches",
       [](Model& m) {
         // 128 is expected to come out as 32 and an opacity of 0 as 1, so neither value reaches
         // the fields as it was written.
         m.number("$mat.shininess", 128);
         m.number("$mat.opacity", 0);
         m.integer("$mat.twosided", 1);
         m.integer("$mat.wireframe", 1);
       },
       [](KQ7::ALMaterial& m) {
         EXPECT_EQ(m.getShininess(), 32.0f);
         EXPECT_EQ(m.getOpacity(), 1.0f);
         EXPECT_TRUE(m.isTwoSided() && m.isWireframe());
       }},
      {"OPAQUE", [](Model& m) { m.text("$mat.gltf.alphaMode", "OPAQUE"); },
       [](KQ7::ALMaterial& m) { EXPECT_TRUE(m.isAlphaModeSet() && !m.isAlphaBlend() && !m.isAlphaMask()); }},
      {"BLEND", [](Model& m) { m.text("$mat.gltf.alphaMode", "BLEND"); },
       [](KQ7::ALMaterial& m) { EXPECT_TRUE(m.isAlphaModeSet() && m.isAlphaBlend() && !m.isAlphaMask()); }},
      {"MASK", [](Model& m) { m.text("$mat.gltf.alphaMode", "MASK"); },
       [](KQ7::ALMaterial& m) { EXPECT_TRUE(m.isAlphaModeSet() && m.isAlphaBlend() && m.isAlphaMask()); }},
  };
  onVm([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      Model model;
      c.build(model);
      extract(model, c.check);
    }
    // Each missing colour is said once, naming the material.
    LogLines log;
    Model model;
    // Specular is the one colour given, so it is the one without a warning in the list below.
    model.colour("$clr.specular", 0.5f, 0.5f, 0.5f);
    extract(model, [](KQ7::ALMaterial&) {});
    const std::vector<std::string> expected = {"Warning: No diffuse in Box0 Material.", "Warning: No ambient in Box0 Material.",
                                               "Warning: No emissive in Box0 Material.",
                                               "Warning: No transparent in Box0 Material."};
    // The whole list is compared, so a repeated warning, a change of order or any other line
    // logged during the extraction fails the test.
    EXPECT_EQ(log.lines, expected);
  });
}

// `given` is the order in which the textures are added and `kept` the order in which the records
// must come out, so the table shows both the sorting and the dropping. Occlusion, for example, is
// dropped beside a metalness map but kept beside a reflection map.
TEST_F(ImportMaterialsTest, RecordsComeInTheFixedOrderAndCoveredKindsAreDropped) {
  struct Case {
    const char* label;
    std::vector<aiTextureType> given;
    std::vector<aiTextureType> kept;
  };
  using T = aiTextureType;
  const Case cases[] = {
      {"order", {T::aiTextureType_OPACITY, T::aiTextureType_EMISSIVE, T::aiTextureType_SPECULAR},
       {T::aiTextureType_SPECULAR, T::aiTextureType_EMISSIVE, T::aiTextureType_OPACITY}},
      {"normals over height and displacement",
       {T::aiTextureType_HEIGHT, T::aiTextureType_DISPLACEMENT, T::aiTextureType_NORMALS}, {T::aiTextureType_NORMALS}},
      {"height over displacement", {T::aiTextureType_HEIGHT, T::aiTextureType_DISPLACEMENT}, {T::aiTextureType_HEIGHT}},
      {"specular over shininess", {T::aiTextureType_SHININESS, T::aiTextureType_SPECULAR}, {T::aiTextureType_SPECULAR}},
      {"ambient over occlusion, lightmap and opacity",
       {T::aiTextureType_AMBIENT_OCCLUSION, T::aiTextureType_LIGHTMAP, T::aiTextureType_OPACITY, T::aiTextureType_AMBIENT},
       {T::aiTextureType_AMBIENT}},
      {"diffuse over opacity", {T::aiTextureType_OPACITY, T::aiTextureType_DIFFUSE}, {T::aiTextureType_DIFFUSE}},
      {"roughness over metalness", {T::aiTextureType_METALNESS, T::aiTextureType_DIFFUSE_ROUGHNESS},
       {T::aiTextureType_DIFFUSE_ROUGHNESS}},
      {"packed occlusion", {T::aiTextureType_DIFFUSE, T::aiTextureType_METALNESS, T::aiTextureType_AMBIENT_OCCLUSION},
       {T::aiTextureType_DIFFUSE, T::aiTextureType_METALNESS}},
      {"occlusion kept without a packed map", {T::aiTextureType_AMBIENT_OCCLUSION, T::aiTextureType_REFLECTION},
       {T::aiTextureType_REFLECTION, T::aiTextureType_AMBIENT_OCCLUSION}},
  };
  onVm([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      Model model;
      // One byte is enough as content, because extraction does not decode the image.
      model.textures({embedded("a.png", "png", 0, 0, "x")});
      // All types refer to the same embedded image, so no file search takes part and a missing
      // record can come only from the rules between the types.
      for (aiTextureType type : c.given) model.texture(type, "*0");
      extract(model, [&](KQ7::ALMaterial& m) { EXPECT_EQ(typesOf(m.getTextures()), c.kept); });
    }
  });
}

// Covers the ways in which a reference can meet an embedded texture: by number, by file name, and
// by a number that is out of range.
TEST_F(ImportMaterialsTest, EmbeddedReferencesMatchByIndexOrFileNameAndUnnamedOnesAreGenerated) {
  onVm([&] {
    Model model;
    // The first two have no name and need one made up. The third carries a path with backslashes
    // that has just its file name in common with the reference below.
    model.textures({embedded("", "jpg", 0, 0, "x"), embedded("", "rgba8888", 2, 2), embedded("C:\\art\\wood.png", "png", 0, 0, "x")});
    model.texture(aiTextureType_DIFFUSE, "*0", 0);
    model.texture(aiTextureType_DIFFUSE, "*1", 1);
    model.texture(aiTextureType_DIFFUSE, "textures/wood.png", 2);
    model.texture(aiTextureType_DIFFUSE, "*3", 3);
    // Set for index 1 alone, so the alpha switch of the first record must stay on.
    model.textureInt("$tex.flags", aiTextureType_DIFFUSE, aiTextureFlags_IgnoreAlpha, 1);
    model.textureInt("$tex.uvwsrc", aiTextureType_DIFFUSE, 1, 2);
    model.textureInt("$tex.mapmodeu", aiTextureType_DIFFUSE, aiTextureMapMode_Decal, 2);
    ::testing::internal::CaptureStderr();
    extract(model, [](KQ7::ALMaterial& m) {
      const auto& records = m.getTextures();
      // Four textures were given; the one whose reference leads nowhere leaves no record.
      ASSERT_EQ(records.size(), 3u);
      EXPECT_EQ(records[0].mPath, "texgen_0.jpg");
      EXPECT_EQ(records[0].mEmbeddedRef, "*0");
      EXPECT_TRUE(records[0].mEmbedded && records[0].mUseAlpha);
      EXPECT_EQ(records[0].mOp, KQ7::ALTextureData::OP_NOT_GIVEN);
      // A made-up name consists of the texture's number and an ending. Compressed data keeps its
      // hint as the ending ("jpg"), while raw texels get "png".
      EXPECT_EQ(records[1].mPath, "texgen_1.png");
      EXPECT_FALSE(records[1].mUseAlpha);
      EXPECT_EQ(records[2].mPath, "C:\\art\\wood.png");
      // The record keeps both sides of the match: mPath holds the embedded texture's own name and
      // mEmbeddedRef the words the material used.
      EXPECT_EQ(records[2].mEmbeddedRef, "textures/wood.png");
      EXPECT_EQ(records[2].mUVIndex, 1u);
      EXPECT_EQ(records[2].mMapMode, aiTextureMapMode_Decal);
    });
    // "*3" past the three textures is no index: looked for as a file, and not found.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("File not found : *3"), std::string::npos);
  });
}

// Puts the same image inside and outside the allowed folders, so a dropped reference is due to
// where the file lies and not to what it holds.
TEST_F(ImportMaterialsTest, FileReferencesAreFoundInsideTheModelsReachOnly) {
  const std::string png = readFile(LOGO);
  writeFile(folder / "maps" / "wood.png", png);
  writeFile(folder.parent_path() / "textures" / "stone.png", png);
  // mkdtemp writes the generated name over the X's, so it needs an array that can be changed and
  // not a string literal.
  char outside[] = "/tmp/kq7canary.XXXXXX";
  ASSERT_NE(mkdtemp(outside), nullptr);
  const fs::path canary = fs::path(outside) / "canary.png";
  writeFile(canary, png);
  // The link itself lies in the model folder and its target outside. It has to be dropped like the
  // target, which requires the path to be resolved before its place is judged.
  fs::create_symlink(canary, folder / "linked.png");
  // A path that climbs out of the model folder with ".." and down again to the image. It names an
  // existing file, so a mere failure to find it is ruled out.
  const std::string climbing = fs::relative(canary, folder).generic_string();
  onVm([&] {
    // The dropped cases mean something only if the image really lies outside the permitted
    // folders, so this is settled first.
    ASSERT_FALSE(zelm::pathInside(canary.string()));
    struct Case {
      std::string ref;
      // The first reference names a folder that does not exist, and the image is still found by
      // its name in "maps". Found paths are compared in canonical form.
      std::string found;  // empty: dropped
    } cases[] = {
        {"textures/wood.png", fs::canonical(folder / "maps" / "wood.png").generic_string()},
        {"../textures/stone.png", fs::canonical(folder.parent_path() / "textures" / "stone.png").generic_string()},
        {(folder / "maps" / "wood.png").string(), fs::canonical(folder / "maps" / "wood.png").generic_string()},
        {climbing, ""},
        {canary.string(), ""},
        {"linked.png", ""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.ref);
      Model model;
      model.texture(aiTextureType_DIFFUSE, c.ref);
      ::testing::internal::CaptureStderr();
      extract(model, [&](KQ7::ALMaterial& m) {
        if (c.found.empty()) {
          EXPECT_TRUE(m.getTextures().empty());
        } else {
          ASSERT_EQ(m.getTextures().size(), 1u);
          EXPECT_EQ(m.getTextures()[0].mPath, c.found);
        }
      });
      const std::string errors = ::testing::internal::GetCapturedStderr();
      // Both sides are truth values: the message must appear when the reference is dropped and
      // must be absent when it is found.
      EXPECT_EQ(errors.find("File not found : " + c.ref) != std::string::npos, c.found.empty()) << errors;
    }
  });
  // Lies outside the fixture's folder, so the test removes it itself.
  fs::remove_all(outside);
}

// Crosses the alpha mode with the opacity. The last row shows that the two act separately: MASK
// brings the rejection and the opacity of 0.5 brings the blending.
TEST_F(ImportMaterialsTest, PassesTakeColoursBlendingRejectionPointsAndVertexColours) {
  struct Case {
    const char* label;
    std::function<void(Model&)> build;
    bool blending;
    bool rejection;
  };
  const Case cases[] = {
      {"opaque", [](Model&) {}, false, false},
      {"opacity 0.5", [](Model& m) { m.number("$mat.opacity", 0.5f); }, true, false},
      {"OPAQUE", [](Model& m) { m.text("$mat.gltf.alphaMode", "OPAQUE"); }, false, false},
      {"BLEND", [](Model& m) { m.text("$mat.gltf.alphaMode", "BLEND"); }, true, false},
      {"MASK", [](Model& m) { m.text("$mat.gltf.alphaMode", "MASK"); }, false, true},
      {"MASK with opacity 0.5",
       [](Model& m) {
         m.text("$mat.gltf.alphaMode", "MASK");
         m.number("$mat.opacity", 0.5f);
       },
       true, true},
  };
  onVm([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      Model model;
      // The running number starts again for every case, so the label keeps the material names
      // apart; a name already taken in the scene could lead to an earlier case's material.
      model.name(c.label);
      c.build(model);
      loadLive(model, [&](KQ7::SPass* pass) {
        Ogre::Pass* ogre = pass->GetOgrePassPointer();
        // Blending counts as on when all four factors, for colour and for alpha, are those of
        // ordinary transparency; one differing factor makes it off.
        EXPECT_EQ(ogre->getSourceBlendFactor() == Ogre::SBF_SOURCE_ALPHA &&
                      ogre->getDestBlendFactor() == Ogre::SBF_ONE_MINUS_SOURCE_ALPHA &&
                      ogre->getSourceBlendFactorAlpha() == Ogre::SBF_SOURCE_ALPHA &&
                      ogre->getDestBlendFactorAlpha() == Ogre::SBF_ONE_MINUS_SOURCE_ALPHA,
                  c.blending);
        // Blended surfaces do not write depth, so what is drawn behind them later is not hidden.
        EXPECT_EQ(ogre->getDepthWriteEnabled(), !c.blending);
        EXPECT_EQ(ogre->getAlphaRejectFunction(), c.rejection ? Ogre::CMPF_GREATER : Ogre::CMPF_ALWAYS_PASS);
        if (c.rejection) {
          // With "greater", a texel of alpha 129 is drawn and one of 128 is rejected.
          EXPECT_EQ(ogre->getAlphaRejectValue(), 128);
        }
        // None of the cases gives a shininess, so the field's -1 must not reach the pass; 2 is
        // used in its place.
        EXPECT_EQ(ogre->getShininess(), 2.0f);
      });
    }
    Model points;
    // The wireframe switch is expected to give points and not lines.
    points.integer("$mat.wireframe", 1);
    points.colour("$clr.diffuse", 0.5f, 0.25f, 0.75f);
    points.number("$mat.opacity", 0.5f);
    loadLive(points, [](KQ7::SPass* pass) {
      EXPECT_EQ(pass->GetOgrePassPointer()->getPolygonMode(), Ogre::PM_POINTS);
      EXPECT_FLOAT_EQ(pass->GetOgrePassPointer()->getPointSize(), 1.5f);
      // The opacity travels as the alpha of the diffuse colour.
      EXPECT_EQ(pass->GetOgrePassPointer()->getDiffuse(), Ogre::ColourValue(0.5f, 0.25f, 0.75f, 0.5f));
      EXPECT_FALSE(pass->GetUseVertexColor());
    });
    Model coloured;
    coloured.name("coloured");
    // Given so that the check for white below means something: with vertex colours in use, the
    // material's own diffuse must not tint them.
    coloured.colour("$clr.diffuse", 0.5f, 0.25f, 0.75f);
    loadLive(
        coloured,
        [](KQ7::SPass* pass) {
          // Or-ing two enumerators gives an int, which has to be cast back for the comparison.
          EXPECT_EQ(pass->GetOgrePassPointer()->getVertexColourTracking(),
                    static_cast<Ogre::TrackVertexColourType>(Ogre::TVC_AMBIENT | Ogre::TVC_DIFFUSE));
          EXPECT_EQ(pass->GetOgrePassPointer()->getDiffuse(), Ogre::ColourValue::White);
        },
        true);
  });
}

// With neither an alpha mode nor an opacity given, an image with an alpha channel turns blending
// on unless the texture's flag says to ignore alpha. An opacity map turns it on even if its image
// has no alpha channel. The rows go through this for files and for embedded images.
TEST_F(ImportMaterialsTest, WithoutAnAlphaModeTheTexturesDecideTheBlending) {
  const fs::path seeThrough = folder / "glass.png";
  // The PNG32 prefix makes ImageMagick write an alpha channel whatever the pixels hold.
  ASSERT_EQ(std::system(("convert -size 4x4 'xc:rgba(255,0,0,0.5)' PNG32:" + seeThrough.string()).c_str()), 0);
  fs::copy_file(LOGO, folder / "logo.png");
  struct Case {
    const char* label;
    std::vector<std::pair<aiTextureType, std::string>> textures;
    bool ignoreAlpha;
    bool blending;
    const char* embeds = nullptr;  // the file whose bytes the model holds as its texture "*0"
  } cases[] = {
      {"alpha channel", {{aiTextureType_DIFFUSE, "glass.png"}}, false, true},
      {"alpha ignored", {{aiTextureType_DIFFUSE, "glass.png"}}, true, false},
      {"no alpha channel", {{aiTextureType_DIFFUSE, "logo.png"}}, false, false},
      {"opacity map", {{aiTextureType_OPACITY, "logo.png"}}, false, true},
      {"embedded alpha channel", {{aiTextureType_DIFFUSE, "*0"}}, false, true, "glass.png"},
      {"embedded, alpha ignored", {{aiTextureType_DIFFUSE, "*0"}}, true, false, "glass.png"},
      {"embedded, no alpha channel", {{aiTextureType_DIFFUSE, "*0"}}, false, false, "logo.png"},
  };
  onVm([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      Model model;
      model.name(c.label);
      // Under a name no file of the model's folder has.
      if (c.embeds)
        model.textures({embedded(std::string("held_") + c.embeds, "png", 0, 0, readFile((folder / c.embeds).string()))});
      for (const auto& [type, ref] : c.textures) model.texture(type, ref);
      // Filed under the diffuse type at index 0, where the case's one texture is.
      if (c.ignoreAlpha) model.textureInt("$tex.flags", aiTextureType_DIFFUSE, aiTextureFlags_IgnoreAlpha);
      loadLive(model, [&](KQ7::SPass* pass) {
        EXPECT_EQ(pass->GetOgrePassPointer()->getSourceBlendFactor() == Ogre::SBF_SOURCE_ALPHA, c.blending);
        EXPECT_EQ(pass->GetOgrePassPointer()->getDepthWriteEnabled(), !c.blending);
        // The texture is used in every case; ignoring its alpha changes the blending and does not
        // drop the image.
        EXPECT_EQ(pass->GetOgrePassPointer()->getNumTextureUnitStates(), 1u);
      });
    }
  });
}

// Two models beside images of one name: each material shows its own model's image.
TEST_F(ImportMaterialsTest, SameNamedImagesOfTwoModelsMakeTwoTextures) {
  const struct {
    const char* folder;
    const char* colour;
    Ogre::ColourValue expected;
  } models[] = {{"red", "red", Ogre::ColourValue::Red}, {"blue", "blue", Ogre::ColourValue::Blue}};
  for (const auto& row : models) {
    // Each model gets a folder of its own with an image called wood.png in it, so just the folder
    // tells the two images apart.
    fs::create_directories(folder / row.folder);
    const std::string file = (folder / row.folder / "wood.png").string();
    ASSERT_EQ(std::system(("convert -size 4x4 xc:" + std::string(row.colour) + " PNG24:" + file).c_str()), 0);
  }
  onVm([&] {
    for (const auto& row : models) {
      SCOPED_TRACE(row.folder);
      Model model;
      model.name(row.folder);
      model.texture(aiTextureType_DIFFUSE, "wood.png");
      // loadLive always uses the fixture's folder, whereas here each loader must search beside its
      // own model.
      KQ7::ALSceneLoader loader(scene, (folder / row.folder / "model.obj").string(), GROUP, 0, 1.0f);
      KQ7::ALScene imported(&loader, scene, GROUP, model.scene.get(), nullptr, "Wood", true);
      std::vector<KQ7::SMaterial*> materials;
      imported.loadMaterials({false}, materials);
      ALStringCleaner::resetUID();
      ASSERT_EQ(materials.size(), 1u);
      Ogre::Pass* pass = materials[0]->GetTechnique(0)->GetPass(0)->GetOgrePassPointer();
      ASSERT_EQ(pass->getNumTextureUnitStates(), 1u);
      Ogre::TexturePtr texture = pass->getTextureUnitState(0)->_getTexturePtr();
      ASSERT_TRUE(texture);
      Ogre::Image read;
      texture->convertToImage(read);
      // The image has one colour throughout, so any texel will do. Reading the pixels shows which
      // file was loaded, which the texture's name alone would not prove.
      EXPECT_EQ(read.getColourAt(1, 1, 0), row.expected);
    }
    // Both models load into one group, so a texture shared because of its name would give 1 here.
    EXPECT_EQ(groupTextures(), 2u);
  });
}

TEST_F(ImportMaterialsTest, EmbeddedImagesBecomeTexturesOrNone) {
  const std::string png = readFile(LOGO);
  struct Case {
    const char* label;
    // A function and not a ready texture: each one is made for its own model, whose scene then
    // frees it.
    std::function<aiTexture*()> texture;
    bool made;
    // Null means that the case expects no particular message.
    const char* error;  // expected on the standard error stream
  };
  // Covers raw texels and compressed bytes, each with cases that must be turned down: another raw
  // layout, a width of 0, a width of 20000 and an image that breaks off half-way.
  const Case cases[] = {
      {"rgba8888 64 x 32", [] { return embedded("", "rgba8888", 64, 32); }, true, nullptr},
      {"rgba0010", [] { return embedded("", "rgba0010", 64, 32); }, false, nullptr},
      {"width 0", [] { return embedded("", "rgba8888", 0, 32); }, false, nullptr},
      {"width 20000", [] { return embedded("", "rgba8888", 20000, 1); }, false, nullptr},
      {"png", [&] { return embedded("logo.png", "png", 0, 0, png); }, true, nullptr},
      {"name ending in a dot", [&] { return embedded("logo.", "", 0, 0, png); }, true, nullptr},
      {"png cut in half", [&] { return embedded("cut.png", "png", 0, 0, png.substr(0, png.size() / 2)); }, false,
       "Texture loading failed! : "},
  };
  onVm([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      Model model;
      model.name(c.label);
      model.textures({c.texture()});
      model.texture(aiTextureType_DIFFUSE, "*0");
      model.textureInt("$tex.mapmodeu", aiTextureType_DIFFUSE, aiTextureMapMode_Decal);
      ::testing::internal::CaptureStderr();
      // Textures of earlier cases stay in the group, so the change is measured and not the total.
      const size_t before = groupTextures();
      loadLive(model, [&](KQ7::SPass* pass) {
        Ogre::Pass* ogre = pass->GetOgrePassPointer();
        // An image that cannot be used costs the material its texture unit, but the material and
        // its pass are still made.
        ASSERT_EQ(ogre->getNumTextureUnitStates(), c.made ? 1u : 0u);
        EXPECT_EQ(groupTextures(), before + (c.made ? 1 : 0));
        if (!c.made) return;
        Ogre::TextureUnitState* unit = ogre->getTextureUnitState(0);
        EXPECT_EQ(unit->getName(), "Diffuse");
        const Ogre::Sampler::UVWAddressingMode modes = unit->getTextureAddressingMode();
        // The mode was given for u alone and is expected on all three axes.
        EXPECT_TRUE(modes.u == Ogre::TAM_BORDER && modes.v == Ogre::TAM_BORDER && modes.w == Ogre::TAM_BORDER);
        EXPECT_EQ(unit->getColourBlendMode().operation, Ogre::LBX_MODULATE);
        // Size and colour are known in advance for the raw red texels, so just this case looks
        // into the texture.
        if (std::string(c.label) == "rgba8888 64 x 32") {
          Ogre::TexturePtr texture = unit->_getTexturePtr();
          ASSERT_TRUE(texture);
          EXPECT_EQ(texture->getWidth(), 64u);
          EXPECT_EQ(texture->getHeight(), 32u);
          // Assimp's texels hold blue, green, red and alpha in memory: the red ones stay red.
          Ogre::Image read;
          texture->convertToImage(read);
          EXPECT_EQ(read.getColourAt(5, 7, 0), Ogre::ColourValue::Red);
        }
      });
      // The capture must be ended in every round, even when no message is expected, because
      // GoogleTest allows one running capture of a stream at a time.
      const std::string errors = ::testing::internal::GetCapturedStderr();
      if (c.error) {
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
      }
    }
  });
}

TEST_F(ImportMaterialsTest, TakenTextureNamesAreSharedAndRefusedMaterialsLeftOut) {
  onVm([&] {
    Model model;
    KQ7::ALSceneLoader loader(scene, (folder / "model.obj").string(), GROUP, 0, 1.0f);
    KQ7::ALScene imported(&loader, scene, GROUP, model.scene.get(), nullptr, "Box", true);
    KQ7::ALMaterial worker(&imported, model.material, false);
    std::string png = readFile(LOGO);
    // The stream reads straight from the string's memory and does not free it, so `png` has to
    // outlive the stream.
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&png[0], png.size(), false, true));
    Ogre::Image image;
    image.load(stream, "png");
    KQ7::STexture* taken = scene->CreateTexture(GROUP, "Diffuse_Logo", image);
    ASSERT_NE(taken, nullptr);
    // The name is already taken, so the existing texture comes back for both values of the last
    // argument, and no second one is made.
    EXPECT_EQ(worker.createOrRetrieveTexture("Diffuse_Logo", image, false), taken);
    EXPECT_EQ(worker.createOrRetrieveTexture("Diffuse_Logo", image, true), taken);

    // Without its group the scene refuses the material: the output stays empty.
    std::vector<KQ7::SMaterial*> materials;
    KQ7::ALScene homeless(&loader, scene, "NoSuchGroup", model.scene.get(), nullptr, "Box", true);
    homeless.loadMaterials({false}, materials);
    // This test calls the importer without the helpers, so it resets the running number itself.
    ALStringCleaner::resetUID();
    EXPECT_TRUE(materials.empty());
  });
}

// A model lit by white ambient light only, seen by an orthographic camera turned by `facing` from
// its look along -Z, through a window of `extent` square; the frame written to `picture`.
void drawModel(KQ7::SScene* scene, KQ7::SWindow* window, const std::string& name, float extent,
               const Ogre::Vector3& centre, const Ogre::Quaternion& facing, const std::string& picture) {
  // White ambient light with no other source shades every face alike, so the picture shows the
  // texture's own colours wherever the material's ambient is white.
  scene->SetAmbientLight(Ogre::ColourValue::White);
  Ogre::SceneManager* manager = scene->GetOgreScenePointer();
  Ogre::Camera* camera = manager->createCamera(name + "Eye");
  camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
  camera->setAspectRatio(1);
  // Orthographic, so `extent` alone sets the scale: in a window of 1.25 units drawn 100 pixels
  // wide, one unit covers 80 pixels. The camera's distance plays no part.
  camera->setOrthoWindow(extent, extent);
  camera->setNearClipDistance(0.5f);
  camera->setFarClipDistance(1000);
  KQ7::SNode* eye = scene->CreateNode(name + "EyeNode");
  eye->GetOgreSceneNodePointer()->attachObject(camera);
  eye->GetOgreSceneNodePointer()->setOrientation(facing);
  // Steps back 100 units along the camera's own +Z after turning, so it faces `centre` whatever
  // `facing` is. A half turn about X puts it at -100 on Z, looking along +Z. The distance lies
  // well between the two clip planes.
  eye->SetPosition(centre + facing * Ogre::Vector3(0, 0, 100));
  Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
  viewport->setBackgroundColour(Ogre::ColourValue::Black);
  for (int i = 0; i < 2; i++) KQ7::SRoot::getSingletonPtr()->Update();
  window->WriteContentsToFile(picture);
}

// Returns what the command writes to its standard output. A command that cannot be started gives
// an empty string and the exit status is not reported, so the caller has to check the text.
std::string shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  // Longer output arrives in pieces of at most 255 characters, which are joined again in `output`.
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  return output;
}

TEST_F(ImportMaterialsTest, TexturedBoxesShowTheirTextureOnTheFaceTheCameraSees) {
  constexpr int SIZE = 100;
  constexpr int FACE = 80;  // the unit face in a window of 1.25
  const std::string reference = ::testing::TempDir() + "imported_box_texture.png";
  // The "!" makes ImageMagick use exactly this size, even if the image has other proportions.
  ASSERT_EQ(std::system(("convert " + LOGO + " -resize " + std::to_string(FACE) + "x" + std::to_string(FACE) + "! " +
                         reference).c_str()),
            0);
  const std::string variants[] = {MODELS + "glTF2/BoxTextured-glTF/BoxTextured.gltf",
                                  MODELS + "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb",
                                  MODELS + "glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf"};
  std::vector<std::string> faces;
  for (size_t i = 0; i < std::size(variants); i++) {
    SCOPED_TRACE(variants[i]);
    const std::string name = "box" + std::to_string(i);
    // Each variant gets its own group and scene. In a shared one, equal material or texture names
    // could make a later variant show what the first had loaded.
    const std::string group = GROUP + name;
    const std::string drawn = ::testing::TempDir() + "imported_" + name + ".png";
    const std::string face = ::testing::TempDir() + "imported_" + name + "_face.png";
    onVm([&] {
      Ogre::ResourceGroupManager::getSingleton().createResourceGroup(group, false);
      KQ7::SScene* own = root().CreateScene(name);
      KQ7::SScene* kept = scene;
      // loadFile works on the fixture's `scene`, so the member points to the variant's scene
      // during the load and is set back after the drawing.
      scene = own;
      const std::vector<KQ7::SMaterial*> materials = loadFile(variants[i], group);
      ASSERT_EQ(materials.size(), 1u);
      ASSERT_NE(own->GetTextures(group), nullptr);
      EXPECT_EQ(own->GetTextures(group)->size(), 1u);
      // From behind (the files' root turns the box a quarter about x, which a live load applies
      // to nothing below the root), up the box's first column of texture coordinates (0 to 1,
      // the others run to 6): the model files address the texture with repeat or mirrored
      // repeat, which agree there.
      drawModel(own, makeRenderWindow(SIZE, SIZE, name), name, 1.25f, Ogre::Vector3::ZERO,
                Ogre::Quaternion(Ogre::Degree(180), Ogre::Vector3::UNIT_X), drawn);
      scene = kept;
    });
    // The face sits in the middle: (100 - 80) / 2 = 10 pixels are cut off on each side.
    const int offset = (SIZE - FACE) / 2;
    ASSERT_EQ(std::system(("convert " + drawn + " -crop " + std::to_string(FACE) + "x" + std::to_string(FACE) + "+" +
                           std::to_string(offset) + "+" + std::to_string(offset) + " +repage " + face)
                              .c_str()),
              0);
    FrameTolerance tolerance;
    tolerance.fuzzPercent = 6.0;
    // Wider than the limit between the variants below, because the reference was scaled by
    // ImageMagick and the face by the renderer, and the two filter differently.
    tolerance.sharePercent = 3.0;
    EXPECT_TRUE(framesMatch(face, reference, tolerance));
    faces.push_back(face);
  }
  FrameTolerance same;
  same.fuzzPercent = 6.0;
  same.sharePercent = 0.5;
  // The variants hold the same box and go through the same drawing, so they are held more closely
  // to the first than to the reference.
  for (size_t i = 1; i < faces.size(); i++) EXPECT_TRUE(framesMatch(faces[i], faces[0], same));
}

// Compares average colours and not pixels: the duck's curved surface shows the texture in no
// simple layout, but its mean colour still tells whether the right image was loaded with its
// channels in order.
TEST_F(ImportMaterialsTest, TheDuckWearsItsTgaTexture) {
  const std::string path = MODELS + "Collada/duck.dae";
  const std::string drawn = ::testing::TempDir() + "imported_duck.png";
  onVm([&] {
    const std::vector<KQ7::SMaterial*> materials = loadFile(path);
    ASSERT_FALSE(materials.empty());
    Ogre::AxisAlignedBox box;
    for (const auto& entry : scene->GetOgreScenePointer()->getMovableObjects("Entity"))
      box.merge(entry.second->getWorldBoundingBox(true));
    // A null box means that no entity was loaded; it has no size or centre to aim the camera by.
    ASSERT_FALSE(box.isNull());
    // The window is 1.1 times the model's larger side, which leaves a margin of about a twentieth
    // of that side at either edge.
    drawModel(scene, makeRenderWindow(128, 128, "duck"), "duck",
              std::max(box.getSize().x, box.getSize().y) * 1.1f, box.getCenter(), Ogre::Quaternion::IDENTITY, drawn);
  });
  // The duck's pixels, the black background left out, against the texture's left strip: the body's
  // yellow, without the large eye and beak the texture also holds for the small ones on the model.
  Ogre::Image picture;
  std::string bytes = readFile(drawn);
  Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false, true));
  picture.load(stream, "png");
  double sum[3] = {0, 0, 0};
  size_t count = 0;
  for (uint32_t y = 0; y < picture.getHeight(); y++) {
    for (uint32_t x = 0; x < picture.getWidth(); x++) {
      const Ogre::ColourValue c = picture.getColourAt(x, y, 0);
      // The three channels together must reach 0.02, about 5 steps of 255, for the pixel to count.
      // Background pixels would otherwise pull the mean towards black.
      if (c.r + c.g + c.b < 0.02f) continue;
      sum[0] += c.r;
      sum[1] += c.g;
      sum[2] += c.b;
      count++;
    }
  }
  // Keeps the division below away from zero and rejects a picture in which the duck is hardly
  // visible, 500 pixels being about 3 percent of 128 x 128.
  ASSERT_GT(count, 500u);
  const std::string texture = MODELS + "Collada/duckCM.tga";
  const std::string means =
      shell("convert " + texture + " -crop 280x512+0+0 +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]' info:");
  double expected[3] = {0, 0, 0};
  // All three means must be read. If convert fails, its output does not hold three numbers and the
  // test stops here.
  ASSERT_EQ(sscanf(means.c_str(), "%lf %lf %lf", &expected[0], &expected[1], &expected[2]), 3) << means;
  // ImageMagick's means run from 0 to 1 like OGRE's colour values, so they compare directly; 8
  // steps of 255 are about 0.03.
  for (int k = 0; k < 3; k++) EXPECT_NEAR(sum[k] / count, expected[k], 8.0 / 255) << "channel " << k;
}

// A copy of the textured box in `folder` whose material and image the edit changes.
void copyBox(const fs::path& folder, const std::function<void(std::string&)>& edit) {
  fs::create_directories(folder);
  // The edit is made on the text in memory, so the sample file itself stays as it is.
  std::string text = readFile(BOX);
  edit(text);
  writeFile(folder / "BoxTextured.gltf", text);
  // The model names its geometry file relative to itself, so the file has to lie beside the copy.
  fs::copy_file(MODELS + "glTF2/BoxTextured-glTF/BoxTextured0.bin", folder / "BoxTextured0.bin",
                fs::copy_options::overwrite_existing);
  fs::copy_file(LOGO, folder / "CesiumLogoFlat.png", fs::copy_options::overwrite_existing);
}

// Changes the first occurrence alone. If the text is not there the assertion fails the test, so an
// edit without effect cannot pass unnoticed; `text` then stays as it was.
void replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The same three modes as in the hand-built materials, now read by Assimp from a real file, so
// that the key under which it stores the mode is covered too.
TEST_F(ImportMaterialsTest, GltfAlphaModesGiveBlendingOrRejection) {
  struct Case {
    const char* mode;
    bool blending;
    bool rejection;
  } cases[] = {{"OPAQUE", false, false}, {"BLEND", true, false}, {"MASK", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const fs::path copy = folder.parent_path() / c.mode;
    copyBox(copy, [&](std::string& text) {
      // Slips the mode in right after the material's name, which serves as the mark for finding
      // the material in the JSON text.
      replace(text, "\"name\": \"Texture\"", std::string("\"name\": \"Texture\", \"alphaMode\": \"") + c.mode + "\"");
    });
    onVm([&] {
      const std::vector<KQ7::SMaterial*> materials = loadFile((copy / "BoxTextured.gltf").string());
      ASSERT_EQ(materials.size(), 1u);
      Ogre::Pass* pass = materials[0]->GetTechnique(0)->GetPass(0)->GetOgrePassPointer();
      EXPECT_EQ(pass->getSourceBlendFactor() == Ogre::SBF_SOURCE_ALPHA &&
                    pass->getDestBlendFactor() == Ogre::SBF_ONE_MINUS_SOURCE_ALPHA,
                c.blending);
      EXPECT_EQ(pass->getDepthWriteEnabled(), !c.blending);
      EXPECT_EQ(pass->getAlphaRejectFunction(), c.rejection ? Ogre::CMPF_GREATER : Ogre::CMPF_ALWAYS_PASS);
      EXPECT_EQ(pass->getNumTextureUnitStates(), 1u);
      // The three copies have the same file and material names. Without clearing the group, the
      // next mode could be given this one's material.
      scene->CleanGroupMaterials(GROUP);
    });
  }
}

// Repeats the search rules with a real model file and the whole loader, and looks into OGRE's
// resource lists as well, where an image or its folder might have been registered although the
// pass shows no texture.
TEST_F(ImportMaterialsTest, ImagesOutsideTheModelsReachMakeNoTexture) {
  char outside[] = "/tmp/kq7canary.XXXXXX";
  ASSERT_NE(mkdtemp(outside), nullptr);
  const fs::path canary = fs::path(outside) / "canary.png";
  fs::copy_file(LOGO, canary);
  // The counterpart that must be found: an image in a folder next to the model's, reached with
  // "..".
  writeFile(folder.parent_path() / "textures" / "wood.png", readFile(LOGO));
  struct Case {
    // Also the name of the folder that the copy is made in, so the climbing path in the table has
    // to start from the folder with that same name.
    const char* label;
    std::string uri;
    bool found;
  };
  const std::vector<Case> cases = {
      {"climbing", fs::relative(canary, folder.parent_path() / "climbing").generic_string(), false},
      {"absolute", canary.string(), false},
      {"linked", "linked.png", false},
      {"sibling folder", "../textures/wood.png", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path copy = folder.parent_path() / c.label;
    copyBox(copy, [&](std::string& text) { replace(text, "CesiumLogoFlat.png", c.uri); });
    // Made after copyBox, because the folder has to exist before a link can be put into it.
    if (c.uri == "linked.png") fs::create_symlink(canary, copy / "linked.png");
    onVm([&] {
      ::testing::internal::CaptureStderr();
      const std::vector<KQ7::SMaterial*> materials = loadFile((copy / "BoxTextured.gltf").string(), GROUP);
      const std::string errors = ::testing::internal::GetCapturedStderr();
      ASSERT_EQ(materials.size(), 1u);
      Ogre::Pass* pass = materials[0]->GetTechnique(0)->GetPass(0)->GetOgrePassPointer();
      // The material itself loads in every case; just its texture unit depends on the image.
      EXPECT_EQ(pass->getNumTextureUnitStates(), c.found ? 1u : 0u);
      EXPECT_EQ(errors.find("File not found : " + c.uri) == std::string::npos, c.found) << errors;
      EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("canary.png", GROUP));
      // Registering the image's folder with the group would open all files in it to later lookups
      // by name, so no location may contain the outside path.
      for (const auto& location : Ogre::ResourceGroupManager::getSingleton().getResourceLocationList(GROUP))
        EXPECT_EQ(location.archive->getName().find(outside), std::string::npos) << location.archive->getName();
      scene->CleanGroupMaterials(GROUP);
    });
  }
  fs::remove_all(outside);
}

// Loads one file twice into the same scene and group. The second load must hand back what the
// first made.
TEST_F(ImportMaterialsTest, ASecondImportReusesTheMaterialsAndAddsNoFolderAgain) {
  onVm([&] {
    const std::vector<KQ7::SMaterial*> first = loadFile(BOX);
    const std::vector<KQ7::SMaterial*> second = loadFile(BOX);
    ASSERT_EQ(first.size(), 1u);
    // Compares pointers, so the materials must be the same objects and not just equal ones.
    EXPECT_EQ(second, first);
    EXPECT_EQ(groupTextures(), 1u);
    int listed = 0;
    for (const auto& location : Ogre::ResourceGroupManager::getSingleton().getResourceLocationList(GROUP))
      listed += location.archive->getName() == MODELS + "glTF2/BoxTextured-glTF";
    // Each location with the model's folder as its name adds 1: a result of 2 would mean that the
    // second import registered the folder again, and 0 that it was never registered under that
    // name.
    EXPECT_EQ(listed, 1);
  });
}

}  // namespace
