// The model importer's front (KQ7::ALSceneLoader): the Assimp importer, its settings from the
// caller's flag word, the checked read of one model file, and the live load or the conversion of
// it. A scene native makes one per call, calls loadFile or convertFile once and destroys it.
#pragma once

#include <assimp/Importer.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "ALScene.h"

namespace KQ7 {

class SMaterial;
class SNode;
class SScene;

class ALSceneLoader {
 public:
  // Bits of the flag word that choose post-processing steps; the others are read by the writers.
  enum Flag : unsigned int {
    SPLIT_LARGE_MESHES = 1,
    GEN_SMOOTH_NORMALS = 2,
    OPTIMIZE_MESHES = 4,
    OPTIMIZE_SCENEGRAPH = 8,
  };

  // Live load into `scene`.
  ALSceneLoader(SScene* scene, std::string filePath, std::string resourceGroup, unsigned int flags, float scale);
  // Conversion into files.
  ALSceneLoader(std::string filePath, std::string resourceGroup, unsigned int flags, float scale);
  ALSceneLoader(const ALSceneLoader&) = delete;
  ALSceneLoader& operator=(const ALSceneLoader&) = delete;

  // The model's nodes, lights and meshes under `parent` (the scene's root when null), appended to
  // `nodes` in creation order. No exception leaves it: after one, true when some node was made.
  bool loadFile(const std::string& sceneName, SNode* parent, std::vector<SNode*>& nodes,
                std::vector<SMaterial*>& materials);
  // Writes the model as a scene document named `sceneName` with its meshes into the output tree;
  // false, with nothing written, for a bad name or a model that cannot be read, and false when a
  // file could not be written.
  bool convertFile(std::filesystem::path outputDirectory, const std::string& sceneName);
  std::filesystem::path getFilePath() const { return mFilePath; }
  unsigned int getFlags() const { return mFlags; }
  unsigned int getPostProcessSteps() const { return mPostProcessSteps; }
  float getScale() const { return mScale; }

  // Sets the importer's properties; the step word for the read (`notPly` false for ".ply" files).
  unsigned int applyImporterSettings(Assimp::Importer& importer, bool notPly);
  // The output directory with its "textures", "meshes" and "materials" folders.
  void createDirectory(const std::filesystem::path& directory);
  // The model read raw, checked, then post-processed; null when any of it fails, with the reason
  // in refusal() when our checks refused the file (Assimp's own failures are logged as details).
  const aiScene* readFile();
  const std::string& refusal() const { return mRefusal; }
  // Folders besides the model's own from which the reader may open what the model names.
  void setReferenceFolders(std::vector<std::filesystem::path> folders) { mReferenceFolders = std::move(folders); }
  // A scene name that names one file in the output directory.
  static bool isSafeSceneName(const std::string& name);
  // An output directory without a ".." component.
  static bool isConfinedDirectory(const std::filesystem::path& directory);
  // Whether the model file's extension is ".ply" in any letter case.
  bool isPly() const;
  // The file name handed to Assimp: the bytes as given, or their UTF-8 form when only that exists.
  std::string assimpPath() const;

 private:
  static unsigned int stepsOf(unsigned int flags);

  Assimp::Importer mImporter;
  ALScene mImportedScene;
  SScene* mTargetScene = nullptr;
  std::string mFilePath;
  std::string mResourceGroup;
  float mScale;
  unsigned int mFlags;
  unsigned int mPostProcessSteps;
  std::vector<std::filesystem::path> mReferenceFolders;
  std::string mRefusal;
};

}  // namespace KQ7
