// The imported model as every importer worker sees it (KQ7::ALScene): the Assimp scene, the
// caller's context and the tables the workers share. The loader builds one per import and asks it
// to load the model into a live scene; the node, mesh and material workers read it.
#pragma once

#include "KQ7Prerequisites.h"

#include <assimp/matrix4x4.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct aiCamera;
struct aiLight;
struct aiNode;
struct aiScene;

namespace tinyxml2 {
class XMLElement;
}

namespace KQ7 {

class ALSceneLoader;
struct ALTextureData;
class SMaterial;
class SNode;
class SScene;

class ALScene {
 public:
  // One skeleton made for the imported model, removed from OGRE's manager with the scene.
  struct SharedSkeletonInfo {
    Ogre::SkeletonPtr skeleton;
    std::string name;
    std::set<std::string> bones;
    bool animationsProcessed = false;
    aiNode* node = nullptr;
  };

  ALScene() = default;
  ALScene(ALSceneLoader* loader, SScene* scene, std::string resourceGroup, const aiScene* aiScene,
          SNode* parentNode, const std::string& sceneName, bool loaderMode);
  ALScene(const ALScene&) = default;
  ALScene& operator=(const ALScene&) = default;
  ~ALScene();
  // Takes a skeleton out of OGRE's manager with its bones and animations, also one never loaded.
  static void releaseSkeleton(const Ogre::SkeletonPtr& skeleton);

  // Creates the model's objects in the target scene, appending them to the lists in creation
  // order; false only when there is no Assimp scene.
  bool load(std::vector<SNode*>& nodes, std::vector<SMaterial*>& materials);
  // Breadth-first over the node tree: each node that becomes an object takes its children, but the
  // root, whose children hang beside its object.
  bool loadNodes(aiNode* root, std::vector<aiCamera*> cameras, std::vector<aiLight*> lights,
                 std::vector<SNode*>& nodes);

  // Writes the scene document and the mesh files into the output tree; false when a file could not
  // be written (the others are written all the same).
  bool convert(const std::filesystem::path& outputDirectory);
  // Breadth-first over the node tree, each exported node's element under its parent's.
  void convertNodes(aiNode* root, std::vector<aiCamera*> cameras, std::vector<aiLight*> lights,
                    const std::filesystem::path& outputDirectory, tinyxml2::XMLElement* nodes);
  // The material script of every Assimp material, written once; the names appended to `names`.
  void convertMaterials(const std::filesystem::path& outputDirectory, std::vector<bool> vertexColours,
                        std::vector<std::string>& names);
  // The textures a conversion exported: the file a source went to (null when not yet), and the
  // file names of the "textures" folder, a taken one made free with "_1", "_2"...
  const std::string* exportedTexture(const std::string& source) const;
  void recordExportedTexture(const std::string& source, const std::string& destination);
  std::string freeTextureFileName(const std::string& name) const;
  void takeTextureFileName(const std::string& name);
  // How the material script names an exported texture: relative to the first partition's root
  // when the file lies below it, else "textures/" and its name, relative to the output folder.
  static std::string scriptTexturePath(const std::string& exported);
  static std::string scriptTexturePath(const std::string& exported, const std::string& partitionRoot);
  // Logs a file that could not be written; the conversion then answers false.
  void reportWriteFailure(const std::string& path, const std::string& reason);
  unsigned int getFlags() const;

  // Per Assimp material, whether a mesh with vertex colours uses it.
  std::vector<bool> vertexColourMarks() const;
  // The engine material of every Assimp material, appended in the model's order; one the scene
  // refuses to create is left out.
  void loadMaterials(std::vector<bool> vertexColours, std::vector<SMaterial*>& materials);

  SScene* getSScene() const { return mSScene; }
  const aiScene* getAiScene() const { return mAiScene; }
  bool IsLoaderModeEnable() const { return mLoaderMode; }
  std::string getRessourceGroup() const { return mRessourceGroup; }
  std::string getRessourcePath() const { return mRessourcePath; }
  std::string getSceneName() const { return mSceneName; }
  std::vector<std::string> getMaterialNames() const { return mMaterialNames; }

