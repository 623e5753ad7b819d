// The Newton calls on collisions: bounding boxes, volumes, faces, point distances and the buoyancy
// of the part of a shape below a fluid's plane.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <cmath>

#include "Newton.h"
#include "kit_shapes.h"
#include "ogrenewt_collision.h"

namespace {

using OgreNewt::detail::Face;

// A Newton matrix (rows: the axes, then the position) as a Bullet transform.
btTransform transformOf(const float* m) {
  const btMatrix3x3 basis(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
  return btTransform(basis, btVector3(m[12], m[13], m[14]));
}

btVector3 vec(const float* v) { return btVector3(v[0], v[1], v[2]); }

void put(const btVector3& v, float* out) {
  out[0] = v.x();
  out[1] = v.y();
  out[2] = v.z();
}

// The shape of the collision at `matrix`, its placement included.
btTransform placed(const NewtonCollision* collision, const float* matrix) {
  return transformOf(matrix) * collision->placement;
}

// The part of a face below the plane n·x + d = 0.
Face clipBelow(const Face& face, const btVector3& n, btScalar d) {
  Face out;
  for (size_t i = 0; i < face.size(); i++) {
    const btVector3& a = face[i];
    const btVector3& b = face[(i + 1) % face.size()];
    const btScalar da = n.dot(a) + d, db = n.dot(b) + d;
    if (da <= 0) out.push_back(a);
    if ((da < 0) != (db < 0) && da != db) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

}  // namespace

extern "C" {

void NewtonCollisionCalculateAABB(const NewtonCollision* collision, const float* matrix, float* p0, float* p1) {
  if (!collision || !collision->shape || !matrix || !p0 || !p1) return;
  btVector3 lo, hi;
  collision->shape->getAabb(placed(collision, matrix), lo, hi);
  put(lo, p0);
  put(hi, p1);
}

float NewtonConvexCollisionCalculateVolume(const NewtonCollision* collision) {
  return collision ? collision->mass.volume : 0;
}

// The buoyant force of the fluid on the volume below the plane, at that volume's centroid, and its
// torque about the shape's origin: -density × submerged volume × gravity. Convex faces are clipped
// exactly (round shapes through their faceted surface); compounds part by part.
void NewtonConvexCollisionCalculateBuoyancyAcceleration(const NewtonCollision* collision, const float* matrix,
                                                        const float* shapeOrigin, const float* gravityVector,
                                                        const float* fluidPlane, float fluidDensity, float,
                                                        float* accel, float* alpha) {
  if (!accel || !alpha) return;
  put(btVector3(0, 0, 0), accel);
  put(btVector3(0, 0, 0), alpha);
  if (!collision || !collision->shape || !matrix || !shapeOrigin || !gravityVector || !fluidPlane ||
      !std::isfinite(fluidDensity))
    return;
  btVector3 n = vec(fluidPlane);
  const btScalar length = n.length();
  if (!(length > SIMD_EPSILON)) return;
  n /= length;
  const btScalar d = fluidPlane[3] / length;
  // Tetrahedra from a point of the plane to every clipped face: the cut's own face adds nothing.
  const btVector3 apex = -n * d;
  btScalar volume = 0;
  btVector3 first(0, 0, 0);
  OgreNewt::detail::forEachFace(collision->shape.get(), placed(collision, matrix), [&](const Face& face) {
    const Face below = clipBelow(face, n, d);
    for (size_t k = 1; k + 1 < below.size(); k++) {
      const btVector3 a = below[0] - apex, b = below[k] - apex, c = below[k + 1] - apex;
      const btScalar v = a.dot(b.cross(c)) / 6;
      volume += v;
      first += v * (a + b + c) / 4;
    }
  });
  if (!(volume > SIMD_EPSILON)) return;
  const btVector3 centre = apex + first / volume;
  const btVector3 force = -fluidDensity * volume * vec(gravityVector);
  put(force, accel);
  put((centre - vec(shapeOrigin)).cross(force), alpha);
}

void NewtonCollisionForEachPolygonDo(const NewtonCollision* collision, const float* matrix,
                                     NewtonCollisionIterator callback, void* userData) {
  if (!collision || !collision->shape || !matrix || !callback) return;
  int id = 0;
  OgreNewt::detail::forEachFace(collision->shape.get(), placed(collision, matrix), [&](const Face& face) {
    std::vector<float> points;
    for (const btVector3& p : face) points.insert(points.end(), {p.x(), p.y(), p.z()});
    callback(userData, static_cast<int>(face.size()), points.data(), id++);
  });
}

// The nearest surface point of a convex collision and the normal from it toward the point; 0 for
// a point inside or a collision that is not convex.
int NewtonCollisionPointDistance(const NewtonWorld*, const float* point, const NewtonCollision* collision,
                                 const float* matrix, float* contact, float* normal, int) {
  if (!point || !collision || !collision->shape || !matrix || !contact || !normal) return 0;
  if (!collision->shape->isConvex()) return 0;
  btGjkEpaSolver2::sResults results;
  const btScalar distance = btGjkEpaSolver2::SignedDistance(
      vec(point), 0, static_cast<const btConvexShape*>(collision->shape.get()), placed(collision, matrix), results);
  if (!(distance > 0) || results.status != btGjkEpaSolver2::sResults::Separated) return 0;
  put(results.witnesses[0], contact);
  put((vec(point) - results.witnesses[0]).normalized(), normal);
  return 1;
}
}
