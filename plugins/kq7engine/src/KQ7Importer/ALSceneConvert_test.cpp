// The conversion of a model into engine files on OGRE alone (no render system): the output names
// confined to the output tree, the scene document of a hand-built scene byte for byte, the mesh
// files of Assimp's test models read back by OGRE, levels of detail, write errors, and the node
// and pose animations of animated models.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <OgreDefaultHardwareBufferManager.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

#include "ALScene.h"
#include "ALSceneLoader.h"
#include "ALStringCleaner.h"
#include "KQ7ConversionTools.h"
#include "callback_table.h"
#include "plugin_kernel.h"
#include "testsupport/machine_fixture.h"

namespace {

namespace fs = std::filesystem;
// Tests that convert a ready model take a path relative to this root, which convert() joins on.
// The input models have to be installed here, while hand-built scenes need nothing from it except
// a texture image in some cases.
const fs::path MODELS = "/usr/share/assimp/models";

// The file is opened in binary, so byte-for-byte comparisons see its newlines unchanged. A file
// that cannot be opened gives an empty string, and the failure then shows in the caller's
// comparison.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a shell command prints, and its exit status.
std::string run(const std::string& command, int* status = nullptr) {
  // The error stream is folded into the output, so a tool's complaint ends up in the returned text
  // and from there in the failure message. In a command joined by "&&" the redirection covers only
  // the last part.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  // Here the status is left unwritten, which is why callers start theirs at -1: a later comparison
  // with 0 still fails.
  if (!p) return "popen failed";
  std::string out;
  // The size only limits one read. A longer line arrives in several pieces that the loop joins
  // again.
  char buffer[512];
  while (fgets(buffer, sizeof buffer, p)) out += buffer;
  // This is the wait status as pclose gives it, not the bare exit code. Callers compare it with 0
  // alone, which means a normal exit with code 0.
  const int code = pclose(p);
  if (status) *status = code;
  return out;
}

// One XPath value of a document, as xmllint prints it.
std::string xpath(const fs::path& document, const std::string& expression) {
  // Both arguments are put between single quotes for the shell, so an expression must write its
  // XPath strings with double quotes. If xmllint fails, its message becomes the value, and a
  // comparison with the expected count fails showing it. The trailing newline is then cut off so
  // that values compare exactly.
  std::string value = run("xmllint --xpath '" + expression + "' '" + document.string() + "'");
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// A model built in the test: a one-triangle mesh, lights, cameras and nodes under their parents.
struct Model {
  // The scene owns everything hung on it: aiScene's destructor deletes nodes, meshes, materials,
  // lights and cameras and the arrays that hold them. Whatever a test adds must therefore come
  // from new or new[], and must not be freed elsewhere.
  std::unique_ptr<aiScene> scene = std::make_unique<aiScene>();
  Model() {
    scene->mRootNode = new aiNode("root");
    scene->mNumMaterials = 1;
    // The material has no properties. The mesh uses it because aiMesh's material index starts at
    // 0.
    scene->mMaterials = new aiMaterial*[1]{new aiMaterial()};
    aiMesh* mesh = new aiMesh();
    mesh->mNumVertices = 3;
    mesh->mVertices = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->mNumFaces = 1;
    mesh->mFaces = new aiFace[1];
    mesh->mFaces[0].mNumIndices = 3;
    mesh->mFaces[0].mIndices = new unsigned int[3]{0, 1, 2};
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh*[1]{mesh};
  }
  // Adds a child under `parent` and returns it, so calls can be nested to build a chain. With
  // `mesh` set the node refers to mesh 0, the only one, and several nodes may share it.
  aiNode* node(aiNode* parent, const std::string& name, bool mesh, const aiMatrix4x4& transform = aiMatrix4x4()) {
    aiNode* node = new aiNode(name);
    node->mTransformation = transform;
    if (mesh) {
      node->mNumMeshes = 1;
      node->mMeshes = new unsigned int[1]{0};
    }
    // addChildren copies the pointer into the parent's own array and sets the child's parent, so
    // passing the address of a local variable is fine and the tree owns the node from here on.
    parent->addChildren(1, &node);
    return node;
  }
  // Assimp ties a light to a node by name, so a test adds a node of the same name to give the
  // light its place. Linear and quadratic attenuation are not set here: the 1 and 0 in the
  // expected document are aiLight's defaults.
  aiLight* light(const std::string& name, aiLightSourceType type) {
    aiLight* light = new aiLight();
    light->mName = name;
    light->mType = type;
    light->mAttenuationConstant = 1.0f;
    light->mDirection = aiVector3D(0, 0, -1);
    light->mColorDiffuse = aiColor3D(1, 0.5f, 0.25f);
    light->mColorSpecular = aiColor3D(0.5f, 0.5f, 0.5f);
    light->mAngleInnerCone = 0.25f;
    light->mAngleOuterCone = 0.5f;
    // The scene holds a plain array and a count, so adding means a new array one longer, a copy,
    // and freeing the old one. For the first light the old pointer is null with a count of 0,
    // which both the copy and delete[] accept.
    aiLight** lights = new aiLight*[scene->mNumLights + 1];
    std::copy(scene->mLights, scene->mLights + scene->mNumLights, lights);
    lights[scene->mNumLights++] = light;
    delete[] scene->mLights;
    scene->mLights = lights;
    return light;
  }
  // Like light(), this needs a node of the same name and grows the array by one. Position, up and
  // look-at vectors stay at aiCamera's defaults, and the field of view is horizontal, in radians.
  aiCamera* camera(const std::string& name, float fov, float aspect) {
    aiCamera* camera = new aiCamera();
    camera->mName = name;
    camera->mHorizontalFOV = fov;
    camera->mAspect = aspect;
    aiCamera** cameras = new aiCamera*[scene->mNumCameras + 1];
    std::copy(scene->mCameras, scene->mCameras + scene->mNumCameras, cameras);
    cameras[scene->mNumCameras++] = camera;
    delete[] scene->mCameras;
    scene->mCameras = cameras;
    return camera;
  }
};

aiMatrix4x4 translation(float x, float y, float z) {
  aiMatrix4x4 m;
  // Translation fills `m` and returns a reference to it, which is copied into the result before
  // the local goes away.
  return aiMatrix4x4::Translation(aiVector3D(x, y, z), m);
}

// The sub-mesh, vertex and face counts and the levels of detail of a mesh's XML form.
struct MeshCounts {
  // The counts stay as the text xmllint prints, since comparing two files needs no numbers. The
  // test that adds them up converts them with stol.
  std::string subMeshes, vertices, faces, levels;
  bool operator==(const MeshCounts& other) const {
    return subMeshes == other.subMeshes && vertices == other.vertices && faces == other.faces && levels == other.levels;
  }
};

MeshCounts countsOf(const fs::path& xml) {
  // Vertices are summed from the geometry inside each sub-mesh only, so vertices kept in a
  // geometry shared by the whole mesh would not be counted.
  return {xpath(xml, "count(//submesh)"), xpath(xml, "sum(//submesh/geometry/@vertexcount)"),
          xpath(xml, "sum(//submesh/faces/@count)"), xpath(xml, "count(//levelofdetail/*)")};
}

// The number after `label` in what `assimp info` prints for the model.
long assimpInfo(const std::string& info, const std::string& label) {
  // The newline before the label pins it to the start of a line, so a label inside another word
  // does not match. A label on the very first line is not found either.
  const size_t at = info.find("\n" + label + ":");
  // The offset steps over the newline, the label and the colon: for "Faces" that is 5 + 2 = 7
  // characters, and strtol skips the blanks that follow. The -1 for a missing label equals no sum
  // of counts, so the comparison fails instead of passing by chance.
  return at == std::string::npos ? -1 : std::strtol(info.c_str() + at + label.size() + 2, nullptr, 10);
}

// The material names a script declares.
std::set<std::string> declaredMaterials(const fs::path& script) {
  std::set<std::string> names;
  std::istringstream lines(readText(script));
  // The prefix has 10 characters and the closing quote takes one more. For `material "doc0"`, 15
  // characters long, the name is the 15 - 10 - 1 = 4 characters from position 10. The length test
  // leaves out a declaration with nothing between its quotes.
  const std::string start = "material \"";
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(start, 0) == 0 && line.size() > start.size() + 1) names.insert(line.substr(start.size(), line.size() - start.size() - 1));
  return names;
}

// OGRE without a render system, the engine's log table, and a folder of the test's own.
class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SCinitCBm(&table_);
    // The log table is a process-wide pointer. It is kept here and put back in TearDown, because
    // the fixture's own table dies with the test.
    saved_ = ww;
    ww = &table_;
    // This comes before the Root, which makes a log manager of its own only when none exists. The
    // last argument of createLog suppresses the log file, so tests leave none in the working
    // folder.
    logs_ = std::make_unique<Ogre::LogManager>();
    logs_->createLog("convert", true, false, true);
    root_ = std::make_unique<Ogre::Root>("", "", "");
    // The engine's image codecs, as its root loads them: optimised textures are decoded.
    root_->loadPlugin(OGRE_PLUGIN_DIR "/Codec_STBI");
    // These buffers live in ordinary memory and stand in for those a render system would bring.
    // Without them convertFile refuses to run, as a test below shows.
    buffers_ = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    // The generator is an OGRE singleton that has to exist before levels of detail can be made.
    lod_ = std::make_unique<Ogre::MeshLodGenerator>();
    // mkdtemp writes the folder's final name over the six X characters, so the pattern must be a
    // writable array and not a literal.
    char pattern[] = "/tmp/kq7convertXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Names in the output end in a number from a process-wide counter. Starting it again at 0
    // makes an expected name such as "root0" independent of the tests that ran before.
    ALStringCleaner::resetUID();
  }
  // Taken down in the reverse order of SetUp: the generator and the buffers go before the Root,
  // and the log manager outlives the Root, which still logs while it shuts down.
  void TearDown() override {
    lod_.reset();
    buffers_.reset();
    root_.reset();
    logs_.reset();
    ww = saved_;
    fs::remove_all(dir_);
  }
  // Runs the whole path of reading, checking and writing on one of the installed models. The
  // loader is a temporary and lives until convertFile has returned.
  bool convert(const std::string& model, unsigned int flags, const fs::path& out, const std::string& name) {
    return KQ7::ALSceneLoader((MODELS / model).string(), "General", flags, 1.0f).convertFile(out, name);
  }
  // The document of a hand-built model converted as "doc" from a model file in /models.
  std::string document(Model& model, unsigned int flags) {
    // This calls ALScene::convert directly and not convertFile, which is the one that prepares the
    // output tree, so the three folders are made here.
    for (const char* folder : {"meshes", "materials", "textures"}) fs::create_directories(dir_ / folder);
    // The path serves only as a name. The scene is handed over ready-made below, so no such file
    // has to exist.
    KQ7::ALSceneLoader loader("/models/model.obj", "General", flags, 1.0f);
    // The scene is lent as a raw pointer: `model` keeps ownership and must outlive this object,
    // which it does as the caller's variable.
    KQ7::ALScene scene(&loader, nullptr, "General", model.scene.get(), nullptr, "doc", false);
    // A non-fatal check, so the text is still returned and the caller's comparison shows how far
    // the writing got.
    EXPECT_TRUE(scene.convert(dir_));
    return readText(dir_ / "doc.scene");
  }
  // A mesh read back, with the sub-meshes a manual mesh keeps past its removal.
  static void dropMesh(Ogre::MeshPtr mesh) {
    while (mesh->getNumSubMeshes() > 0) mesh->destroySubMesh(0);
    // Removing by handle takes out exactly this mesh. Each mesh that readMesh returns should end
    // here, or it stays registered in the manager for the rest of the test.
    Ogre::MeshManager::getSingleton().remove(mesh->getHandle());
  }
  // A written mesh as OGRE reads it back.
  Ogre::MeshPtr readMesh(const fs::path& file) {
    // The suffix keeps the copy's name apart from the name the conversion used, since the manager
    // holds resource names unique within a group. A manual mesh makes OGRE look for no file by
    // that name.
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(file.filename().string() + "_read", "General");
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stream reads straight from `bytes` without copying or freeing them. The string is
    // therefore declared first, and the import finishes before either is destroyed.
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(bytes.data(), bytes.size(), false, true));
    Ogre::MeshSerializer().importMesh(stream, mesh.get());
    return mesh;
  }

  CBmachine table_{};
  // Holds the table that was current before the test.
  CBmachine* saved_ = nullptr;
  std::unique_ptr<Ogre::LogManager> logs_;
  std::unique_ptr<Ogre::Root> root_;
  std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers_;
  std::unique_ptr<Ogre::MeshLodGenerator> lod_;
  // Root of all that a test writes; TearDown deletes it with everything below it.
  fs::path dir_;
};

