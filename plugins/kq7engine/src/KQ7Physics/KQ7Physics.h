// The scene's physics world (KQ7::SPhysicWorld), node bodies (KQ7::SBody) and their collision
// shapes (KQ7::SShape and its kinds). The scene makes the world; node body factories make bodies.
// The simulation itself arrives with the engine's physics subsystem: for now the world keeps its
// switches, a step moves nothing and a body follows its node when told to.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>

#include "KQ7DataZelm.h"

namespace OgreNewt {
class Debugger;
}

namespace KQ7 {

class SScene;
class SNode;
class SEntity;
class SBody;
class SMaterialID;
class SMaterialPair;
class SPhysicContraint;

class SPhysicWorld {
 public:
  explicit SPhysicWorld(SScene* scene) : scene(scene) {}
  virtual ~SPhysicWorld() = default;

  void UpdatePhysic(const float& dt);
  bool GetPhysicWorldEnable() const { return enabled; }
  void SetPhysicWorldEnable(const bool& enable) { enabled = enable; }
  void ResetPhysicWorld() { reset = true; }
  bool WasReset() const { return reset; }
  OgreNewt::Debugger* GetPhysicDebugger() const { return nullptr; }
  SScene* GetScene() const { return scene; }
  // Remove the physics material, material pair or constraint from the world and delete it.
  void DeletePhysicMaterialID(SMaterialID* material);
  void DeletePhysicMaterialPair(SMaterialPair* pair);
  void RemovePhysicContraint(SPhysicContraint* constraint);

 private:
  SScene* scene;
  bool enabled = false;
  bool reset = false;
};

// A physics material of a world, a pair of them and a constraint between bodies: the owners the
// script objects' binders and destroy callbacks use.
class SMaterialID {
 public:
  explicit SMaterialID(SPhysicWorld* world);
  virtual ~SMaterialID();
  SPhysicWorld* GetParentWorld() const { return world; }

 private:
  SPhysicWorld* world;
};

class SMaterialPair {
 public:
  SMaterialPair(SScene* scene, SMaterialID* first, SMaterialID* second) : scene(scene), first(first), second(second) {}
  virtual ~SMaterialPair();
  SScene* GetParentScene() const { return scene; }

 private:
  SScene* scene;
  SMaterialID* first;
  SMaterialID* second;
};

class SPhysicContraint {
 public:
  SPhysicContraint(SScene* scene, SBody* parent, SBody* son) : scene(scene), parent(parent), son(son) {}
  virtual ~SPhysicContraint();
  SScene* GetParentScene() const { return scene; }
  SBody* GetParentBody() const { return parent; }
  SBody* GetSonBody() const { return son; }

 private:
  SScene* scene;
  SBody* parent;
  SBody* son;
};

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
  // A shape of `type` with its size (a box's edges, a cone's radius and height in x and y ...),
  // placed at `offset` and turned by `orientation` from its node's origin.
  SShape(const std::string& name, SNode* node, ShapeType type, const Ogre::Vector3& size,
         const Ogre::Vector3& offset = Ogre::Vector3::ZERO,
         const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY)
      : SData(name), node(node), type(type), size(size), offset(offset), orientation(orientation) {}

  SNode* GetNode() const { return node; }
  ShapeType GetType() const { return type; }
  const Ogre::Vector3& GetSize() const { return size; }
  const Ogre::Vector3& GetOffset() const { return offset; }
  const Ogre::Quaternion& GetOrientation() const { return orientation; }

 private:
  SNode* node;
  ShapeType type;
  Ogre::Vector3 size;
  Ogre::Vector3 offset;
  Ogre::Quaternion orientation;
};

