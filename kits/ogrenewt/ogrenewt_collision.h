// Collisions: a shape in its own frame, placed in the body frame by an orientation and a position,
// and the primitives, hulls and trees the engine builds its shapes from.
#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "Newton.h"

namespace Ogre {
class Entity;
class SceneNode;
}  // namespace Ogre

namespace OgreNewt {

class World;
class Collision;

// Volume, centroid and second moments about the centroid (∫ r rᵀ dV, r from the centroid) of a
// shape in its own frame.
struct MassProperties {
  btScalar volume = 0;
  btVector3 centroid{0, 0, 0};
  btMatrix3x3 moments{0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The inertia of the shape of this mass, about its centroid.
  btMatrix3x3 inertia(btScalar mass) const;
};

}  // namespace OgreNewt

// A collision as one body (or the collision itself) uses it: the shape scaled by the magnitudes of
// `scale`, at `placement` in the body frame.
struct NewtonCollision {
  const OgreNewt::Collision* collision = nullptr;
  btTransform placement = btTransform::getIdentity();
  btVector3 scale{1, 1, 1};
  std::unique_ptr<btCollisionShape> shape;
  OgreNewt::MassProperties mass;
};

namespace OgreNewt {

class Collision {
 public:
  virtual ~Collision();
  Collision(const Collision&) = delete;
  Collision& operator=(const Collision&) = delete;

  const World* getWorld() const { return world; }
  // The collision at its placement with no scale.
  NewtonCollision* getNewtonCollision() const { return &unit; }
  // A new instance of the collision scaled per axis (magnitudes below 0.0001 are 0.0001).
  std::unique_ptr<NewtonCollision> instance(const btVector3& scale, const btTransform& placement) const;
  // Trees hold their bodies static whatever mass they are given.
  virtual bool isStatic() const { return false; }
  // Convex shapes answer point distances and buoyancy; compounds answer child by child.
  virtual bool isConvex() const { return true; }

 protected:
  Collision(const World* world, const Ogre::Quaternion& orientation, const Ogre::Vector3& position);
  // Called once by the constructor of each kind, after its dimensions are known.
  void finish();
  virtual std::unique_ptr<btCollisionShape> build(const btVector3& scale) const = 0;
  virtual MassProperties massProperties(const btVector3& scale) const = 0;

 private:
  const World* world;
  mutable NewtonCollision unit;
};

using CollisionPtr = std::shared_ptr<Collision>;

namespace CollisionPrimitives {

// Faces of a tree as the mesh winds them, or turned over.
enum FaceWinding { FW_DEFAULT, FW_REVERSE };

class Box : public Collision {
 public:
  Box(const World* world, const Ogre::Vector3& size, int id,
      const Ogre::Quaternion& orient = Ogre::Quaternion::IDENTITY, const Ogre::Vector3& pos = Ogre::Vector3::ZERO);

 private:
  std::unique_ptr<btCollisionShape> build(const btVector3& scale) const override;
  MassProperties massProperties(const btVector3& scale) const override;
  btVector3 size;
};

// A sphere of the smallest radius; the body's scale stretches it.
class Ellipsoid : public Collision {
 public:
  Ellipsoid(const World* world, const Ogre::Vector3& radii, int id,
            const Ogre::Quaternion& orient = Ogre::Quaternion::IDENTITY,
            const Ogre::Vector3& pos = Ogre::Vector3::ZERO);

 private:
  std::unique_ptr<btCollisionShape> build(const btVector3& scale) const override;
  MassProperties massProperties(const btVector3& scale) const override;
  btScalar radius;
};

// The round shapes lie along their own X axis, their height centred on the shape's middle.
enum class RoundKind { Cone, Capsule, Cylinder, ChamferCylinder };

class Round : public Collision {
 protected:
  Round(const World* world, RoundKind kind, float radius, float height, const Ogre::Quaternion& orient,
        const Ogre::Vector3& pos);