TEST(ALStringCleaner, FileNamesStayOneComponentOfTheirFolder) {
  ALStringCleaner::resetUID();
  EXPECT_EQ(ALStringCleaner::safeFileName("wheel"), "wheel");
  EXPECT_EQ(ALStringCleaner::safeFileName("a.b"), "a.b");
  // The dots would name the folder itself or its parent, the slashes would add a path component,
  // and the last entry holds a control character.
  const char* const bad[] = {"", ".", "..", "a/b", "a\\b", "a\x01"};
  int id = 0;
  // Each refused name draws the next identifier, giving "unnamed0" to "unnamed5". Starting at 0
  // also proves that the two accepted names above drew none.
  for (const char* name : bad) EXPECT_EQ(ALStringCleaner::safeFileName(name), "unnamed" + std::to_string(id++)) << name;
  // The counter is shared by the process, so it is put back for whatever runs next.
  ALStringCleaner::resetUID();
}

TEST(ALScene, ScriptTexturePathsAreBelowThePartitionRootByWholeComponents) {
  // Each row holds the texture file, the partition root and the expected script path. With a
  // matching root the rest of the path remains, whether or not the root ends in a slash. Otherwise
  // only the last folder and the file name remain. "/data/package" begins with the letters of
  // "/data/pack" but is a different component, so it counts as not matching.
  const char* const rows[][3] = {
      {"/data/pack/out/textures/wood.png", "/data/pack/", "out/textures/wood.png"},
      {"/data/pack/out/textures/wood.png", "/data/pack", "out/textures/wood.png"},
      {"/data/package/out/textures/wood.png", "/data/pack/", "textures/wood.png"},
      {"/elsewhere/out/textures/wood.png", "/data/pack/", "textures/wood.png"},
      {"/data/pack/out/textures/wood.png", "", "textures/wood.png"},
      {"out/textures/wood.png", "/data/pack/", "textures/wood.png"},
  };
  for (const auto& row : rows) EXPECT_EQ(KQ7::ALScene::scriptTexturePath(row[0], row[1]), row[2]) << row[0] << " " << row[1];
}

TEST_F(ConvertTest, BadOutputNamesWriteNothing) {
  LogCapture log;
  const fs::path out = dir_ / "out";
  const char* const names[] = {"", ".", "..", "a/b", "a\\b", "a\nb"};
  for (const char* name : names) {
    EXPECT_FALSE(convert("PLY/cube.ply", 0, out, name)) << name;
    // The name has to be judged before anything is created: a refusal must not leave even an empty
    // output folder.
    EXPECT_FALSE(fs::exists(out)) << name;
  }
  // Here the name is good and the folder is at fault because it contains "..". Neither the folder
  // before the dots nor the one they lead to may appear.
  EXPECT_FALSE(convert("PLY/cube.ply", 0, dir_ / "x/../y", "cube"));
  EXPECT_FALSE(fs::exists(dir_ / "x"));
  EXPECT_FALSE(fs::exists(dir_ / "y"));
  // The message gives folder and name joined as they were passed, with the ".." still in it.
  EXPECT_TRUE(log.contains("ALSceneLoader::convertFile : bad output name " + (dir_ / "x/../y/cube").string() + "\n"))
      << log.text();
}

