// The navigation manager's frame step (SRecastCrowdManager::Update) walking 100 characters across a
// 20 x 20 floor with a wall across its middle, 600 frames of 1/60 s, against a plain
// recastnavigation program stepping a dtCrowd of 100 agents with the same parameters on the same
// navigation mesh and setting 100 plain OGRE scene nodes to its agents' positions and orientations
// each frame, in the same run. Both sides bring their moved nodes up to date every frame. The
// characters are placed again before each timed walk. Prints both medians and the ratio.
// Run: build/bench/crowd_step/crowd_step [--smoke]
#include <DetourCrowd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "Character.h"
#include "KQ7CrowdManagerInst.h"
#include "KQ7Entity.h"
#include "KQ7RecastCrowdManager.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Window.h"
#include "OgreDetourCrowd.h"
#include "OgreRecast.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "machine.h"
#include "plugin_loader.h"

namespace {

const char* const GROUP = "CrowdStep";
const int CHARACTERS = 100;
// Both crowds advance by this fixed step and not by measured time, so every walk covers the same
// simulated seconds however fast the machine is: 600 frames make 10 s.
const float DT = 1.0f / 60;

// Two columns a side, each character sent to its mirror image across the wall's line.
Ogre::Vector3 start(int i) {
  const float side = i % 2 ? 1.0f : -1.0f;
  // Characters 4 and 5 both get k = 2, so they share the row z = -8.34 at x = -8 and x = 8 and
  // walk towards each other. The last pair has k = 49 and stands at z = 9.14, still inside the
  // floor's edge at 10.
  const int k = i / 2;
  return Ogre::Vector3(side * (8.0f - (k % 2)), 0, -9.1f + (k / 2) * 0.76f);
}
// Only x changes sign, so character 5 goes from x = 8 to x = -8 along its own row. The wall spans
// z from -5 to 5: rows in that range have to go round one of its ends, the outer ones can cross
// straight.
Ogre::Vector3 destination(int i) {
  const Ogre::Vector3 s = start(i);
  return Ogre::Vector3(-s.x, 0, s.z);
}

// A unit cube around the origin, to be scaled into the wall.
Ogre::MeshPtr makeBox(Ogre::SceneManager* scene) {
  Ogre::ManualObject* cube = scene->createManualObject();
  cube->begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST, GROUP);
  // The three low bits of i pick the sign of x, y and z, so corner 5 (binary 101) is (0.5, -0.5,
  // 0.5). The face table below relies on this numbering.
  for (int i = 0; i < 8; i++) cube->position(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
  // Each triangle is wound counter-clockwise seen from outside, so its normal points out of the
  // box. Corners 2, 6, 7, for example, give a normal along +y, the top.
  const int faces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {0, 4, 6}, {0, 6, 2},
                            {1, 3, 7}, {1, 7, 5}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
  for (const auto& f : faces) cube->triangle(f[0], f[1], f[2]);
  cube->end();
  Ogre::MeshPtr mesh = cube->convertToMesh("CrowdStepBox", GROUP);
  scene->destroyManualObject(cube);
  return mesh;
}

// The plain program: Detour's crowd with the agents' parameters the kit gives, and plain nodes.
class PlainCrowd {
 public:
  PlainCrowd(dtNavMesh* mesh, Ogre::SceneManager* scene) : crowd(dtAllocCrowd()), scene(scene) {
    crowd->init(OgreDetourCrowd::MAX_AGENTS, OgreDetourCrowd::MAX_AGENT_RADIUS, mesh);
    // A polygon is walkable for this filter when it has at least one of these flags. The agents
    // use filter 0 because place() zero-initialises their parameters, filter index included.
    crowd->getEditableFilter(0)->setIncludeFlags(OgreRecast::POLYFLAGS_WALK | OgreRecast::POLYFLAGS_JUMP);
    crowd->getEditableFilter(0)->setExcludeFlags(0);
    for (int i = 0; i < CHARACTERS; i++) nodes.push_back(scene->getRootSceneNode()->createChildSceneNode());
  }
  // Frees the crowd alone: the navigation mesh is borrowed from the caller and the nodes belong to
  // the scene.
  ~PlainCrowd() { dtFreeCrowd(crowd); }
  // Empties the crowd before filling it again. Detour gives a new agent the lowest inactive slot,
  // so after a full removal agent i lands in slot i, and step() can pair it with nodes[i].
  void place() {
    for (int i = 0; i < crowd->getAgentCount(); i++) {
      if (crowd->getAgent(i)->active) crowd->removeAgent(i);
    }
    dtCrowdAgentParams params{};
    params.radius = 0.25f;
    params.height = 2.0f;
    params.maxAcceleration = Character::MAX_ACCELERATION;
    params.maxSpeed = 1.0f;
    params.collisionQueryRange = params.radius * OgreDetourCrowd::COLLISION_QUERY_RADII;
    params.pathOptimizationRange = params.radius * OgreDetourCrowd::PATH_OPTIMIZATION_RADII;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    for (int i = 0; i < CHARACTERS; i++) {
      const Ogre::Vector3 s = start(i), d = destination(i);
      const int id = crowd->addAgent(s.ptr(), &params);
      float nearest[3];
      dtPolyRef ref = 0;
      // A move target needs a polygon reference as well as a point, so the destination is first
      // snapped to the nearest polygon of the mesh.
      crowd->getNavMeshQuery()->findNearestPoly(d.ptr(), crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref, nearest);
      crowd->requestMoveTarget(id, ref, nearest);
      nodes[i]->setPosition(s);
      nodes[i]->setOrientation(Ogre::Quaternion::IDENTITY);
    }
  }
  void step() {
    crowd->update(DT, nullptr);
    for (int i = 0; i < CHARACTERS; i++) {
      const dtCrowdAgent* agent = crowd->getAgent(i);
      nodes[i]->setPosition(agent->npos[0], agent->npos[1], agent->npos[2]);
      const Ogre::Vector3 walking(agent->vel[0], 0, agent->vel[2]);
      // Below this speed the node keeps its orientation, since the direction of a nearly zero
      // velocity says little.
      if (walking.length() > Character::TURNING_SPEED) {
        const Ogre::Quaternion current = nodes[i]->getOrientation();
        // The node faces along its local x axis. Odd characters start facing +x and walk towards
        // -x, and such opposite vectors define no rotation axis, so UNIT_Y is passed as the
        // fallback to keep the turn upright. Since every rotation here is about y, the order of
        // the product below does not matter.
        const Ogre::Quaternion turn = (current * Ogre::Vector3::UNIT_X).getRotationTo(walking, Ogre::Vector3::UNIT_Y);
        // Covers a quarter of the remaining turn each frame, along the shorter arc, so the heading
        // eases towards the velocity.
        nodes[i]->setOrientation(Ogre::Quaternion::nlerp(0.25f, current, current * turn, true));
      }
    }
    scene->getRootSceneNode()->_update(true, false);
  }
  // The mean straight-line distance from the start, not the length of the path walked. It reads
  // the nodes, so it has to be called before their scene is deleted.
  float travelled() const {
    float sum = 0;
    for (int i = 0; i < CHARACTERS; i++) sum += nodes[i]->getPosition().distance(start(i));
    return sum / CHARACTERS;
  }

