// The obstacles of a scene's navigation mesh (see KQ7NavigationObstacle.h).
#include "KQ7NavigationObstacle.h"

#include <cmath>
#include <limits>

#include "KQ7Entity.h"
#include "KQ7Node.h"
#include "OgreDetourTileCache.h"

namespace KQ7 {

namespace {

// A box's volume: infinite for an infinite box, 0 for a null one.
float boxVolume(const Ogre::AxisAlignedBox& box) {
  // The infinite and null cases are answered first because neither has usable corners to subtract.
  if (box.isInfinite()) return std::numeric_limits<float>::infinity();
  if (box.isNull()) return 0.0f;
  const Ogre::Vector3 size = box.getMaximum() - box.getMinimum();
  return size.x * size.y * size.z;
}

// A null or infinite box has no centre, so the origin stands in and two such boxes compare as
// unmoved.
Ogre::Vector3 boxCentre(const Ogre::AxisAlignedBox& box) {
  return box.isFinite() ? box.getCenter() : Ogre::Vector3::ZERO;
}

}  // namespace

Ogre::AxisAlignedBox EntityWorldBox(SNode* node) {
  if (!node || node->GetNodeType() != SNode::TYPE_ENTITY) return Ogre::AxisAlignedBox();
  Ogre::Entity* entity = static_cast<SEntity*>(node)->getOgreEntityPointer();
  // Passing true makes OGRE derive the bounds again rather than return the cached ones.
  return entity ? entity->getWorldBoundingBox(true) : Ogre::AxisAlignedBox();
}

SCollision::SCollision(SNode* node, const Ogre::AxisAlignedBox& box, float margin)
    : node(node), shape(SHAPE_BOX), margin(margin) {
  setBox(box);
}

SCollision::SCollision(SNode* node, float radius, float height)
    : node(node), shape(SHAPE_CYLINDER), radius(radius), height(height) {}

void SCollision::setBox(const Ogre::AxisAlignedBox& box) {
  extent = box.isNull() ? Ogre::AxisAlignedBox::EXTENT_NULL
           : box.isInfinite() ? Ogre::AxisAlignedBox::EXTENT_INFINITE : Ogre::AxisAlignedBox::EXTENT_FINITE;
  // A null or infinite box changes only the extent; the stored corners stay as they were, and
  // GetBox restores the kind from the extent.
  if (!box.isFinite()) return;
  for (int c = 0; c < 3; c++) {
    boxMin[c] = box.getMinimum()[c];
    boxMax[c] = box.getMaximum()[c];
  }
}

Ogre::AxisAlignedBox SCollision::GetBox() const {
  Ogre::AxisAlignedBox box(boxMin[0], boxMin[1], boxMin[2], boxMax[0], boxMax[1], boxMax[2]);
  if (extent == Ogre::AxisAlignedBox::EXTENT_NULL) box.setNull();
  if (extent == Ogre::AxisAlignedBox::EXTENT_INFINITE) box.setInfinite();
  return box;
}

unsigned int SCollision::Add(OgreDetourTileCache* tileCache) {
  if (!tileCache) return 0;
  // The old obstacle is given back first, so this object holds at most one reference in the cache.
  Remove(tileCache);
  if (shape == SHAPE_CYLINDER) {
    // A cylinder takes the node's position at the moment of adding; a box uses the corners stored
    // earlier.
    obstacleRef = tileCache->addTempObstacle(node->GetGlobalPosition(), radius, height);
  } else {
    Ogre::Vector3 low(boxMin[0], boxMin[1], boxMin[2]), high(boxMax[0], boxMax[1], boxMax[2]);
    // The margin widens the box on every side: with 0.3, an edge from 0 to 1 becomes -0.3 to 1.3.
    // Margins of 0.01 or less are ignored.
    if (margin > 0.01f) {
      low -= Ogre::Vector3(margin);
      high += Ogre::Vector3(margin);
    }
    obstacleRef = tileCache->addBoxObstacle(low, high);
  }
  added = true;
  return obstacleRef;
}

void SCollision::Remove(OgreDetourTileCache* tileCache) {
  // A reference of 0 means nothing is held, so repeated removal is harmless.
  if (tileCache && obstacleRef) tileCache->removeTempObstacle(obstacleRef);
  obstacleRef = 0;
}

bool SCollision::Update(float newMargin) {
  if (!node) return false;
  if (shape == SHAPE_CYLINDER) {
    radius = node->GetRecastCrowdRadius();
    height = node->GetRecastCrowdHeight();
    // Clearing the flag only marks the new geometry as not handed over; the tile cache changes at
    // the next Add.
    added = false;
    return true;
  }
  setBox(EntityWorldBox(node));
  margin = newMargin;
  added = false;
  return true;
}

SConvexVolume::SConvexVolume(SNode* node, const Ogre::AxisAlignedBox& box, float offset)
    : ConvexVolume(box, offset), node(node), lastBox(box) {}

void SConvexVolume::Add(OgreDetourTileCache* tileCache) {
  if (!tileCache) return;
  // Removing first keeps a repeated Add from listing the same volume twice.
  tileCache->removeConvexShapeObstacle(this);
  tileCache->addConvexShapeObstacle(this);
  added = true;
}

void SConvexVolume::Remove(OgreDetourTileCache* tileCache) {
  if (tileCache) tileCache->removeConvexShapeObstacle(this);
}

bool SConvexVolume::Update(float offset) {
  if (!node) return false;
  const Ogre::AxisAlignedBox box = EntityWorldBox(node);
  const float change = std::fabs(boxVolume(box) - boxVolume(lastBox));
  // Two infinite boxes differ by nothing; infinity minus infinity would say otherwise.
  const bool sameVolume = (box.isInfinite() && lastBox.isInfinite()) || change < 0.1f;
  // A squared distance of 0.05 is a move of about 0.22 units. A box growing from 2 x 2 x 2 to 2 x
  // 2 x 2.02 changes its volume by 0.08, below 0.1, so without such a move the hull stays.
  if (sameVolume && boxCentre(box).squaredDistance(boxCentre(lastBox)) < 0.05f) return false;
  added = false;
  setHullFromBox(box, offset);
  // Recorded only on a rebuild, so small moves add up against the last hull until they pass the
  // threshold.
  lastBox = box;
  return true;
}

}  // namespace KQ7