TEST_F(ConvertTest, AHandBuiltModelWritesItsDocumentByteForByte) {
  Model model;
  // The node name looks like a path. The node keeps only "wheel", while the mesh becomes
  // "modelswheel.obj2", with no separator left, so its file stays inside the meshes folder. The y
  // value of 1e-7 must print as 0.000000 and not with an exponent.
  model.node(model.scene->mRootNode, "/models/wheel.obj", true, translation(1.5f, 1e-7f, -2.0f));
  model.node(model.scene->mRootNode, "spot", false);
  // The three lights share their numbers and differ in type. In the expected text only the spot
  // has an inner and outer range, and only the directional light casts shadows.
  model.light("spot", aiLightSource_SPOT);
  model.node(model.scene->mRootNode, "sun", false);
  model.light("sun", aiLightSource_DIRECTIONAL);
  model.node(model.scene->mRootNode, "lamp", false);
  model.light("lamp", aiLightSource_POINT);
  model.node(model.scene->mRootNode, "narrow", false);
  // The two cameras cover both outcomes for the field of view. The wide one is written as 1.0 *
  // 1.5 = 1.5, angle times aspect, while the narrow one, 0.05 * 1.0, comes out as 0.785. OGRE's
  // cameras look along -Z, so both nodes get a half turn about Y, the quaternion (0, 1, 0, 0).
  model.camera("narrow", 0.05f, 1.0f);
  model.node(model.scene->mRootNode, "wide", false);
  model.camera("wide", 1.0f, 1.5f);
  // Ids count on from the names' identifiers; a camera looks along Assimp's default +Z.
  const std::string expected =
      "<scene upAxis=\"y\" unitType=\"meters\" formatVersion=\"1.0\" minOgreVersion=\"1.8\" author=\"Zelm_Assimp_Exporter\">\n"
      "    <environnement>\n"
      "        <ColourAmbient r=\"0.25\" g=\"0.25\" b=\"0.25\"/>\n"
      "        <ColourBackground r=\"0\" g=\"0\" b=\"0\"/>\n"
      "    </environnement>\n"
      "    <nodes>\n"
      "        <node name=\"root0\" id=\"1\" isTarget=\"false\">\n"
      "            <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\"/>\n"
      "            <rotation qx=\"0.000000\" qy=\"0.000000\" qz=\"0.000000\" qw=\"1.000000\"/>\n"
      "            <position x=\"0.000000\" y=\"0.000000\" z=\"0.000000\"/>\n"
      "            <node name=\"wheel1\" id=\"2\" isTarget=\"false\">\n"
      "                <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\"/>\n"
      "                <rotation qx=\"0.000000\" qy=\"0.000000\" qz=\"0.000000\" qw=\"1.000000\"/>\n"
      "                <position x=\"1.500000\" y=\"0.000000\" z=\"-2.000000\"/>\n"
      "                <entity name=\"modelswheel.obj2\" id=\"4\" meshFile=\"meshes/modelswheel.obj2.mesh\" castShadows=\"1\">\n"
      "                    <subentities>\n"
      "                        <subentity index=\"0\" materialName=\"doc0\"/>\n"
      "                    </subentities>\n"
      "                </entity>\n"
      "            </node>\n"
      "            <node name=\"spot4\" id=\"5\" isTarget=\"false\">\n"
      "                <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\"/>\n"
      "                <rotation qx=\"0.000000\" qy=\"0.000000\" qz=\"0.000000\" qw=\"1.000000\"/>\n"
      "                <position x=\"0.000000\" y=\"0.000000\" z=\"0.000000\"/>\n"
      "                <light name=\"spot4\" id=\"5\" type=\"spot\" castShadows=\"0\">\n"
      "                    <colourDiffuse r=\"1\" g=\"0.5\" b=\"0.25\"/>\n"
      "                    <colourSpecular r=\"0.5\" g=\"0.5\" b=\"0.5\"/>\n"
      "                    <lightAttenuation range=\"1.999996\" constant=\"1.000000\" linear=\"1.000000\" quadratic=\"0.000000\"/>\n"
      "                    <lightRange inner=\"0.250000\" outer=\"0.500000\"/>\n"
      "                </light>\n"
      "            </node>\n"
      "            <node name=\"sun5\" id=\"6\" isTarget=\"false\">\n"
      "                <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\"/>\n"
      "                <rotation qx=\"0.000000\" qy=\"0.000000\" qz=\"0.000000\" qw=\"1.000000\"/>\n"
      "                <position x=\"0.000000\" y=\"0.000000\" z=\"0.000000\"/>\n"
      "                <light name=\"sun5\" id=\"6\" type=\"directional\" castShadows=\"1\">\n"
      "                    <colourDiffuse r=\"1\" g=\"0.5\" b=\"0.25\"/>\n"
      "                    <colourSpecular r=\"0.5\" g=\"0.5\" b=\"0.5\"/>\n"
      "                    <lightAttenuation range=\"1.999996\" constant=\"1.000000\" linear=\"1.000000\" quadratic=\"0.000000\"/>\n"
      "                </light>\n"
      "            </node>\n"
      "            <node name=\"lamp6\" id=\"7\" isTarget=\"false\">\n"
      "                <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\"/>\n"
      "                <rotation qx=\"0.000000\" qy=\"0.000000\" qz=\"0.000000\" qw=\"1.000000\"/>\n"
      "                <position x=\"0.000000\" y=\"0.000000\" z=\"0.000000\"/>\n"
      "                <light name=\"lamp6\" id=\"7\" type=\"point\" castShadows=\"0\">\n"
      "                    <colourDiffuse r=\"1\" g=\"0.5\" b=\"0.25\"/>\n"
      "                    <colourSpecular r=\"0.5\" g=\"0.5\" b=\"0.5\"/>\n"
      "                    <lightAttenuation range=\"1.999996\" constant=\"1.000000\" linear=\"1.000000\" quadratic=\"0.000000\"/>\n"
      "                </light>\n"
      "            </node>\n"
      "            <node name=\"narrow7\" id=\"8\" isTarget=\"false\">\n"
      "                <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\"/>\n"
      "                <rotation qx=\"0.000000\" qy=\"1.000000\" qz=\"0.000000\" qw=\"0.000000\"/>\n"
      "                <position x=\"0.000000\" y=\"0.000000\" z=\"0.000000\"/>\n"
      "                <camera name=\"narrow7\" id=\"8\" fov=\"0.785000\">\n"
      "                    <clipping near=\"0.100000\" far=\"1000.000000\"/>\n"
      "                </camera>\n"
      "            </node>\n"
      "            <node name=\"wide8\" id=\"9\" isTarget=\"false\">\n"
      "                <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\"/>\n"
      "                <rotation qx=\"0.000000\" qy=\"1.000000\" qz=\"0.000000\" qw=\"0.000000\"/>\n"
      "                <position x=\"0.000000\" y=\"0.000000\" z=\"0.000000\"/>\n"
      "                <camera name=\"wide8\" id=\"9\" fov=\"1.500000\">\n"
      "                    <clipping near=\"0.100000\" far=\"1000.000000\"/>\n"
      "                </camera>\n"
      "            </node>\n"
      "        </node>\n"
      "    </nodes>\n"
      "</scene>\n";
  EXPECT_EQ(document(model, 0), expected);
}

TEST_F(ConvertTest, TheTurnOfRotateXIsTheTopNodesAlone) {
  Model model;
  // The inner call runs first and returns "a", which becomes the parent of "b": a chain of root, a
  // and b.
  model.node(model.node(model.scene->mRootNode, "a", false), "b", true);
  // 0x10 is the flag that asks for the turn about X.
  const std::string text = document(model, 0x10);
  const fs::path file = dir_ / "doc.scene";
  // With w = 0.707107, the cosine of 45 degrees, and x = -0.707107, this is a turn of -90 degrees
  // about X.
  EXPECT_EQ(xpath(file, "string(/scene/nodes/node/rotation/@qx)"), "-0.707107") << text;
  EXPECT_EQ(xpath(file, "string(/scene/nodes/node/rotation/@qw)"), "0.707107");
  // "a" and "b" stay unturned because they inherit the root's rotation through the tree. Turning
  // them as well would add the angle again at each level.
  EXPECT_EQ(xpath(file, "count(//node/rotation[@qw=\"1.000000\" and @qx=\"0.000000\"])"), "2");
}

