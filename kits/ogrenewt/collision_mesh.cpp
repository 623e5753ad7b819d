// The collisions made from OGRE entities: the triangles of every sub-mesh drawn as a triangle list,
// read through read-only locks of its vertex and index buffers.
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>

#include "ogrenewt_collision.h"

namespace OgreNewt {
namespace CollisionPrimitives {

namespace {

// Appends the sub-mesh's triangles, positions taken through `transform`; a buffer held locked
// elsewhere or an index outside the vertices leaves the sub-mesh (or that triangle) out.
void appendSubMesh(Ogre::SubMesh* sub, const Ogre::Matrix4& transform, TriangleMesh& out) {
  // Strips and fans pack their indices differently, and the grouping by threes below would misread
  // them, so they are left out.
  if (sub->operationType != Ogre::RenderOperation::OT_TRIANGLE_LIST) return;
  Ogre::VertexData* vertices = sub->useSharedVertices ? sub->parent->sharedVertexData : sub->vertexData;
  Ogre::IndexData* indices = sub->indexData;
  if (!vertices || !indices || !indices->indexBuffer) return;
  // Positions are read as three floats further down, so a mesh that stores them in another format
  // adds nothing.
  const Ogre::VertexElement* position = vertices->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
  if (!position || position->getType() != Ogre::VET_FLOAT3) return;
  Ogre::HardwareVertexBufferSharedPtr vbuf = vertices->vertexBufferBinding->getBuffer(position->getSource());
  const Ogre::HardwareIndexBufferSharedPtr& ibuf = indices->indexBuffer;
  // Ogre does not allow a second lock on a buffer that is already locked, so both are checked
  // before either is taken.
  if (!vbuf || vbuf->isLocked() || ibuf->isLocked()) return;
  // Taken before this sub-mesh's vertices go in. Sub-meshes that share the mesh's vertices each
  // append their own copy of them.
  const size_t base = out.vertices.size();
  // The range is cut to what the buffer holds: a start of 10 and a count of 100 in a buffer of 50
  // leave 40, and a start of 60 leaves 0 instead of wrapping below zero.
  const size_t vertexCount = std::min(vertices->vertexCount, vbuf->getNumVertices() - std::min(vertices->vertexStart, vbuf->getNumVertices()));
  const auto* bytes = static_cast<const unsigned char*>(vbuf->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
  for (size_t i = 0; i < vertexCount; i++) {
    const unsigned char* vertex = bytes + (vertices->vertexStart + i) * vbuf->getVertexSize();
    float* p = nullptr;
    // The call adds the element's offset within the vertex. It takes a non-const pointer, but the
    // memory is only read, as the read-only lock demands.
    position->baseVertexPointerToElement(const_cast<unsigned char*>(vertex), &p);
    const Ogre::Vector3 v = transform * Ogre::Vector3(p[0], p[1], p[2]);
    out.vertices.emplace_back(v.x, v.y, v.z);
  }
  vbuf->unlock();
  const size_t available = ibuf->getNumIndexes() > indices->indexStart ? ibuf->getNumIndexes() - indices->indexStart : 0;
  size_t count = std::min(indices->indexCount, available);
  // An incomplete last triangle is dropped: 8 indices become 6.
  count -= count % 3;
  const void* data = ibuf->lock(Ogre::HardwareBuffer::HBL_READ_ONLY);
  for (size_t i = 0; i < count; i++) {
    const size_t at = indices->indexStart + i;
    const size_t index = ibuf->getType() == Ogre::HardwareIndexBuffer::IT_32BIT ? static_cast<const uint32_t*>(data)[at]
                                                                               : static_cast<const uint16_t*>(data)[at];
    // Indices count from vertexStart, as the loop above copied them, and move up by base: with 24
    // vertices already in the mesh, 5 becomes 29. A bad index is kept as -1 so that the later ones
    // stay grouped in threes.
    out.indices.push_back(index < vertexCount ? static_cast<int>(base + index) : -1);
  }
  ibuf->unlock();
}

// A null entity, or one without a mesh, gives an empty mesh. The entity's scene node plays no
// part: the caller supplies the whole transform.
TriangleMesh entityMesh(Ogre::Entity* entity, const Ogre::Matrix4& transform) {
  TriangleMesh out;
  if (!entity || !entity->getMesh()) return out;
  Ogre::Mesh* mesh = entity->getMesh().get();
  for (unsigned i = 0; i < mesh->getNumSubMeshes(); i++) appendSubMesh(mesh->getSubMesh(i), transform, out);
  return out;
}

Ogre::Matrix4 scaling(const Ogre::Vector3& scale) {
  Ogre::Matrix4 m = Ogre::Matrix4::IDENTITY;
  m.setScale(scale);
  return m;
}

// Every entity under the node, in the node's own frame.
void appendNode(Ogre::SceneNode* root, Ogre::SceneNode* node, const Ogre::Matrix4& rootInverse, TriangleMesh& out) {
  for (Ogre::MovableObject* object : node->getAttachedObjects()) {
    auto* entity = dynamic_cast<Ogre::Entity*>(object);
    if (!entity) continue;
    // The vertices go to world space, then into the root's frame with the caller's scale. With the
    // root at x = 10, this node at x = 12 and a scale of 2, the node's origin lands at 4.
    TriangleMesh part = entityMesh(entity, rootInverse * node->_getFullTransform());
    const int base = static_cast<int>(out.vertices.size());
    out.vertices.insert(out.vertices.end(), part.vertices.begin(), part.vertices.end());
    // The mark for a bad index must not be shifted: with a base of 24, -1 would become 23, a valid
    // vertex of an earlier entity.
    for (int index : part.indices) out.indices.push_back(index < 0 ? -1 : base + index);
  }
  for (Ogre::Node* child : node->getChildren())
    if (auto* scene = dynamic_cast<Ogre::SceneNode*>(child)) appendNode(root, scene, rootInverse, out);
}

// The triangles are ignored, so a vertex that no triangle uses still counts as a point.
std::vector<Ogre::Vector3> meshPoints(const TriangleMesh& mesh) {
  std::vector<Ogre::Vector3> out;
  for (const btVector3& v : mesh.vertices) out.emplace_back(v.x(), v.y(), v.z());
  return out;
}

}  // namespace

// The scale acts on the vertices in the entity's own frame, while orient and pos are handed on
// separately.
ConvexHull::ConvexHull(const World* world, Ogre::Entity* entity, int id, const Ogre::Quaternion& orient,
                       const Ogre::Vector3& pos, float tolerance, const Ogre::Vector3& scale)
    : ConvexHull(world, meshPoints(entityMesh(entity, scaling(scale))), id, orient, pos, tolerance) {}

ConcaveHull::ConcaveHull(const World* world, Ogre::Entity* entity, int id, float tolerance, const Ogre::Vector3& scale)
    : ConcaveHull(world, entityMesh(entity, scaling(scale)), id, tolerance) {}

TreeCollision::TreeCollision(const World* world, Ogre::Entity* entity, bool optimize, int id, FaceWinding winding,
                             const Ogre::Vector3& scale)
    : TreeCollision(world, entityMesh(entity, scaling(scale)), optimize, id, winding) {}

TreeCollision::TreeCollision(const World* world, Ogre::SceneNode* node, bool optimize, int id, FaceWinding winding,
                             const Ogre::Vector3& scale)
    : TreeCollision(world,
                    [&] {
                      TriangleMesh mesh;
                      // The inverse cancels the root's position, rotation and scale, so entities
                      // on the root itself get only the scale argument. That scale stands on the
                      // left and so stretches the children's offsets too. A null node leaves the
                      // mesh empty.
                      if (node) appendNode(node, node, scaling(scale) * Ogre::Matrix4(node->_getFullTransform().inverse()), mesh);
                      return mesh;
                    }(),
                    optimize, id, winding) {}

}  // namespace CollisionPrimitives
}  // namespace OgreNewt
