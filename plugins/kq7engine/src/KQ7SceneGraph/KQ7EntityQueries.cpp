// The entity's settings and questions answered from its OGRE entity and mesh, each with its neutral
// answer while the entity has no OGRE entity (see KQ7Entity.h).
#include "KQ7Entity.h"

#include <limits>

#include "KQ7Material.h"

namespace KQ7 {

namespace {

// Passes settings to the OGRE entity and answers questions from it or from the mesh. Most methods
// depend on the OGRE entity, which is absent until a background load finishes: setters then do
// nothing and getters give a fixed answer or the node's scale. The polygon and vertex counts need
// only a loaded mesh. Box sizes and centres go through two helpers, local boxes being scaled
// afterwards while world boxes already contain the node's transform.
Ogre::Vector3 boxSize(const Ogre::AxisAlignedBox& box) {
  if (box.isInfinite()) return Ogre::Vector3(std::numeric_limits<float>::infinity());
  if (box.isNull()) return Ogre::Vector3::ZERO;
  return box.getMaximum() - box.getMinimum();
}

Ogre::Vector3 boxCenter(const Ogre::AxisAlignedBox& box) { return (box.getMinimum() + box.getMaximum()) * 0.5f; }

}  // namespace

// A negative index sets the material on the whole entity, by name within the entity's group; any
// other index sets one sub-entity by pointer. An index past the end, a missing object or an OGRE
// exception gives false.
bool SEntity::SetMaterial(SMaterial* material, int index) {
  if (!entity || !material) return false;
  try {
    if (index < 0) {
      entity->setMaterialName(material->GetName(), GetGroupName());
      return true;
    }
    if (static_cast<unsigned int>(index) >= entity->getNumSubEntities()) return false;
    entity->getSubEntity(static_cast<size_t>(index))->setMaterial(material->getOgreMaterialPointer());
  } catch (const Ogre::Exception&) {
    return false;
  }
  return true;
}

void SEntity::SetCastShadows(bool castShadows) {
  if (entity) entity->setCastShadows(castShadows);
}

bool SEntity::GetCastShadows() { return entity && entity->getCastShadows(); }

void SEntity::SetRenderingDistance(float distance) {
  if (entity) entity->setRenderingDistance(distance);
}

float SEntity::GetRenderingDistance() { return entity ? entity->getRenderingDistance() : 0.0f; }

void SEntity::SetRenderQueue(Ogre::RenderQueueGroupID queue) {
  if (entity) entity->setRenderQueueGroup(static_cast<Ogre::uint8>(queue));
}

void SEntity::SetVisibilityFlags(Ogre::uint32 flags) {
  if (entity) entity->setVisibilityFlags(flags);
}

Ogre::uint32 SEntity::GetVisibilityFlags() { return entity ? entity->getVisibilityFlags() : 0xFFFFFFu; }

void SEntity::SetVisibilityFlagIndexEnable(unsigned int index, bool enable) {
  if (!entity) return;
  // The remainder keeps the shift below 32, beyond which it would be undefined: index 3 gives 8,
  // and index 33 the same bit as index 1.
  const Ogre::uint32 bit = 1u << (index % 32);
  const Ogre::uint32 flags = entity->getVisibilityFlags();
  entity->setVisibilityFlags(enable ? flags | bit : flags & ~bit);
}

bool SEntity::GetVisibilityFlagIndexEnable(unsigned int index) {
  if (!entity) return true;
  return (entity->getVisibilityFlags() & (1u << (index % 32))) != 0;
}

void SEntity::SetMinPixelSize(float size) {
  if (entity) entity->setRenderingMinPixelSize(size);
}

float SEntity::GetMinPixelSize() { return entity ? entity->getRenderingMinPixelSize() : 0.0f; }

unsigned int SEntity::GetNumSubEntities() { return entity ? static_cast<unsigned int>(entity->getNumSubEntities()) : 0; }

unsigned int SEntity::GetPolygonCount() {
  if (!mesh || !mesh->isLoaded()) return 0;
  size_t indices = 0;
  for (Ogre::SubMesh* sub : mesh->getSubMeshes()) indices += sub->indexData ? sub->indexData->indexCount : 0;
  // Three indices make a triangle, so a submesh must be a triangle list to count correctly: 36
  // indices give 12.
  return static_cast<unsigned int>(indices / 3);
}

unsigned int SEntity::GetVerticesCount() {
  if (!mesh || !mesh->isLoaded()) return 0;
  size_t vertices = 0;
  for (Ogre::SubMesh* sub : mesh->getSubMeshes()) {
    if (sub->useSharedVertices) {
      // Returning here counts the shared vertices once: three submeshes on one pool of 500 give
      // 500, not 1500.
      return static_cast<unsigned int>(vertices + (mesh->sharedVertexData ? mesh->sharedVertexData->vertexCount : 0));
    }
    vertices += sub->vertexData ? sub->vertexData->vertexCount : 0;
  }
  return static_cast<unsigned int>(vertices);
}

Ogre::Vector3 SEntity::GetBoundingBoxSize(bool children) {
  if (children) return GetSonsBoundingBox();
  const Ogre::Vector3 scale = GetGlobalScale();
  // Without an OGRE entity the node counts as a unit box, whose size is its scale.
  if (!entity) return scale;
  return boxSize(entity->getBoundingBox()) * scale;
}

Ogre::Vector3 SEntity::GetWorldBoundingBoxSize(bool children) {
  if (children) return GetSonsWorldBoundingBox();
  if (!entity) return GetGlobalScale();
  return boxSize(entity->getWorldBoundingBox(true));
}

Ogre::Vector3 SEntity::GetBoundingBoxCenter(bool) {
  if (!entity) return Ogre::Vector3::ZERO;
  // Only scale is applied: the centre stays relative to the node, without its rotation or
  // position.
  return boxCenter(entity->getBoundingBox()) * GetGlobalScale();
}

Ogre::Vector3 SEntity::GetWorldBoundingBoxCenter(bool) {
  if (!entity) return Ogre::Vector3::ZERO;
  return boxCenter(entity->getWorldBoundingBox(true));
}

}  // namespace KQ7