TEST_F(ConvertTest, BonesWithoutMeshesBelowThemAreLeftOut) {
  Model model;
  aiMesh* mesh = model.scene->mMeshes[0];
  mesh->mNumBones = 2;
  // The mesh deletes its bones and each bone its weights, so both are allocated singly with new
  // here.
  mesh->mBones = new aiBone*[2]{new aiBone(), new aiBone()};
  mesh->mBones[0]->mName = "bare";
  mesh->mBones[1]->mName = "carrier";
  for (aiBone* bone : {mesh->mBones[0], mesh->mBones[1]}) {
    bone->mNumWeights = 3;
    // Both bones hold all three vertices at 0.5, so the weights of each vertex add up to 1.
    bone->mWeights = new aiVertexWeight[3]{{0, 0.5f}, {1, 0.5f}, {2, 0.5f}};
  }
  // Both bone nodes have one child. That of "bare" has no mesh, that of "carrier" has one, and
  // this is the only difference that decides which branch is kept.
  model.node(model.node(model.scene->mRootNode, "bare", false), "tip", false);
  model.node(model.node(model.scene->mRootNode, "carrier", false), "skin", true);
  LogCapture log;
  const std::string text = document(model, 0);
  // The number in the file name shows that the dropped nodes drew no identifiers: root takes 0,
  // carrier 1, skin 2 and the mesh 3.
  EXPECT_TRUE(log.contains("Successfully saved mesh: " + (dir_ / "meshes/skin3.mesh").string() + "\n")) << log.text();
  const fs::path file = dir_ / "doc.scene";
  // Root, carrier and skin are left; "bare" went together with its child "tip".
  EXPECT_EQ(xpath(file, "count(//node)"), "3") << text;
  EXPECT_EQ(xpath(file, "count(/scene/nodes/node/node/node/entity)"), "1") << text;
}

// The material script of a one-material model whose diffuse texture lies beside the model file.
std::string materialScript(const fs::path& dir, const std::function<void(aiMaterial*)>& setUp) {
  // The folder must be new for each call, since copy_file throws when its target already exists.
  fs::create_directories(dir / "model");
  for (const char* folder : {"meshes", "materials", "textures"}) fs::create_directories(dir / "out" / folder);
  fs::copy_file(MODELS / "glTF2/BoxTextured-glTF/CesiumLogoFlat.png", dir / "model/wood.png");
  Model model;
  aiMaterial* material = model.scene->mMaterials[0];
  const aiString name("wood");
  material->AddProperty(&name, AI_MATKEY_NAME);
  const aiString texture("wood.png");
  material->AddProperty(&texture, AI_MATKEY_TEXTURE_DIFFUSE(0));
  // Runs after the name and the texture are set, so the caller can add properties or replace these
  // two, and before the scene reads the material.
  setUp(material);
  model.node(model.scene->mRootNode, "box", true);
  // model.obj is not created. Its path matters for its folder, where the relative name "wood.png"
  // is looked up.
  KQ7::ALSceneLoader loader((dir / "model/model.obj").string(), "General", 0, 1.0f);
  KQ7::ALScene scene(&loader, nullptr, "General", model.scene.get(), nullptr, "SceneA", false);
  EXPECT_TRUE(scene.convert(dir / "out"));
  // Checked for each caller: the script names the texture below the output folder, so the image
  // has to have been copied there.
  EXPECT_TRUE(fs::is_regular_file(dir / "out/textures/wood.png"));
  return readText(dir / "out/materials/SceneA.material");
}

// The settings of the script example, with its opacity and shininess.
std::function<void(aiMaterial*)> plainWood(float opacity, float shininess) {
  // The values are captured by copy because the function returned here runs after the parameters
  // are gone. AddProperty copies the data too, so the local colours may be temporary.
  return [=](aiMaterial* material) {
    material->AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
    // A negative shininess means that the key is left out altogether, which differs from a
    // shininess of 0.
    if (shininess >= 0.0f) material->AddProperty(&shininess, 1, AI_MATKEY_SHININESS);
    const aiColor4D white(1, 1, 1, 1), black(0, 0, 0, 1);
    material->AddProperty(&white, 1, AI_MATKEY_COLOR_AMBIENT);
    material->AddProperty(&white, 1, AI_MATKEY_COLOR_DIFFUSE);
    material->AddProperty(&black, 1, AI_MATKEY_COLOR_SPECULAR);
    material->AddProperty(&black, 1, AI_MATKEY_COLOR_EMISSIVE);
  };
}

TEST_F(ConvertTest, AMaterialWritesItsScriptBlockByteForByte) {
  const std::string text = materialScript(dir_, plainWood(1.0f, 0.0f));
  // The fourth diffuse number carries the opacity and the fifth specular number the shininess. The
  // next test varies both.
  const std::string expected =
      "material \"SceneA_wood0\"\n{\n\ttechnique SceneA_wood0_technique\n\t{\n\t\tpass SceneA_wood0_standard\n\t\t{\n"
      "\t\t\tambient 1.00000000 1.00000000 1.00000000 1.00000000\n"
      "\t\t\tdiffuse 1.00000000 1.00000000 1.00000000 1.00000000\n"
      "\t\t\tspecular 0.00000000 0.00000000 0.00000000 1.00000000 0.00000000\n"
      "\t\t\temissive 0.00000000 0.00000000 0.00000000 1.00000000\n"
      "\n\t\t\ttexture_unit Diffuse\n\t\t\t{\n\t\t\t\ttexture textures/wood.png\n\t\t\t\ttex_coord_set 0\n"
      "\t\t\t\ttex_address_mode wrap wrap wrap\n\t\t\t\tcolour_op modulate\n\t\t\t}\n"
      "\t\t}\n\t}\n}\n";
  EXPECT_EQ(text, expected);
}

