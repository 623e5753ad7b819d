// The navigation and crowd of one scene (KQ7::SRecastCrowdManager); the scene makes and deletes
// it, the nodes tell it their crowd roles and moves. The navigation mesh and the agents arrive
// with the engine's navigation subsystem: for now it records what it is told.
#pragma once

#include "KQ7Prerequisites.h"

#include <map>
#include <set>

namespace KQ7 {

class SScene;
class SNode;
class SEntity;

class SRecastCrowdManager {
 public:
  enum RecastCrowdType {
    RECAST_NONE = 0,
    RECAST_NAVIGATION_MESH = 1,
    RECAST_BOX_OBSTACLE = 2,
    RECAST_CYLINDER_OBSTACLE = 3,
    RECAST_CONVEX_OBSTACLE = 4,
    RECAST_STEERED_CHARACTER = 5,
    RECAST_CHARACTER = 6,
  };
  struct Character {
    float radius = 0.25f;
    float height = 2.0f;
    Ogre::Vector3 destination = Ogre::Vector3::ZERO;
    int moves = 0;
  };

  explicit SRecastCrowdManager(SScene* scene) : scene(scene) {}
  virtual ~SRecastCrowdManager() = default;

  void AddNavigationMesh(SEntity* entity);
  void RemoveNavigationMesh(SEntity* entity);
  void AddObstacle(SNode* node) { obstacles[node] = 0; }
  void RemoveObstacle(SNode* node) { obstacles.erase(node); }
  void AddCharacter(SNode* node);
  void RemoveCharacter(SNode* node) { characters.erase(node); }
  void SetCharacterRadius(SNode* node, float radius) { characters[node].radius = radius; }
  void SetCharacterHeight(SNode* node, float height) { characters[node].height = height; }
  void SetCharacterDestination(SNode* node, Ogre::Vector3 destination, bool) {
    characters[node].destination = destination;
  }
  void UpdateCharacterNode(SNode* node) { characters[node].moves++; }
  void UpdateObstacleNode(SNode* node) { obstacles[node]++; }
  void Update(const Ogre::FrameEvent&) { frames++; }
  void ShowDebug(bool show) { debugShown = show; }

  // What it was told.
  const std::set<SEntity*>& GetNavigationMeshes() const { return meshes; }
  const std::map<SNode*, int>& GetObstacles() const { return obstacles; }
  const std::map<SNode*, Character>& GetCharacters() const { return characters; }
  bool NeedsRebuild() const { return rebuild; }
  int GetFrames() const { return frames; }
  bool GetDebugShown() const { return debugShown; }
  SScene* GetScene() const { return scene; }

 private:
  SScene* scene;
  std::set<SEntity*> meshes;
  std::map<SNode*, int> obstacles;
  std::map<SNode*, Character> characters;
  bool rebuild = false;
  int frames = 0;
  bool debugShown = false;
};

}  // namespace KQ7
