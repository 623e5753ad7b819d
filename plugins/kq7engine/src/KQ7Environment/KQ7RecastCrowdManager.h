// The navigation of one scene (KQ7::SRecastCrowdManager): the entities marked as navigation mesh,
// the obstacle nodes cut into it, the settings of the mesh and its lazy rebuild once per frame, and
// the position queries of the scripts. The scene makes and deletes it and steps it every frame;
// nodes tell it their roles and moves. Its crowd walks the character nodes, whose parameters it
// keeps across rebuilds.
#pragma once

#include "KQ7Prerequisites.h"

#include <memory>
#include <utility>
#include <vector>

#include "KQ7Character.h"
#include "OgreRecastConfigParams.h"

class OgreRecast;
class OgreDetourTileCache;

namespace KQ7 {

class SScene;
class SNode;
class SEntity;
class SCollision;
class SConvexVolume;
class SCrowdManagerInst;

// One off-mesh link, as the scene natives fill it.
struct OffConnectionParams {
  float radius = 0;
  bool bidirectional = false;
  Ogre::Vector3 start = Ogre::Vector3::ZERO;
  Ogre::Vector3 end = Ogre::Vector3::ZERO;
};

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
  // The character nodes with their parameters, in the order the nodes became characters.
  using CharacterList = std::vector<std::pair<SNode*, CharacterParams>>;
  // The area and flags of the off-mesh links the manager hands to the builder.
  static const unsigned char OFF_MESH_AREA = 5;
  static const unsigned short OFF_MESH_FLAGS = 8;

  explicit SRecastCrowdManager(SScene* scene);
  virtual ~SRecastCrowdManager();
  SRecastCrowdManager(const SRecastCrowdManager&) = delete;
  SRecastCrowdManager& operator=(const SRecastCrowdManager&) = delete;

  void AddNavigationMesh(SEntity* entity);
  void RemoveNavigationMesh(SEntity* entity);
  void AddObstacle(SNode* node);
  void RemoveObstacle(SNode* node);
  void UpdateObstacleNode(SNode* node);

  void SetParameters(float agentRadius, float agentHeight, float agentMaxSlope, float agentMaxClimb, float cellSize,
                     float cellHeight, float regionMinSize, float regionMergeSize);
  OgreRecastConfigParams GetParameters() const { return config; }
  void SetTileSize(int n);
  int GetTileSize() const { return tileSize; }
  void SetOffConnectionList(const std::vector<OffConnectionParams>& connections);

  // Rebuilds when a rebuild is pending; true only when this call built a navigation mesh.
  bool UpdateNavigationMesh();
  // The frame step: the lazy rebuild, obstacles handed over, the tile cache's update.
  void Update(const Ogre::FrameEvent& event);
  void ShowDebug(bool on);

  bool GetNavigationPosition(Ogre::Vector3& position);
  bool GetNavigationRandomPosition(Ogre::Vector3& position);
  bool GetNavigationRandomPosition(Ogre::Vector3& position, float radius);

  // The character operations: each stores into the node's parameters (a node without any is left
  // alone), then applies the value to the node's live character when the crowd has one.
  void AddCharacter(SNode* node);
  void RemoveCharacter(SNode* node);
  void SetCharacterRadius(SNode* node, float radius);
  void SetCharacterHeight(SNode* node, float height);
  void SetCharacterSpeed(SNode* node, float speed);
  float GetCharacterSpeed(SNode* node) const;
  void SetCharacterVelocity(SNode* node, Ogre::Vector3 velocity);
  Ogre::Vector3 GetCharacterVelocity(SNode* node) const;
  void SetCharacterPositionAuto(SNode* node, bool on);
  void SetCharacterLookingDirection(SNode* node, Ogre::Vector3 direction);
  void SetCharacterRandomSpeedRange(SNode* node, float minimum, float maximum);
  void SetCharacterDestination(SNode* node, Ogre::Vector3 destination, bool adjustVelocity);
  void StopCharacter(SNode* node);
  void ResumeCharacter(SNode* node);
  // The program moved the node: its agent follows to the mesh.
  void UpdateCharacterNode(SNode* node);
  CharacterList GetCharacterNodeList() const { return characters; }

  // The manager's state.
  const std::vector<Ogre::Entity*>& GetNavigationMeshes() const { return meshEntities; }
  // The node's obstacle or convex volume, null for none.
  const SCollision* GetObstacle(SNode* node) const;
  const SConvexVolume* GetConvexVolume(SNode* node) const;
  size_t GetObstacleCount() const { return obstacles.size(); }
  // The node's parameters, null for a node that is no character.
  const CharacterParams* GetCharacterParams(SNode* node) const;
  // The crowd, null while no navigation mesh is built; the node's live character, null for none.
  SCrowdManagerInst* GetCrowd() const { return crowd.get(); }
  SCharacter* GetCharacter(SNode* node) const;
  bool IsRebuildPending() const { return rebuildPending; }
  bool GetDebugShown() const { return debugDrawing; }
  OgreRecast* GetBuilder() const { return builder.get(); }
  OgreDetourTileCache* GetTileCache() const { return tileCache.get(); }
  SScene* GetScene() const { return scene; }

 private:
  void frameStep(float dt);
  void freeNavigation();
  SCollision* findObstacle(SNode* node) const;
  SConvexVolume* findConvexVolume(SNode* node) const;
  CharacterParams* findParams(SNode* node);

  SScene* scene;
  std::unique_ptr<SCrowdManagerInst> crowd;
  std::unique_ptr<OgreRecast> builder;
  std::unique_ptr<OgreDetourTileCache> tileCache;
  bool rebuildPending = false;
  OgreRecastConfigParams config;
  int tileSize = 32;
  bool debugDrawing = false;
  // Kept in the order they came, which the rebuild and the frame step follow.
  std::vector<Ogre::Entity*> meshEntities;
  std::vector<std::unique_ptr<SCollision>> obstacles;
  std::vector<std::unique_ptr<SConvexVolume>> convexVolumes;
  CharacterList characters;
  std::vector<OffConnectionParams> offConnections;
};

}  // namespace KQ7