TEST_F(ConvertTest, OpacityTwoSidedAndShininessChangeTheirLines) {
  // A row gives the material's settings, the pieces of text its script must contain and the words
  // it must not contain.
  struct Row {
    float opacity, shininess;
    int twoSided;
    std::vector<std::string> present, absent;
  };
  // Below an opacity of 1 the script blends and stops writing depth, and only then does a
  // two-sided material get "cull_hardware none": the opaque two-sided row has neither. Without a
  // shininess key the whole specular line is missing. The 0.8 prints as 0.80000001 because eight
  // decimals show the nearest float.
  const Row rows[] = {
      {0.5f, 0.0f, 0, {"\t\t\tdiffuse 1.00000000 1.00000000 1.00000000 0.50000000\n",
                      "\n\t\t\tscene_blend alpha_blend\n\t\t\tdepth_write off\n"}, {"cull_hardware"}},
      {0.5f, 0.0f, 1, {"\t\t{\n\t\t\tcull_hardware none\n"}, {}},
      {1.0f, 0.0f, 1, {}, {"cull_hardware", "scene_blend"}},
      {1.0f, -1.0f, 0, {}, {"specular"}},
      {0.8f, 0.0f, 0, {"1.00000000 0.80000001\n"}, {}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(n);
    // Each row gets a folder of its own, as materialScript needs an unused one.
    const fs::path dir = dir_ / std::to_string(n++);
    const std::string text = materialScript(dir, [&](aiMaterial* material) {
      plainWood(row.opacity, row.shininess)(material);
      material->AddProperty(&row.twoSided, 1, AI_MATKEY_TWOSIDED);
    });
    for (const std::string& line : row.present) EXPECT_NE(text.find(line), std::string::npos) << line << text;
    for (const std::string& word : row.absent) EXPECT_EQ(text.find(word), std::string::npos) << word << text;
  }
}

TEST_F(ConvertTest, TwoImagesOfOneNameFromTwoFoldersGetTwoFiles) {
  fs::create_directories(dir_ / "model/a");
  fs::create_directories(dir_ / "model/b");
  fs::copy_file(MODELS / "glTF2/BoxTextured-glTF/CesiumLogoFlat.png", dir_ / "model/a/wood.png");
  // Both files hold the same bytes, so the test requires images to be told apart by their source
  // path and not by their content.
  fs::copy_file(MODELS / "glTF2/BoxTextured-glTF/CesiumLogoFlat.png", dir_ / "model/b/wood.png");
  for (const char* folder : {"meshes", "materials", "textures"}) fs::create_directories(dir_ / "out" / folder);
  Model model;
  model.scene->mNumMaterials = 2;
  // Replaces the single material that Model made. The old object and its array are freed here
  // because the scene forgets them once the pointer changes.
  delete model.scene->mMaterials[0];
  delete[] model.scene->mMaterials;
  model.scene->mMaterials = new aiMaterial*[2]{new aiMaterial(), new aiMaterial()};
  const aiString first("a/wood.png"), second("b/wood.png");
  model.scene->mMaterials[0]->AddProperty(&first, AI_MATKEY_TEXTURE_DIFFUSE(0));
  // No mesh uses the second material, yet it has to be written and its image copied.
  model.scene->mMaterials[1]->AddProperty(&second, AI_MATKEY_TEXTURE_DIFFUSE(0));
  model.node(model.scene->mRootNode, "box", true);
  KQ7::ALSceneLoader loader((dir_ / "model/model.obj").string(), "General", 0, 1.0f);
  KQ7::ALScene scene(&loader, nullptr, "General", model.scene.get(), nullptr, "SceneA", false);
  EXPECT_TRUE(scene.convert(dir_ / "out"));
  const std::string text = readText(dir_ / "out/materials/SceneA.material");
  // The first image keeps its name, and the second gets a number before the extension. Script and
  // file must agree on it.
  EXPECT_NE(text.find("texture textures/wood.png\n"), std::string::npos) << text;
  EXPECT_NE(text.find("texture textures/wood_1.png\n"), std::string::npos) << text;
  EXPECT_TRUE(fs::is_regular_file(dir_ / "out/textures/wood_1.png"));
}

TEST_F(ConvertTest, AModelsTexturesAreOptimisedToTheTargetSquareTheScriptNames) {
  // The duck's 512 x 512 TGA under the very low level, and as it is without the optimising bit.
  const struct {
    // The two rows differ in one bit, 0x40, which switches the optimising on.
    unsigned int flags;
    const char* size;
  } rows[] = {{0xC4, "256x256"}, {0x84, "512x512"}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.flags);
    const fs::path out = dir_ / ("optimised" + std::to_string(n++));
    ASSERT_TRUE(convert("Collada/duck.dae", row.flags, out, "duck"));
    // Size and format are read from the written file itself. The image is still a TGA after being
    // scaled, which fits the unchanged file name in the script.
    EXPECT_EQ(run("identify -format '%wx%h %m' '" + (out / "textures/duckCM.tga").string() + "'"), std::string(row.size) + " TGA");
    EXPECT_NE(readText(out / "materials/duck.material").find("\t\t\t\ttexture textures/duckCM.tga\n"), std::string::npos);
  }
}

TEST_F(ConvertTest, BeforeTheRenderSystemsBuffersExistAConversionIsRefused) {
  // Takes away what SetUp provided, to put the program in the state before a render system exists.
  buffers_.reset();
  LogCapture log;
  EXPECT_FALSE(convert("PLY/cube.ply", 0, dir_ / "out", "cube"));
  EXPECT_TRUE(log.contains("ALSceneLoader::convertFile : no render system yet, " + (MODELS / "PLY/cube.ply").string() +
                           " not converted\n"))
      << log.text();
  // The refusal comes before the output tree is prepared.
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  // Once the buffers are back the same call succeeds, so the refusal left nothing behind that
  // blocks a later conversion.
  buffers_ = std::make_unique<Ogre::DefaultHardwareBufferManager>();
  EXPECT_TRUE(convert("PLY/cube.ply", 0, dir_ / "out", "cube"));
}

TEST_F(ConvertTest, AConversionPreparesItsOutputTree) {
  // Neither "a" nor "b" exists yet, so the conversion must create the parents too.
  const fs::path out = dir_ / "a/b";
  ASSERT_TRUE(convert("PLY/cube.ply", 0, out, "cube"));
  for (const char* sub : {"textures", "meshes", "materials"}) EXPECT_TRUE(fs::is_directory(out / sub));
  // A file where the folder should be is an error, answered false.
  std::ofstream(dir_ / "plain") << "x";
  EXPECT_FALSE(convert("PLY/cube.ply", 0, dir_ / "plain", "cube"));
}

TEST_F(ConvertTest, TheCubeBecomesADocumentAndAMeshOgreReadsBack) {
  const fs::path out = dir_ / "out";
  ASSERT_TRUE(convert("PLY/cube.ply", 4, out, "cube"));
  const fs::path document = out / "cube.scene";
  int status = -1;
  EXPECT_EQ(run("xmllint --noout '" + document.string() + "'", &status), "");
  EXPECT_EQ(status, 0);
  const std::string text = readText(document);
  // Searching backwards from position 0 can only match at the start, so this tests for the prefix.
  EXPECT_EQ(text.rfind("<scene upAxis=\"y\" unitType=\"meters\" formatVersion=\"1.0\" minOgreVersion=\"1.8\" "
                       "author=\"Zelm_Assimp_Exporter\">\n",
                       0),
            0u)
      << text;
  EXPECT_EQ(xpath(document, "count(//entity)"), "1");
  const std::string meshFile = xpath(document, "string(//entity/@meshFile)");
  ASSERT_EQ(meshFile.rfind("meshes/", 0), 0u) << meshFile;
  Ogre::MeshPtr mesh = readMesh(out / meshFile);
  size_t vertices = 0, faces = 0;
  // Each sub-mesh is expected to have vertex data of its own; vertices shared across the mesh are
  // not looked at here.
  for (Ogre::SubMesh* sub : mesh->getSubMeshes()) {
    vertices += sub->vertexData->vertexCount;
    // The indices form a triangle list, three to a face.
    faces += sub->indexData->indexCount / 3;
  }
  // A cube has 8 corners and 6 sides of two triangles each: the corners were not duplicated per
  // side.
  EXPECT_EQ(vertices, 8u);
  EXPECT_EQ(faces, 12u);
  // OGRE counts the full mesh as a level, so 1 means that no reduced ones exist.
  EXPECT_EQ(mesh->getNumLodLevels(), 1u);
  // Has to come before the manager is counted, or the copy read back here would be found there.
  dropMesh(mesh);
  // The converted mesh left OGRE's manager, and so did the read-back copy.
  auto resources = Ogre::MeshManager::getSingleton().getResourceIterator();
  EXPECT_EQ(std::distance(resources.begin(), resources.end()), 0);
}

TEST_F(ConvertTest, LevelsOfDetailComeOnlyForMeshesOfMoreThan64VerticesUnderTheirFlag) {
  struct Row {
    const char* model;
    unsigned int flags;
    size_t levels;
  };
  // The rows differ in the flag 0x20 and in the size of the model. The duck with the flag has the
  // full mesh and four reduced ones, without it the full mesh alone. The cube has 8 vertices,
  // below the limit, and gets none despite the flag.
  const Row rows[] = {{"Collada/duck.dae", 0x24, 5}, {"Collada/duck.dae", 0x4, 1}, {"PLY/cube.ply", 0x24, 1}};
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.model) + " " + std::to_string(row.flags));
    const fs::path out = dir_ / std::to_string(n++);
    ASSERT_TRUE(convert(row.model, row.flags, out, "model"));
    size_t meshes = 0;
    for (const auto& entry : fs::directory_iterator(out / "meshes")) {
      Ogre::MeshPtr mesh = readMesh(entry.path());
      EXPECT_EQ(mesh->getNumLodLevels(), row.levels) << entry.path();
      dropMesh(mesh);
      meshes++;
    }
    // Also guards the loop above, which would check nothing in an empty folder.
    EXPECT_EQ(meshes, 1u);
  }
}

