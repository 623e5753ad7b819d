// The checked road from a model file to Assimp's post-processed scene (see ALModelReader.h).
#include "ALModelReader.h"

#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <assimp/scene.h>

#include <stdexcept>
#include <system_error>
#include <utility>

#include "ALModelCheck.h"
#include "ALModelFile.h"
#include "ALModelFormats.h"
#include "ALModelIOSystem.h"

namespace KQ7 {

namespace {

// Assimp asks between its reading and each of its steps; an exception thrown here ends the import
// with it as the error (Assimp's ReadFile and ApplyPostProcessing catch it and free the scene).
class ALModelProgress : public Assimp::ProgressHandler {
 public:
  explicit ALModelProgress(bool (*closing)()) : mClosing(closing) {}
  bool Update(float) override {
    if (mClosing && mClosing()) throw std::runtime_error("the machine is closing");
    return true;
  }

 private:
  bool (*mClosing)();
};

}  // namespace

ALModelReader::ALModelReader(Assimp::Importer& importer, const ALModelLimits& limits,
                             std::vector<std::filesystem::path> folders, bool (*closing)())
    : mImporter(importer), mLimits(limits), mFolders(std::move(folders)), mClosing(closing) {}

const aiScene* ALModelReader::refuse(std::string reason) {
  mImporter.FreeScene();
  mReason = std::move(reason);
  mRefused = true;
  return nullptr;
}

const aiScene* ALModelReader::fail() {
  mReason = mImporter.GetErrorString();
  if (mReason.empty()) mReason = "Assimp read no scene";
  mRefused = false;
  return nullptr;
}

const aiScene* ALModelReader::read(const std::string& given, unsigned int steps) {
  mReason.clear();
  mRefused = false;
  // The names Assimp builds for the files a model names start from the model's own.
  std::error_code error;
  const std::string path = std::filesystem::absolute(given, error).string();
  if (error) return refuse("its name is no path");
  if (mClosing && mClosing()) return refuse("the machine is closing");
  const ALModelFormat* format = ALModelFormats::forPath(path);
  if (!format) return refuse("its format is not one the importer reads");
  ALModelFormats::keepOnly(mImporter, *format);
  // The importer owns both handlers from here on.
  auto* files = new ALModelIOSystem(path, mFolders, mLimits, mClosing);
  mImporter.SetIOHandler(files);
  mImporter.SetProgressHandler(new ALModelProgress(mClosing));
  files->checkReferencesWith(format->references);

  std::string reason;
  const std::string* bytes = files->fetch(path, reason);
  if (!bytes) return refuse(reason);
  ALModelFile model(path, *bytes, mLimits, files->charged(), files);
  if (!format->check(model)) return refuse(model.reason().empty() ? "it breaks off where its check reads it" : model.reason());

  // Assimp's steps trust the structure a reader made (a face without indices aborts the
  // triangulation), so the raw scene is checked before any step runs.
  const aiScene* scene = mImporter.ReadFile(path, 0);
  if (!files->refusal().empty()) return refuse(files->refusal());
  if (files->closing()) return refuse("the machine is closing");
  if (!scene) return fail();
  if (!ALModelCheck::isTree(scene, mLimits.maxDepth, reason)) return refuse(reason);
  if (!ALModelCheck::isSound(scene)) return refuse("its structure is broken");
  // Assimp's step that drops unused materials fails on a scene without meshes, and leaks.
  if (scene->mNumMeshes == 0) return refuse("it holds no mesh");
  if (!ALModelCheck::fitsIn(scene, mLimits.maxBytes, reason)) return refuse(reason);
  scene = mImporter.ApplyPostProcessing(steps);
  if (files->closing()) return refuse("the machine is closing");
  return scene ? scene : fail();
}

}  // namespace KQ7
