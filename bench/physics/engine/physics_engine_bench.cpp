// N one-metre boxes of 1 kg dropped in a grid onto a static floor (plain_bullet.h): as scene nodes
// with bodies of the node factories stepped by the scene's pre-update (no rendering), and as the
// plain Bullet program that writes each body's pose into a plain OGRE scene node.
// A second engine row has the floor pair's contact and overlap callbacks on. Rounds alternate.
// Run by bench/run; --smoke runs one small round of each.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

#include "KQ7MainThread.h"
#include "KQ7Physics.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "engine_machine.h"
#include "plain_bullet.h"
#include "service.h"

namespace {

using plain_bullet::bulletRun;
using plain_bullet::floorSize;
using plain_bullet::gridPlace;
using plain_bullet::median;

using Clock = std::chrono::steady_clock;

// Milliseconds per scene update of the engine.
double engineRun(KQ7::SRoot& root, int n, int updates, bool callbacks) {
  KQ7::SScene* scene = root.CreateScene("bench");
  scene->SetFrameClock([](bool) { return 16667; });
  KQ7::SPhysicWorld* world = scene->GetPhysicsWorld();
  world->SetPhysicWorldEnable(true);
  // The same scene as Bullet's defaults make it: ten solver iterations, no bounce, friction 0.5.
  world->SetPhysicSolverModel(1);
  KQ7::SMaterialID* floorMaterial = world->CreatePhysicMaterialID("floor");
  KQ7::SMaterialID* boxMaterial = world->CreatePhysicMaterialID("box");
  for (KQ7::SMaterialPair* pair : {world->CreatePhysicMaterialPair(floorMaterial, boxMaterial),
                                   world->CreatePhysicMaterialPair(boxMaterial, boxMaterial)}) {
    pair->SetDefaultElasticity(0);
    pair->SetDefaultFriction(0.5f, 0.5f);
  }
  if (callbacks) {
    KQ7::SMaterialPair* pair = world->GetPhysicMaterialPair(floorMaterial, boxMaterial);
    pair->SetContactCallbackActivated(true);
    pair->SetOverlapStartedCallbackActivated(true);
    pair->SetOverlapEndedCallbackActivated(true);
  }
  KQ7::SNode* floor = scene->CreateNode("floor");
  floor->SetPosition(Ogre::Vector3(0, -0.5f, 0));
  floor->CreateBoxBody(Ogre::Vector3(floorSize(n), 1, floorSize(n)))->SetMaterialID(floorMaterial);
  for (int i = 0; i < n; i++) {
    KQ7::SNode* node = scene->CreateNode("box" + std::to_string(i));
    node->SetPosition(gridPlace(i, n));
    KQ7::SBody* body = node->CreateBoxBody(Ogre::Vector3(1, 1, 1));
    body->SetMaterialID(boxMaterial);
    body->SetLinearDamping(0);
    body->SetAngularDamping(Ogre::Vector3::ZERO);
    body->SetMass(1);
  }
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < updates; i++) scene->PreUpdate();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / updates;
  root.DeleteScene(scene);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  const std::vector<int> counts = smoke ? std::vector<int>{100} : std::vector<int>{100, 1000, 3000};
  const int updates = smoke ? 30 : 300;
  const int rounds = smoke ? 1 : 3;
  ZelmService::GetInstance();
  MainThreadWork main;
  KQ7::SetMainThreadCarrier([&main](const std::function<int()>& work) { return main.run(work); });
  bool booted = false;
  std::vector<std::vector<double>> rows;
  auto done = std::async(std::launch::async, [&] {
    if (!bootEngineMachine()) return;
    booted = true;
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    for (int n : counts) {
      std::vector<double> engine, delivered, bullet;
      for (int r = 0; r < rounds; r++) {
        engine.push_back(engineRun(root, n, updates, false));
        bullet.push_back(bulletRun(root.GetOgreRootPointer(), n, updates));
        delivered.push_back(engineRun(root, n, updates, true));
      }
      rows.push_back({static_cast<double>(n), median(bullet), median(engine), median(delivered)});
    }
    SCfreeDLLs(&mzelm);
  });
  std::future<void> finished = std::move(done);
  main.serve(finished);
  KQ7::SetMainThreadCarrier(nullptr);
  if (!booted) {
    std::fprintf(stderr, "the engine did not start\n");
    return 1;
  }
  for (const auto& row : rows) {
    const int n = static_cast<int>(row[0]);
    std::printf("bullet+ogre update, %d boxes %.3f ms\n", n, row[1]);
    std::printf("engine update, %d boxes %.3f ms\n", n, row[2]);
    std::printf("engine with callbacks update, %d boxes %.3f ms\n", n, row[3]);
  }
  return 0;
}
