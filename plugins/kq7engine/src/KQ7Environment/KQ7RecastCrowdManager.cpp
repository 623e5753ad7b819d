// The navigation of one scene (see KQ7RecastCrowdManager.h): the lazy rebuild of its tiled mesh from
// the entities marked for it, the obstacles kept in step with their nodes, and the frame step.
#include "KQ7RecastCrowdManager.h"

#include <algorithm>
#include <cmath>

#include "InputGeom.h"
#include "KQ7CrowdManagerInst.h"
#include "KQ7Entity.h"
#include "KQ7NavigationObstacle.h"
#include "KQ7Node.h"
#include "KQ7Scene.h"
#include "KQ7ZELM.h"
#include "OgreDetourTileCache.h"
#include "OgreRecast.h"
#include "long_natives.h"

namespace KQ7 {

namespace {

// A quotient in cells: one that is not finite or does not fit an int is stored as 0, so that no
// size Recast cannot use reaches it (the tile cache refuses the zeros it cannot work with).
int cells(float quotient) {
  // Widening to double keeps both bounds exact, since -2147483649 has no float value, and the cast
  // of a value outside int would be undefined. A cell size of zero makes the quotient infinite or
  // NaN, which ends as 0 here; a usable one is cut toward zero, so 12.7 gives 12.
  const double value = quotient;
  if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0) return 0;
  return static_cast<int>(value);
}

// A linear search that returns the first entry of the node. The list keeps ownership: the pointer
// stays good when the vector grows, because the entries are held by unique_ptr, but not once the
// entry is erased.
template <typename T>
T* findByNode(const std::vector<std::unique_ptr<T>>& list, SNode* node) {
  for (const std::unique_ptr<T>& entry : list) {
    if (entry->GetSceneNode() == node) return entry.get();
  }
  return nullptr;
}

// Destroys the entries of the node, so pointers got from findByNode for it are dead afterwards. A
// node that is not in the list changes nothing.
template <typename T>
void eraseByNode(std::vector<std::unique_ptr<T>>& list, SNode* node) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const std::unique_ptr<T>& e) { return e->GetSceneNode() == node; }),
             list.end());
}

}  // namespace

SRecastCrowdManager::SRecastCrowdManager(SScene* scene) : scene(scene) {}

// The explicit call matters: members are destroyed in reverse order of declaration, which would
// leave the crowd to the last, after the tile cache and the builder it works on.
SRecastCrowdManager::~SRecastCrowdManager() { freeNavigation(); }

// The crowd goes first: its characters' agents live in the builder's mesh.
void SRecastCrowdManager::freeNavigation() {
  crowd.reset();
  // The tile cache was constructed on the builder's pointer, so it goes before the builder.
  tileCache.reset();
  builder.reset();
}

// A null entity or one already listed adds nothing, so the list holds neither nulls nor
// duplicates, yet the rebuild is scheduled in either case.
void SRecastCrowdManager::AddNavigationMesh(SEntity* entity) {
  Ogre::Entity* ogre = entity ? entity->getOgreEntityPointer() : nullptr;
  if (ogre && std::find(meshEntities.begin(), meshEntities.end(), ogre) == meshEntities.end()) meshEntities.push_back(ogre);
  rebuildPending = true;
}

// A null entity looks for a null pointer, which the list never holds, so nothing is erased. The
// entities that remain keep their order.
void SRecastCrowdManager::RemoveNavigationMesh(SEntity* entity) {
  Ogre::Entity* ogre = entity ? entity->getOgreEntityPointer() : nullptr;
  meshEntities.erase(std::remove(meshEntities.begin(), meshEntities.end(), ogre), meshEntities.end());
  rebuildPending = true;
}

SCollision* SRecastCrowdManager::findObstacle(SNode* node) const { return findByNode(obstacles, node); }

SConvexVolume* SRecastCrowdManager::findConvexVolume(SNode* node) const { return findByNode(convexVolumes, node); }

const SCollision* SRecastCrowdManager::GetObstacle(SNode* node) const { return findObstacle(node); }

const SConvexVolume* SRecastCrowdManager::GetConvexVolume(SNode* node) const { return findConvexVolume(node); }

