// The imported scene written as files: the scene document and its node walk (see ALScene.h). The
// conversion front calls convert once the output tree exists.
#include "ALScene.h"

#include <assimp/scene.h>
#include <tinyxml2.h>

#include <deque>
#include <set>
#include <utility>

#include "ALLog.h"
#include "ALNode.h"
#include "ALSceneLoader.h"
#include "ALStringCleaner.h"
#include "plugin_files.h"

namespace KQ7 {

namespace {

// A bit of the loader's flags; convert acts on it only when the walk has left at least one
// recorded skeleton.
constexpr unsigned int MERGE_DIRECTORY_ANIMATIONS = 0x1000;

// The argument's type picks the overload and so the text written: 0.25f gives "0.25" and 0 gives
// "0". A plain double such as 0.25 would be ambiguous and not compile.
void setColour(tinyxml2::XMLElement* element, float value) {
  for (const char* channel : {"r", "g", "b"}) element->SetAttribute(channel, value);
}

void setColour(tinyxml2::XMLElement* element, int value) {
  for (const char* channel : {"r", "g", "b"}) element->SetAttribute(channel, value);
}

}  // namespace

unsigned int ALScene::getFlags() const { return mLoader ? mLoader->getFlags() : 0; }

// Nothing is thrown and nothing stops: the flag stays set until convert reads it at its end, so
// later files are still written.
void ALScene::reportWriteFailure(const std::string& path, const std::string& reason) {
  ALLog::failure("ALSceneLoader::convertFile : cannot write %s : %s\n", path.c_str(), reason.c_str());
  mWriteFailed = true;
}

bool ALScene::convert(const std::filesystem::path& outputDirectory) {
  if (!mAiScene) return false;
  mWriteFailed = false;
  const std::string path = (outputDirectory / (mSceneName + ".scene")).generic_string();
  // Without a root node the answer is true and no scene file is written.
  if (!mAiScene->mRootNode) return true;
  // Entity processing is on, so characters such as & and < in node names are escaped when the
  // document is saved.
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  tinyxml2::XMLElement* scene = document.NewElement("scene");
  scene->SetAttribute("upAxis", "y");
  scene->SetAttribute("unitType", "meters");
  scene->SetAttribute("formatVersion", "1.0");
  scene->SetAttribute("minOgreVersion", "1.8");
  scene->SetAttribute("author", "Zelm_Assimp_Exporter");
  document.InsertEndChild(scene);
  tinyxml2::XMLElement* environment = document.NewElement("environnement");
  tinyxml2::XMLElement* ambient = document.NewElement("ColourAmbient");
  setColour(ambient, 0.25f);
  tinyxml2::XMLElement* background = document.NewElement("ColourBackground");
  setColour(background, 0);
  environment->InsertEndChild(ambient);
  environment->InsertEndChild(background);
  scene->InsertEndChild(environment);

  convertMaterials(outputDirectory, vertexColourMarks(), mMaterialNames);
  ALStringCleaner::resetUID();
  std::vector<aiCamera*> cameras(mAiScene->mCameras, mAiScene->mCameras + mAiScene->mNumCameras);
  std::vector<aiLight*> lights(mAiScene->mLights, mAiScene->mLights + mAiScene->mNumLights);
  // convertNodes and ALNode::convert both ask isBone, so the bones have to be marked before the
  // walk starts.
  markBones(cameras, lights);
  tinyxml2::XMLElement* nodes = document.NewElement("nodes");
  convertNodes(mAiScene->mRootNode, cameras, lights, outputDirectory, nodes);
  // Placed after the walk, which meets the skinned meshes, and before the export, so that merged
  // animations reach the skeleton files.
  if (!mSharedSkeletons.empty() && (getFlags() & MERGE_DIRECTORY_ANIMATIONS) && mLoader) {
    const std::filesystem::path folder = mLoader->getFilePath().parent_path();
    // A model given as a bare "car.fbx" has an empty parent path, and "." then names the current
    // folder.
    mergeAnimationFromDirectory(folder.empty() ? "." : folder.generic_string(), true);
  }
  exportAllSkeletons(outputDirectory);
  ALStringCleaner::resetUID();
  scene->InsertEndChild(nodes);

  // The document is saved to the temporary path and committed only after a complete save. The
  // branches exclude each other, so the first step that fails is the one reported.
  zelm::AtomicFile file(path);
  if (file.temporaryPath().empty()) {
    reportWriteFailure(path, file.error());
  } else if (document.SaveFile(file.temporaryPath().c_str(), false) != tinyxml2::XML_SUCCESS) {
    // A std::string must not be built from a null pointer, hence the fallback text.
    reportWriteFailure(path, document.ErrorStr() ? document.ErrorStr() : "write error");
  } else if (!file.commit()) {
    reportWriteFailure(path, file.error());
  }
  return !mWriteFailed;
}

// Unlike in loadNodes, the root is queued with its own element, so its children are written inside
// it and inherit its transformation, including the turn ALNode::convert may add.
void ALScene::convertNodes(aiNode* root, std::vector<aiCamera*> cameras, std::vector<aiLight*> lights,
                           const std::filesystem::path& outputDirectory, tinyxml2::XMLElement* nodes) {
  tinyxml2::XMLElement* rootElement = ALNode(root, mParentNode, this, cameras, lights, nodes).convert(outputDirectory);
  // A root that gives no element ends the walk, and "nodes" stays empty.
  if (!rootElement) return;
  std::deque<std::pair<aiNode*, tinyxml2::XMLElement*>> queue{{root, rootElement}};
  while (!queue.empty()) {
    const auto [node, element] = queue.front();
    queue.pop_front();
    if (isBone(node) && !haveMeshInHierarchy(node)) continue;
    for (unsigned int i = 0; i < node->mNumChildren; i++) {
      aiNode* child = node->mChildren[i];
      if (isBone(child) && !haveMeshInHierarchy(child)) continue;
      // The live parent is null because the child's place is given by `element`, its parent's
      // element in the document.
      tinyxml2::XMLElement* childElement = ALNode(child, nullptr, this, cameras, lights, element).convert(outputDirectory);
      if (childElement) queue.emplace_back(child, childElement);
    }
  }
}

}  // namespace KQ7
