// The engine's manual meshes (see KQ7BaseMeshsTools.h); the root makes the bone marker with them,
// the entity its generated shapes.
#include "KQ7BaseMeshsTools.h"

namespace KQ7 {

namespace {

// A loaded manual mesh whose one sub-mesh has empty vertex data of its own, or shared.
Ogre::MeshPtr boundedMesh(const std::string& name, const std::string& group, const Ogre::AxisAlignedBox& box,
                          float radius, bool shared) {
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, group);
  Ogre::SubMesh* sub = mesh->createSubMesh();
  sub->useSharedVertices = shared;
  if (shared) {
    mesh->sharedVertexData = new Ogre::VertexData();
  } else {
    sub->vertexData = new Ogre::VertexData();
  }
  mesh->_setBounds(box, false);
  mesh->_setBoundingSphereRadius(radius);
  mesh->load();
  return mesh;
}

}  // namespace

Ogre::MeshPtr SBaseMeshsTools::CreateOctahedron(const std::string& name, float a, float, float c,
                                                const std::string& group) {
  const Ogre::AxisAlignedBox box(-a / 2, 0, -a / 2, a / 2, c, a / 2);
  return boundedMesh(name, group, box, std::max(box.getMinimum().length(), box.getMaximum().length()), false);
}

Ogre::MeshPtr SBaseMeshsTools::CreateSphere(const std::string& name, float radius, int, int, bool, bool,
                                            const std::string& group) {
  return boundedMesh(name, group, Ogre::AxisAlignedBox(-radius, -radius, -radius, radius, radius, radius), radius,
                     true);
}

Ogre::MeshPtr SBaseMeshsTools::CreateCone(const std::string& name, float radius, float height, int,
                                          const std::string& group) {
  const Ogre::AxisAlignedBox box(-radius, 0, -radius, radius, height, radius);
  return boundedMesh(name, group, box, std::max(box.getMinimum().length(), box.getMaximum().length()), false);
}

}  // namespace KQ7