// Goes by the node's present type, so the node must have its new role before this call; a type
// that is no obstacle is ignored. With a tile cache the entry is cut in at once and no rebuild is
// needed. Without one it waits in its list, and UpdateNavigationMesh adds it after the next
// successful build.
void SRecastCrowdManager::AddObstacle(SNode* node) {
  if (!node) return;
  const RecastCrowdType type = node->GetRecastCrowdType();
  if (type == RECAST_BOX_OBSTACLE || type == RECAST_CYLINDER_OBSTACLE) {
    // Boxes and cylinders share one list with one entry for each node. A node that changes between
    // the two must pass through RemoveObstacle first, or it keeps its former shape.
    if (findObstacle(node)) return;
    if (type == RECAST_BOX_OBSTACLE) {
      obstacles.push_back(std::make_unique<SCollision>(node, EntityWorldBox(node), config.getAgentRadius()));
    } else {
      obstacles.push_back(std::make_unique<SCollision>(node, node->GetRecastCrowdRadius(), node->GetRecastCrowdHeight()));
    }
    if (tileCache) {
      obstacles.back()->Add(tileCache.get());
    } else {
      rebuildPending = true;
    }
  } else if (type == RECAST_CONVEX_OBSTACLE) {
    if (findConvexVolume(node)) return;
    convexVolumes.push_back(std::make_unique<SConvexVolume>(node, EntityWorldBox(node), config.getAgentRadius()));
    if (tileCache) {
      convexVolumes.back()->Add(tileCache.get());
    } else {
      rebuildPending = true;
    }
  }
}

// Looks in both lists: the node may be leaving either role.
void SRecastCrowdManager::RemoveObstacle(SNode* node) {
  if (SConvexVolume* volume = findConvexVolume(node)) {
    if (tileCache) {
      // The tile cache must let go of the volume while the object still exists; eraseByNode
      // destroys it just below. The obstacle branch follows the same order.
      volume->Remove(tileCache.get());
    } else {
      rebuildPending = true;
    }
    eraseByNode(convexVolumes, node);
    return;
  }
  if (SCollision* obstacle = findObstacle(node)) {
    if (tileCache) {
      obstacle->Remove(tileCache.get());
    } else {
      rebuildPending = true;
    }
    eraseByNode(obstacles, node);
  }
}

// Picks the list by the node's present type, unlike RemoveObstacle. Nothing is handed to the tile
// cache here: frameStep adds the entries whose IsUpdated is false.
void SRecastCrowdManager::UpdateObstacleNode(SNode* node) {
  if (!node) return;
  if (node->GetRecastCrowdType() == RECAST_CONVEX_OBSTACLE) {
    if (SConvexVolume* volume = findConvexVolume(node)) volume->Update(config.getAgentRadius());
  } else if (SCollision* obstacle = findObstacle(node)) {
    obstacle->Update(config.getAgentRadius());
  }
}

// Stores the settings in world units and derives from them the counts in cells that Recast works
// with. The maximum edge length and the detail sampling values are no arguments: they are read
// from the config as it stands. Nothing is built here, so several changes in one frame cost one
// rebuild.
void SRecastCrowdManager::SetParameters(float agentRadius, float agentHeight, float agentMaxSlope, float agentMaxClimb,
                                        float cellSize, float cellHeight, float regionMinSize, float regionMergeSize) {
  config.setAgentRadius(agentRadius);
  config.setAgentHeight(agentHeight);
  config.setAgentMaxSlope(agentMaxSlope);
  config.setAgentMaxClimb(agentMaxClimb);
  config.setCellSize(cellSize);
  config.setCellHeight(cellHeight);
  config.setRegionMinSize(regionMinSize);
  config.setRegionMergeSize(regionMergeSize);
  // Height and radius round up and climb rounds down, so that the agent is never taken as smaller
  // or more able than it is. With a cell height of 0.5, a height of 1.75 is 3.5 cells and becomes
  // 4, while a climb of 0.75 is 1.5 cells and becomes 1.
  config.setWalkableHeight(cells(std::ceil(agentHeight / cellHeight)));
  config.setWalkableClimb(cells(std::floor(agentMaxClimb / cellHeight)));
  config.setWalkableRadius(cells(std::ceil(agentRadius / cellSize)));
  config.setMaxEdgeLen(cells(config.getEdgeMaxLen() / cellSize));
  // The region sizes are side lengths in cells and the areas are their squares: a minimum size of
  // 8 gives 64 cells.
  config.setMinRegionArea(cells(regionMinSize * regionMinSize));
  config.setMergeRegionArea(cells(regionMergeSize * regionMergeSize));
  const float sampleDistance = config.getDetailSampleDist();
  // The distance is given in cells and stored in world units: 6 with a cell size of 0.25 gives
  // 1.5. Below 0.9 it becomes 0, which turns Recast's detail sampling off.
  config.setDetailSampleDistWorld(sampleDistance < 0.9f ? 0.0f : cellSize * sampleDistance);
  config.setDetailSampleMaxErrorWorld(cellHeight * config.getDetailSampleMaxError());
  rebuildPending = true;
}

