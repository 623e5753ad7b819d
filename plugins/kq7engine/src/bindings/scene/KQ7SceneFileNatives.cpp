// The model file natives of "KQ7Scene.pkg": a foreign model loaded live into a scene, with objects
// for the nodes, bones and animations it made, and a model converted into engine files under the
// first writable partition (see KQ7SceneNatives.h).
#include <OgreEntity.h>
#include <OgreResourceGroupManager.h>
#include <OgreSkeletonInstance.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ALSceneLoader.h"
#include "ALStringCleaner.h"
#include "KQ7Anim.h"
#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7EnginePaths.h"
#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "KQ7SceneNatives.h"
#include "KQ7Skeleton.h"

namespace KQ7 {

namespace {

namespace fs = std::filesystem;

// The texts of one load native.
struct LoadTexts {
  const char* notValid;
  const char* refused;
  const char* nothing;
  const char* exception;
};

const LoadTexts LOAD_FILE = {"KQ7SceneLoadFile : File not valid: %s\n", "KQ7SceneLoadFile : File not valid: %s : %s\n",
                             "KQ7SceneLoadFile : Unsupported format or nothing to load\n",
                             "KQ7SceneLoadFile : An exception has occurred: %s\n"};
const LoadTexts LOAD_FILE_EX = {"KQ7SceneLoadFileEx : File not valid: %s\n",
                                "KQ7SceneLoadFileEx : File not valid: %s : %s\n",
                                "KQ7SceneLoadFileEx : Unsupported format or nothing to load\n",
                                "KQ7SceneLoadFileEx : An exception has occurred: %s\n"};

// The folders of the group's resource locations that lie inside a partition: what a model names
// may come from there too.
std::vector<fs::path> referenceFolders(const std::string& group) {
  std::vector<fs::path> roots, folders;
  std::error_code error;
  for (const std::string& root : partitionRoots()) {
    fs::path real = fs::canonical(root, error);
    if (!error) roots.push_back(std::move(real));
  }
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  if (!groups.resourceGroupExists(group)) return folders;
  for (const Ogre::ResourceGroupManager::ResourceLocation& location : groups.getResourceLocationList(group)) {
    if (!location.archive || location.archive->getType() != "FileSystem") continue;
    const fs::path folder = fs::canonical(location.archive->getName(), error);
    if (error) continue;
    for (const fs::path& root : roots) {
      if (std::mismatch(root.begin(), root.end(), folder.begin(), folder.end()).first == root.end()) {
        folders.push_back(folder);
        break;
      }
    }
  }
  return folders;
}

// The file name without folder and extension.
std::string baseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// The animation's object (it has none yet) and its tracks' objects, the animation set playing in
// a loop. -1 when the VM cannot hold an object.
int bindPlayingAnimation(Mmachine* m, int32_t channel, SAnim* animation, SNode* owner) {
  if (animation->GetZelmIndex() != -1) return 0;
  const int k = createAnim(m, channel, animation, owner);
  ww->MMpull(m);
  if (k == -1) return -1;
  // As scripts set it, so that they read it back looping.
  animation->SetInitialLoop(true);
  animation->SetEnable(true);
  const std::vector<SAnimTrack*> tracks = animation->GetAnimationsTracks();
  for (SAnimTrack* track : tracks) {
    if (!track || track->GetZelmIndex() != -1) continue;
    const int bound = createAnimTrack(m, channel, track, animation);
    ww->MMpull(m);
    if (bound == -1) return -1;
  }
  return 0;
}

// A skinned entity's skeleton node of its own, "<entity>.<skeleton>", with objects for its bones
// and its animations under the entity's object. An engine failure here leaves the entity as it is.
int bindLoadedSkeleton(Mmachine* m, int32_t channel, SScene* scene, SEntity* entity) {
  try {
    Ogre::Entity* ogreEntity = entity->getOgreEntityPointer();
    if (!ogreEntity || !ogreEntity->getSkeleton()) return 0;
    SSkeleton* skeleton =
        scene->CreateSkeleton(entity->GetName() + "." + ogreEntity->getSkeleton()->getName(), entity, false);
    const SSkeleton::BoneMap bones = skeleton->GetBones();
    for (const auto& entry : bones) {
      const int k = createBone(m, channel, entry.second, scene, entity);
      ww->MMpull(m);
      if (k == -1) return -1;
    }
    const SNode::AnimationMap animations = skeleton->GetAnimations();
    for (const auto& entry : animations) {
      if (entry.second && bindPlayingAnimation(m, channel, entry.second, entity) == -1) return -1;
    }
  } catch (const std::exception&) {
  }
  return 0;
}

// Objects for what the import made: every node but the scene's root and the parent, a skinned
// entity's skeleton, and every animation met. -1 when the VM cannot hold an object.
int bindLoadedNodes(Mmachine* m, int32_t channel, SScene* scene, SNode* parent, const std::vector<SNode*>& nodes) {
  for (SNode* node : nodes) {
    if (!node || node == scene->GetRootNode() || node == parent) continue;
    const int k = createObject(m, channel, node, scene);
    ww->MMpull(m);
    if (k == -1) return -1;
    if (node->GetNodeType() == SNode::TYPE_ENTITY &&
        bindLoadedSkeleton(m, channel, scene, static_cast<SEntity*>(node)) == -1) {
      return -1;
    }
    const unsigned short count = static_cast<unsigned short>(node->GetNumAnimations());
    for (unsigned short i = 0; i < count; i++) {
      SAnim* animation = node->GetAnimation(i);
      if (animation && bindPlayingAnimation(m, channel, animation, node) == -1) return -1;
    }
  }
  return 0;
}

// Scene, group, file, parent and flags at depths `arity - 1` down; the scale on top for the Ex
// form. `contentNames` takes the base name of "content://" and "file://" references after their
// last colon.
int loadFile(Mmachine* m, int arity, const LoadTexts& texts, bool contentNames,
             const char* native = __builtin_FUNCTION()) {
  const int first = arity - 1;
  int32_t channel = NIL;
  SScene* scene = boundSceneArg(m, ww->MMget(m, first), channel, native);
  SNode* parent = handleArg<SNode>(m, ww->MMget(m, first - 3), native);
  std::string suffix = "General", path;
  const int32_t group = ww->MMget(m, first - 1);
  if (!scene || !parent || (group != NIL && !textArg(m, group, suffix)) ||
      !slashedArg(m, ww->MMget(m, first - 2), path)) {
    return leaveResult(m, arity, NIL);
  }
  const unsigned int flags = static_cast<unsigned int>(intArg(ww->MMget(m, first - 4), 0));
  const float scale = arity == 6 ? readFloat(ww->MMget(m, 0), 1.0f) : 1.0f;
  std::string reference = path;
  if (contentNames && (path.find("content://") != std::string::npos || path.find("file://") != std::string::npos)) {
    reference = path.substr(path.find_last_of(':') + 1);
  }
  const std::string baseName = baseNameOf(reference);
  for (int i = 0; i < arity; i++) ww->MMpull(m);

  std::vector<SNode*> nodes;
  std::vector<SMaterial*> materials;
  bool read = false;
  int bound = 0;
  std::string refusal;
  const bool completed = engineCall(16, texts.exception, [&] {
    ALSceneLoader loader(scene, path, scene->GetName() + suffix, flags, scale);
    loader.setReferenceFolders(referenceFolders(scene->GetName() + suffix));
    read = loader.loadFile(baseName, parent, nodes, materials);
    refusal = loader.refusal();
    if (read) bound = bindLoadedNodes(m, channel, scene, parent, nodes);
  });
  if (bound == -1) {
    ww->MMpush(m, NIL);
    return -1;
  }
  if (!completed) return ww->MMpush(m, NIL);
  if (!read) {
    if (refusal.empty()) {
      ww->MMechostr(2, texts.notValid, path.c_str());
    } else {
      ww->MMechostr(2, texts.refused, path.c_str(), refusal.c_str());
    }
    return ww->MMpush(m, NIL);
  }
  if (nodes.empty()) {
    ww->MMechostr(16, texts.nothing);
    return ww->MMpush(m, NIL);
  }
  return ww->MMpush(m, ITOO(1));
}

const char* const CONVERT_REFUSED = "KQ7SceneConvertFile : File not valid: %s : %s\n";
const char* const CONVERT_EXCEPTION = "KQ7SceneConvertFile : An exception has occurred: %s\n";

// Puts the finished tree in the place of the older output of that name, if any: the older one
// moves aside first and comes back when the new one cannot take its place.
bool replaceTree(const fs::path& finished, const fs::path& target) {
  std::error_code error;
  const fs::path aside = finished.string() + ".old";
  const bool hadOlder = fs::exists(target, error);
  if (hadOlder) {
    fs::rename(target, aside, error);
    if (error) return false;
  }
  fs::rename(finished, target, error);
  if (error) {
    if (hadOlder) fs::rename(aside, target, error);
    return false;
  }
  if (hadOlder) fs::remove_all(aside, error);
  return true;
}

// File, directory and flags at depths `arity - 1` down; the scale on top for the Ex form. The
// output goes where "_storepack" writes, under the first writable partition. The importer writes
// into a fresh folder beside the target, which takes the target's place only once the whole
// conversion succeeded.
int convertFile(Mmachine* m, int arity, bool cleanedName, const char* native = __builtin_FUNCTION()) {
  const int first = arity - 1;
  std::string path, directory;
  if (!slashedArg(m, ww->MMget(m, first), path) || !textArg(m, ww->MMget(m, first - 1), directory)) {
    return leaveResult(m, arity, NIL);
  }
  const unsigned int flags = static_cast<unsigned int>(intArg(ww->MMget(m, first - 2), 0));
  const float scale = arity == 4 ? readFloat(ww->MMget(m, 0), 1.0f) : 1.0f;
  const std::string root = FirstWritableRoot();
  const char* placeRefusal = root.empty() ? "no writable partition" : directoryRefusal(directory);
  if (placeRefusal) {
    RefusePath(native, directory, placeRefusal);
    return leaveResult(m, arity, NIL);
  }
  std::string baseName = baseNameOf(path);
  if (cleanedName) {
    baseName = ALStringCleaner::cleanString(baseName, false, true, true, true);
  } else {
    for (char& c : baseName) {
      if (c == ' ') c = '_';
    }
  }
  if (!ALSceneLoader::isSafeSceneName(baseName)) return leaveResult(m, arity, NIL);
  const fs::path parentDirectory = fs::path(root) / directory;
  const fs::path outputDirectory = parentDirectory / baseName;
  const std::string sceneFile = (outputDirectory / (baseName + ".scene")).generic_string();
  if (!WritablePath(native, sceneFile, true)) return leaveResult(m, arity, NIL);
  const std::string group = "KQ7CONVERTER/" + baseName;

  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  try {
    groups.createResourceGroup(group, false);
  } catch (const Ogre::Exception& e) {
    ww->MMechostr(16, "Resource group already exist?: %s\n", e.getDescription().c_str());
    return leaveResult(m, arity, NIL);
  }
  std::error_code error;
  fs::create_directories(parentDirectory, error);
  std::string pattern = (parentDirectory / ("." + baseName + ".XXXXXX")).string();
  const bool madeFolder = !error && mkdtemp(&pattern[0]);
  const fs::path work = pattern;
  // The folder made is judged once more, as the files are written there.
  const bool placed = madeFolder && WritablePath(native, (work / (baseName + ".scene")).generic_string());
  bool converted = false;
  std::string refusal;
  const bool completed = placed && engineCall(16, CONVERT_EXCEPTION, [&] {
    ALSceneLoader loader(path, group, flags, scale);
    converted = loader.convertFile(work, baseName);
    refusal = loader.refusal();
  });
  if (!refusal.empty()) ww->MMechostr(2, CONVERT_REFUSED, path.c_str(), refusal.c_str());
  try {
    groups.destroyResourceGroup(group);
  } catch (const Ogre::Exception& e) {
    if (completed) ww->MMechostr(16, "Resource group already deleted?: %s\n", e.getDescription().c_str());
    converted = false;
  }
  converted = converted && completed && replaceTree(work, outputDirectory);
  if (madeFolder) fs::remove_all(work, error);
  if (!converted) return leaveResult(m, arity, NIL);
  for (int i = 0; i < arity; i++) ww->MMpull(m);
  return ww->Mpushstrbloc(m, sceneFile.c_str());
}

}  // namespace

int KQ7SceneLoadFile(Mmachine* m) { return loadFile(m, 5, LOAD_FILE, true); }
int KQ7SceneLoadFileEx(Mmachine* m) { return loadFile(m, 6, LOAD_FILE_EX, false); }
int KQ7SceneConvertFile(Mmachine* m) { return convertFile(m, 3, false); }
int KQ7SceneConvertFileEx(Mmachine* m) { return convertFile(m, 4, true); }

}  // namespace KQ7