  // The node's transformation relative to `ancestor` (the root node when null), whose own
  // transformation is left out.
  aiMatrix4x4 getFullTransform(const aiNode* node, const aiNode* ancestor = nullptr) const;
  // By normal form: the node's normalised name is that of a bone name.
  bool isBone(const aiNode* node) const;
  bool haveMeshInHierarchy(const aiNode* node) const;
  bool isSceneDependent(const aiNode* node) const;

  // Shared skeletons (ALSceneSkeletons.cpp). Marks the bone hierarchy holding `node`.
  void setBones(aiNode* node);
  // setBones for the node of every bone of every mesh, lights and cameras left the objects they are.
  void markBones(const std::vector<aiCamera*>& cameras, const std::vector<aiLight*>& lights);
  void collectBoneHierarchy(aiNode* node, std::set<std::string>& bones) const;
  std::set<std::string> collectBonesForNode(aiNode* node) const;
  std::string findRootBone(const std::set<std::string>& bones) const;
  bool areBoneSetsCompatible(const std::set<std::string>& a, const std::set<std::string>& b) const;
  // The skeleton the mesh node's bones belong to, made when no recorded one fits: shared when
  // another skinned node has the same root bone, else named after the mesh; empty without bones.
  Ogre::SkeletonPtr getOrCreateSharedSkeleton(aiNode* node, std::string meshName);
  // Bones, hierarchy and the imported file's animations of a recorded skeleton, once.
  void processAnimationsForSkeleton(Ogre::SkeletonPtr skeleton, aiNode* node);
  // In a conversion, the animations of the other model files of `folder` (in byte order of their
  // names, links out of the folder left alone) join every recorded skeleton; true when one did.
  bool mergeAnimationFromDirectory(const std::string& folder, bool skipCurrent);
  bool mergeAnimationIntoSkeleton(SharedSkeletonInfo& record, const std::string& file);
  // Writes every recorded skeleton to "meshes/<name>.skeleton" under `outputDirectory`, each file
  // once; false when one could not be written.
  bool exportAllSkeletons(const std::filesystem::path& outputDirectory);
  const std::map<std::string, SharedSkeletonInfo>& getSharedSkeletons() const { return mSharedSkeletons; }

  // One engine texture per source image: the first name recorded for a path stays.
  bool addTextureRef(std::string textureName, std::string sourcePath);
  std::string getTextureRef(const std::string& sourcePath) const;

  // `name` when no node of the target scene bears it (followed by the scene's node count when
  // `withNodeCount`, as the scene's unique names are), else the first of `base` followed by the
  // next identifiers that is free: a model imported twice into one scene makes a second copy.
  std::string freeNodeName(std::string name, const std::string& base, bool withNodeCount) const;
  // The same for a node animation, whose OGRE animation is named in the whole scene.
  std::string freeAnimationName(std::string name, const std::string& base) const;

 private:
  std::map<std::string, SharedSkeletonInfo> mSharedSkeletons;
  const aiScene* mAiScene = nullptr;
  ALSceneLoader* mLoader = nullptr;
  SScene* mSScene = nullptr;
  bool mLoaderMode = false;
  std::string mRessourceGroup;
  std::string mRessourcePath;
  std::string mSceneName;
  std::vector<std::string> mMaterialNames;
  std::set<std::string> mBoneNames;
  std::set<std::string> mNormalBoneNames;
  std::set<std::string> mExportedSkeletons;
  SNode* mParentNode = nullptr;
  std::unordered_map<std::string, std::string> mTextureRefs;
  bool mWriteFailed = false;
  std::map<std::string, std::string> mExportedTextures;
  std::set<std::string> mTextureFileNames;
};

}  // namespace KQ7