void SRecastCrowdManager::SetTileSize(int n) {
  // Cuts the size toward zero to a multiple of 8: 37 becomes 32, and 7 becomes 0. GetTileSize
  // returns the cut value, not the one passed in.
  tileSize = n - n % 8;
  rebuildPending = true;
}

// Replaces the whole list with a copy; an empty list drops every link at the next rebuild.
void SRecastCrowdManager::SetOffConnectionList(const std::vector<OffConnectionParams>& connections) {
  offConnections = connections;
  rebuildPending = true;
}

bool SRecastCrowdManager::UpdateNavigationMesh() {
  if (!rebuildPending) return false;
  if (tileCache) {
    // Obstacles and volumes outlive the rebuild, so they are taken out of the old tile cache while
    // it still exists; the new one gets them further down.
    for (const auto& obstacle : obstacles) obstacle->Remove(tileCache.get());
    for (const auto& volume : convexVolumes) volume->Remove(tileCache.get());
  }
  freeNavigation();
  // Cleared before the build, so that a failing build is not repeated every frame. The next change
  // that schedules a rebuild tries again.
  rebuildPending = false;
  // The old navigation is already freed at this point, so removing the last mesh entity leaves the
  // scene with none.
  if (meshEntities.empty()) return false;

  builder = std::make_unique<OgreRecast>(scene->GetOgreScenePointer(), config);
  tileCache = std::make_unique<OgreDetourTileCache>(builder.get(), tileSize);
  // A build over many tiles ends once the machine is closing.
  tileCache->setStop(zelm::machineClosing);
  bool built = false;
  try {
    // Held by a unique_ptr while the links are added, so that an exception in between frees it.
    // The release in the TileCacheBuild call gives up that ownership.
    auto geometry = std::make_unique<InputGeom>(meshEntities);
    for (const OffConnectionParams& link : offConnections) {
      float start[3], end[3];
      OgreRecast::OgreVect3ToFloatA(link.start, start);
      OgreRecast::OgreVect3ToFloatA(link.end, end);
      // Detour takes the direction as a number: 1 lets agents use the link both ways, 0 only from
      // start to end.
      geometry->addOffMeshConnection(start, end, link.radius, link.bidirectional ? 1 : 0, OFF_MESH_AREA, OFF_MESH_FLAGS);
    }
    built = tileCache->TileCacheBuild(geometry.release());
  } catch (const std::exception& e) {
    // Reading the entities' buffers, or memory running out before the build started.
    Ogre::LogManager::getSingleton().logMessage(std::string("OgreDetourTileCache: ") + e.what());
  }
  // Reached both by a build that reports failure and by an exception, as built is still false
  // then. The builder and the tile cache stay in place but the crowd stays null, so the crowd is
  // what tells whether a mesh was built.
  if (!built) {
    Ogre::LogManager::getSingleton().logMessage("ERROR: could not generate useable navmesh from mesh using detourTileCache.");
    return false;
  }
  for (const auto& volume : convexVolumes) volume->Add(tileCache.get());
  for (const auto& obstacle : obstacles) obstacle->Add(tileCache.get());
  crowd = std::make_unique<SCrowdManagerInst>(tileCache.get(), scene->GetOgreScenePointer(), nullptr);
  // The new crowd knows no characters; they are made again from the parameters kept here, which is
  // how settings survive a rebuild.
  for (const auto& entry : characters) crowd->CreateCharacter(entry.first, &entry.second);
  // The builder is new as well, so the debug state has to be given to it again.
  builder->showDebug(debugDrawing);
  if (debugDrawing) tileCache->drawNavMesh();
  return true;
}