TEST_F(ConvertTest, AssimpsTestModelsBecomeDocumentsAndMeshesOgresToolsRead) {
  // Assimp's own reading keeps the line primitives the importer drops (the spider has some): only
  // models of triangles sum to the counts it prints.
  struct Row {
    const char* model;
    bool triangles;
  };
  const Row rows[] = {{"glTF2/BoxTextured-glTF/BoxTextured.gltf", true}, {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", true},
                      {"Collada/duck.dae", true}, {"Collada/lights.dae", true}, {"Collada/cameras.dae", true},
                      {"FBX/spider.fbx", false}, {"PLY/Wuson.ply", true}, {"PLY/cube.ply", true}};
  int n = 0;
  for (const Row& row : rows) {
    const char* model = row.model;
    SCOPED_TRACE(model);
    const fs::path out = dir_ / std::to_string(n++);
    ASSERT_TRUE(convert(model, 4, out, "model"));
    const fs::path document = out / "model.scene";
    EXPECT_EQ(run("xmllint --noout '" + document.string() + "'"), "");
    // The model is read a second time with the same flags, so the document is compared with the
    // scene the converter itself started from.
    KQ7::ALSceneLoader reader((MODELS / model).string(), "General", 4, 1.0f);
    const aiScene* scene = reader.readFile();
    ASSERT_NE(scene, nullptr);
    // Counts the nodes that carry meshes, not the meshes: a node with several still becomes one
    // entity, with a sub-entity for each part. The lambda calls itself through the std::function,
    // which it captures by reference.
    std::function<unsigned(const aiNode*)> meshNodes = [&](const aiNode* node) {
      unsigned count = node->mNumMeshes > 0;
      for (unsigned i = 0; i < node->mNumChildren; i++) count += meshNodes(node->mChildren[i]);
      return count;
    };
    EXPECT_EQ(xpath(document, "count(//entity)"), std::to_string(meshNodes(scene->mRootNode)));
    EXPECT_EQ(xpath(document, "count(//light)"), std::to_string(scene->mNumLights));
    EXPECT_EQ(xpath(document, "count(//camera)"), std::to_string(scene->mNumCameras));
    // OGRE's own dotScene plugin makes as many entities and lights as the document names.
    int read = -1;
    const std::string loaded = run(std::string("'") + KQ7_DOTSCENE_READER + "' '" + out.string() + "' model.scene", &read);
    EXPECT_EQ(read, 0) << loaded;
    // The newline after the number is part of the search, so "entities 1" cannot match a line that
    // says "entities 12".
    EXPECT_NE(loaded.find("entities " + xpath(document, "count(//entity)") + "\n"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("lights " + xpath(document, "count(//light)") + "\n"), std::string::npos) << loaded;
    long vertices = 0, faces = 0;
    for (const auto& entry : fs::directory_iterator(out / "meshes")) {
      // Skinned models write their skeletons beside the meshes.
      if (entry.path().extension() != ".mesh") continue;
      const std::string mesh = entry.path().string();
      int status = -1;
      // The mesh goes to XML, back to binary and to XML again, and the two XML forms must agree in
      // their counts. Working from the output folder keeps whatever the converter leaves in its
      // current folder inside the test's own tree.
      const std::string said = run("cd '" + out.string() + "' && OgreXMLConverter -q '" + mesh + "' '" + mesh + ".xml'", &status);
      ASSERT_EQ(status, 0) << mesh << said;
      run("cd '" + out.string() + "' && OgreXMLConverter -q '" + mesh + ".xml' '" + mesh + ".again.mesh'", &status);
      ASSERT_EQ(status, 0) << mesh;
      run("cd '" + out.string() + "' && OgreXMLConverter -q '" + mesh + ".again.mesh' '" + mesh + ".again.xml'", &status);
      ASSERT_EQ(status, 0) << mesh;
      const MeshCounts first = countsOf(mesh + ".xml");
      EXPECT_TRUE(first == countsOf(mesh + ".again.xml")) << mesh;
      EXPECT_NE(first.subMeshes, "0") << mesh;
      // Added up over the model's mesh files, because the totals printed for the source model
      // cover all its meshes.
      vertices += std::stol(first.vertices);
      faces += std::stol(first.faces);
      if (std::string(model) == "Collada/duck.dae") EXPECT_EQ(first.levels, "0");
    }
    // Every sub-entity names a material the script declares.
    const std::set<std::string> declared = declaredMaterials(out / "materials/model.material");
    const std::string used = xpath(document, "count(//subentity)");
    // Declared names are distinct, so a sub-entity is counted at most once. The sum reaches the
    // total only when none of them names an undeclared material.
    size_t named = 0;
    for (const std::string& name : declared)
      named += std::stoul(xpath(document, "count(//subentity[@materialName=\"" + name + "\"])"));
    EXPECT_EQ(std::to_string(named), used);
    // OGRE's script compiler, in a process of its own, finds no error in the script, and makes
    // exactly the materials the sub-entities use.
    const std::string compiled =
        run(std::string("'") + KQ7_MATERIAL_READER + "' --errors '" + (out / "materials/model.material").string() + "'");
    EXPECT_NE(compiled.find("\nerrors 0\n"), std::string::npos) << compiled;
    std::set<std::string> made, usedNames;
    // The reader prints a line for each material it made; the 9 characters cut off are "material "
    // with its blank.
    std::istringstream lines(compiled);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("material ", 0) == 0) made.insert(line.substr(9));
    // xmllint prints the attributes as materialName="doc0", and the value is what lies between the
    // first and the last quote.
    std::istringstream attributes(xpath(document, "//subentity/@materialName"));
    for (std::string attribute; std::getline(attributes, attribute);)
      usedNames.insert(attribute.substr(attribute.find('"') + 1, attribute.rfind('"') - attribute.find('"') - 1));
    // Equality works both ways: a name that was not made fails, and so does a material that was
    // made but is used by no sub-entity.
    EXPECT_EQ(made, usedNames) << compiled;
    // The box's image, a file beside the glTF model and embedded in the binary one, is exported.
    if (std::string(model).find("BoxTextured") != std::string::npos) {
      EXPECT_FALSE(fs::is_empty(out / "textures"));
      EXPECT_NE(readText(out / "materials/model.material").find("\t\t\t\ttexture textures/"), std::string::npos);
    }
    for (const auto& entry : fs::directory_iterator(out / "textures")) {
      const std::string size = run("identify -format '%wx%h' '" + entry.path().string() + "'");
      EXPECT_NE(size.find('x'), std::string::npos) << entry.path() << size;
    }
    if (!row.triangles) continue;
    // These totals come from the source file as the assimp tool reads it, independently of the
    // converter.
    const std::string info = run("assimp info '" + (MODELS / model).string() + "'");
    EXPECT_EQ(vertices, assimpInfo(info, "Vertices")) << info;
    EXPECT_EQ(faces, assimpInfo(info, "Faces")) << info;
  }
}

TEST_F(ConvertTest, AMeshesFolderThatIsAFileFailsTheConversionWithTheLines) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  // A plain file occupies the name of the folder, so the mesh cannot be written below it.
  std::ofstream(out / "meshes") << "x";
  LogCapture log;
  EXPECT_FALSE(convert("PLY/cube.ply", 0, out, "cube"));
  EXPECT_TRUE(fs::is_regular_file(out / "meshes"));
  // Two lines are expected, one from saving the mesh and one from convertFile with the path it
  // could not write. The trailing slash in the second makes the search match whatever mesh name
  // follows.
  EXPECT_NE(log.text().find("Failed to save mesh "), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("ALSceneLoader::convertFile : cannot write " + (out / "meshes/").string()), std::string::npos)
      << log.text();
  // The document still names the entity whose file is missing.
  EXPECT_NE(readText(out / "cube.scene").find("<entity "), std::string::npos);
}

