// The engine's manual meshes (see KQ7BaseMeshsTools.h); the root makes the bone marker with them.
#include "KQ7BaseMeshsTools.h"

namespace KQ7 {

Ogre::MeshPtr SBaseMeshsTools::CreateOctahedron(const std::string& name, float a, float, float c,
                                                const std::string& group) {
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, group);
  mesh->createSubMesh();
  const Ogre::AxisAlignedBox box(-a / 2, 0, -a / 2, a / 2, c, a / 2);
  mesh->_setBounds(box, false);
  mesh->_setBoundingSphereRadius(std::max(box.getMinimum().length(), box.getMaximum().length()));
  mesh->load();
  return mesh;
}

}  // namespace KQ7
