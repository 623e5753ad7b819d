// The meshes of one Assimp node made one OGRE mesh (KQ7::ALMesh), each Assimp mesh a sub-mesh:
// the name, the vertex layout, 16- or 32-bit indices, bounds, sub-mesh materials and the re-posing
// of skinned geometry. The node importer makes one per mesh node and asks it for an entity.
#pragma once

#include "KQ7Prerequisites.h"

#include "ALSkeleton.h"

#include <assimp/vector3.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct aiAnimMesh;
struct aiAnimation;
struct aiMesh;
struct aiMeshMorphAnim;
struct aiNode;

namespace tinyxml2 {
class XMLElement;
}

namespace KQ7 {

class ALScene;
class SEntity;

class ALMesh {
 public:
  ALMesh(aiNode* node, ALScene* scene);
  // Takes the mesh out of OGRE's manager: its entity keeps it, and its name is free again; a mesh
  // no entity took goes with its parts.
  ~ALMesh();
  ALMesh(const ALMesh&) = delete;
  ALMesh& operator=(const ALMesh&) = delete;

  // The mesh's name: the node's (without an IFC identifier), the scene's for a nameless node, the
  // scene's and the node's for a one-letter node of a one-mesh model; cleaned, with an identifier.
  std::string getMeshName() const { return mMeshName; }
  // Builds the mesh; empty when OGRE refuses it (a mesh of that name exists in the group).
  Ogre::MeshPtr generateMesh();
  void generateSubMesh(Ogre::MeshPtr mesh);
  void makeIndexBuffer(const aiMesh* mesh, Ogre::SubMesh* subMesh);
  // Positions and normals come from `positions` and `normals`: the mesh's own or re-posed copies.
  void makeVertexBuffer(const aiMesh* mesh, Ogre::SubMesh* subMesh, const aiVector3D* positions,
                        const aiVector3D* normals);
  void updateBounds(const Ogre::Vector3& point);
  // Builds the mesh and writes it into the output tree's "meshes" folder, its entity element into
  // the node's element; nothing for a mesh OGRE refuses.
  void convert(const std::filesystem::path& outputDirectory, tinyxml2::XMLElement* nodeElement);
  // The entity element, the levels of detail under their flag, the file; the mesh then leaves
  // OGRE's manager.
  void saveMesh(Ogre::MeshPtr mesh, const std::filesystem::path& outputDirectory, tinyxml2::XMLElement* nodeElement);
  // The entity of the built mesh in the target scene; null when the mesh could not be made.
  SEntity* load();

  const Ogre::AxisAlignedBox& getBounds() const { return mBounds; }
  float getRadius() const { return mRadius; }
  int findSubMeshIndexByMeshPointer(const aiMesh* mesh) const;
  bool hasMorphTargets() const { return mHasMorphTargets; }
  bool hasMorphAnimations() const { return mHasMorphAnimations; }

  // One pose per usable morph target of each sub-mesh, then the sub-mesh's neutral pose.
  void processMorphTargets();
  // The pose of `target` as offsets from `mesh`'s positions, for sub-mesh `subMesh`.
  void createMorphTargetForSubMesh(const aiMesh* mesh, const aiAnimMesh* target, const std::string& name, int subMesh);
  void createBasePoseForSubMesh(const aiMesh* mesh, int subMesh);
  // One pose animation per usable morph channel of the model's animations.
  void processMorphAnimations();
  // The channel's weights as one pose track of sub-mesh `subMesh` in the animation of the
  // channel's animation; false when no track was made.
  bool createMorphAnimationForSubMesh(Ogre::MeshPtr mesh, const aiAnimation* animation, const aiMeshMorphAnim* channel,
                                      const aiMesh* source, int subMesh);

  // A mesh of points (one index per face) rather than of triangles: no face of three indices.
  static bool isPointMesh(const aiMesh* mesh);

 private:
  std::string makeMeshName();
  // The mesh's positions and normals in the node's current pose, its bones' weights applied as
  // shares of each vertex's sum.
  void reposeSkinnedGeometry(const aiMesh* mesh, std::vector<aiVector3D>& positions,
                             std::vector<aiVector3D>& normals) const;
  // Links the mesh to the skeleton file of that name, OGRE's messages off.
  static void linkSkeletonFile(const Ogre::MeshPtr& mesh, const std::string& fileName);
  void setSubMeshMaterial(const aiMesh* mesh, Ogre::SubMesh* subMesh) const;
  // The weights of a skinned mesh, or every vertex of a bone-less one on the skeleton's root.
  void bindToSkeleton(const aiMesh* mesh, Ogre::SubMesh* subMesh);
  // Every sub-mesh a triangle list with normals, which OGRE's tangent builder needs.
  bool hasTangentSpaceInput() const;
  void unlockBuffers() const;
  void generateLodLevels(Ogre::MeshPtr mesh) const;
  // A manual mesh never loaded keeps its sub-meshes, poses and animations past its removal: they
  // are destroyed here.
  static void destroyParts(const Ogre::MeshPtr& mesh);
  // The pose name of target `index` of `mesh` (see processMorphTargets).
  std::string morphPoseName(const aiMesh* mesh, unsigned int index) const;
  // A channel naming the node rather than a mesh animates each of the node's meshes with targets.
  bool animateNodeMeshes(const aiAnimation* animation, const aiMeshMorphAnim* channel);

  Ogre::AxisAlignedBox mBounds;
  float mRadius = 0.0f;
  aiNode* mNode;
  ALScene* mScene;
  Ogre::SkeletonPtr mSkeleton;
  Ogre::MeshPtr mMesh;
  ALSkeleton mALSkeleton;
  bool mHasSkeleton = false;
  std::string mMeshName;
  std::map<const aiMesh*, int> mSubMeshIndexByMesh;
  std::map<std::string, const aiMesh*> mMeshByName;
  bool mHasMorphTargets = false;
  bool mHasMorphAnimations = false;
  std::map<int, std::map<std::string, int>> mMorphPoseIndices;
};

}  // namespace KQ7
