// The structure a freshly read model must have before Assimp's post-processing and the importer
// walk it: the loader runs its steps only on a scene this check passes.
#pragma once

#include <cstdint>
#include <string>

struct aiScene;
struct aiMesh;

namespace KQ7 {

class ALModelCheck {
 public:
  // No null mesh, node, material, light, camera, animation, channel or bone pointer; every face has
  // its indices and every index, every bone weight's vertex below the mesh's vertex count;
  // positions wherever there are vertices; node mesh indices below the mesh count and mesh
  // material indices below the material count; every node channel has keys of each kind. A scene
  // without root node passes: it holds nothing.
  static bool isSound(const aiScene* scene);
  // Nodes (and the joints among them) nest at most `maxDepth` deep and each hangs once in the
  // tree: a node met again is cut from its second place, so that freeing the scene frees it once.
  // Runs before isSound, which walks the tree; null children are isSound's to refuse.
  static bool isTree(const aiScene* scene, unsigned int maxDepth, std::string& reason);
  // What the steps after the read and the engine will make of a sound scene stays within
  // `maxBytes`.
  static bool fitsIn(const aiScene* scene, uint64_t maxBytes, std::string& reason);
  // The bytes the scene's meshes, nodes and animations take.
  static uint64_t sizeOf(const aiScene* scene);

 private:
  static bool meshIsSound(const aiMesh* mesh, unsigned int materialCount);
  static bool nodesAreSound(const aiScene* scene);
  static bool animationsAreSound(const aiScene* scene);
};

}  // namespace KQ7
