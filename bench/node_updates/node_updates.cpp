// Engine nodes against plain OGRE scene nodes, measured in the same run: 1000 nodes in 100 chains
// 10 deep; a frame sets the position of every chain's head and reads the global position of every
// leaf, through SNode::SetPosition and GetGlobalPosition, and through OGRE's setPosition and
// _getDerivedPosition. Prints both medians and the ratio. OGRE marks only the moved node, so its
// leaves answer the position they had; a third row has OGRE bring each moved chain up to date
// (as the engine does) and gives the ratio of equal work.
// Run: build/bench/node_updates/node_updates [--smoke]
#include "KQ7MainThread.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "paths.h"
#include "plugin_loader.h"
#include "plugin_requests.h"
#include "service.h"

namespace {

const int CHAINS = 100;
const int DEPTH = 10;

// The heads and leaves of one side's chains, and how a frame moves and reads them.
template <typename Node>
struct Chains {
  std::vector<Node*> heads, leaves;
};

double timeFrames(const FrameCounts& counts, const std::function<void(float)>& frame) {
  int n = 0;
  return medianFrameMs(counts, [&] { frame(0.001f * static_cast<float>(n++ % 100)); });
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  ZelmService::GetInstance();
  MainThreadWork main;
  KQ7::SetMainThreadCarrier([&main](const std::function<int()>& work) { return main.run(work); });
  double engineMs = -1, plainMs = -1, updatedMs = -1;
  float sink = 0;
  auto done = std::async(std::launch::async, [&] {
    if (!bootEngineMachine()) return;
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SScene* scene = root.CreateScene("nodes");
    Chains<KQ7::SNode> engine;
    Ogre::SceneManager* plainScene = root.GetOgreRootPointer()->createSceneManager();
    Chains<Ogre::SceneNode> plain;
    for (int c = 0; c < CHAINS; c++) {
      KQ7::SNode* above = scene->GetRootNode();
      Ogre::SceneNode* plainAbove = plainScene->getRootSceneNode();
      for (int d = 0; d < DEPTH; d++) {
        KQ7::SNode* node = scene->CreateNode("n" + std::to_string(c) + "_" + std::to_string(d));
        node->AttachToParent(above);
        node->SetPosition(Ogre::Vector3(0, 1, 0));
        above = node;
        plainAbove = plainAbove->createChildSceneNode(Ogre::Vector3(0, 1, 0));
        if (d == 0) {
          engine.heads.push_back(node);
          plain.heads.push_back(plainAbove);
        }
      }
      engine.leaves.push_back(above);
      plain.leaves.push_back(plainAbove);
    }
    // The two sides take turns, so that neither gets the machine's quieter half.
    for (int round = 0; round < 2; round++) {
      const double e = timeFrames(counts, [&](float x) {
        for (KQ7::SNode* head : engine.heads) head->SetPosition(Ogre::Vector3(x, 0, 0));
        for (KQ7::SNode* leaf : engine.leaves) sink += leaf->GetGlobalPosition().x;
      });
      const double p = timeFrames(counts, [&](float x) {
        for (Ogre::SceneNode* head : plain.heads) head->setPosition(Ogre::Vector3(x, 0, 0));
        for (Ogre::SceneNode* leaf : plain.leaves) sink += leaf->_getDerivedPosition().x;
      });
      const double u = timeFrames(counts, [&](float x) {
        for (Ogre::SceneNode* head : plain.heads) {
          head->setPosition(Ogre::Vector3(x, 0, 0));
          head->_update(true, true);
        }
        for (Ogre::SceneNode* leaf : plain.leaves) sink += leaf->_getDerivedPosition().x;
      });
      engineMs = round == 0 ? e : (engineMs + e) / 2;
      plainMs = round == 0 ? p : (plainMs + p) / 2;
      updatedMs = round == 0 ? u : (updatedMs + u) / 2;
    }
    root.GetOgreRootPointer()->destroySceneManager(plainScene);
    root.DeleteScene(scene);
    SCfreeDLLs(&mzelm);
  });
  std::future<void> finished = std::move(done);
  main.serve(finished);
  KQ7::SetMainThreadCarrier(nullptr);
  if (engineMs < 0 || plainMs <= 0) {
    fprintf(stderr, "a run failed: engine %.4f, plain %.4f\n", engineMs, plainMs);
    return 1;
  }
  printf("%-36s %10s\n", "1000 nodes, 100 chains 10 deep", "ms/frame");
  printf("%-36s %10.4f\n", "plain OGRE scene nodes", plainMs);
  printf("%-36s %10.4f\n", "engine nodes (SNode)", engineMs);
  printf("%-36s %10.4f\n", "plain OGRE, moved chains updated", updatedMs);
  printf("%-36s %10.2f\n", "ratio engine / plain", engineMs / plainMs);
  printf("%-36s %10.2f\n", "ratio engine / plain updated", engineMs / updatedMs);
  // The leaves' positions feed the sum, so that no read is optimised away.
  return sink == -1.0f ? 2 : 0;
}
