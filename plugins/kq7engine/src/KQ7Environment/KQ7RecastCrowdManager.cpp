// The navigation of one scene (see KQ7RecastCrowdManager.h): the lazy rebuild of its tiled mesh from
// the entities marked for it, the obstacles kept in step with their nodes, and the frame step.
#include "KQ7RecastCrowdManager.h"

#include <algorithm>
#include <cmath>

#include "InputGeom.h"
#include "KQ7Entity.h"
#include "KQ7NavigationObstacle.h"
#include "KQ7Node.h"
#include "KQ7Scene.h"
#include "KQ7ZELM.h"
#include "OgreDetourTileCache.h"
#include "OgreRecast.h"

namespace KQ7 {

namespace {

// A quotient in cells: one that is not finite or does not fit an int is stored as 0, so that no
// size Recast cannot use reaches it (the tile cache refuses the zeros it cannot work with).
int cells(float quotient) {
  const double value = quotient;
  if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0) return 0;
  return static_cast<int>(value);
}

template <typename T>
T* findByNode(const std::vector<std::unique_ptr<T>>& list, SNode* node) {
  for (const std::unique_ptr<T>& entry : list) {
    if (entry->GetSceneNode() == node) return entry.get();
  }
  return nullptr;
}

template <typename T>
void eraseByNode(std::vector<std::unique_ptr<T>>& list, SNode* node) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const std::unique_ptr<T>& e) { return e->GetSceneNode() == node; }),
             list.end());
}

}  // namespace

SRecastCrowdManager::SRecastCrowdManager(SScene* scene) : scene(scene) {}

SRecastCrowdManager::~SRecastCrowdManager() { freeNavigation(); }

void SRecastCrowdManager::freeNavigation() {
  tileCache.reset();
  builder.reset();
}

void SRecastCrowdManager::AddNavigationMesh(SEntity* entity) {
  Ogre::Entity* ogre = entity ? entity->getOgreEntityPointer() : nullptr;
  if (ogre && std::find(meshEntities.begin(), meshEntities.end(), ogre) == meshEntities.end()) meshEntities.push_back(ogre);
  rebuildPending = true;
}

void SRecastCrowdManager::RemoveNavigationMesh(SEntity* entity) {
  Ogre::Entity* ogre = entity ? entity->getOgreEntityPointer() : nullptr;
  meshEntities.erase(std::remove(meshEntities.begin(), meshEntities.end(), ogre), meshEntities.end());
  rebuildPending = true;
}

SCollision* SRecastCrowdManager::findObstacle(SNode* node) const { return findByNode(obstacles, node); }

SConvexVolume* SRecastCrowdManager::findConvexVolume(SNode* node) const { return findByNode(convexVolumes, node); }

const SCollision* SRecastCrowdManager::GetObstacle(SNode* node) const { return findObstacle(node); }

const SConvexVolume* SRecastCrowdManager::GetConvexVolume(SNode* node) const { return findConvexVolume(node); }

