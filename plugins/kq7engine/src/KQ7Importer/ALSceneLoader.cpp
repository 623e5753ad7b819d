// The importer's front: settings, the checked read, the live load and the conversion's start
// (see ALSceneLoader.h).
#include "ALSceneLoader.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <OgreHardwareBufferManager.h>

#include <exception>
#include <locale>
#include <system_error>
#include <utility>

#include "ALLog.h"
#include "ALModelLimits.h"
#include "ALModelReader.h"
#include "ALStringCleaner.h"

namespace KQ7 {

namespace {

// One caller flag and the Assimp bits it adds. A row may carry more than one bit: the smoothing
// row holds 0x40 | 0x10 = 0x50.
struct StepRow {
  unsigned int flag;
  unsigned int steps;
};
// A flag without a row adds no step, so the writers' bits can travel in the same word. Smoothing
// needs RemoveComponent beside it because Assimp's normal generation leaves a mesh alone that
// already has normals; the file's own must be stripped first.
const StepRow FLAG_STEPS[] = {
    {ALSceneLoader::SPLIT_LARGE_MESHES, aiProcess_SplitLargeMeshes},
    {ALSceneLoader::GEN_SMOOTH_NORMALS, aiProcess_GenSmoothNormals | aiProcess_RemoveComponent},
    {ALSceneLoader::OPTIMIZE_MESHES, aiProcess_OptimizeMeshes},
    {ALSceneLoader::OPTIMIZE_SCENEGRAPH, aiProcess_OptimizeGraph},
};

// Every read asks for these; PLY files without the two texture-coordinate steps.
constexpr unsigned int PLY_STEPS = aiProcess_CalcTangentSpace | aiProcess_Triangulate | aiProcess_LimitBoneWeights |
                                   aiProcess_ImproveCacheLocality | aiProcess_RemoveRedundantMaterials |
                                   aiProcess_SortByPType | aiProcess_FindDegenerates | aiProcess_FindInvalidData |
                                   aiProcess_FindInstances | aiProcess_GlobalScale;
// The two texture-coordinate bits are the whole difference between the words: 0x8139A09 + 0x40000
// + 0x80000 = 0x81F9A09.
constexpr unsigned int BASE_STEPS = PLY_STEPS | aiProcess_GenUVCoords | aiProcess_TransformUVCoords;
// Stops the build when the installed Assimp numbers these steps so that the totals change. The
// step word test spells out the same two numbers.
static_assert(BASE_STEPS == 0x81F9A09 && PLY_STEPS == 0x8139A09, "Assimp's step numbering");

constexpr unsigned int SMOOTHING_STEPS = aiProcess_GenSmoothNormals | aiProcess_RemoveComponent;

}  // namespace

// The step word is derived once, from the argument; applyImporterSettings later reads
// mPostProcessSteps and not the flags.
ALSceneLoader::ALSceneLoader(SScene* scene, std::string filePath, std::string resourceGroup, unsigned int flags,
                             float scale)
    : mTargetScene(scene),
      mFilePath(std::move(filePath)),
      mResourceGroup(std::move(resourceGroup)),
      mScale(scale),
      mFlags(flags),
      mPostProcessSteps(stepsOf(flags)) {}

// The null target scene makes loadFile fail at once, while convertFile hands it on to ALScene as
// it is.
ALSceneLoader::ALSceneLoader(std::string filePath, std::string resourceGroup, unsigned int flags, float scale)
    : ALSceneLoader(nullptr, std::move(filePath), std::move(resourceGroup), flags, scale) {}

// Assimp does not accept flat (0x20) and smooth (0x40) normal generation together, so the flat
// step is the starting value only while the smoothing flag is off. Flags 0 give 0x20, flags 2 give
// 0x50, and flags 5 give 0x20 | 0x80 | 0x200000 = 0x2000A0.
unsigned int ALSceneLoader::stepsOf(unsigned int flags) {
  unsigned int steps = (flags & GEN_SMOOTH_NORMALS) ? 0u : static_cast<unsigned int>(aiProcess_GenNormals);
  for (const StepRow& row : FLAG_STEPS)
    if (flags & row.flag) steps |= row.steps;
  return steps;
}

// The returned word is wider than mPostProcessSteps, which stays unchanged: the vertex joining and
// the base steps are added to the local copy only, so getPostProcessSteps does not show them.
unsigned int ALSceneLoader::applyImporterSettings(Assimp::Importer& importer, bool notPly) {
  // Acts through SortByPType, which both base words contain: it splits mixed meshes by primitive
  // type and then drops the line meshes. Point meshes stay.
  importer.SetPropertyInteger("PP_SBP_REMOVE", aiPrimitiveType_LINE);
  importer.SetPropertyInteger("IMPORT_IFC_SKIP_SPACE_REPRESENTATIONS", 1);
  importer.SetPropertyInteger("IMPORT_FBX_PRESERVE_PIVOTS", 0);
  if (mPostProcessSteps & aiProcess_SplitLargeMeshes) {
    // 21845 triangles have at most 3 * 21845 = 65535 corners, which equals the vertex limit below,
    // so the indices of a split mesh run from 0 to 65534 and fit into 16 bits.
    importer.SetPropertyInteger("PP_SLM_TRIANGLE_LIMIT", 21845);
    importer.SetPropertyInteger("PP_SLM_VERTEX_LIMIT", 0xFFFF);
  }
  unsigned int steps = mPostProcessSteps;
  if (steps & aiProcess_OptimizeMeshes) steps |= aiProcess_JoinIdenticalVertices;
  // Compares against the full mask because a plain "and" would also be true with one of the two
  // bits. PP_RVC_FLAGS names what RemoveComponent strips, so normals and tangents are computed
  // anew under the two angle limits.
  if ((steps & SMOOTHING_STEPS) == SMOOTHING_STEPS) {
    importer.SetPropertyFloat("PP_GSN_MAX_SMOOTHING_ANGLE", 45.0f);
    importer.SetPropertyFloat("PP_CT_MAX_SMOOTHING_ANGLE", 30.0f);
    importer.SetPropertyInteger("PP_RVC_FLAGS", aiComponent_NORMALS | aiComponent_TANGENTS_AND_BITANGENTS);
  }
  // Has an effect only through the GlobalScale step, so that step has to stay in both base words.
  importer.SetPropertyFloat("GLOBAL_SCALE_FACTOR", mScale);
  return steps | (notPly ? BASE_STEPS : PLY_STEPS);
}

// Looks at the last path component only: "dir.ply/x.obj" is no PLY file, and a file called just
// ".ply" has an empty extension.
bool ALSceneLoader::isPly() const {
  std::string extension = std::filesystem::path(mFilePath).extension().string();
  const std::locale locale;
  for (char& c : extension) c = std::tolower(c, locale);
  return extension == ".ply";
}

std::string ALSceneLoader::assimpPath() const {
  std::error_code error;
  // The error-code form answers false instead of throwing when the path cannot be examined. A
  // UTF-8 name that does not exist also comes back unchanged and then fails in readFile.
  if (std::filesystem::exists(mFilePath, error) || ALStringCleaner::isUtf8(mFilePath)) return mFilePath;
  return ALStringCleaner::to_utf8(mFilePath);
}

const aiScene* ALSceneLoader::readFile() {
  // Cleared first, so that after a null result a non-empty refusal() belongs to this read and not
  // to an earlier one.
  mRefusal.clear();
  const unsigned int steps = applyImporterSettings(mImporter, !isPly());
  // Assimp opens a directory as if it were a file and reads what it never filled.
  const std::string path = assimpPath();
  std::error_code error;
  // A missing name, a folder and a failed query all end here, with mRefusal left empty. The log
  // shows the name as the caller gave it, not the converted one.
  if (!std::filesystem::is_regular_file(path, error)) {
    ALLog::detail("ALSceneLoader : %s : no such file\n", mFilePath.c_str());
    return nullptr;
  }
  ALModelReader reader(mImporter, ALModelLimits::current(), mReferenceFolders, ALModelLimits::machineClosing);
  const aiScene* scene = reader.read(std::filesystem::absolute(path).string(), steps);
  if (scene) return scene;
  if (reader.refused()) {
    mRefusal = reader.reason();
  } else {
    ALLog::detail("ALSceneLoader : %s : %s\n", mFilePath.c_str(), reader.reason().c_str());
  }
  return nullptr;
}

bool ALSceneLoader::loadFile(const std::string& sceneName, SNode* parent, std::vector<SNode*>& nodes,
                             std::vector<SMaterial*>& materials) {
  // The caller's vector may already hold nodes, so what was made before an exception is measured
  // against this count: 3 before and 5 at the throw give true, 3 and 3 give false.
  const size_t before = nodes.size();
  try {
    if (!mTargetScene) {
      ALLog::failure("ALSceneLoader::loadFile : %s : no target scene\n", mFilePath.c_str());
      return false;
    }
    const aiScene* scene = readFile();
    if (!scene) return false;
    mImportedScene = ALScene(this, mTargetScene, mResourceGroup, scene, parent, sceneName, true);
    mImportedScene.load(nodes, materials);
    ALStringCleaner::resetUID();
    return true;
  } catch (const std::exception& error) {
    ALLog::failure("ALSceneLoader::loadFile : %s : %s\n", mFilePath.c_str(), error.what());
  }
  // Reached only after an exception; the UID is reset here just as on the successful path.
  ALStringCleaner::resetUID();
  return nodes.size() > before;
}

void ALSceneLoader::createDirectory(const std::filesystem::path& directory) {
  const std::filesystem::file_status status = std::filesystem::status(directory);
  if (status.type() == std::filesystem::file_type::not_found || status.type() == std::filesystem::file_type::none)
    std::filesystem::create_directories(directory);
  // A folder already there, or something else of that name, is left as it is: the writers report
  // what they cannot write into it.
  for (const char* folder : {"textures", "meshes", "materials"}) {
    // A failed query counts as absent. create_directory is called without an error code and throws
    // when it fails, which convertFile catches and logs.
    std::error_code error;
    if (!std::filesystem::exists(directory / folder, error)) std::filesystem::create_directory(directory / folder);
  }
}

bool ALSceneLoader::isSafeSceneName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 there, below 0x20, and
  // accented names would be refused. As unsigned it is 195 and passes.
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

bool ALSceneLoader::isConfinedDirectory(const std::filesystem::path& directory) {
  // Compares whole components, so "out/../x" is refused while a folder named "a..b" passes.
  for (const std::filesystem::path& component : directory)
    if (component == "..") return false;
  return true;
}

bool ALSceneLoader::convertFile(std::filesystem::path outputDirectory, const std::string& sceneName) {
  // The names are judged before the model is read, and the folders are created only after a
  // successful read, so a refusal or an unreadable model leaves the output tree untouched.
  if (!isSafeSceneName(sceneName) || !isConfinedDirectory(outputDirectory)) {
    ALLog::failure("ALSceneLoader::convertFile : bad output name %s\n", (outputDirectory / sceneName).string().c_str());
    return false;
  }
  // Meshes are built in the render system's buffers, which come with the first 3D window.
  if (!Ogre::HardwareBufferManager::getSingletonPtr()) {
    ALLog::failure("ALSceneLoader::convertFile : no render system yet, %s not converted\n", mFilePath.c_str());
    return false;
  }
  bool written = false;
  try {
    const aiScene* scene = readFile();
    if (!scene) return false;
    createDirectory(outputDirectory);
    mImportedScene = ALScene(this, mTargetScene, mResourceGroup, scene, nullptr, sceneName, false);
    // The result is kept and joined with the skeleton export, which stands on the left of the &&
    // so that it runs even when this call returns false.
    written = mImportedScene.convert(outputDirectory);
    // Writes only the skeletons the conversion could not write.
    written = mImportedScene.exportAllSkeletons(outputDirectory) && written;
  } catch (const std::exception& error) {
    ALLog::failure("ALSceneLoader::convertFile : %s : %s\n", mFilePath.c_str(), error.what());
  }
  ALStringCleaner::resetUID();
  return written;
}

}  // namespace KQ7
