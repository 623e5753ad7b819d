// The entity node (KQ7::SEntity, type 1): one OGRE entity of a mesh from a file, an existing mesh,
// an OGRE prefab or a generated shape. The scene's entity factories make it (KQ7SceneEntities.cpp).
// Construction and destruction are in KQ7Entity.cpp, the mesh steps and deferred loads in
// KQ7EntityMesh.cpp, the queries in KQ7EntityQueries.cpp.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KQ7Node.h"
#include "KQ7Point.h"

namespace KQ7 {

class SSkeleton;
class SMaterial;

class SEntity : public SNode, public Ogre::Resource::Listener {
 public:
  enum EntityPrefabType { PREFAB_PLANE = 0, PREFAB_CUBE = 1, PREFAB_SPHERE = 2 };

  SEntity(SScene* scene, const std::string& group, const std::string& name, const std::string& meshName,
          bool background);
  SEntity(SScene* scene, const std::string& name, const std::string& group, Ogre::MeshPtr mesh);
  SEntity(SScene* scene, const std::string& name, EntityPrefabType type);
  SEntity(SScene* scene, const std::string& group, const std::string& name, SPoint<float> size,
          SPoint<int> segments, SPoint<float> tiling);
  SEntity(SScene* scene, const std::string& group, const std::string& name, float radius, int rings, int segments);
  SEntity(SScene* scene, const std::string& group, const std::string& name, float radius, float height,
          int segments);
  SEntity(SScene* scene, const std::string& group, const std::string& name, float a, float b, float c);
  ~SEntity() override;

  void SetCastShadows(bool castShadows) override;
  bool GetCastShadows() override;
  void SetRenderingDistance(float distance) override;
  float GetRenderingDistance() override;
  Ogre::Vector3 GetBoundingBoxSize(bool children) override;
  Ogre::Vector3 GetBoundingBoxCenter(bool children) override;
  Ogre::Vector3 GetWorldBoundingBoxSize(bool children) override;
  Ogre::Vector3 GetWorldBoundingBoxCenter(bool children) override;
  void loadingComplete(Ogre::Resource* resource) override;

  // Deferred loading: the mesh loads at the start of the next frame, on the VM thread; a mesh
  // already loaded finishes at once.
  void LoadAsync();
  void FinishAsync();
  // The root's step for a queued load: loads the mesh, then finishes. OGRE's error other than a
  // missing skeleton is logged and thrown on.
  void RunDeferredLoad();
  bool IsLoadPending() const { return backgroundLoad; }
  void Reload();
  void BuildMissingComponents();
  void GenerateLOD(int count);
  int GetLODCount() const { return lodCount; }
  // The distance and proportional reduction of each level GenerateLOD(count) asks for, in order.
  // OGRE's generator leaves out a level whose reduction passes 1.
  static std::vector<std::pair<float, float>> LodLevelSettings(int count);

  bool SetMaterial(SMaterial* material, int index);
  void SetRenderQueue(Ogre::RenderQueueGroupID queue);
  void SetVisibilityFlags(Ogre::uint32 flags);
  Ogre::uint32 GetVisibilityFlags();
  void SetVisibilityFlagIndexEnable(unsigned int index, bool enable);
  bool GetVisibilityFlagIndexEnable(unsigned int index);
  void SetMinPixelSize(float size);
  float GetMinPixelSize();
  unsigned int GetNumSubEntities();
  unsigned int GetPolygonCount();
  unsigned int GetVerticesCount();

  Ogre::Entity* getOgreEntityPointer() const { return entity; }
  Ogre::MeshPtr GetMesh() const { return mesh; }
  SSkeleton* GetSkeleton() const { return skeleton; }
  void _SetSkeleton(SSkeleton* value) { skeleton = value; }
  std::string GetGroupName() const { return groupName; }
  void SetFreeResource(bool value) { freeResource = value; }
  const std::unordered_map<std::string, unsigned short>& GetGeneratedPoseAnimations() const {
    return generatedPoseAnimations;
  }

 private:
  // Mesh steps shared by the constructors and the deferred load (KQ7EntityMesh.cpp).
  void loadMeshFromFile(bool background);
  void checkSkeleton();
  void preparePoses();
  void refuseUnmorphableMesh() const;
  void createFromMesh(bool byName);
  void commonConstructorsSequence();
  void bindSubEntities(bool logFailures);
  void startGenerated(Ogre::MeshPtr generated);

  Ogre::Entity* entity = nullptr;
  SSkeleton* skeleton = nullptr;
  std::string groupName;
  std::unordered_map<std::string, unsigned short> generatedPoseAnimations;
  bool freeResource = false;
  std::string meshName;
  Ogre::MeshPtr mesh;
  bool backgroundLoad = false;
  int lodCount = 0;
  // Whether the root counts this entity among its mesh's users.
  bool countedUser = false;
};

}  // namespace KQ7
