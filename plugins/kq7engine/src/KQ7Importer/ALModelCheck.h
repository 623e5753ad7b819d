// The structure a freshly read model must have before Assimp's post-processing and the importer
// walk it: the loader runs its steps only on a scene this check passes.
#pragma once

struct aiScene;
struct aiMesh;

namespace KQ7 {

class ALModelCheck {
 public:
  // No null mesh, node, material, light, camera, animation, channel or bone pointer; every face has
  // its indices and every index, every bone weight's vertex below the mesh's vertex count;
  // positions wherever there are vertices; node mesh indices below the mesh count and mesh
  // material indices below the material count. A scene without root node passes: it holds nothing.
  static bool isSound(const aiScene* scene);

 private:
  static bool meshIsSound(const aiMesh* mesh, unsigned int materialCount);
  static bool nodesAreSound(const aiScene* scene);
  static bool animationsAreSound(const aiScene* scene);
};

}  // namespace KQ7
