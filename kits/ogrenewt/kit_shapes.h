// The kit's own Bullet shapes and geometry: round shapes by their exact support mapping under a
// per-axis scale, hulls of point sets, the mass properties of each, and the faces of a shape.
// The collisions (collision*.cpp), the buoyancy and the debugger use them.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>
#include <vector>

#include "ogrenewt_collision.h"

namespace OgreNewt {
namespace detail {

// Every convex shape of the kit keeps this margin outside its surface.
constexpr btScalar kMargin = 0.001f;

// A convex shape given by the support point of its surface in a direction, stretched per axis.
class SupportShape : public btConvexInternalAabbCachingShape {
 public:
  using Support = std::function<btVector3(const btVector3& direction)>;
  SupportShape(Support support, const btVector3& stretch);
  btVector3 localGetSupportingVertexWithoutMargin(const btVector3& direction) const override;
  void batchedUnitVectorGetSupportingVertexWithoutMargin(const btVector3* vectors, btVector3* supportVertices,
                                                         int numVectors) const override;
  void calculateLocalInertia(btScalar mass, btVector3& inertia) const override;
  const char* getName() const override { return "KitSupportShape"; }
  int getNumPreferredPenetrationDirections() const override { return 0; }
  void getPreferredPenetrationDirection(int, btVector3&) const override {}

 private:
  Support support;
  btVector3 stretch;
};

// A compound that owns its children.
class OwningCompound : public btCompoundShape {
 public:
  void add(const btTransform& transform, std::unique_ptr<btCollisionShape> child);

 private:
  std::vector<std::unique_ptr<btCollisionShape>> owned;
};

// The vertices of the convex hull of the points, points closer than the tolerance merged first.
std::vector<btVector3> hullVertices(const std::vector<btVector3>& points, btScalar tolerance);
std::unique_ptr<btConvexHullShape> hullShape(const std::vector<btVector3>& vertices);
// Mass properties of the convex hull of the points.
MassProperties hullMass(const std::vector<btVector3>& points);
// Mass properties of a solid of revolution about X with radius profile(x) for x in [x0, x1].
MassProperties revolutionMass(const std::function<btScalar(btScalar)>& profile, btScalar x0, btScalar x1);
// The sum of parts, with their centroids and moments about the common centroid.
MassProperties combine(const std::vector<MassProperties>& parts);
// The properties of a shape stretched by the per-axis factors.
MassProperties scaled(const MassProperties& part, const btVector3& stretch);
// A part's properties seen from a frame in which it sits at `transform`.
MassProperties transformed(const MassProperties& part, const btTransform& transform);

// The outward faces (counter-clockwise seen from outside) of a convex shape or of each child of a
// compound, in the coordinates of `transform`; the triangles of a triangle mesh.
using Face = std::vector<btVector3>;
void forEachFace(const btCollisionShape* shape, const btTransform& transform, const std::function<void(const Face&)>& visit);

}  // namespace detail
}  // namespace OgreNewt