// The kinds made from sizes: (name, node, sizes..., [offset, orientation]).
struct SShapeBox : SShape {
  SShapeBox(const std::string& name, SNode* node, const Ogre::Vector3& size,
            const Ogre::Vector3& offset = Ogre::Vector3::ZERO,
            const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY)
      : SShape(name, node, SHAPE_BOX, size, offset, orientation) {}
};
struct SShapeEllipsoid : SShape {
  SShapeEllipsoid(const std::string& name, SNode* node, const Ogre::Vector3& radii,
                  const Ogre::Vector3& offset = Ogre::Vector3::ZERO,
                  const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY)
      : SShape(name, node, SHAPE_ELLIPSOID, radii, offset, orientation) {}
};
struct SShapePyramid : SShape {
  SShapePyramid(const std::string& name, SNode* node, const Ogre::Vector3& size,
                const Ogre::Vector3& offset = Ogre::Vector3::ZERO,
                const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY)
      : SShape(name, node, SHAPE_PYRAMID, size, offset, orientation) {}
};
// Radius and height, kept as the size's x and y.
template <SShape::ShapeType Kind>
struct SShapeRound : SShape {
  SShapeRound(const std::string& name, SNode* node, const float& radius, const float& height,
              const Ogre::Vector3& offset = Ogre::Vector3::ZERO,
              const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY)
      : SShape(name, node, Kind, Ogre::Vector3(radius, height, 0), offset, orientation) {}
};
using SShapeCone = SShapeRound<SShape::SHAPE_CONE>;
using SShapeCapsule = SShapeRound<SShape::SHAPE_CAPSULE>;
using SShapeCylinder = SShapeRound<SShape::SHAPE_CYLINDER>;
using SShapeChamferCylinder = SShapeRound<SShape::SHAPE_CHAMFER_CYLINDER>;

// The kinds made from an entity's mesh keep the entity and their tolerance (or the tree's
// optimise switch as 0 or 1) as the size's x.
template <SShape::ShapeType Kind, typename Value>
struct SShapeMesh : SShape {
  SShapeMesh(const std::string& name, SEntity* entity, const Value& value)
      : SShape(name, nullptr, Kind, Ogre::Vector3(static_cast<float>(value), 0, 0)), entity(entity) {}
  SEntity* GetEntity() const { return entity; }

 private:
  SEntity* entity;
};
using SShapeConvexHull = SShapeMesh<SShape::SHAPE_CONVEX_HULL, float>;
using SShapeConcaveHull = SShapeMesh<SShape::SHAPE_CONCAVE_HULL, float>;
using SShapeTree = SShapeMesh<SShape::SHAPE_TREE, bool>;

// A body of a node over its shape (owned). It starts at its node's pose.
class SBody {
 public:
  SBody(SNode* node, SShape* shape);
  virtual ~SBody();

  SNode* GetNode() const { return node; }
  SNode* GetParentNode() const { return node; }
  SShape* GetShape() const { return shape; }
  void SetScale(const Ogre::Vector3& scale) { this->scale = scale; }
  const Ogre::Vector3& GetScale() const { return scale; }
  void UpdatePositionOrientation();
  void UpdatePositionOrientation(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
  void SetVelocity(const Ogre::Vector3& velocity) { this->velocity = velocity; }
  void SetOmega(const Ogre::Vector3& omega) { this->omega = omega; }
  const Ogre::Vector3& GetVelocity() const { return velocity; }
  const Ogre::Vector3& GetOmega() const { return omega; }
  // The inertia stays with the simulation; the mass decides who drives whom.
  void SetMassMatrix(const float& m, const Ogre::Vector3&) { mass = m; }
  float GetMass() const { return mass; }
  const Ogre::Vector3& GetPosition() const { return position; }
  const Ogre::Quaternion& GetOrientation() const { return orientation; }
  // How many times the body was moved to a pose.
  int GetPoseUpdates() const { return poseUpdates; }
  void Reset();

 private:
  SNode* node;
  SShape* shape;
  Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
  float mass = 0.0f;
  Ogre::Vector3 position = Ogre::Vector3::ZERO;
  Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
  Ogre::Vector3 velocity = Ogre::Vector3::ZERO;
  Ogre::Vector3 omega = Ogre::Vector3::ZERO;
  int poseUpdates = 0;
};

}  // namespace KQ7
