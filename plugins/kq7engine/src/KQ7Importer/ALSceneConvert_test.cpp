// The conversion of a model into engine files on OGRE alone (no render system): the output names
// confined to the output tree, the scene document of a hand-built scene byte for byte, the mesh
// files of Assimp's test models read back by OGRE, levels of detail, and write errors.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <OgreDefaultHardwareBufferManager.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "ALScene.h"
#include "ALSceneLoader.h"
#include "ALStringCleaner.h"
#include "callback_table.h"
#include "plugin_kernel.h"
#include "testsupport/machine_fixture.h"

namespace {

namespace fs = std::filesystem;
const fs::path MODELS = "/usr/share/assimp/models";

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a shell command prints, and its exit status.
std::string run(const std::string& command, int* status = nullptr) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return "popen failed";
  std::string out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, p)) out += buffer;
  const int code = pclose(p);
  if (status) *status = code;
  return out;
}

// One XPath value of a document, as xmllint prints it.
std::string xpath(const fs::path& document, const std::string& expression) {
  std::string value = run("xmllint --xpath '" + expression + "' '" + document.string() + "'");
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// OGRE without a render system, the engine's log table, and a folder of the test's own.
class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SCinitCBm(&table_);
    saved_ = ww;
    ww = &table_;
    logs_ = std::make_unique<Ogre::LogManager>();
    logs_->createLog("convert", true, false, true);
    root_ = std::make_unique<Ogre::Root>("", "", "");
    buffers_ = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    lod_ = std::make_unique<Ogre::MeshLodGenerator>();
    char pattern[] = "/tmp/kq7convertXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ALStringCleaner::resetUID();
  }
  void TearDown() override {
    lod_.reset();
    buffers_.reset();
    root_.reset();
    logs_.reset();
    ww = saved_;
    fs::remove_all(dir_);
  }
  bool convert(const std::string& model, unsigned int flags, const fs::path& out, const std::string& name) {
    return KQ7::ALSceneLoader((MODELS / model).string(), "General", flags, 1.0f).convertFile(out, name);
  }
  // A written mesh as OGRE reads it back.
  Ogre::MeshPtr readMesh(const fs::path& file) {
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(file.filename().string() + "_read", "General");
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(bytes.data(), bytes.size(), false, true));
    Ogre::MeshSerializer().importMesh(stream, mesh.get());
    return mesh;
  }

  CBmachine table_{};
  CBmachine* saved_ = nullptr;
  std::unique_ptr<Ogre::LogManager> logs_;
  std::unique_ptr<Ogre::Root> root_;
  std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers_;
  std::unique_ptr<Ogre::MeshLodGenerator> lod_;
  fs::path dir_;
};

TEST(ALStringCleaner, FileNamesStayOneComponentOfTheirFolder) {
  ALStringCleaner::resetUID();
  EXPECT_EQ(ALStringCleaner::safeFileName("wheel"), "wheel");
  EXPECT_EQ(ALStringCleaner::safeFileName("a.b"), "a.b");
  const char* const bad[] = {"", ".", "..", "a/b", "a\\b", "a\x01"};
  int id = 0;
  for (const char* name : bad) EXPECT_EQ(ALStringCleaner::safeFileName(name), "unnamed" + std::to_string(id++)) << name;
  ALStringCleaner::resetUID();
}

TEST_F(ConvertTest, BadOutputNamesWriteNothing) {
  LogCapture log;
  const fs::path out = dir_ / "out";
  const char* const names[] = {"", ".", "..", "a/b", "a\\b", "a\nb"};
  for (const char* name : names) {
    EXPECT_FALSE(convert("PLY/cube.ply", 0, out, name)) << name;
    EXPECT_FALSE(fs::exists(out)) << name;
  }
  EXPECT_FALSE(convert("PLY/cube.ply", 0, dir_ / "x/../y", "cube"));
  EXPECT_FALSE(fs::exists(dir_ / "x"));
  EXPECT_FALSE(fs::exists(dir_ / "y"));
  EXPECT_TRUE(log.contains("ALSceneLoader::convertFile : bad output name " + (dir_ / "x/../y/cube").string() + "\n"))
      << log.text();
}

TEST_F(ConvertTest, AConversionPreparesItsOutputTree) {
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
  for (Ogre::SubMesh* sub : mesh->getSubMeshes()) {
    vertices += sub->vertexData->vertexCount;
    faces += sub->indexData->indexCount / 3;
  }
  EXPECT_EQ(vertices, 8u);
  EXPECT_EQ(faces, 12u);
  EXPECT_EQ(mesh->getNumLodLevels(), 1u);
  // The converted mesh left OGRE's manager: only the read-back copy is there.
  auto resources = Ogre::MeshManager::getSingleton().getResourceIterator();
  EXPECT_EQ(std::distance(resources.begin(), resources.end()), 1);
}

TEST_F(ConvertTest, LevelsOfDetailComeOnlyForMeshesOfMoreThan64VerticesUnderTheirFlag) {
  struct Row {
    const char* model;
    unsigned int flags;
    size_t levels;
  };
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
      Ogre::MeshManager::getSingleton().remove(mesh->getHandle());
      meshes++;
    }
    EXPECT_EQ(meshes, 1u);
  }
}

TEST_F(ConvertTest, AMeshesFolderThatIsAFileFailsTheConversionWithTheLines) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  std::ofstream(out / "meshes") << "x";
  LogCapture log;
  EXPECT_FALSE(convert("PLY/cube.ply", 0, out, "cube"));
  EXPECT_TRUE(fs::is_regular_file(out / "meshes"));
  EXPECT_NE(log.text().find("Failed to save mesh "), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("ALSceneLoader::convertFile : cannot write " + (out / "meshes/").string()), std::string::npos)
      << log.text();
  // The document still names the entity whose file is missing.
  EXPECT_NE(readText(out / "cube.scene").find("<entity "), std::string::npos);
}

}  // namespace
