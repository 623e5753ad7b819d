// The collision base and the primitives: their Bullet shapes under a scale and their mass
// properties, dimensions clamped to 0.0001 before anything reaches Bullet.
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>

#include "kit_shapes.h"
#include "ogrenewt_collision.h"

namespace OgreNewt {

namespace {

constexpr btScalar kSmallest = 0.0001f;

// NaN and both infinities become the smallest size, as do zero and negative values; an infinite
// size does not turn into a huge one.
btScalar clamped(btScalar value) { return std::isfinite(value) ? std::max(value, kSmallest) : kSmallest; }

btVector3 clamped(const Ogre::Vector3& v) { return btVector3(clamped(v.x), clamped(v.y), clamped(v.z)); }

// The sign of a scale is dropped, so -2 acts as 2 and mirroring is not supported; a zero component
// becomes 0.0001.
btVector3 magnitudes(const btVector3& v) {
  return btVector3(clamped(std::fabs(v.x())), clamped(std::fabs(v.y())), clamped(std::fabs(v.z())));
}

// The part of a direction across the X axis, as a unit vector (zero along the axis itself).
btVector3 across(const btVector3& d) {
  const btVector3 side(0, d.y(), d.z());
  const btScalar length = side.length();
  return length > SIMD_EPSILON ? side / length : btVector3(0, 0, 0);
}

// A direction too short to normalise falls back to +X, so a support function still returns a
// surface point for a zero vector.
btVector3 direction(const btVector3& d) {
  const btScalar length = d.length();
  return length > SIMD_EPSILON ? d / length : btVector3(1, 0, 0);
}

// Zero counts as positive, so a support point is placed on one of the two ends even when the
// direction is square to the axis.
btScalar sign(btScalar v) { return v < 0 ? -1 : 1; }

}  // namespace

Collision::Collision(const World* world, const Ogre::Quaternion& orientation, const Ogre::Vector3& position)
    : world(world) {
  unit.collision = this;
  unit.placement = btTransform(btQuaternion(orientation.x, orientation.y, orientation.z, orientation.w).normalized(),
                               btVector3(position.x, position.y, position.z));
}

Collision::~Collision() = default;

// Each derived constructor calls this last. build and massProperties are virtual and read the
// derived class's dimensions, so calling them from the base constructor would reach neither the
// overrides nor initialised fields.
void Collision::finish() {
  unit.shape = build(btVector3(1, 1, 1));
  unit.mass = massProperties(btVector3(1, 1, 1));
}

// The instance keeps a plain pointer to this collision, which must therefore outlive it. Shape and
// mass are both computed from the cleaned scale, so they describe the same body.
std::unique_ptr<NewtonCollision> Collision::instance(const btVector3& scale, const btTransform& placement) const {
  auto out = std::make_unique<NewtonCollision>();
  out->collision = this;
  out->placement = placement;
  out->scale = magnitudes(scale);
  out->shape = build(out->scale);
  out->mass = massProperties(out->scale);
  return out;
}

namespace CollisionPrimitives {

Box::Box(const World* world, const Ogre::Vector3& size, int, const Ogre::Quaternion& orient, const Ogre::Vector3& pos)
    : Collision(world, orient, pos), size(clamped(size)) {
  finish();
}

std::unique_ptr<btCollisionShape> Box::build(const btVector3& scale) const {
  const btVector3 half = size * scale / 2;
  auto shape = std::make_unique<btBoxShape>(half);
  // The margin is held to half the smallest half-extent, so a thin box keeps a core inside it: a
  // 0.02 m plate has a half-extent of 0.01 and a margin of at most 0.005. Bullet's box takes the
  // margin inward, leaving the outer size as given.
  shape->setMargin(std::min(detail::kMargin, half[half.minAxis()] / 2));
  return shape;
}

// The moments are integrals of x², y² and z² over the volume, not inertias. A 1 by 2 by 3 box has
// volume 6 and moments 0.5, 2 and 4.5; the inertia about X would be the sum of the other two, 6.5.
MassProperties Box::massProperties(const btVector3& scale) const {
  const btVector3 e = size * scale;
  MassProperties out;
  out.volume = e.x() * e.y() * e.z();
  out.moments = btMatrix3x3(out.volume * e.x() * e.x() / 12, 0, 0, 0, out.volume * e.y() * e.y() / 12, 0, 0, 0,
                            out.volume * e.z() * e.z() / 12);
  return out;
}

Ellipsoid::Ellipsoid(const World* world, const Ogre::Vector3& radii, int, const Ogre::Quaternion& orient,
                     const Ogre::Vector3& pos)
    : Collision(world, orient, pos), radius(clamped(radii).x()) {
  const btVector3 r = clamped(radii);
  // The smallest radius wins, so radii of 1, 2 and 3 give a sphere of radius 1. Unequal axes come
  // only from the scale.
  radius = std::min({r.x(), r.y(), r.z()});
  finish();
}

std::unique_ptr<btCollisionShape> Ellipsoid::build(const btVector3& scale) const {
  // An even scale allows Bullet's true sphere; an uneven one needs the general support shape,
  // which is handed the scale separately.
  if (scale.x() == scale.y() && scale.y() == scale.z()) return std::make_unique<btSphereShape>(radius * scale.x());
  const btScalar r = radius;
  return std::make_unique<detail::SupportShape>([r](const btVector3& d) { return direction(d) * r; }, scale);
}

MassProperties Ellipsoid::massProperties(const btVector3& scale) const {
  MassProperties sphere;
  sphere.volume = btScalar(4.0 / 3.0 * M_PI) * radius * radius * radius;
  // For a solid sphere the integral of x² is V r²/5 on every axis. The scale is applied afterwards
  // to the unscaled result.
  const btScalar m = sphere.volume * radius * radius / 5;
  sphere.moments = btMatrix3x3(m, 0, 0, 0, m, 0, 0, 0, m);
  return detail::scaled(sphere, scale);
}

Round::Round(const World* world, RoundKind kind, float radius, float height, const Ogre::Quaternion& orient,
             const Ogre::Vector3& pos)
    : Collision(world, orient, pos), kind(kind), radius(clamped(radius)), height(clamped(height)) {
  finish();
}

std::unique_ptr<btCollisionShape> Round::build(const btVector3& scale) const {
  // Copies are captured rather than this, so the support function does not depend on the lifetime
  // of the collision.
  const btScalar r = radius, h = height;
  detail::SupportShape::Support support;
  switch (kind) {
    case RoundKind::Cone:
      support = [r, h](const btVector3& d) {
        // The axis is X with the apex at +h/2. The farthest point of a cone is either the apex or
        // a point on the base rim, so comparing those two is enough.
        const btVector3 apex(h / 2, 0, 0), rim = btVector3(-h / 2, 0, 0) + across(d) * r;
        return apex.dot(d) >= rim.dot(d) ? apex : rim;
      };
      break;
    case RoundKind::Capsule: {
      // The height includes both caps: radius 0.5 and height 3 leave 1 on each side of the middle.
      // A height below two radii gives 0, and the capsule becomes a sphere of the full radius.
      const btScalar half = std::max(h / 2 - r, btScalar(0));
      support = [r, half](const btVector3& d) { return btVector3(sign(d.x()) * half, 0, 0) + direction(d) * r; };
      break;
    }
    case RoundKind::Cylinder:
      support = [r, h](const btVector3& d) { return btVector3(sign(d.x()) * h / 2, 0, 0) + across(d) * r; };
      break;
    case RoundKind::ChamferCylinder: {
      // The shape is a flat disc swept by a ball of radius h/2. With r = 1 and h = 0.5 the disc is
      // 0.75 and the ball 0.25, so the outer radius is still 1. If r is below h/2 only the ball
      // remains.
      const btScalar disc = std::max(r - h / 2, btScalar(0));
      support = [disc, h](const btVector3& d) { return across(d) * disc + direction(d) * (h / 2); };
      break;
    }
  }
  return std::make_unique<detail::SupportShape>(std::move(support), scale);
}

// Each case gives the radius at a position x along the axis and must describe the same solid as
// the matching case in build, or the body would turn about a point that does not fit its shape.
MassProperties Round::massProperties(const btVector3& scale) const {
  const btScalar r = radius, h = height;
  MassProperties unscaled;
  switch (kind) {
    case RoundKind::Cone:
      // The radius falls from r at -h/2 to 0 at h/2, which puts the apex on the same side as in
      // build.
      unscaled = detail::revolutionMass([r, h](btScalar x) { return r * (h / 2 - x) / h; }, -h / 2, h / 2);
      break;
    case RoundKind::Capsule: {
      const btScalar half = std::max(h / 2 - r, btScalar(0));
      unscaled = detail::revolutionMass(
          [r, half](btScalar x) {
            // Past the straight part the radius follows the cap's circle. The maximum with zero
            // keeps rounding at the tip from giving the root a negative number.
            const btScalar beyond = std::fabs(x) - half;
            return beyond <= 0 ? r : std::sqrt(std::max(r * r - beyond * beyond, btScalar(0)));
          },
          -half - r, half + r);
      break;
    }
    case RoundKind::Cylinder:
      unscaled = detail::revolutionMass([r](btScalar) { return r; }, -h / 2, h / 2);
      break;
    case RoundKind::ChamferCylinder: {
      const btScalar disc = std::max(r - h / 2, btScalar(0)), rho = h / 2;
      unscaled = detail::revolutionMass(
          [disc, rho](btScalar x) { return disc + std::sqrt(std::max(rho * rho - x * x, btScalar(0))); }, -rho, rho);
      break;
    }
  }
  return detail::scaled(unscaled, scale);
}

}  // namespace CollisionPrimitives
}  // namespace OgreNewt
