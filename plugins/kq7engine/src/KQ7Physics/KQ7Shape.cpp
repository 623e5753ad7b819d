// The collision shapes' construction: clamped sizes, their placement in the body frame and the kit
// collisions (see KQ7Shape.h).
#include "KQ7Shape.h"

#include <algorithm>
#include <cmath>

#include "KQ7Entity.h"
#include "KQ7PhysicWorld.h"
#include "KQ7Scene.h"

namespace KQ7 {

namespace {

// The quarter turn about Z that stands the kit's X-lying round shapes along Y.
const Ogre::Quaternion QUARTER_Z(0.7071068f, 0, 0, 0.7071068f);

}  // namespace

// The comparison is written so that NaN fails it and takes the minimum too, which a plain maximum
// of the two could let through. Zero and negative sizes also end at the minimum: -2 becomes
// 0.0001, while 0.5 stays as it is.
float ClampShapeDimension(float value) { return value >= 0.0001f ? value : 0.0001f; }

Ogre::Vector3 ClampShapeDimensions(const Ogre::Vector3& size) {
  return Ogre::Vector3(ClampShapeDimension(size.x), ClampShapeDimension(size.y), ClampShapeDimension(size.z));
}

// Follows node, scene and physics world without a null check, so a shape can only be built for a
// node that is already in a scene whose physics world exists.
const OgreNewt::World* SShape::worldOf(SNode* node) {
  return node->GetParentScene()->GetPhysicsWorld()->GetPhysicWorld();
}

// Middle of the entity's own bounding box, in mesh units before any node scale. A box from (0, 0,
// 0) to (2, 4, 2) gives (1, 2, 1). Null nodes, nodes of other types, and entities with no Ogre
// object or with an empty or infinite box give zero, so the shape then sits at the node's origin.
Ogre::Vector3 SShape::centreOf(SNode* node) {
  if (!node || node->GetNodeType() != SNode::TYPE_ENTITY) return Ogre::Vector3::ZERO;
  Ogre::Entity* entity = static_cast<SEntity*>(node)->getOgreEntityPointer();
  if (!entity) return Ogre::Vector3::ZERO;
  const Ogre::AxisAlignedBox& box = entity->getBoundingBox();
  if (!box.isFinite()) return Ogre::Vector3::ZERO;
  return (box.getMinimum() + box.getMaximum()) * 0.5f;
}

// Must run before the kit collision is made, because the constructors pass baseRotation and
// computedOffset on to it. The caller's offset is kept apart from the final one: with a box centre
// of (0, 1, 0) and an offset of (0, 0.5, 0), baseOffset stays (0, 0.5, 0) and computedOffset
// becomes (0, 1.5, 0).
void SShape::place(SNode* node, const Ogre::Vector3& offset, const Ogre::Quaternion& rotation) {
  baseRotation = rotation;
  baseOffset = offset;
  computedOffset = centreOf(node) + offset;
}

SShapeBox::SShapeBox(const std::string& name, SNode* node, const Ogre::Vector3& size, const Ogre::Vector3& offset,
                     const Ogre::Quaternion& rotation)
    : SShape(name, SHAPE_BOX), size(ClampShapeDimensions(size)) {
  place(node, offset, rotation);
  // The parameter hides the member of the same name, so this-> is what picks the clamped size over
  // the raw one.
  collision = std::make_shared<OgreNewt::CollisionPrimitives::Box>(worldOf(node), this->size, 0, baseRotation,
                                                                   computedOffset);
}

SShapeEllipsoid::SShapeEllipsoid(const std::string& name, SNode* node, const Ogre::Vector3& radii,
                                 const Ogre::Vector3& offset, const Ogre::Quaternion& rotation)
    : SShape(name, SHAPE_ELLIPSOID), size(ClampShapeDimensions(radii)) {
  place(node, offset, rotation);
  // The kit's ellipsoid is a sphere of the smallest radius: the body's scale gives the proportions.
  const float smallest = std::min(size.x, std::min(size.y, size.z));
  // Radii (2, 4, 3) have a smallest of 2 and give a scale of (1, 2, 1.5). The clamp keeps every
  // radius above zero, so the division is always defined.
  baseScale = size / smallest;
  collision = std::make_shared<OgreNewt::CollisionPrimitives::Ellipsoid>(worldOf(node), size, 0, baseRotation,
                                                                         computedOffset);
}

SShapePyramid::SShapePyramid(const std::string& name, SNode* node, const Ogre::Vector3& size,
                             const Ogre::Vector3& offset, const Ogre::Quaternion& rotation)
    : SShape(name, SHAPE_PYRAMID), size(ClampShapeDimensions(size)) {
  place(node, offset, rotation);
  collision = std::make_shared<OgreNewt::CollisionPrimitives::Pyramid>(worldOf(node), this->size, 0, baseRotation,
                                                                       computedOffset, 0.001f);
}

SShapeRound::SShapeRound(const std::string& name, ShapeType type, SNode* node, float radius, float height,
                         const Ogre::Vector3& offset, const Ogre::Quaternion& rotation)
    : SShape(name, type), radius(ClampShapeDimension(radius)), height(ClampShapeDimension(height)) {
  // Only capsules and cylinders get the quarter turn; cones and chamfer cylinders keep the
  // caller's rotation. With an identity rotation, baseRotation is then the quarter turn itself,
  // which carries X onto Y, so code reading baseRotation sees the turn included.
  const bool standing = type == SHAPE_CAPSULE || type == SHAPE_CYLINDER;
  place(node, offset, standing ? QUARTER_Z * rotation : rotation);
  const OgreNewt::World* world = worldOf(node);
  namespace P = OgreNewt::CollisionPrimitives;
  switch (type) {
    case SHAPE_CONE:
      collision = std::make_shared<P::Cone>(world, this->radius, this->height, 0, baseRotation, computedOffset);
      break;
    case SHAPE_CAPSULE:
      collision = std::make_shared<P::Capsule>(world, this->radius, this->height, 0, baseRotation, computedOffset);
      break;
    case SHAPE_CYLINDER:
      collision = std::make_shared<P::Cylinder>(world, this->radius, this->height, 0, baseRotation, computedOffset);
      break;
    // Of the four kinds instantiated below, only the chamfer cylinder arrives here. A new round
    // kind needs its own case, or it would silently be built as one.
    default:
      collision =
          std::make_shared<P::ChamferCylinder>(world, this->radius, this->height, 0, baseRotation, computedOffset);
      break;
  }
}

template <SShape::ShapeType Kind>
SShapeRoundKind<Kind>::SShapeRoundKind(const std::string& name, SNode* node, const float& radius, const float& height,
                                       const Ogre::Vector3& offset, const Ogre::Quaternion& rotation)
    : SShapeRound(name, Kind, node, radius, height, offset, rotation) {}

// The template's constructor is defined in this source file, so other files can link only against
// the kinds instantiated here. A further kind needs its own line.
template class SShapeRoundKind<SShape::SHAPE_CONE>;
template class SShapeRoundKind<SShape::SHAPE_CAPSULE>;
template class SShapeRoundKind<SShape::SHAPE_CYLINDER>;
template class SShapeRoundKind<SShape::SHAPE_CHAMFER_CYLINDER>;

// Skips place(): the hull is built from the entity's mesh, whose vertices already stand in the
// entity's frame, so adding the box centre would shift it twice. The unit scale is passed
// explicitly instead of the node's scale. The entity must already have its Ogre object.
SShapeConvexHull::SShapeConvexHull(const std::string& name, SEntity* entity, const float& tolerance)
    : SShape(name, SHAPE_CONVEX_HULL), tolerance(tolerance) {
  collision = std::make_shared<OgreNewt::CollisionPrimitives::ConvexHull>(
      worldOf(entity), entity->getOgreEntityPointer(), 0, Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO, tolerance,
      Ogre::Vector3::UNIT_SCALE);
}

// Like the convex hull it takes its position from the mesh itself, so there is no offset or
// rotation to pass.
SShapeConcaveHull::SShapeConcaveHull(const std::string& name, SEntity* entity, const float& tolerance)
    : SShape(name, SHAPE_CONCAVE_HULL), tolerance(tolerance) {
  collision = std::make_shared<OgreNewt::CollisionPrimitives::ConcaveHull>(
      worldOf(entity), entity->getOgreEntityPointer(), 0, tolerance, Ogre::Vector3::UNIT_SCALE);
}

// Builds the tree from one entity's mesh; the overload below starts from a scene node instead and
// needs no entity.
SShapeTree::SShapeTree(const std::string& name, SEntity* entity, const bool& optimise)
    : SShape(name, SHAPE_TREE), optimise(optimise) {
  collision = std::make_shared<OgreNewt::CollisionPrimitives::TreeCollision>(
      worldOf(entity), entity->getOgreEntityPointer(), optimise, 0, OgreNewt::CollisionPrimitives::FW_DEFAULT,
      Ogre::Vector3::UNIT_SCALE);
}

SShapeTree::SShapeTree(const std::string& name, SNode* node, const bool& optimise)
    : SShape(name, SHAPE_TREE), optimise(optimise) {
  Ogre::SceneNode* sceneNode = node->GetOgreSceneNodePointer();
  // Brings the derived transforms of the node and its children up to date first. Without it, a
  // node moved since the last frame would hand stale poses to the collision built next.
  sceneNode->_update(true, true);
  collision = std::make_shared<OgreNewt::CollisionPrimitives::TreeCollision>(
      worldOf(node), sceneNode, optimise, 0, OgreNewt::CollisionPrimitives::FW_DEFAULT, Ogre::Vector3::UNIT_SCALE);
}

}  // namespace KQ7
