// Loads a converted scene document with OGRE's own dotScene plugin in a fresh OGRE root of its own
// (no render system, no engine) and prints its entities, their skeletons and whether each one's
// first animation moves a bone between 0 and 0.5 s, for the conversion tests:
// dotscene_reader FOLDER DOCUMENT.
#include <OgreBone.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePlugin.h>
#include <OgreRoot.h>
#include <OgreSceneLoaderManager.h>
#include <OgreSceneManager.h>
#include <OgreSkeletonInstance.h>
#include <OgreSkeletonManager.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* const GROUP = "Read";

// The bones' poses in the skeleton's space with `state` alone enabled at `seconds`.
std::vector<Ogre::Matrix4> posesAt(Ogre::Entity* entity, Ogre::AnimationState* state, float seconds) {
  state->setEnabled(true);
  state->setTimePosition(seconds);
  Ogre::SkeletonInstance* skeleton = entity->getSkeleton();
  skeleton->setAnimationState(*entity->getAllAnimationStates());
  std::vector<Ogre::Matrix4> poses;
  for (Ogre::Bone* bone : skeleton->getBones()) {
    Ogre::Matrix4 pose;
    pose.makeTransform(bone->_getDerivedPosition(), bone->_getDerivedScale(), bone->_getDerivedOrientation());
    poses.push_back(pose);
  }
  return poses;
}

bool moved(const std::vector<Ogre::Matrix4>& a, const std::vector<Ogre::Matrix4>& b) {
  for (size_t i = 0; i < a.size(); i++)
    for (size_t r = 0; r < 4; r++)
      for (size_t c = 0; c < 4; c++)
        if (std::abs(a[i][r][c] - b[i][r][c]) > 1e-4f) return true;
  return false;
}

void print(Ogre::Entity* entity) {
  printf("entity %s", entity->getName().c_str());
  if (!entity->hasSkeleton()) {
    printf(" no skeleton\n");
    return;
  }
  const Ogre::SkeletonPtr& skeleton = entity->getMesh()->getSkeleton();
  printf(" skeleton %s bones %u animations %u\n", skeleton->getName().c_str(),
         static_cast<unsigned>(entity->getSkeleton()->getNumBones()), static_cast<unsigned>(skeleton->getNumAnimations()));
  Ogre::AnimationStateSet* states = entity->getAllAnimationStates();
  if (!states || skeleton->getNumAnimations() == 0) return;
  Ogre::AnimationState* state = states->getAnimationState(skeleton->getAnimation(0)->getName());
  const std::vector<Ogre::Matrix4> start = posesAt(entity, state, 0.0f);
  const std::vector<Ogre::Matrix4> later = posesAt(entity, state, 0.5f);
  printf("animation %s %s\n", state->getAnimationName().c_str(), moved(start, later) ? "moves" : "rests");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: dotscene_reader FOLDER DOCUMENT\n");
    return 2;
  }
  auto* logs = new Ogre::LogManager();
  logs->createLog("", true, false, true);
  int status = 0;
  {
    Ogre::Root root("", "", "");
    Ogre::DefaultHardwareBufferManager buffers;
    root.loadPlugin(OGRE_PLUGIN_DIR "/Plugin_DotScene");
    // Without a render system the root is never initialised, so the plugin is started here.
    for (Ogre::Plugin* plugin : root.getInstalledPlugins()) plugin->initialise();
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(GROUP);
    // The document names its meshes by their paths below the folder (which a recursive location
    // indexes), the meshes their skeletons by file name, found in the meshes' own folder.
    groups.addResourceLocation(argv[1], "FileSystem", GROUP, true);
    groups.addResourceLocation(std::string(argv[1]) + "/meshes", "FileSystem", GROUP);
    Ogre::SceneManager* scene = root.createSceneManager();
    try {
      // OGRE 1.12 marks the loaders' manager deprecated for the scene-node loading of later
      // versions, and offers no other way to it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      Ogre::SceneLoaderManager::getSingleton().load(argv[2], GROUP, scene->getRootSceneNode());
#pragma GCC diagnostic pop
      const auto& entities = scene->getMovableObjects("Entity");
      printf("entities %u\n", static_cast<unsigned>(entities.size()));
      for (const auto& entry : entities) print(static_cast<Ogre::Entity*>(entry.second));
    } catch (const Ogre::Exception& error) {
      fprintf(stderr, "%s\n", error.getFullDescription().c_str());
      status = 1;
    }
    root.destroySceneManager(scene);
    // The meshes give their buffers back while the buffer manager is still there.
    Ogre::MeshManager::getSingleton().removeAll();
    Ogre::SkeletonManager::getSingleton().removeAll();
  }
  delete logs;
  return status;
}
