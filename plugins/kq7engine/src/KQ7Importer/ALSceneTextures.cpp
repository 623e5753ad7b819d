// The imported scene's material script and texture files in a conversion (see ALScene.h): the
// script built block by block and written once, each source image exported once under a free name.
#include "ALScene.h"

#include <assimp/scene.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "ALMaterial.h"
#include "ALStringCleaner.h"
#include "partitions.h"
#include "plugin_files.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

bool readBytes(const std::string& path, std::string& bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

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

std::string ALScene::scriptTexturePath(const std::string& exported, const std::string& partitionRoot) {
  const std::filesystem::path file = std::filesystem::path(exported).lexically_normal();
  std::filesystem::path root = std::filesystem::path(partitionRoot).lexically_normal();
  if (!root.empty() && !root.has_filename()) root = root.parent_path();
  if (!root.empty() && root.is_absolute() && file.is_absolute()) {
    auto f = file.begin();
    bool below = true;
    for (auto r = root.begin(); r != root.end(); ++r, ++f)
      if (f == file.end() || *f != *r) {
        below = false;
        break;
      }
    if (below && f != file.end()) return file.lexically_relative(root).generic_string();
  }
  return "textures/" + file.filename().generic_string();
}

void ALScene::exportTexture(ALTextureData& texture, const std::filesystem::path& outputDirectory) {
  const std::string source = texture.mEmbedded ? "*embedded*" + texture.mEmbeddedRef : texture.mPath;
  auto done = mExportedTextures.find(source);
  if (done != mExportedTextures.end()) {
    texture.mPath = done->second;
    texture.mEmbedded = false;
    return;
  }
  std::string bytes;
  std::string name;
  if (texture.mEmbedded) {
    const aiTexture* image = ALMaterial::findEmbedded(mAiScene, texture.mEmbeddedRef);
    // Raw texels are not written: the unit is left out.
    if (!image || image->mHeight != 0 || !image->pcData) {
      texture.mPath.clear();
      texture.mEmbedded = false;
      return;
    }
    bytes.assign(reinterpret_cast<const char*>(image->pcData), image->mWidth);
    const std::string hint = image->achFormatHint;
    std::string stem = std::filesystem::path(image->mFilename.C_Str()).stem().string();
    if (stem.empty()) stem = "texture" + ALStringCleaner::getUID();
    name = stem + "." + (hint.empty() ? "jpg" : hint);
  } else {
    name = std::filesystem::path(texture.mPath).filename().string();
    if (!readBytes(texture.mPath, bytes)) {
      std::fprintf(stderr, "File already exist : %s\n", texture.mPath.c_str());
      reportWriteFailure((outputDirectory / "textures" / name).generic_string(), "cannot read " + texture.mPath);
      texture.mPath.clear();
      return;
    }
  }
  name = ALStringCleaner::safeFileName(ALStringCleaner::cleanString(name, false, true, true, true));
  const std::filesystem::path plain(name);
  for (int n = 1; mTextureFileNames.count(name); n++)
    name = plain.stem().string() + "_" + std::to_string(n) + plain.extension().string();
  mTextureFileNames.insert(name);
  const std::string destination = (outputDirectory / "textures" / name).generic_string();
  std::string error;
  if (!zelm::writeFileAtomically(destination, bytes, error)) {
    std::fprintf(stderr, "File already exist : %s\n", destination.c_str());
    reportWriteFailure(destination, error);
  }
  mExportedTextures.emplace(source, destination);
  texture.mPath = destination;
  texture.mEmbedded = false;
}

}  // namespace KQ7
