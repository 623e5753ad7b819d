// A body's collision shape (KQ7::SShape) and its ten kinds: the kit collision built once from
// sizes or from an entity's mesh, with what it was built from. The node's body factories make them.
#pragma once

#include "KQ7Prerequisites.h"

#include <memory>
#include <string>

#include "KQ7DataZelm.h"
#include "OgreNewt.h"

namespace KQ7 {

class SNode;
class SEntity;

class SShape : public SData {
 public:
  enum ShapeType {
    SHAPE_NONE = 0,
    SHAPE_BOX = 1,
    SHAPE_CONE = 2,
    SHAPE_ELLIPSOID = 3,
    SHAPE_CAPSULE = 4,
    SHAPE_CYLINDER = 5,
    SHAPE_CHAMFER_CYLINDER = 7,
    SHAPE_PYRAMID = 8,
    SHAPE_CONVEX_HULL = 9,
    SHAPE_CONCAVE_HULL = 10,
    SHAPE_TREE = 11,
  };
  SShape(const std::string& name, const ShapeType& type) : SData(name), type(type) {}

  ShapeType GetType() const { return type; }
  OgreNewt::CollisionPtr GetOgreNewtCollisionPtr() const { return collision; }
  const Ogre::Quaternion& GetBaseRotation() const { return baseRotation; }
  const Ogre::Vector3& GetBaseOffset() const { return baseOffset; }
  const Ogre::Vector3& GetBaseScale() const { return baseScale; }
  const Ogre::Vector3& GetComputedOffset() const { return computedOffset; }

 protected:
  // The kit world of the node's scene, and the centre of an entity node's local bounding box
  // (zero for any other node).
  static const OgreNewt::World* worldOf(SNode* node);
  static Ogre::Vector3 centreOf(SNode* node);
  // Base rotation, base offset and computed offset of a shape placed by (offset, rotation).
  void place(SNode* node, const Ogre::Vector3& offset, const Ogre::Quaternion& rotation);

  OgreNewt::CollisionPtr collision;
  Ogre::Quaternion baseRotation = Ogre::Quaternion::IDENTITY;
  Ogre::Vector3 baseOffset = Ogre::Vector3::ZERO;
  Ogre::Vector3 baseScale = Ogre::Vector3::UNIT_SCALE;
  Ogre::Vector3 computedOffset = Ogre::Vector3::ZERO;

 private:
  ShapeType type;
};

// Dimensions below 0.0001 (zero and negative ones too) are built as 0.0001.
float ClampShapeDimension(float value);
Ogre::Vector3 ClampShapeDimensions(const Ogre::Vector3& size);

// The kinds made from three sizes (a box's edges, the ellipsoid's radii, the pyramid's base and
// height), placed by an offset and a rotation from the node's origin.
class SShapeBox : public SShape {
 public:
  SShapeBox(const std::string& name, SNode* node, const Ogre::Vector3& size,
            const Ogre::Vector3& offset = Ogre::Vector3::ZERO,
            const Ogre::Quaternion& rotation = Ogre::Quaternion::IDENTITY);
  const Ogre::Vector3& GetSize() const { return size; }

 private:
  Ogre::Vector3 size;
};

class SShapeEllipsoid : public SShape {
 public:
  SShapeEllipsoid(const std::string& name, SNode* node, const Ogre::Vector3& radii,
                  const Ogre::Vector3& offset = Ogre::Vector3::ZERO,
                  const Ogre::Quaternion& rotation = Ogre::Quaternion::IDENTITY);
  const Ogre::Vector3& GetSize() const { return size; }

 private:
  Ogre::Vector3 size;
};

class SShapePyramid : public SShape {
 public:
  SShapePyramid(const std::string& name, SNode* node, const Ogre::Vector3& size,
                const Ogre::Vector3& offset = Ogre::Vector3::ZERO,
                const Ogre::Quaternion& rotation = Ogre::Quaternion::IDENTITY);
  const Ogre::Vector3& GetSize() const { return size; }

 private:
  Ogre::Vector3 size;
};

// The round kinds, from a radius and a height. The kit lays them along their own X axis: the
// capsule and the cylinder get a quarter turn about Z first, so that they stand along the node's Y.
class SShapeRound : public SShape {
 public:
  float GetRadius() const { return radius; }
  float GetHeight() const { return height; }

 protected:
  SShapeRound(const std::string& name, ShapeType type, SNode* node, float radius, float height,
              const Ogre::Vector3& offset, const Ogre::Quaternion& rotation);

  float radius;
  float height;
};

template <SShape::ShapeType Kind>
class SShapeRoundKind : public SShapeRound {
 public:
  SShapeRoundKind(const std::string& name, SNode* node, const float& radius, const float& height,
                  const Ogre::Vector3& offset = Ogre::Vector3::ZERO,
                  const Ogre::Quaternion& rotation = Ogre::Quaternion::IDENTITY);
};
using SShapeCone = SShapeRoundKind<SShape::SHAPE_CONE>;
using SShapeCapsule = SShapeRoundKind<SShape::SHAPE_CAPSULE>;
using SShapeCylinder = SShapeRoundKind<SShape::SHAPE_CYLINDER>;
using SShapeChamferCylinder = SShapeRoundKind<SShape::SHAPE_CHAMFER_CYLINDER>;

// The kinds made from an entity's mesh, placed at the node's origin.
class SShapeConvexHull : public SShape {
 public:
  SShapeConvexHull(const std::string& name, SEntity* entity, const float& tolerance);
  float GetTolerance() const { return tolerance; }

 private:
  float tolerance;
};

class SShapeConcaveHull : public SShape {
 public:
  SShapeConcaveHull(const std::string& name, SEntity* entity, const float& tolerance);
  float GetTolerance() const { return tolerance; }

 private:
  float tolerance;
};

class SShapeTree : public SShape {
 public:
  SShapeTree(const std::string& name, SEntity* entity, const bool& optimise);
  // Every entity under the node, in the node's own frame.
  SShapeTree(const std::string& name, SNode* node, const bool& optimise);
  bool GetOptimize() const { return optimise; }

 private:
  bool optimise;
};

}  // namespace KQ7
