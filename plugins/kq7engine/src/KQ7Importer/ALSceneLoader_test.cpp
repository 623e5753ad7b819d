// The importer's front without a render system: the step word and the properties each flag sets,
// the scale, the path bytes Assimp is given, the structural check on hand-built scenes, and the
// read of every bad file of Assimp's test models.
#include "ALSceneLoader.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

#include "ALModelCheck.h"

namespace {

// The cube and the bad files are taken from Assimp's test models at this fixed place; the tests
// that use it depend on their being installed there.
const std::filesystem::path MODELS = "/usr/share/assimp/models";

// A folder of the test's own, removed with it.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the final name over the six X's, so this must be a writable array and not a
    // pointer to a literal. path_ takes a copy before the array goes out of scope.
    char pattern[] = "/tmp/kq7importerXXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
    return (path_ / name).string();
  }

 private:
  std::filesystem::path path_;
};

// Checks both results of applyImporterSettings: the returned word, and the properties left in the
// importer. No model is read, so the file names in the rows need not exist; only their extensions
// count.
TEST(ALSceneLoader, FlagsChooseTheStepWordAndTheProperties) {
  struct Row {
    unsigned int flags;
    const char* file;
    unsigned int steps;
  };
  // Each expected word is the base plus its additions. Flags 2 swap the flat-normal 0x20 for 0x50;
  // flags 4 bring 0x2, the vertex joining, along with 0x200000; 0x7FF0 holds none of the four step
  // flags and so equals flags 0. The last two rows prove that the extension's case does not
  // matter.
  const Row rows[] = {
      {0, "x.obj", 0x81F9A09 | 0x20},
      {1, "x.obj", 0x81F9A09 | 0x20 | 0x80},
      {2, "x.obj", 0x81F9A09 | 0x50},
      {4, "x.obj", 0x81F9A09 | 0x20 | 0x200000 | 0x2},
      {8, "x.obj", 0x81F9A09 | 0x20 | 0x400000},
      {15, "x.obj", 0x81F9A09 | 0x80 | 0x50 | 0x200000 | 0x2 | 0x400000},
      {0x7FF0, "x.obj", 0x81F9A09 | 0x20},
      {0, "x.PLY", 0x8139A09 | 0x20},
      {0, "dir.ply/x.Ply", 0x8139A09 | 0x20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.flags) + " " + row.file);
    KQ7::ALSceneLoader loader(row.file, "General", row.flags, 1.0f);
    EXPECT_EQ(loader.getFlags(), row.flags);
    // A new importer for each row, so no property set by an earlier row remains. The getters
    // return their second argument for a property that was not set, which makes -1 below mean
    // "left alone".
    Assimp::Importer importer;
    EXPECT_EQ(loader.applyImporterSettings(importer, !loader.isPly()), row.steps);
    EXPECT_EQ(importer.GetPropertyInteger("PP_SBP_REMOVE", -1), aiPrimitiveType_LINE);
    EXPECT_EQ(importer.GetPropertyInteger("IMPORT_IFC_SKIP_SPACE_REPRESENTATIONS", -1), 1);
    EXPECT_EQ(importer.GetPropertyInteger("IMPORT_FBX_PRESERVE_PIVOTS", -1), 0);
    EXPECT_EQ(importer.GetPropertyFloat("GLOBAL_SCALE_FACTOR", -1.0f), 1.0f);
    const bool split = row.flags & 1;
    EXPECT_EQ(importer.GetPropertyInteger("PP_SLM_TRIANGLE_LIMIT", -1), split ? 21845 : -1);
    EXPECT_EQ(importer.GetPropertyInteger("PP_SLM_VERTEX_LIMIT", -1), split ? 65535 : -1);
    const bool smooth = row.flags & 2;
    EXPECT_EQ(importer.GetPropertyFloat("PP_GSN_MAX_SMOOTHING_ANGLE", -1.0f), smooth ? 45.0f : -1.0f);
    EXPECT_EQ(importer.GetPropertyFloat("PP_CT_MAX_SMOOTHING_ANGLE", -1.0f), smooth ? 30.0f : -1.0f);
    // 6 is aiComponent_NORMALS (2) | aiComponent_TANGENTS_AND_BITANGENTS (4).
    EXPECT_EQ(importer.GetPropertyInteger("PP_RVC_FLAGS", -1), smooth ? 6 : -1);
  }
}