void SRecastCrowdManager::AddObstacle(SNode* node) {
  if (!node) return;
  const RecastCrowdType type = node->GetRecastCrowdType();
  if (type == RECAST_BOX_OBSTACLE || type == RECAST_CYLINDER_OBSTACLE) {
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

void SRecastCrowdManager::UpdateObstacleNode(SNode* node) {
  if (!node) return;
  if (node->GetRecastCrowdType() == RECAST_CONVEX_OBSTACLE) {
    if (SConvexVolume* volume = findConvexVolume(node)) volume->Update(config.getAgentRadius());
  } else if (SCollision* obstacle = findObstacle(node)) {
    obstacle->Update(config.getAgentRadius());
  }
}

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
  config.setWalkableHeight(cells(std::ceil(agentHeight / cellHeight)));
  config.setWalkableClimb(cells(std::floor(agentMaxClimb / cellHeight)));
  config.setWalkableRadius(cells(std::ceil(agentRadius / cellSize)));
  config.setMaxEdgeLen(cells(config.getEdgeMaxLen() / cellSize));
  config.setMinRegionArea(cells(regionMinSize * regionMinSize));
  config.setMergeRegionArea(cells(regionMergeSize * regionMergeSize));
  const float sampleDistance = config.getDetailSampleDist();
  config.setDetailSampleDistWorld(sampleDistance < 0.9f ? 0.0f : cellSize * sampleDistance);
  config.setDetailSampleMaxErrorWorld(cellHeight * config.getDetailSampleMaxError());
  rebuildPending = true;
}

void SRecastCrowdManager::SetTileSize(int n) {
  tileSize = n - n % 8;
  rebuildPending = true;
}

void SRecastCrowdManager::SetOffConnectionList(const std::vector<OffConnectionParams>& connections) {
  offConnections = connections;
  rebuildPending = true;
}

bool SRecastCrowdManager::UpdateNavigationMesh() {
  if (!rebuildPending) return false;
  if (tileCache) {
    for (const auto& obstacle : obstacles) obstacle->Remove(tileCache.get());
    for (const auto& volume : convexVolumes) volume->Remove(tileCache.get());
  }
  freeNavigation();
  rebuildPending = false;
  if (meshEntities.empty()) return false;

  builder = std::make_unique<OgreRecast>(scene->GetOgreScenePointer(), config);
  tileCache = std::make_unique<OgreDetourTileCache>(builder.get(), tileSize);
  bool built = false;
  try {
    auto geometry = std::make_unique<InputGeom>(meshEntities);
    for (const OffConnectionParams& link : offConnections) {
      float start[3], end[3];
      OgreRecast::OgreVect3ToFloatA(link.start, start);
      OgreRecast::OgreVect3ToFloatA(link.end, end);
      geometry->addOffMeshConnection(start, end, link.radius, link.bidirectional ? 1 : 0, OFF_MESH_AREA, OFF_MESH_FLAGS);
    }
    built = tileCache->TileCacheBuild(geometry.release());
  } catch (const std::exception& e) {
    // Reading the entities' buffers, or memory running out before the build started.
    Ogre::LogManager::getSingleton().logMessage(std::string("OgreDetourTileCache: ") + e.what());
  }
  if (!built) {
    Ogre::LogManager::getSingleton().logMessage("ERROR: could not generate useable navmesh from mesh using detourTileCache.");
    return false;
  }
  for (const auto& volume : convexVolumes) volume->Add(tileCache.get());
  for (const auto& obstacle : obstacles) obstacle->Add(tileCache.get());
  builder->showDebug(debugDrawing);
  if (debugDrawing) tileCache->drawNavMesh();
  return true;
}

void SRecastCrowdManager::frameStep(float dt) {
  const bool rebuilt = UpdateNavigationMesh();
  if (!rebuilt && tileCache) {
    for (const auto& obstacle : obstacles) {
      if (!obstacle->IsUpdated()) obstacle->Add(tileCache.get());
    }
    for (const auto& volume : convexVolumes) {
      if (!volume->IsUpdated()) volume->Add(tileCache.get());
    }
  }
  if (tileCache) tileCache->handleUpdate(dt);
}

void SRecastCrowdManager::Update(const Ogre::FrameEvent& event) {
  try {
    frameStep(event.timeSinceLastFrame);
  } catch (const std::exception& e) {
    ww->MMechostr(16, "An exception has occurred: %s\n", e.what());
  }
}

void SRecastCrowdManager::ShowDebug(bool on) {
  if (on == debugDrawing) return;
  debugDrawing = on;
  if (builder) builder->showDebug(on);
  if (on && tileCache) tileCache->drawNavMesh();
}

bool SRecastCrowdManager::GetNavigationPosition(Ogre::Vector3& position) {
  return builder && builder->findNearestPointOnNavmesh(position, position);
}

bool SRecastCrowdManager::GetNavigationRandomPosition(Ogre::Vector3& position) {
  if (!builder) return false;
  position = builder->getRandomNavMeshPoint();
  return true;
}

bool SRecastCrowdManager::GetNavigationRandomPosition(Ogre::Vector3& position, float radius) {
  if (!builder) return false;
  position = builder->getRandomNavMeshPointInCircle(position, radius);
  return true;
}

void SRecastCrowdManager::AddCharacter(SNode* node) {
  Character& character = characters[node];
  character.radius = node->GetRecastCrowdRadius();
  character.height = node->GetRecastCrowdHeight();
}

}  // namespace KQ7
