// The obstacles a scene's nodes cut into its navigation mesh: KQ7::SCollision (a box from an
// entity's bounds or a cylinder from a node's navigation radius and height, handed to the tile
// cache as a temporary obstacle) and KQ7::SConvexVolume (a convex volume from an entity's bounds).
// The navigation manager keeps one per obstacle node.
#pragma once

#include "KQ7Prerequisites.h"

#include "ConvexVolume.h"

class OgreDetourTileCache;

namespace KQ7 {

class SNode;

class SCollision {
 public:
  enum Shape { SHAPE_BOX = 0, SHAPE_CYLINDER = 1 };
  SCollision(SNode* node, const Ogre::AxisAlignedBox& box, float margin);
  SCollision(SNode* node, float radius, float height);

  // Hands the current geometry to the tile cache (replacing what it held there); its reference.
  unsigned int Add(OgreDetourTileCache* tileCache);
  void Remove(OgreDetourTileCache* tileCache);
  // Takes the node's geometry again and marks it for handing over; false for a box without node.
  bool Update(float margin);
  bool IsUpdated() const { return added; }
  void SetUpdated(bool updated) { added = updated; }
  SNode* GetSceneNode() const { return node; }

  unsigned int GetObstacleRef() const { return obstacleRef; }
  int GetShape() const { return shape; }
  Ogre::AxisAlignedBox GetBox() const;
  float GetMargin() const { return margin; }
  float GetRadius() const { return radius; }
  float GetHeight() const { return height; }

 private:
  void setBox(const Ogre::AxisAlignedBox& box);

  SNode* node;
  unsigned int obstacleRef = 0;
  float boxMin[3] = {-0.5f, -0.5f, -0.5f}, boxMax[3] = {0.5f, 0.5f, 0.5f};
  int extent = Ogre::AxisAlignedBox::EXTENT_NULL;
  int shape;
  bool added = false;
  float radius = 1.0f, height = 1.0f;
  float margin = 0.0f;
};

class SConvexVolume : public ConvexVolume {
 public:
  SConvexVolume(SNode* node, const Ogre::AxisAlignedBox& box, float offset);

  void Add(OgreDetourTileCache* tileCache);
  void Remove(OgreDetourTileCache* tileCache);
  // Rebuilds the hull from the entity's bounds when they changed enough; false when they did not.
  bool Update(float offset);
  bool IsUpdated() const { return added; }
  void SetUpdated(bool updated) { added = updated; }
  SNode* GetSceneNode() const { return node; }

 private:
  SNode* node;
  Ogre::AxisAlignedBox lastBox;
  bool added = false;
};

// The world bounds of the node's entity, derived and updated; a null box for a node that is no
// entity or has none.
Ogre::AxisAlignedBox EntityWorldBox(SNode* node);

}  // namespace KQ7