// The box of every vertex of the read scene's meshes.
aiAABB boundsOf(const aiScene* scene) {
  // Starts inside out, so that the first vertex replaces both corners. A scene without vertices
  // gives this inverted box back. Node transformations are not applied, so the box shows the
  // stored vertex positions alone.
  aiAABB box{aiVector3D(1e30f), aiVector3D(-1e30f)};
  for (unsigned int i = 0; i < scene->mNumMeshes; i++)
    for (unsigned int v = 0; v < scene->mMeshes[i]->mNumVertices; v++) {
      const aiVector3D& p = scene->mMeshes[i]->mVertices[v];
      box.mMin = aiVector3D(std::min(box.mMin.x, p.x), std::min(box.mMin.y, p.y), std::min(box.mMin.z, p.z));
      box.mMax = aiVector3D(std::max(box.mMax.x, p.x), std::max(box.mMax.y, p.y), std::max(box.mMax.z, p.z));
    }
  return box;
}

// Flags are 0 in both loaders, so the scale is the only difference between the reads. Two loaders
// are used and both stay alive, because the two scenes are compared side by side.
TEST(ALSceneLoader, ScaleTwoDoublesTheBoundsOfACube) {
  const std::string cube = (MODELS / "PLY/cube.ply").string();
  KQ7::ALSceneLoader unit(cube, "General", 0, 1.0f);
  KQ7::ALSceneLoader twice(cube, "General", 0, 2.0f);
  const aiScene* a = unit.readFile();
  const aiScene* b = twice.readFile();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const aiAABB small = boundsOf(a), large = boundsOf(b);
  EXPECT_EQ(small.mMax - small.mMin, aiVector3D(1, 1, 1));
  // Exact comparison works here: doubling a float changes only its exponent and rounds nothing.
  // Comparing the corners and not just the size also shows that the scaling is about the origin.
  EXPECT_EQ(large.mMin, small.mMin * 2.0f);
  EXPECT_EQ(large.mMax, small.mMax * 2.0f);
}

TEST(ALSceneLoader, AUtf8NameIsReadAsGivenAndAsItsLatin1Form) {
  TempFolder folder;
  // The accented letter is the two bytes C3 A9 in UTF-8 and the single byte E9 in Latin-1.
  const std::filesystem::path utf8 = folder.path() / "cub\xC3\xA9.ply";
  std::filesystem::copy_file(MODELS / "PLY/cube.ply", utf8);
  // No file of this name is created. The lone E9 before a dot is not valid UTF-8 either, so
  // assimpPath falls through to the conversion and arrives at the name of the file copied above.
  const std::string latin1 = (folder.path() / "cub\xE9.ply").string();
  for (const std::string& path : {utf8.string(), latin1}) {
    SCOPED_TRACE(path);
    KQ7::ALSceneLoader loader(path, "General", 0, 1.0f);
    EXPECT_EQ(loader.assimpPath(), utf8.string());
    const aiScene* scene = loader.readFile();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->mNumMeshes, 1u);
  }
  // A Latin-1 name that exists as it is stays as it is.
  const std::filesystem::path own = folder.path() / "caf\xE9.ply";
  // Now the Latin-1 name itself exists, and assimpPath asks for existence before it looks at the
  // encoding; the invalid UTF-8 is therefore no reason to convert.
  std::filesystem::copy_file(MODELS / "PLY/cube.ply", own);
  EXPECT_EQ(KQ7::ALSceneLoader(own.string(), "General", 0, 1.0f).assimpPath(), own.string());
  EXPECT_NE(KQ7::ALSceneLoader(own.string(), "General", 0, 1.0f).readFile(), nullptr);
}

TEST(ALSceneLoader, BadFilesOfTheTestModelsAreRefused) {
  TempFolder folder;
  // Three paths that are not regular files: a missing name and two folders. readFile turns them
  // away before Assimp is asked.
  std::vector<std::string> paths = {(folder.path() / "missing.obj").string(), folder.path().string(),
                                    (MODELS / "invalid").string()};
  for (const auto& entry : std::filesystem::directory_iterator(MODELS / "invalid")) {
    const std::string name = entry.path().filename().string();
    // malformed2.obj is a sound cube of five quads whose material is missing, which the reader
    // replaces: it is read like any other model.
    if (name == "OutOfMemory.off" || name == "readme.txt" || name == "malformed2.obj") continue;
    paths.push_back(entry.path().string());
  }
  // Three entries were there from the start, so this demands at least 12 files from the model
  // folder; without it a nearly empty folder would let the loop pass with little tested.
  ASSERT_GE(paths.size(), 15u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Flags 15 switch on all four step flags, so the refusal has to hold with the optional steps
    // requested too.
    KQ7::ALSceneLoader loader(path, "General", 15, 1.0f);
    EXPECT_EQ(loader.readFile(), nullptr);
    KQ7::ALSceneLoader converter(path, "General", 0, 1.0f);
    EXPECT_FALSE(converter.convertFile(folder.path() / "out", "x"));
    // convertFile creates its folders only after a successful read, so whichever check stopped it,
    // the output folder must not have appeared.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
  }
  // The loader is a temporary and is gone after this statement, so the pointer may only be
  // compared with null, not followed.
  const aiScene* cube = KQ7::ALSceneLoader((MODELS / "invalid/malformed2.obj").string(), "General", 15, 1.0f).readFile();
  EXPECT_NE(cube, nullptr);
}