 private:
  dtCrowd* crowd;
  Ogre::SceneManager* scene;
  std::vector<Ogre::SceneNode*> nodes;
};

// The median of timed walks, each after an untimed placing.
double medianWalkMs(int rounds, int frames, const std::function<void()>& place, const std::function<void()>& step) {
  std::vector<double> ms;
  // Runs rounds + 1 walks and keeps the last `rounds` of them; rounds must be at least 1 or the
  // median below has nothing to pick. With 5 rounds it takes index 2 of the sorted times.
  for (int r = 0; r <= rounds; r++) {
    place();
    const auto begin = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f++) step();
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    // The first walk warms the caches.
    if (r > 0) ms.push_back(took);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = parseCounts(argc, argv).frames < 300;
  const int rounds = smoke ? 1 : 5;
  const int frames = smoke ? 60 : 600;
  // The negative times mark a run that never got measured: when the lambda returns early for want
  // of a navigation mesh, they reach the check after it unchanged.
  double engineMs = -1, plainMs = -1;
  float engineWalked = 0, plainWalked = 0;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 320, 240, "0");
    Ogre::ResourceGroupManager::getSingleton().createResourceGroup(GROUP, false);
    KQ7::SScene* scene = root.CreateScene("crowd");
    KQ7::SScene* plainScene = root.CreateScene("plain");
    Ogre::MeshPtr floorMesh = Ogre::MeshManager::getSingleton().createPlane(
        "CrowdStepFloor", GROUP, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 20, 20, 1, 1, true, 1, 1, 1, Ogre::Vector3::UNIT_Z);
    KQ7::SRecastCrowdManager* crowd = scene->GetRecastCrowdManager();
    scene->CreateEntity("floor", GROUP, floorMesh)->SetRecastCrowdType(KQ7::SRecastCrowdManager::RECAST_NAVIGATION_MESH);
    KQ7::SEntity* wall = scene->CreateEntity("wall", GROUP, makeBox(scene->GetOgreScenePointer()));
    wall->SetPosition(Ogre::Vector3(0, 1, 0));
    // With the centre at y = 1 the scaled cube stands on the floor, 2 high, 1 thick and 10 long,
    // which leaves 5 units open at each end.
    wall->SetScale(Ogre::Vector3(1, 2, 10));
    wall->SetRecastCrowdType(KQ7::SRecastCrowdManager::RECAST_NAVIGATION_MESH);
    if (!crowd->UpdateNavigationMesh() || !crowd->GetCrowd()) {
      fprintf(stderr, "no navigation mesh\n");
      return;
    }
    std::vector<KQ7::SNode*> nodes;
    for (int i = 0; i < CHARACTERS; i++) nodes.push_back(scene->CreateNode("c" + std::to_string(i)));
    Ogre::FrameEvent event;
    event.timeSinceLastEvent = event.timeSinceLastFrame = DT;
    Ogre::SceneNode* engineRoot = scene->GetOgreScenePointer()->getRootSceneNode();
    // The counterpart of PlainCrowd::place. The node stops being a character before it is moved,
    // becomes one again at its start, and gets its destination last.
    auto enginePlace = [&] {
      for (int i = 0; i < CHARACTERS; i++) {
        nodes[i]->SetRecastCrowdType(KQ7::SRecastCrowdManager::RECAST_NONE);
        nodes[i]->SetGlobalPosition(start(i));
        nodes[i]->SetGlobalOrientation(Ogre::Quaternion::IDENTITY);
        nodes[i]->SetRecastCrowdType(KQ7::SRecastCrowdManager::RECAST_CHARACTER);
        nodes[i]->SetRecastCharacterDestination(destination(i), false);
      }
    };
    auto engineStep = [&] {
      crowd->Update(event);
      engineRoot->_update(true, false);
    };
    // The plain crowd walks on the very mesh the engine built but is a separate dtCrowd, so the
    // two sets of agents never meet.
    PlainCrowd plain(crowd->GetBuilder()->getNavMesh(), plainScene->GetOgreScenePointer());
    // The sides take turns twice and their medians are averaged, so a slow drift of the machine's
    // speed weighs on both. Medians of 12 and 14 ms give 13.
    for (int turn = 0; turn < 2; turn++) {
      const double e = medianWalkMs(rounds, frames, enginePlace, engineStep);
      const double p = medianWalkMs(rounds, frames, [&] { plain.place(); }, [&] { plain.step(); });
      engineMs = turn == 0 ? e : (engineMs + e) / 2;
      plainMs = turn == 0 ? p : (plainMs + p) / 2;
    }
    // Placing happens before a walk and not after it, so the nodes still stand where the last walk
    // left them. Both distances must be taken before the scenes go.
    engineWalked = 0;
    for (int i = 0; i < CHARACTERS; i++) engineWalked += nodes[i]->GetGlobalPosition().distance(start(i)) / CHARACTERS;
    plainWalked = plain.travelled();
    root.DeleteScene(plainScene);
    root.DeleteScene(scene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  // Both crowds must have walked: a walk that went nowhere measures nothing.
  const float least = frames * DT * 0.3f;
  // A full run asks for 600 / 60 * 0.3 = 3 units on average, a smoke run for 0.3. Refusing a plain
  // time of zero also protects the division in the ratio.
  if (engineMs < 0 || plainMs <= 0 || engineWalked < least || plainWalked < least) {
    fprintf(stderr, "a run failed: engine %.3f ms (walked %.2f m), plain %.3f ms (walked %.2f m)\n", engineMs, engineWalked,
            plainMs, plainWalked);
    return 1;
  }
  printf("%-52s %10s %9s\n", "100 characters, 20 x 20 floor and wall", "ms/walk", "m walked");
  printf("%-52s %10.3f %9.2f\n", "plain dtCrowd and OGRE nodes", plainMs, plainWalked);
  printf("%-52s %10.3f %9.2f\n", "engine (SRecastCrowdManager::Update)", engineMs, engineWalked);
  printf("%-52s %10.2f\n", "ratio engine / plain", engineMs / plainMs);
  return 0;
}
