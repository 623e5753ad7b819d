// Animations merged from the sibling files of a converted model into its skeletons (see
// ALScene.h); the conversion calls it under its merge flag before the skeletons are written.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <filesystem>

#include "ALLog.h"
#include "ALModelLimits.h"
#include "ALModelReader.h"
#include "ALScene.h"
#include "ALSceneLoader.h"
#include "ALSkeleton.h"
#include "ALStringCleaner.h"

namespace KQ7 {

namespace {

// Works on its own copy of the extension, lowered byte by byte, so ".FBX" passes as ".fbx". The
// dot belongs to the extension, and a file without one gives an empty string, which matches
// nothing. The cast to unsigned char is needed because std::tolower is undefined for negative
// values other than EOF.
bool isAnimationFile(std::string extension) {
  static const char* const extensions[] = {".fbx", ".dae", ".3ds", ".x", ".bvh", ".obj", ".glb", ".vrma", ".vrm", ".blend"};
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::find(std::begin(extensions), std::end(extensions), extension) != std::end(extensions);
}

// Whether `path`, links resolved, lies directly in `folder` (itself resolved).
bool staysIn(const std::filesystem::path& path, const std::filesystem::path& folder) {
  // With an error_code canonical() reports instead of throwing, and a path that cannot be resolved
  // counts as outside. A link to a sibling file passes; one to a file elsewhere, or in a
  // subfolder, does not, since only the immediate parent is compared.
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  return !error && real.parent_path() == folder;
}

}  // namespace

// Offers each accepted file to each shared skeleton and returns true if one of them gained an
// animation. The file is read again for each pair: 3 files and 2 skeletons mean 6 reads.
bool ALScene::mergeAnimationFromDirectory(const std::string& folder, bool skipCurrent) {
  namespace fs = std::filesystem;
  bool merged = false;
  try {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
      ALLog::detail("Animation directory not found: %s", folder.c_str());
      return false;
    }
    std::string currentFile, currentBase;
    // Without a loader both names stay empty and the skip tests below do nothing.
    if (skipCurrent && mLoader) {
      currentFile = mLoader->getFilePath().filename().string();
      currentBase = mLoader->getFilePath().stem().string();
      ALLog::detail("Current imported file: %s, base name: %s", currentFile.c_str(), currentBase.c_str());
    }
    const fs::path realFolder = fs::canonical(folder);
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    // Unnamed takes are named after the skeleton's animation count: the order is the file names'.
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    for (const fs::path& entry : entries) {
      if (!fs::is_regular_file(entry, error)) continue;
      const std::string name = entry.filename().string();
      if (skipCurrent && !currentFile.empty()) {
        if (name == currentFile) {
          ALLog::detail("Skipping current imported file: %s", name.c_str());
          continue;
        }
        // With "hero.fbx" imported, "hero.dae" and "hero.obj" are left out here, while
        // "hero_run.fbx" has another stem and goes on.
        if (entry.stem().string() == currentBase) {
          ALLog::detail("Skipping related file with same base name: %s", name.c_str());
          continue;
        }
      }
      if (!isAnimationFile(entry.extension().string()) || !staysIn(entry, realFolder)) continue;
      ALLog::detail("Processing external animation file: %s", name.c_str());
      // The flag is only raised, so a later skeleton that matches nothing does not undo an earlier
      // success.
      for (auto& record : mSharedSkeletons)
        if (mergeAnimationIntoSkeleton(record.second, entry.string())) merged = true;
    }
  } catch (const std::exception& error) {
    ALLog::failure("Error merging animations from directory: %s", error.what());
    return false;
  }
  return merged;
}

// Reads the file, pairs its channels with the skeleton's bones by name and adds one animation per
// take that matches. The importer owns the scene it reads, so the scene's nodes and animations
// last only as long as this call.
bool ALScene::mergeAnimationIntoSkeleton(SharedSkeletonInfo& record, const std::string& file) {
  if (!record.skeleton) {
    ALLog::failure("Invalid skeleton provided");
    return false;
  }
  Assimp::Importer importer;
  unsigned int steps = aiProcess_PopulateArmatureData;
  if (mLoader) steps |= mLoader->applyImporterSettings(importer, false);
  ALModelReader reader(importer, ALModelLimits::current(), {}, ALModelLimits::machineClosing);
  const aiScene* scene = reader.read(file, steps);
  // Only a refusal is reported with its reason; a file that failed in another way falls through to
  // the next test and is logged as having no animations.
  if (!scene && reader.refused()) {
    ALLog::detail("Animation file refused: %s : %s", file.c_str(), reader.reason().c_str());
    return false;
  }
  if (!scene || !scene->mAnimations || scene->mNumAnimations == 0) {
    ALLog::detail("No animations found in file: %s", file.c_str());
    return false;
  }
  // Breadth first, so the anchor is the mesh node nearest the root. It stays null in a file with
  // bones and no mesh, which the worker accepts as long as the skeleton already has bones.
  aiNode* anchor = nullptr;
  std::deque<aiNode*> queue{scene->mRootNode};
  while (!queue.empty() && !anchor) {
    aiNode* node = queue.front();
    queue.pop_front();
    if (!node) continue;
    if (node->mNumMeshes > 0) {
      anchor = node;
    } else {
      for (unsigned int c = 0; c < node->mNumChildren; c++) queue.push_back(node->mChildren[c]);
    }
  }
  std::vector<std::string> boneNames;
  for (const Ogre::Bone* bone : record.skeleton->getBones()) boneNames.push_back(bone->getName());
  ALSkeleton worker(this, record.skeleton, anchor);
  try {
    worker.build(scene);
  } catch (const std::exception& error) {
    ALLog::failure("Failed to make anim skeleton: %s", error.what());
    return false;
  }
  bool added = false;
  const std::string stem = std::filesystem::path(file).stem().generic_string();
  for (unsigned int a = 0; a < scene->mNumAnimations; a++) {
    aiAnimation* animation = scene->mAnimations[a];
    const std::string takeName = animation->mName.C_Str();
    if (animation->mNumChannels == 0) {
      ALLog::detail("Animation '%s' contains only FBX bones, skipping", takeName.c_str());
      continue;
    }
    std::vector<std::string> channels;
    for (unsigned int c = 0; c < animation->mNumChannels; c++) channels.push_back(animation->mChannels[c]->mNodeName.C_Str());
    const std::map<std::string, std::string> boneMap = ALStringCleaner::createBoneMap(channels, boneNames);
    if (boneMap.empty()) {
      ALLog::detail("No bone matches for animation '%s', skipping", takeName.c_str());
      continue;
    }
    std::string take = takeName;
    // The marker goes before the name is tested for emptiness, so a take named by the marker alone
    // counts as unnamed. For "walk.fbx" and a skeleton holding 2 animations, such a take gives
    // "walk-2" to cleanString.
    const size_t marker = take.find(ALSkeleton::TAKE_MARKER);
    if (marker != std::string::npos) take.erase(marker, std::char_traits<char>::length(ALSkeleton::TAKE_MARKER));
    if (take.empty()) take = std::to_string(record.skeleton->getNumAnimations());
    const std::string finalName = ALStringCleaner::cleanString(stem + "-" + take, false, true, true, true);
    // The first animation to take a name keeps it; a later duplicate is dropped and does not count
    // as added.
    if (record.skeleton->hasAnimation(finalName)) continue;
    worker.generateAnimation(animation, finalName, boneMap, scene);
    added = true;
  }
  return added;
}

}  // namespace KQ7
