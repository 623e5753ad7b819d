// 500 entities of one test mesh made by a script through KQ7SceneLoadEntity, against the same 500
// made through the engine's scene in C++ (SScene::CreateEntity) and against plain OGRE creating them
// in one octree scene manager with a scene node each, all in the same run on the engine's test
// arrangement; plain OGRE also a second time with what the engine must add to each entity on
// OGRE's side (a named scene node, its two user bindings), the floor of the engine's path. Only the
// creation is timed (with the mesh's load, which the engine repeats every round since it lets a
// mesh go with its last entity); each round then lets its entities go. Prints the median round of
// each and the ratios, after each round's figures: the script against the engine's path is the
// binding's own cost.
// Run: bench/scene_entities/scene_entities [--smoke] (on a display: tests/display/with_display.sh)
#include <OgreEntity.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"
#include "OgreBridge.h"
#include "engine_fixture.h"
#include "objects.h"
#include "partitions.h"
#include "plugin_kernel.h"

namespace {

constexpr int COUNT = 500;
const char* const MESH = "two_parts.mesh";

double elapsedMs(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class Bench : public EngineTest {
 public:
  explicit Bench(int rounds) : rounds_(rounds) {}
  void run() {
    SetUp();
    if (!HasFatalFailure()) TestBody();
    TearDown();
  }

 protected:
  void TestBody() override {
    char name[] = "/tmp/scene_entities.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string folder = name;
    std::filesystem::copy_file(std::string(KQ7_TEST_MESHES) + "/" + MESH, folder + "/" + MESH);
    onVm([&] { measure(folder); });
    std::filesystem::remove_all(folder);
  }

 private:
  void measure(const std::string& folder) {
    SPdesallocpackdir();
    SPregistPart((folder + "/").c_str(), "0", 2);
    SPinitpack();
    KQ7::SWindow* window = makeRenderWindow(64, 64);
    ASSERT_EQ(compile("typeof chn = Chn;;\ntypeof s = KQ7_SCENE;;\ntypeof mesh = P;;\n"
                      "fun prepare() = set chn = _openchannel nil nil nil; set s = KQ7SceneCreate chn \"bench\";\n"
                      "  set mesh = _checkpack \"two_parts.mesh\"; 0;;\n"
                      "fun make(n) = let 0 -> i in while i < n do\n"
                      "  (KQ7SceneLoadEntity s nil strcat \"e\" itoa i mesh; set i = i + 1); 0;;\n"),
              0)
        << log->text();
    ASSERT_EQ(evaluate("prepare"), 1) << log->text();
    KQ7::SScene* scene = root().GetScene("bench");
    ASSERT_NE(scene, nullptr);
    for (const char* material : {"E05/Quad", "E05/Line"}) {
      Ogre::MaterialManager::getSingleton().create(material, "benchGeneral");
    }
    Ogre::SceneManager* plain = root().GetOgreRootPointer()->createSceneManager(OgreBridge::OctreeSceneManagerType());
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();

    const std::string make = "make " + std::to_string(COUNT);
    auto scriptRound = [&] {
      const double ms = elapsedMs([&] { evaluate(make); });
      for (int i = 0; i < COUNT; i++) {
        ww->OBJdelTH(m, KQ7::KQ7OBJTYPE, reinterpret_cast<intptr_t>(scene->GetNode("e" + std::to_string(i))));
      }
      return ms;
    };
    auto engineRound = [&] {
      std::vector<KQ7::SEntity*> made;
      const double ms = elapsedMs([&] {
        for (int i = 0; i < COUNT; i++) {
          made.push_back(scene->CreateEntity("benchGeneral", "e" + std::to_string(i), MESH, false));
        }
      });
      for (KQ7::SEntity* entity : made) scene->DeleteEntity(entity);
      return ms;
    };
    // With `bound`, the OGRE side of what the engine must make of every entity as well: a scene
    // node named after it, and the user bindings that lead from its scene node and from each
    // sub-entity back to the engine's node; the floor of the engine's own path.
    auto plainRound = [&](bool bound) {
      std::vector<Ogre::Entity*> made;
      const double ms = elapsedMs([&] {
        // The engine lets a mesh go with its last entity: each side loads it once a round.
        Ogre::MeshPtr mesh = meshes.getByName(MESH, "benchGeneral");
        if (!mesh) mesh = meshes.load(MESH, "benchGeneral");
        for (int i = 0; i < COUNT; i++) {
          const std::string name = "e" + std::to_string(i);
          Ogre::Entity* entity = plain->createEntity(name, mesh);
          Ogre::SceneNode* node = nullptr;
          if (!bound) {
            node = plain->getRootSceneNode()->createChildSceneNode();
          } else {
            node = plain->createSceneNode(name);
            plain->getRootSceneNode()->addChild(node);
            node->getUserObjectBindings().setUserAny("SNode", Ogre::Any(node));
            const Ogre::Any binding(entity);
            for (Ogre::SubEntity* sub : entity->getSubEntities()) sub->getUserObjectBindings().setUserAny("SEntity", binding);
          }
          node->attachObject(entity);
          made.push_back(entity);
        }
      });
      for (Ogre::Entity* entity : made) {
        Ogre::SceneNode* node = entity->getParentSceneNode();
        node->detachObject(entity);
        plain->destroySceneNode(node);
        plain->destroyEntity(entity);
      }
      if (Ogre::MeshPtr mesh = meshes.getByName(MESH, "benchGeneral")) meshes.remove(mesh);
      return ms;
    };
    // One round each to load the mesh and warm up, then the four take turns. What a side lets go
    // weighs on the creation after it (the allocator takes its blocks back then): each round starts
    // with the next side, so that every side follows every other as often.
    const std::function<double()> sides[] = {scriptRound, engineRound, [&] { return plainRound(false); },
                                             [&] { return plainRound(true); }};
    std::vector<double> times[4];
    for (const auto& side : sides) side();
    for (int round = 0; round < rounds_; round++) {
      for (int turn = 0; turn < 4; turn++) {
        const int side = (round + turn) % 4;
        times[side].push_back(sides[side]());
      }
    }
    const std::vector<double>&script = times[0], &engine = times[1], &ogre = times[2], &floor = times[3];
    ASSERT_EQ(OBJcountT(m, KQ7::KQ7OBJTYPE), 1) << "only the root node's object is left";
    for (int round = 0; round < rounds_; round++) {
      std::printf("  round %2d: plain %.3f, floor %.3f, engine %.3f, script %.3f ms\n", round + 1, ogre[round],
                  floor[round], engine[round], script[round]);
    }
    const double s = median(script), e = median(engine), p = median(ogre), f = median(floor);
    std::printf("%-54s %10s %8s %8s\n", "500 entities of one mesh", "ms/round", "/engine", "/OGRE");
    std::printf("%-54s %10.3f %8s %8.2f\n", "plain OGRE (createEntity, a scene node each)", p, "", 1.0);
    std::printf("%-54s %10.3f %8.2f %8.2f\n", "plain OGRE, named node and the engine's two bindings", f, f / e, f / p);
    std::printf("%-54s %10.3f %8.2f %8.2f\n", "engine C++ (SScene::CreateEntity)", e, 1.0, e / p);
    std::printf("%-54s %10.3f %8.2f %8.2f\n", "script (KQ7SceneLoadEntity)", s, s / e, s / p);
    evaluate("_killchannel chn");
    root().GetOgreRootPointer()->destroySceneManager(plain);
    root().DeleteRenderWindow(window);
    SPdesallocpackdir();
  }

  int rounds_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && !std::strcmp(argv[1], "--smoke");
  Bench bench(smoke ? 1 : 24);
  bench.run();
  return testing::Test::HasFailure() ? 1 : 0;
}
