// Entities from mesh files through the engine's scene (SScene::CreateEntity, DeleteEntity) against
// plain OGRE (MeshManager::load, SceneManager::createEntity on an octree scene manager as the
// engine's scenes use, then the entity destroyed and the mesh removed), in the same run: a round
// makes 200 entities of one mesh file and 20 entities of 20 distinct files, and lets them and
// their meshes go. The files are written by OGRE's mesh
// serializer into a temporary folder. Prints both medians and the ratio.
// Run: build/bench/entity_load/entity_load [--smoke]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "KQ7Entity.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Window.h"
#include "OgreBridge.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "paths.h"
#include "plugin_loader.h"
#include "plugin_requests.h"

namespace {

const char* const GROUP = "EntityLoad";
const int SAME = 200;
const int DISTINCT = 20;

// The median milliseconds of one round, over `rounds` rounds after one to warm up.
double medianRoundMs(int rounds, const std::function<void()>& round) {
  round();
  std::vector<double> ms;
  for (int i = 0; i < rounds; i++) {
    auto start = std::chrono::steady_clock::now();
    round();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

std::vector<std::string> roundFiles() {
  std::vector<std::string> files(SAME, "same.mesh");
  for (int i = 0; i < DISTINCT; i++) files.push_back("distinct" + std::to_string(i) + ".mesh");
  return files;
}

// A subdivided plane written as "same.mesh" and the distinct files.
void writeMeshes(const std::string& folder) {
  Ogre::MaterialManager::getSingleton().create("EntityLoad/Plain", GROUP);
  Ogre::MeshPtr plane = Ogre::MeshManager::getSingleton().createPlane(
      "EntityLoadSource", GROUP, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 2, 2, 16, 16, true, 1, 1, 1,
      Ogre::Vector3::UNIT_Z);
  plane->getSubMesh(0)->setMaterialName("EntityLoad/Plain");
  Ogre::MeshSerializer serializer;
  serializer.exportMesh(plane.get(), folder + "/same.mesh");
  for (int i = 0; i < DISTINCT; i++) serializer.exportMesh(plane.get(), folder + "/distinct" + std::to_string(i) + ".mesh");
  Ogre::MeshManager::getSingleton().remove(plane);
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = parseCounts(argc, argv).frames < 300;
  const int rounds = smoke ? 1 : 31;
  char pattern[] = "/tmp/entity_load_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  double engineMs = -1, plainMs = -1;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(GROUP, false);
    writeMeshes(folder);
    groups.addResourceLocation(folder, "FileSystem", GROUP);
    groups.initialiseResourceGroup(GROUP);
    KQ7::SScene* scene = root.CreateScene("entities");
    // Plain OGRE gets the kind of scene manager the engine's scenes are made of.
    Ogre::SceneManager* plainScene = root.GetOgreRootPointer()->createSceneManager(OgreBridge::OctreeSceneManagerType());
    const std::vector<std::string> files = roundFiles();
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    auto engineRound = [&] {
      std::vector<KQ7::SEntity*> made;
      for (size_t i = 0; i < files.size(); i++) {
        made.push_back(scene->CreateEntity(GROUP, "e" + std::to_string(i), files[i], false));
      }
      for (KQ7::SEntity* entity : made) scene->DeleteEntity(entity);
    };
    auto plainRound = [&] {
      std::vector<Ogre::Entity*> made;
      for (size_t i = 0; i < files.size(); i++) {
        Ogre::MeshPtr mesh = meshes.getByName(files[i], GROUP);
        if (!mesh) {
          mesh = meshes.load(files[i], GROUP, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY,
                             Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false, false);
        }
        Ogre::Entity* entity = plainScene->createEntity("p" + std::to_string(i), mesh);
        plainScene->getRootSceneNode()->createChildSceneNode()->attachObject(entity);
        made.push_back(entity);
      }
      for (Ogre::Entity* entity : made) {
        Ogre::SceneNode* node = entity->getParentSceneNode();
        const Ogre::ResourceHandle handle = entity->getMesh()->getHandle();
        node->detachObject(entity);
        plainScene->destroySceneNode(node);
        plainScene->destroyEntity(entity);
        if (meshes.getByHandle(handle)) meshes.remove(handle);
      }
    };
    // The two sides take turns, so that neither gets the machine's quieter half.
    for (int turn = 0; turn < 2; turn++) {
      const double e = medianRoundMs(rounds, engineRound);
      const double p = medianRoundMs(rounds, plainRound);
      engineMs = turn == 0 ? e : (engineMs + e) / 2;
      plainMs = turn == 0 ? p : (plainMs + p) / 2;
    }
    root.GetOgreRootPointer()->destroySceneManager(plainScene);
    root.DeleteScene(scene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  std::system(("rm -rf '" + folder + "'").c_str());
  if (engineMs < 0 || plainMs <= 0) {
    fprintf(stderr, "a run failed: engine %.3f, plain %.3f\n", engineMs, plainMs);
    return 1;
  }
  printf("%-44s %10s\n", "200 entities of one file + 20 of 20 files", "ms/round");
  printf("%-44s %10.3f\n", "plain OGRE (MeshManager::load, createEntity)", plainMs);
  printf("%-44s %10.3f\n", "engine (SScene::CreateEntity)", engineMs);
  printf("%-44s %10.2f\n", "ratio engine / plain", engineMs / plainMs);
  return 0;
}