void SRecastCrowdManager::frameStep(float dt) {
  const bool rebuilt = UpdateNavigationMesh();
  // A rebuild has just added every entry, so only a frame without one looks for those still to be
  // handed over.
  if (!rebuilt && tileCache) {
    for (const auto& obstacle : obstacles) {
      if (!obstacle->IsUpdated()) obstacle->Add(tileCache.get());
    }
    for (const auto& volume : convexVolumes) {
      if (!volume->IsUpdated()) volume->Add(tileCache.get());
    }
  }
  // The tile cache steps before the crowd, so the obstacles handed over above reach it before the
  // agents move.
  if (tileCache) tileCache->handleUpdate(dt);
  if (crowd) crowd->update(dt);
}

// An exception ends this step but not the frame: it is logged, and the next frame calls frameStep
// again. Ogre's exceptions derive from std::exception and are caught here too.
void SRecastCrowdManager::Update(const Ogre::FrameEvent& event) {
  try {
    frameStep(event.timeSinceLastFrame);
  } catch (const std::exception& e) {
    ww->MMechostr(16, "An exception has occurred: %s\n", e.what());
  }
}

void SRecastCrowdManager::ShowDebug(bool on) {
  // Keeps a repeated call from drawing the mesh again. The flag is stored even without a builder,
  // and the next rebuild applies it.
  if (on == debugDrawing) return;
  debugDrawing = on;
  if (builder) builder->showDebug(on);
  if (on && tileCache) tileCache->drawNavMesh();
}

// The position is both the point searched from and the place for the result. Without a builder it
// is left as it was.
bool SRecastCrowdManager::GetNavigationPosition(Ogre::Vector3& position) {
  return builder && builder->findNearestPointOnNavmesh(position, position);
}

bool SRecastCrowdManager::GetNavigationRandomPosition(Ogre::Vector3& position) {
  if (!builder) return false;
  position = builder->getRandomNavMeshPoint();
  return true;
}

// The position goes in as the centre of the circle and comes back as the random point, so a caller
// that needs the centre again must keep a copy.
bool SRecastCrowdManager::GetNavigationRandomPosition(Ogre::Vector3& position, float radius) {
  if (!builder) return false;
  position = builder->getRandomNavMeshPointInCircle(position, radius);
  return true;
}

// The pointer leads into the vector itself, so it holds only until AddCharacter or RemoveCharacter
// changes the list.
CharacterParams* SRecastCrowdManager::findParams(SNode* node) {
  for (auto& entry : characters) {
    if (entry.first == node) return &entry.second;
  }
  return nullptr;
}

// The cast only shares the search with the const side; findParams changes nothing, and the result
// is const again.
const CharacterParams* SRecastCrowdManager::GetCharacterParams(SNode* node) const {
  return const_cast<SRecastCrowdManager*>(this)->findParams(node);
}

SCharacter* SRecastCrowdManager::GetCharacter(SNode* node) const { return crowd ? crowd->GetCharacterByNode(node) : nullptr; }

// A node made a character again keeps what it was told before, with its present size.
void SRecastCrowdManager::AddCharacter(SNode* node) {
  if (!node) return;
  // The live character goes first, so that the node does not get a second one when it is created
  // again below.
  if (crowd) crowd->RemoveCharacter(node);
  CharacterParams* params = findParams(node);
  if (!params) {
    characters.emplace_back(node, CharacterParams());
    // Taken after emplace_back, because growing the vector may move its elements.
    params = &characters.back().second;
  }
  params->radius = node->GetRecastCrowdRadius();
  params->height = node->GetRecastCrowdHeight();
  if (crowd) crowd->CreateCharacter(node, params);
}