// A scene of one triangle mesh under the root, which each case then spoils.
std::unique_ptr<aiScene> soundScene() {
  // The aiScene destructor frees the whole tree with delete and delete[], so everything hung into
  // it has to come from new or new[] with a matching count. The cases below that take a part out
  // must keep to the same rule.
  auto scene = std::make_unique<aiScene>();
  scene->mNumMaterials = 1;
  scene->mMaterials = new aiMaterial*[1]{new aiMaterial()};
  aiMesh* mesh = new aiMesh();
  mesh->mNumVertices = 3;
  mesh->mVertices = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->mNumFaces = 1;
  mesh->mFaces = new aiFace[1];
  mesh->mFaces[0].mNumIndices = 3;
  mesh->mFaces[0].mIndices = new unsigned int[3]{0, 1, 2};
  aiBone* bone = new aiBone();
  bone->mName = "b";
  bone->mNumWeights = 1;
  // Vertex 2 is the last of the three, so the weight is just within range and 3 is the first bad
  // value. The face indices, the mesh index 0 and the default material index 0 sit at their limits
  // in the same way.
  bone->mWeights = new aiVertexWeight[1]{{2, 1.0f}};
  mesh->mNumBones = 1;
  mesh->mBones = new aiBone*[1]{bone};
  scene->mNumMeshes = 1;
  scene->mMeshes = new aiMesh*[1]{mesh};
  scene->mRootNode = new aiNode("root");
  aiNode* child = new aiNode("child");
  child->mParent = scene->mRootNode;
  child->mNumMeshes = 1;
  child->mMeshes = new unsigned int[1]{0};
  scene->mRootNode->addChildren(1, &child);
  return scene;
}

// Every row breaks one thing in a new sound scene, so a refusal can be traced to that one fault.
// SCOPED_TRACE puts the fault's name into a failure message.
TEST(ALModelCheck, RefusesEveryBrokenStructure) {
  using Spoil = std::function<void(aiScene&)>;
  struct Row {
    const char* fault;
    Spoil spoil;
  };
  const Row rows[] = {
      {"face without index array",
       [](aiScene& s) {
         // Freed before the pointer is cleared, since the scene could no longer reach the array
         // afterwards. The count stays 3, and this mismatch between count and pointer is the fault
         // under test.
         delete[] s.mMeshes[0]->mFaces[0].mIndices;
         s.mMeshes[0]->mFaces[0].mIndices = nullptr;
       }},
      {"face without indices", [](aiScene& s) { s.mMeshes[0]->mFaces[0].mNumIndices = 0; }},
      {"index past the vertices", [](aiScene& s) { s.mMeshes[0]->mFaces[0].mIndices[2] = 3; }},
      {"weight past the vertices", [](aiScene& s) { s.mMeshes[0]->mBones[0]->mWeights[0].mVertexId = 3; }},
      {"node mesh index past the list", [](aiScene& s) { s.mRootNode->mChildren[0]->mMeshes[0] = 1; }},
      {"material index past the list", [](aiScene& s) { s.mMeshes[0]->mMaterialIndex = 1; }},
      {"vertices without positions",
       [](aiScene& s) {
         delete[] s.mMeshes[0]->mVertices;
         s.mMeshes[0]->mVertices = nullptr;
       }},
      {"null child",
       [](aiScene& s) {
         // The child count stays 1, so the array keeps one empty slot. Destroying the scene later
         // is harmless, as deleting a null pointer does nothing.
         delete s.mRootNode->mChildren[0];
         s.mRootNode->mChildren[0] = nullptr;
       }},
      {"null mesh",
       [](aiScene& s) {
         delete s.mMeshes[0];
         s.mMeshes[0] = nullptr;
       }},
      {"null bone",
       [](aiScene& s) {
         delete s.mMeshes[0]->mBones[0];
         s.mMeshes[0]->mBones[0] = nullptr;
       }},
      {"null channel",
       [](aiScene& s) {
         s.mNumAnimations = 1;
         s.mAnimations = new aiAnimation*[1]{new aiAnimation()};
         s.mAnimations[0]->mNumChannels = 1;
         s.mAnimations[0]->mChannels = new aiNodeAnim*[1]{nullptr};
       }},
      {"channel without rotation keys",
       [](aiScene& s) {
         s.mNumAnimations = 1;
         s.mAnimations = new aiAnimation*[1]{new aiAnimation()};
         s.mAnimations[0]->mNumChannels = 1;
         // A new channel has no keys of any kind. Position and scaling get one each, which leaves
         // the missing rotation keys as the only fault.
         aiNodeAnim* channel = new aiNodeAnim();
         channel->mNumPositionKeys = channel->mNumScalingKeys = 1;
         channel->mPositionKeys = new aiVectorKey[1];
         channel->mScalingKeys = new aiVectorKey[1];
         s.mAnimations[0]->mChannels = new aiNodeAnim*[1]{channel};
       }},
  };
  // The unspoiled scene has to pass first; otherwise the refusals below would prove nothing about
  // the single faults.
  EXPECT_TRUE(KQ7::ALModelCheck::isSound(soundScene().get()));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    std::unique_ptr<aiScene> scene = soundScene();
    row.spoil(*scene);
    EXPECT_FALSE(KQ7::ALModelCheck::isSound(scene.get()));
  }
  EXPECT_FALSE(KQ7::ALModelCheck::isSound(nullptr));
  // A point cloud without faces and a scene without root node hold nothing broken.
  std::unique_ptr<aiScene> cloud = soundScene();
  // Pointer and count are cleared together, unlike in the rows above, so the mesh is consistent
  // and merely has no faces.
  delete[] cloud->mMeshes[0]->mFaces;
  cloud->mMeshes[0]->mFaces = nullptr;
  cloud->mMeshes[0]->mNumFaces = 0;
  EXPECT_TRUE(KQ7::ALModelCheck::isSound(cloud.get()));
  aiScene empty;
  EXPECT_TRUE(KQ7::ALModelCheck::isSound(&empty));
}