// Files no reader makes a scene of answer false before anything is made: no output folder is left.
TEST_F(ConvertTest, InvalidModelsLeaveNoOutputFolder) {
  for (const auto& entry : fs::directory_iterator(MODELS / "invalid")) {
    const std::string file = entry.path().filename().string();
    // Too large for the machine's memory by design (the loader's limit test refuses it); Assimp
    // reads malformed2.obj as a cube after all.
    if (file == "OutOfMemory.off" || file == "malformed2.obj" || file == "readme.txt") continue;
    const fs::path out = dir_ / ("out_" + file);
    // A model that cannot be read is an ordinary false answer here; an exception would end the
    // test.
    EXPECT_FALSE(convert("invalid/" + file, 0, out, "bad")) << file;
    EXPECT_FALSE(fs::exists(out)) << file;
  }
}

// The single-precision times of a channel's keys, without duplicates.
size_t keyTimeUnion(const aiNodeAnim* channel) {
  // The times are narrowed to float before the set removes duplicates, so two double times that
  // differ only beyond single precision count as one key frame, as the written document is
  // expected to have it.
  std::set<float> times;
  for (unsigned k = 0; k < channel->mNumPositionKeys; k++) times.insert(static_cast<float>(channel->mPositionKeys[k].mTime));
  for (unsigned k = 0; k < channel->mNumRotationKeys; k++) times.insert(static_cast<float>(channel->mRotationKeys[k].mTime));
  for (unsigned k = 0; k < channel->mNumScalingKeys; k++) times.insert(static_cast<float>(channel->mScalingKeys[k].mTime));
  return times.size();
}

TEST_F(ConvertTest, AnimatedNodesWriteOneKeyFramePerKeyTimeInSeconds) {
  const char* const models[] = {"ASE/RotatingCube.ASE", "3DS/RotatingCube.3DS",
                                "Collada/anims_with_full_rotations_between_keys.DAE"};
  int n = 0;
  for (const char* model : models) {
    SCOPED_TRACE(model);
    const fs::path out = dir_ / ("anim" + std::to_string(n++));
    ASSERT_TRUE(convert(model, 0, out, "model"));
    const fs::path document = out / "model.scene";
    KQ7::ALSceneLoader reader((MODELS / model).string(), "General", 0, 1.0f);
    const aiScene* scene = reader.readFile();
    ASSERT_TRUE(scene && scene->mNumAnimations > 0);
    size_t channels = 0;
    for (unsigned a = 0; a < scene->mNumAnimations; a++) {
      const aiAnimation* animation = scene->mAnimations[a];
      // A rate of 0 means that the file gave none, and 25 ticks per second are assumed. A duration
      // of 50 ticks is then written as 2 seconds.
      const double rate = animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 25.0;
      // `channels` runs on over all animations of the model and is compared with the document's
      // total at the end.
      for (unsigned c = 0; c < animation->mNumChannels; c++, channels++) {
        const aiNodeAnim* channel = animation->mChannels[c];
        const std::string prefix =
            ALStringCleaner::cleanString(std::string(channel->mNodeName.C_Str()) + "Anim", false, true, true, true);
        // The animation element of this node: its name is the prefix and an identifier.
        const std::string element = "//animation[starts-with(@name,\"" + prefix + "\") and translate(substring-after(@name,\"" +
                                    prefix + "\"),\"0123456789\",\"\")=\"\"]";
        // A fatal check, because the checks after it say nothing when the element is missing or
        // there are several.
        ASSERT_EQ(xpath(document, "count(" + element + ")"), "1") << prefix;
        EXPECT_EQ(xpath(document, "count(" + element + "/keyframe)"), std::to_string(keyTimeUnion(channel))) << prefix;
        EXPECT_EQ(xpath(document, "string(" + element + "/@length)"),
                  KQ7::ConversionTools::formatFloatToString(animation->mDuration / rate))
            << prefix;
        // The time goes through float before the division, like the written key times, or the last
        // decimals could differ. It takes the last rotation key for the end of the channel, so a
        // model added here needs rotation keys that reach as far as its other keys.
        const double last = static_cast<float>(channel->mRotationKeys[channel->mNumRotationKeys - 1].mTime);
        EXPECT_EQ(xpath(document, "string(" + element + "/keyframe[last()]/@time)"),
                  KQ7::ConversionTools::formatFloatToString(last / rate))
            << prefix;
        EXPECT_EQ(xpath(document, "count(" + element + "/keyframe[1]/*)"), "3");
      }
    }
    // Every animation sits in an "animations" element of its own, under the node it moves.
    EXPECT_EQ(xpath(document, "count(//node/animations/animation)"), std::to_string(channels));
    EXPECT_EQ(xpath(document, "count(//animations)"), std::to_string(channels));
  }
}

TEST_F(ConvertTest, TheMorphCubesMeshFileHoldsItsPosesAndPoseAnimation) {
  LogCapture log;
  const fs::path out = dir_ / "morph";
  ASSERT_TRUE(convert("glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf", 0, out, "model"));
  EXPECT_TRUE(log.contains("Saving mesh with 3 morph poses\n")) << log.text();
  std::vector<fs::path> meshes;
  // The list is made before the converter adds its XML file to the same folder.
  for (const auto& entry : fs::directory_iterator(out / "meshes")) meshes.push_back(entry.path());
  ASSERT_EQ(meshes.size(), 1u);
  const std::string mesh = meshes[0].string();
  int status = -1;
  const std::string said = run("cd '" + out.string() + "' && OgreXMLConverter -q '" + mesh + "' '" + mesh + ".xml'", &status);
  ASSERT_EQ(status, 0) << said;
  const fs::path xml = mesh + ".xml";
  EXPECT_EQ(xpath(xml, "count(//poses/pose)"), "3");
  // The neutral pose is stored last, after the two shapes of the cube.
  EXPECT_EQ(xpath(xml, "string(//poses/pose[3]/@name)"), "NeutralPose0");
  EXPECT_EQ(xpath(xml, "count(/mesh/animations/animation)"), "1");
  EXPECT_EQ(xpath(xml, "string(/mesh/animations/animation/@name)"), "Morph_Square");
  // One track of pose type drives the mesh. If this fails, the whole animations element is
  // printed.
  EXPECT_EQ(xpath(xml, "count(/mesh/animations/animation/tracks/track[@type=\"pose\"])"), "1")
      << xpath(xml, "/mesh/animations");
}