 private:
  std::unique_ptr<btCollisionShape> build(const btVector3& scale) const override;
  MassProperties massProperties(const btVector3& scale) const override;
  RoundKind kind;
  btScalar radius;
  btScalar height;
};

// Apex at +height/2, base disc at -height/2.
class Cone : public Round {
 public:
  Cone(const World* world, float radius, float height, int /*id*/,
       const Ogre::Quaternion& orient = Ogre::Quaternion::IDENTITY, const Ogre::Vector3& pos = Ogre::Vector3::ZERO)
      : Round(world, RoundKind::Cone, radius, height, orient, pos) {}
};
// The height includes both caps; shorter than two radii it is a sphere.
class Capsule : public Round {
 public:
  Capsule(const World* world, float radius, float height, int /*id*/,
          const Ogre::Quaternion& orient = Ogre::Quaternion::IDENTITY,
          const Ogre::Vector3& pos = Ogre::Vector3::ZERO)
      : Round(world, RoundKind::Capsule, radius, height, orient, pos) {}
};
class Cylinder : public Round {
 public:
  Cylinder(const World* world, float radius, float height, int /*id*/,
           const Ogre::Quaternion& orient = Ogre::Quaternion::IDENTITY,
           const Ogre::Vector3& pos = Ogre::Vector3::ZERO)
      : Round(world, RoundKind::Cylinder, radius, height, orient, pos) {}
};
// A disc of radius max(radius - height/2, 0) swept by a sphere of radius height/2.
class ChamferCylinder : public Round {
 public:
  ChamferCylinder(const World* world, float radius, float height, int /*id*/,
                  const Ogre::Quaternion& orient = Ogre::Quaternion::IDENTITY,
                  const Ogre::Vector3& pos = Ogre::Vector3::ZERO)
      : Round(world, RoundKind::ChamferCylinder, radius, height, orient, pos) {}
};

// The convex hull of points, points closer than the tolerance merged.
class ConvexHull : public Collision {
 public:
  ConvexHull(const World* world, const std::vector<Ogre::Vector3>& points, int id,
             const Ogre::Quaternion& orient = Ogre::Quaternion::IDENTITY,
             const Ogre::Vector3& pos = Ogre::Vector3::ZERO, float tolerance = 0.0f);
  // The vertices of every sub-mesh of the entity drawn as a triangle list, times the scale.
  ConvexHull(const World* world, Ogre::Entity* entity, int id, const Ogre::Quaternion& orient,
             const Ogre::Vector3& pos, float tolerance, const Ogre::Vector3& scale);
  bool empty() const { return points.empty(); }

 private:
  std::unique_ptr<btCollisionShape> build(const btVector3& scale) const override;
  MassProperties massProperties(const btVector3& scale) const override;
  std::vector<btVector3> points;
};

// A square pyramid: base size.x × size.z at -size.y/2, apex at +size.y/2.
class Pyramid : public ConvexHull {
 public:
  Pyramid(const World* world, const Ogre::Vector3& size, int id,
          const Ogre::Quaternion& orient = Ogre::Quaternion::IDENTITY, const Ogre::Vector3& pos = Ogre::Vector3::ZERO,
          float tolerance = 0.001f);
};

// A triangle mesh: vertex positions and three indices per triangle.
struct TriangleMesh {
  std::vector<btVector3> vertices;
  std::vector<int> indices;
};

// A concave mesh as the compound of the convex parts HACD finds, the tolerance as its concavity.
class ConcaveHull : public Collision {
 public:
  ConcaveHull(const World* world, const TriangleMesh& mesh, int id, float tolerance);
  ConcaveHull(const World* world, Ogre::Entity* entity, int id, float tolerance, const Ogre::Vector3& scale);
  bool isConvex() const override { return false; }
  size_t partCount() const { return parts.size(); }

 private:
  void decompose(const TriangleMesh& mesh, float tolerance);
  std::unique_ptr<btCollisionShape> build(const btVector3& scale) const override;
  MassProperties massProperties(const btVector3& scale) const override;
  std::vector<std::vector<btVector3>> parts;
};

// A static triangle mesh of an entity, or of every entity under a scene node.
class TreeCollision : public Collision {
 public:
  TreeCollision(const World* world, const TriangleMesh& mesh, bool optimize, int id,
                FaceWinding winding = FW_DEFAULT);
  TreeCollision(const World* world, Ogre::Entity* entity, bool optimize, int id, FaceWinding winding,
                const Ogre::Vector3& scale);
  TreeCollision(const World* world, Ogre::SceneNode* node, bool optimize, int id, FaceWinding winding,
                const Ogre::Vector3& scale);
  ~TreeCollision() override;
  bool isStatic() const override { return true; }
  bool isConvex() const override { return false; }

 private:
  void setMesh(TriangleMesh mesh, FaceWinding winding);
  std::unique_ptr<btCollisionShape> build(const btVector3& scale) const override;
  MassProperties massProperties(const btVector3& scale) const override;
  TriangleMesh mesh;
  std::unique_ptr<btTriangleIndexVertexArray> arrays;
  std::unique_ptr<btBvhTriangleMeshShape> tree;
};

}  // namespace CollisionPrimitives
}  // namespace OgreNewt