TEST(ALModelCheck, TreesWithinTheDepthHangEachNodeOnceAndFitTheBudget) {
  std::unique_ptr<aiScene> scene = soundScene();
  std::string reason;
  // The root counts as the first level: root and child need a depth of 2, and a limit of 1 is
  // already too small.
  EXPECT_TRUE(KQ7::ALModelCheck::isTree(scene.get(), 2, reason));
  EXPECT_FALSE(KQ7::ALModelCheck::isTree(scene.get(), 1, reason));
  EXPECT_EQ(reason, "its nodes nest deeper than modelmaxdepth (1)");
  // 1 << 20 is 1048576 bytes, ample for a single triangle, while 100 bytes are not enough. The
  // reason must name the limit that was passed in.
  EXPECT_TRUE(KQ7::ALModelCheck::fitsIn(scene.get(), 1 << 20, reason));
  EXPECT_FALSE(KQ7::ALModelCheck::fitsIn(scene.get(), 100, reason));
  EXPECT_EQ(reason, "its reading would take more than modelmaxbytes (100 bytes)");
  // The child hung under itself too: the second place is cut, so that the scene frees it once.
  aiNode* child = scene->mRootNode->mChildren[0];
  // Makes the child its own child, a loop that a plain walk would follow without end and the
  // destructor would free more than once. The depth limit of 256 keeps the nesting message from
  // being the expected answer.
  child->addChildren(1, &child);
  EXPECT_FALSE(KQ7::ALModelCheck::isTree(scene.get(), 256, reason));
  EXPECT_EQ(reason, "a node of it hangs twice in its tree");
  // The cut empties the slot but keeps the count, so code that walks the tree after a refusal has
  // to expect a null child.
  ASSERT_EQ(child->mNumChildren, 1u);
  EXPECT_EQ(child->mChildren[0], nullptr);
}

// Run by its own test entry under an address-space limit (its header declares some 350 billion
// vertices, which Assimp's reader reserves before any check); skipped anywhere else.
TEST(ALSceneLoaderUnderMemoryLimit, AModelLargerThanMemoryIsRefused) {
  rlimit limit{};
  // The limit is read only after getrlimit has succeeded. An unlimited process, or one allowed
  // more than 8 billion bytes, skips the test.
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      static_cast<unsigned long long>(limit.rlim_cur) > 8000000000ull)
    GTEST_SKIP() << "runs under prlimit --as only";
  KQ7::ALSceneLoader loader((MODELS / "invalid/OutOfMemory.off").string(), "General", 15, 1.0f);
  // readFile has no catch of its own, so the failed reservation has to come back from the reader
  // as a null scene; an escaping exception would fail the test.
  EXPECT_EQ(loader.readFile(), nullptr);
}

}  // namespace