// Follows the link from one end to the other: the skeleton file, the entities that name it, the
// mesh that refers to it, and at last OGRE's plugin loading it all.
TEST_F(ConvertTest, SkinnedModelsWriteTheirSkeletonFilesBesideTheMeshesThatNameThem) {
  struct Row {
    const char* model;
    int skeletons;
    const char* bones;  // empty: at least Assimp's count of distinct bones
    const char* animations;
    const char* shared;
  };
  // Counts are written as text because they are compared with what xmllint prints, and an empty
  // one skips its check.
  const Row rows[] = {{"glTF2/simple_skin/simple_skin.gltf", 1, "2", "1", "false"},
                      {"FBX/animation_with_skeleton.fbx", 1, "", "1", "false"},
                      {"X/BCN_Epileptic.X", 1, "", "", "true"}};
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.model);
    const fs::path out = dir_ / ("skin" + std::to_string(n++));
    ASSERT_TRUE(convert(row.model, 0, out, "model"));
    const fs::path document = out / "model.scene";
    std::vector<fs::path> skeletons;
    for (const auto& entry : fs::directory_iterator(out / "meshes"))
      if (entry.path().extension() == ".skeleton") skeletons.push_back(entry.path());
    // Fatal, since the first element is used right below.
    ASSERT_EQ(static_cast<int>(skeletons.size()), row.skeletons);
    // The file name without its extension is the name that entities carry in skeletonName.
    const std::string name = skeletons[0].stem().string();
    int status = -1;
    run("cd '" + out.string() + "' && OgreXMLConverter -q '" + skeletons[0].string() + "' '" + skeletons[0].string() + ".xml'",
        &status);
    ASSERT_EQ(status, 0);
    const fs::path xml = skeletons[0].string() + ".xml";
    if (*row.bones) EXPECT_EQ(xpath(xml, "count(/skeleton/bones/bone)"), row.bones);
    if (*row.animations) EXPECT_EQ(xpath(xml, "count(/skeleton/animations/animation)"), row.animations);
    EXPECT_NE(xpath(xml, "count(/skeleton/bones/bone)"), "0");
    // Every skinned entity names the skeleton; its mesh links the file OGRE finds it by.
    const std::string entities = xpath(document, "count(//entity[@skeletonName=\"" + name + "\"])");
    EXPECT_NE(entities, "0") << name;
    // The same count with the extra condition on sharedSkeleton must not be smaller, so all
    // entities of this skeleton have the expected value.
    EXPECT_EQ(xpath(document, "count(//entity[@skeletonName=\"" + name + "\" and @sharedSkeleton=\"" + row.shared + "\"])"),
              entities);
    if (std::string(row.shared) == "true") EXPECT_EQ(entities, "3");
    // string() takes the first match in document order, so the mesh link is checked on the first
    // of these entities.
    const std::string meshFile = xpath(document, "string(//entity[@skeletonName=\"" + name + "\"]/@meshFile)");
    const std::string mesh = (out / meshFile).string();
    run("cd '" + out.string() + "' && OgreXMLConverter -q '" + mesh + "' '" + mesh + ".xml'", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(xpath(mesh + ".xml", "string(/mesh/skeletonlink/@name)"), name + ".skeleton");

    // OGRE's own dotScene plugin loads the document with its skeletons, which animate.
    const std::string read = run(std::string("'") + KQ7_DOTSCENE_READER + "' '" + out.string() + "' model.scene", &status);
    ASSERT_EQ(status, 0) << read;
    EXPECT_NE(read.find("entities " + xpath(document, "count(//entity)") + "\n"), std::string::npos) << read;
    // Includes the bone count from the XML form, so a skeleton that loads with fewer or more bones
    // is not found.
    const std::string skinned = " skeleton " + name + ".skeleton bones " + xpath(xml, "count(/skeleton/bones/bone)") + " animations ";
    size_t found = 0;
    // Each search starts one character after the last match, which counts all places where the
    // text occurs.
    for (size_t at = read.find(skinned); at != std::string::npos; at = read.find(skinned, at + 1)) found++;
    EXPECT_EQ(std::to_string(found), entities) << read;
    found = 0;
    for (size_t at = read.find(" moves\n"); at != std::string::npos; at = read.find(" moves\n", at + 1)) found++;
    // One " moves" line for each skinned entity.
    EXPECT_EQ(std::to_string(found), entities) << read;
  }
}


TEST_F(ConvertTest, SkeletonsWrittenOnceAreNotWrittenAgain) {
  KQ7::ALSceneLoader loader((MODELS / "glTF2/simple_skin/simple_skin.gltf").string(), "General", 0, 1.0f);
  const aiScene* model = loader.readFile();
  ASSERT_TRUE(model);
  // As in document(), ALScene::convert is called without convertFile, so the folders are made
  // first.
  for (const char* folder : {"meshes", "materials", "textures"}) fs::create_directories(dir_ / folder);
  KQ7::ALScene scene(&loader, nullptr, "General", model, nullptr, "model", false);
  ASSERT_TRUE(scene.convert(dir_));
  ASSERT_EQ(scene.getSharedSkeletons().size(), 1u);
  const fs::path file = dir_ / "meshes" / (scene.getSharedSkeletons().begin()->first + ".skeleton");
  // With the file gone, a second writing would show by its return.
  ASSERT_TRUE(fs::remove(file));
  // The answer is still true: having nothing left to write is a success.
  EXPECT_TRUE(scene.exportAllSkeletons(dir_));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(ConvertTest, TheSiblingFilesOfAModelAddTheirTakesToItsSkeletonTheSameWayTwice) {
  const fs::path models = dir_ / "models";
  const fs::path outside = dir_ / "elsewhere";
  fs::create_directories(models);
  fs::create_directories(outside);
  const fs::path source = MODELS / "FBX/animation_with_skeleton.fbx";
  // Both files have the same content, so the same take arrives a second time and has to be told
  // apart by its file's name.
  for (const char* name : {"model.fbx", "run.fbx"}) fs::copy_file(source, models / name);
  fs::copy_file(source, outside / "far.fbx");
  // The link sits in the models folder but leads out of it, and the log check below expects it to
  // be left alone.
  fs::create_symlink(outside / "far.fbx", models / "link.fbx");
  std::ofstream(models / "model.blend") << "not read";
  std::ofstream(models / "notes.txt") << "not a model";
  // Counted from 0, byte 7 is the "m" of "model": after the attribute name "a" and a blank, an
  // equals sign was due. The log check below relies on this text, so changing it moves the
  // position.
  std::ofstream(models / "broken.dae") << "<not a model";
  KQ7::ALSceneLoader reader(source.string(), "General", 0, 1.0f);
  const aiScene* model = reader.readFile();
  ASSERT_TRUE(model && model->mNumAnimations == 1);
  // The expected name is the sibling's base name, a dash and the take's own name, cleaned in the
  // same way as names in the document.
  const std::string take = ALStringCleaner::cleanString("run-" + std::string(model->mAnimations[0]->mName.C_Str()), false,
                                                        true, true, true);
  std::vector<std::string> firstNames;
  // The second pass runs in the same process without resetting anything by hand, so names that
  // depended on what ran earlier would differ.
  for (int pass = 0; pass < 2; pass++) {
    SCOPED_TRACE(pass);
    const fs::path out = dir_ / ("merged" + std::to_string(pass));
    LogCapture log;
    // The flag 0x1000 asks for the animations of the files beside the model.
    ASSERT_TRUE(KQ7::ALSceneLoader((models / "model.fbx").string(), "General", 0x1000, 1.0f).convertFile(out, "model"));
    EXPECT_TRUE(log.contains("Skipping current imported file: model.fbx")) << log.text();
    EXPECT_TRUE(log.contains("Skipping related file with same base name: model.blend")) << log.text();
    EXPECT_TRUE(log.contains("Processing external animation file: run.fbx")) << log.text();
    EXPECT_FALSE(log.contains("Processing external animation file: link.fbx")) << log.text();
    EXPECT_FALSE(log.contains("Processing external animation file: notes.txt")) << log.text();
    EXPECT_TRUE(log.contains("Animation file refused: " + (models / "broken.dae").string() +
                             " : its XML attribute is malformed at byte 7"))
        << log.text();
    std::vector<fs::path> skeletons;
    for (const auto& entry : fs::directory_iterator(out / "meshes"))
      if (entry.path().extension() == ".skeleton") skeletons.push_back(entry.path());
    ASSERT_EQ(skeletons.size(), 1u);
    int status = -1;
    const std::string xml = skeletons[0].string() + ".xml";
    run("cd '" + out.string() + "' && OgreXMLConverter -q '" + skeletons[0].string() + "' '" + xml + "'", &status);
    ASSERT_EQ(status, 0);
    // The model's own take comes first, then the one from run.fbx. The unreadable sibling adds
    // nothing, and it does not make the conversion fail.
    EXPECT_EQ(xpath(xml, "count(/skeleton/animations/animation)"), "2");
    EXPECT_EQ(xpath(xml, "string(/skeleton/animations/animation[2]/@name)"), take);
    std::vector<std::string> names{skeletons[0].filename().string(), xpath(xml, "string(/skeleton/animations/animation[1]/@name)")};
    // The first pass sets the names the second is held to; its own comparison below is trivially
    // true.
    if (pass == 0) firstNames = names;
    EXPECT_EQ(names, firstNames);
  }
}

}  // namespace
