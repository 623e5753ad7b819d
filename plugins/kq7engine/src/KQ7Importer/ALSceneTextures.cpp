// The imported scene's material script and texture files in a conversion (see ALScene.h): the
// script built block by block and written once, and the record of the texture files exported.
#include "ALScene.h"

#include <assimp/scene.h>

#include "ALMaterial.h"
#include "ALStringCleaner.h"
#include "partitions.h"
#include "plugin_files.h"
#include "plugin_kernel.h"

namespace KQ7 {

// Appends one name per material, in the scene's order, and gathers their text into one script. A
// colour list shorter than the materials counts as false for the rest. Without materials no file
// is written.
void ALScene::convertMaterials(const std::filesystem::path& outputDirectory, std::vector<bool> vertexColours,
                               std::vector<std::string>& names) {
  if (!mAiScene || mAiScene->mNumMaterials == 0) return;
  std::string script;
  for (unsigned int i = 0; i < mAiScene->mNumMaterials; i++) {
    ALMaterial worker(this, mAiScene->mMaterials[i], i < vertexColours.size() && vertexColours[i]);
    names.push_back(worker.convert(outputDirectory, script));
  }
  const std::string path =
      (outputDirectory / "materials" / (ALStringCleaner::safeFileName(mSceneName) + ".material")).generic_string();
  std::string error;
  if (!zelm::writeFileAtomically(path, script, error)) reportWriteFailure(path, error);
}

std::string ALScene::scriptTexturePath(const std::string& exported) {
  const auto* first = ww ? static_cast<const Packdir*>(ww->SCgetExtra("FirstPack")) : nullptr;
  return scriptTexturePath(exported, first ? first->path : "");
}

// Gives the path relative to the partition, or "textures/" and the bare file name when the file is
// not below it. With root "/w/pack", "/w/pack/img/a.png" becomes "img/a.png" and "/tmp/b.png"
// becomes "textures/b.png".
std::string ALScene::scriptTexturePath(const std::string& exported, const std::string& partitionRoot) {
  const std::filesystem::path file = std::filesystem::path(exported).lexically_normal();
  std::filesystem::path root = std::filesystem::path(partitionRoot).lexically_normal();
  // A trailing separator would leave an empty last component that matches nothing in the file's
  // path.
  if (!root.empty() && !root.has_filename()) root = root.parent_path();
  if (!root.empty() && root.is_absolute() && file.is_absolute()) {
    auto f = file.begin();
    bool below = true;
    // Compares whole components, so "/w/pack2" is not taken as below "/w/pack".
    for (auto r = root.begin(); r != root.end(); ++r, ++f)
      if (f == file.end() || *f != *r) {
        below = false;
        break;
      }
    if (below && f != file.end()) return file.lexically_relative(root).generic_string();
  }
  return "textures/" + file.filename().generic_string();
}

const std::string* ALScene::exportedTexture(const std::string& source) const {
  auto done = mExportedTextures.find(source);
  return done == mExportedTextures.end() ? nullptr : &done->second;
}

// emplace keeps the first destination if the source is recorded twice.
void ALScene::recordExportedTexture(const std::string& source, const std::string& destination) {
  mExportedTextures.emplace(source, destination);
}

// Numbers from the original name: with "skin.png" and "skin_1.png" taken, it returns "skin_2.png".
// The name is not reserved until takeTextureFileName is called with it.
std::string ALScene::freeTextureFileName(const std::string& name) const {
  const std::filesystem::path plain(name);
  std::string free = name;
  for (int n = 1; mTextureFileNames.count(free); n++)
    free = plain.stem().string() + "_" + std::to_string(n) + plain.extension().string();
  return free;
}

void ALScene::takeTextureFileName(const std::string& name) { mTextureFileNames.insert(name); }

}  // namespace KQ7