// The parameters go with the character: a node added again later starts from the defaults.
void SRecastCrowdManager::RemoveCharacter(SNode* node) {
  characters.erase(std::remove_if(characters.begin(), characters.end(), [&](const auto& e) { return e.first == node; }),
                   characters.end());
  if (crowd) crowd->RemoveCharacter(node);
}

void SRecastCrowdManager::SetCharacterRadius(SNode* node, float radius) {
  CharacterParams* params = findParams(node);
  if (!params) return;
  params->radius = radius;
  if (SCharacter* character = GetCharacter(node)) character->setAgentRadius(radius);
}

void SRecastCrowdManager::SetCharacterHeight(SNode* node, float height) {
  CharacterParams* params = findParams(node);
  if (!params) return;
  params->height = height;
  if (SCharacter* character = GetCharacter(node)) character->setAgentHeight(height);
}

void SRecastCrowdManager::SetCharacterSpeed(SNode* node, float speed) {
  CharacterParams* params = findParams(node);
  if (!params) return;
  params->maxSpeed = speed;
  if (SCharacter* character = GetCharacter(node)) character->setMaxSpeed(speed);
}

// Reads the live character, not the stored parameters, so a speed set before a mesh exists still
// reads as 0 until the crowd is built.
float SRecastCrowdManager::GetCharacterSpeed(SNode* node) const {
  const SCharacter* character = GetCharacterParams(node) ? GetCharacter(node) : nullptr;
  return character ? character->getMaxSpeed() : 0.0f;
}

// The velocity is not stored: without a live character the call has no effect, and a rebuild does
// not bring it back.
void SRecastCrowdManager::SetCharacterVelocity(SNode* node, Ogre::Vector3 velocity) {
  if (!findParams(node)) return;
  if (SCharacter* character = GetCharacter(node)) character->setVelocity(velocity);
}

Ogre::Vector3 SRecastCrowdManager::GetCharacterVelocity(SNode* node) const {
  const SCharacter* character = GetCharacterParams(node) ? GetCharacter(node) : nullptr;
  return character ? character->getVelocity() : Ogre::Vector3::ZERO;
}

void SRecastCrowdManager::SetCharacterPositionAuto(SNode* node, bool on) {
  CharacterParams* params = findParams(node);
  if (!params) return;
  params->automatic = on;
  if (SCharacter* character = GetCharacter(node)) character->SetPositionAuto(on);
}

void SRecastCrowdManager::SetCharacterLookingDirection(SNode* node, Ogre::Vector3 direction) {
  CharacterParams* params = findParams(node);
  if (!params) return;
  params->lookingDirection = direction;
  if (SCharacter* character = GetCharacter(node)) character->setRelativeLookingDirection(direction);
}

void SRecastCrowdManager::SetCharacterRandomSpeedRange(SNode* node, float minimum, float maximum) {
  CharacterParams* params = findParams(node);
  if (!params) return;
  params->randomSpeedMin = minimum;
  params->randomSpeedMax = maximum;
  if (SCharacter* character = GetCharacter(node)) character->SetRandomSpeedRange(minimum, maximum);
}

// Only the destination is stored. The adjustVelocity choice reaches the live character alone and
// is not repeated after a rebuild.
void SRecastCrowdManager::SetCharacterDestination(SNode* node, Ogre::Vector3 destination, bool adjustVelocity) {
  CharacterParams* params = findParams(node);
  if (!params) return;
  params->destination = destination;
  if (SCharacter* character = GetCharacter(node)) character->updateDestination(destination, adjustVelocity);
}

// Leaves the stored parameters alone, destination included; the stop itself is not recorded in
// them.
void SRecastCrowdManager::StopCharacter(SNode* node) {
  if (SCharacter* character = GetCharacter(node)) character->stop();
}

void SRecastCrowdManager::ResumeCharacter(SNode* node) {
  if (SCharacter* character = GetCharacter(node)) character->resume();
}

void SRecastCrowdManager::UpdateCharacterNode(SNode* node) {
  // Also covers a null node, since AddCharacter lets none into the list; the node is dereferenced
  // only after this test.
  if (!findParams(node)) return;
  if (SCharacter* character = GetCharacter(node)) character->MoveTo(node->GetGlobalPosition());
}

}  // namespace KQ7
