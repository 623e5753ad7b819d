// The physics package's natives that give a node its body of one shape, and the one that reads back
// what a body's shape was built from (see KQ7PhysicsNatives.h). A NIL argument, a node of the wrong
// kind or a scene without physics keeps the node's present body; past those checks the present body
// goes first, so that any later failure leaves the node without one.
#include <functional>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Body.h"
#include "KQ7Entity.h"
#include "KQ7Node.h"
#include "KQ7PhysicsNatives.h"
#include "KQ7Scene.h"
#include "KQ7Shape.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// What a creating native asks of the node, read and repaired from its arguments.
struct ShapeRequest {
  Ogre::Vector3 size = Ogre::Vector3::ZERO;
  Ogre::Vector3 offset = Ogre::Vector3::ZERO;
  Ogre::Quaternion rotation = Ogre::Quaternion::IDENTITY;
  float radius = 0;
  float height = 0;
  float tolerance = 0;
};

using Maker = SBody* (*)(SNode* node, const ShapeRequest& request);

SBody* box(SNode* n, const ShapeRequest& r) { return n->CreateBoxBody(r.size, r.offset, r.rotation); }
SBody* ellipsoid(SNode* n, const ShapeRequest& r) { return n->CreateEllipsoidBody(r.size, r.offset, r.rotation); }
SBody* pyramid(SNode* n, const ShapeRequest& r) { return n->CreatePyramidBody(r.size, r.offset, r.rotation); }
SBody* capsule(SNode* n, const ShapeRequest& r) {
  return n->CreateCapsuleBody(r.radius, r.height, r.offset, r.rotation);
}
SBody* chamferCylinder(SNode* n, const ShapeRequest& r) {
  return n->CreateChamferCylinderBody(r.radius, r.height, r.offset, r.rotation);
}
SBody* cone(SNode* n, const ShapeRequest& r) { return n->CreateConeBody(r.radius, r.height, r.offset, r.rotation); }
SBody* cylinder(SNode* n, const ShapeRequest& r) {
  return n->CreateCylinderBody(r.radius, r.height, r.offset, r.rotation);
}
SBody* tree(SNode* n, const ShapeRequest&) { return n->CreateTreeBody(false); }
SBody* convexHull(SNode* n, const ShapeRequest& r) { return n->CreateConvexHullBody(r.tolerance); }
SBody* concaveHull(SNode* n, const ShapeRequest& r) { return n->CreateConcaveHullBody(r.tolerance); }

// The extended forms put 0.001 in place of a zero (or NaN) dimension; it is no lower bound.
float extendedDimension(float value) { return value == 0 ? 0.001f : value; }

// The offset and rotation of an extended form: a NIL tuple is zero or the identity, a NIL
// component 0. The rotation is passed on as read, unnormalised.
bool readPlacement(const PhysicsCall& call, int first, ShapeRequest& request) {
  const int32_t offset = call.arg(first), rotation = call.arg(first + 1);
  if (offset != NIL && !readVector(call.m, offset, request.offset, true)) return false;
  if (rotation == NIL) return true;
  float q[4];
  if (!readFloats(call.m, rotation, 4, q, true)) return false;
  request.rotation = Ogre::Quaternion(q[3], q[0], q[1], q[2]);
  return true;
}

// The present body goes with its object; one left without object (its binding failed) goes through
// the node, which never drops a body unseen.
void dropPresentBody(Mmachine* m, SNode* node) {
  if (SBody* present = node->GetBody()) ww->OBJdelTH(m, KQ7PHYSICBODY, reinterpret_cast<intptr_t>(present));
  if (node->GetBody()) node->DeleteBody();
}

// What a creating native reads once the present body is gone: false for a NIL component or a
// dimension that makes no body.
using RequestReader = std::function<bool(ShapeRequest& request)>;

// Takes the node's present body away, then reads the request and runs the node's operation, and
// binds the new body: a failure from here on leaves the node without a body. The primitive creators
// log what the engine throws; the mesh ones answer NIL without a line.
int build(const PhysicsCall& call, Maker make, bool logged, const RequestReader& read) {
  Mmachine* m = call.m;
  SNode* node = call.node;
  dropPresentBody(m, node);
  ShapeRequest request;
  if (objectValueOf(m, KQ7SCENETYPE, call.scene) == NIL || !read(request)) return call.refuse();
  SBody* body = nullptr;
  if (logged) {
    if (!engineCall(2, "Cannot create body: %s\n", [&] { body = make(node, request); })) return call.refuse();
  } else {
    try {
      body = make(node, request);
    } catch (const Ogre::Exception&) {
      return call.refuse();
    }
  }
  if (!body) return call.refuse();
  SScene* scene = call.scene;
  return leavePushed(m, call.arity(), [&] { return createBody(m, objectChannelOf(m, KQ7SCENETYPE, scene), node); });
}

bool nothingMore(ShapeRequest&) { return true; }

bool hasNoZero(const Ogre::Vector3& size) { return size.x != 0 && size.y != 0 && size.z != 0; }

// Rows 34, 35 and 40: a size tuple whose zero makes no body.
template <Maker Make>
int createSized(const PhysicsCall& call) {
  if (call.arg(1) == NIL) return call.refuse();
  return build(call, Make, true, [&](ShapeRequest& request) {
    return readVector(call.m, call.arg(1), request.size) && hasNoZero(request.size);
  });
}

// Rows 36 to 39: a radius and a height; the capsule alone takes a zero as 0.001, the others then
// make no body.
template <Maker Make, bool ZeroRepaired>
int createRound(const PhysicsCall& call) {
  float radius = 0, height = 0;
  if (!readFloatArg(call.arg(1), radius) || !readFloatArg(call.arg(2), height)) return call.refuse();
  return build(call, Make, true, [&](ShapeRequest& request) {
    request.radius = ZeroRepaired ? extendedDimension(radius) : radius;
    request.height = ZeroRepaired ? extendedDimension(height) : height;
    return request.radius != 0 && request.height != 0;
  });
}

// Rows 41, 42 and 47: a size tuple, an offset and a rotation.
template <Maker Make>
int createSizedPlaced(const PhysicsCall& call) {
  if (call.arg(1) == NIL) return call.refuse();
  return build(call, Make, true, [&](ShapeRequest& request) {
    if (!readVector(call.m, call.arg(1), request.size) || !readPlacement(call, 2, request)) return false;
    request.size = Ogre::Vector3(extendedDimension(request.size.x), extendedDimension(request.size.y),
                                 extendedDimension(request.size.z));
    return true;
  });
}

// Rows 43 to 46: a radius, a height, an offset and a rotation.
template <Maker Make>
int createRoundPlaced(const PhysicsCall& call) {
  float radius = 0, height = 0;
  if (!readFloatArg(call.arg(1), radius) || !readFloatArg(call.arg(2), height)) return call.refuse();
  return build(call, Make, true, [&](ShapeRequest& request) {
    request.radius = extendedDimension(radius);
    request.height = extendedDimension(height);
    return readPlacement(call, 3, request);
  });
}

bool isEntity(const SNode* node) { return node->GetNodeType() == SNode::TYPE_ENTITY; }

// Row 48: the integer is read by no one; the tree is always built unoptimised.
int createTree(const PhysicsCall& call) {
  if (!isEntity(call.node)) return call.refuse();
  return build(call, tree, true, nothingMore);
}

// Rows 49 and 50: a hull of the entity's mesh, NIL tolerance read as 0.
template <Maker Make>
int createHull(const PhysicsCall& call) {
  if (!isEntity(call.node) || !static_cast<SEntity*>(call.node)->getOgreEntityPointer()) return call.refuse();
  const float tolerance = readFloat(call.arg(1));
  return build(call, Make, false, [&](ShapeRequest& request) {
    request.tolerance = tolerance;
    return true;
  });
}

// The quarter turn about Z that the capsule and the cylinder get before their own rotation.
const Ogre::Quaternion QUARTER_Z(0.7071068f, 0, 0, 0.7071068f);

struct ShapeDefinition {
  int type = 0;
  float tolerance = 0;
  float radius = 0;
  float height = 0;
  Ogre::Vector3 size = Ogre::Vector3::ZERO;
  Ogre::Quaternion rotation = Ogre::Quaternion::IDENTITY;
};

ShapeDefinition definitionOf(const SShape* shape) {
  ShapeDefinition d;
  d.type = shape->GetType();
  d.rotation = shape->GetBaseRotation();
  switch (shape->GetType()) {
    case SShape::SHAPE_BOX: d.size = static_cast<const SShapeBox*>(shape)->GetSize(); break;
    case SShape::SHAPE_ELLIPSOID: d.size = static_cast<const SShapeEllipsoid*>(shape)->GetSize(); break;
    case SShape::SHAPE_PYRAMID: d.size = static_cast<const SShapePyramid*>(shape)->GetSize(); break;
    case SShape::SHAPE_CAPSULE:
    case SShape::SHAPE_CYLINDER:
      d.rotation = d.rotation * QUARTER_Z.Inverse();
      [[fallthrough]];
    case SShape::SHAPE_CONE:
    case SShape::SHAPE_CHAMFER_CYLINDER:
      d.radius = static_cast<const SShapeRound*>(shape)->GetRadius();
      d.height = static_cast<const SShapeRound*>(shape)->GetHeight();
      break;
    case SShape::SHAPE_CONVEX_HULL: d.tolerance = static_cast<const SShapeConvexHull*>(shape)->GetTolerance(); break;
    case SShape::SHAPE_CONCAVE_HULL:
      d.tolerance = static_cast<const SShapeConcaveHull*>(shape)->GetTolerance();
      break;
    default: break;
  }
  return d;
}

// [type tolerance [radius height] [size] [base offset] [rotation x y z w]].
int getShapeDefinition(const PhysicsCall& call) {
  const SShape* shape = call.body->GetShape();
  if (!shape) return call.refuse();
  const ShapeDefinition d = definitionOf(shape);
  const Ogre::Vector3 offset = shape->GetBaseOffset();
  Mmachine* m = call.m;
  return leavePushed(m, call.arity(), [&] {
    if (ww->MMpush(m, ITOO(d.type)) || ww->MMpush(m, floatAnswer(d.tolerance))) return -1;
    if (pushFloats(m, {d.radius, d.height}) || pushVector(m, d.size) || pushVector(m, offset)) return -1;
    if (pushFloats(m, {d.rotation.x, d.rotation.y, d.rotation.z, d.rotation.w})) return -1;
    return zelm::pushTuple(m, 6);
  });
}

using S = PhysicsSubject;
using F = BodyFlagRule;

const char* const SIZED = "fun [KQ7_OBJECT [F F F]] KQ7_PHYSICBODY";
const char* const ROUND = "fun [KQ7_OBJECT F F] KQ7_PHYSICBODY";
const char* const SIZED_PLACED = "fun [KQ7_OBJECT [F F F] [F F F] [F F F F]] KQ7_PHYSICBODY";
const char* const ROUND_PLACED = "fun [KQ7_OBJECT F F [F F F] [F F F F]] KQ7_PHYSICBODY";
const char* const MESH = "fun [KQ7_OBJECT F] KQ7_PHYSICBODY";

}  // namespace

constexpr PhysicsRow PHYSICS_CREATION_ROWS[PHYSICS_CREATION_ROW_COUNT] = {
    {"KQ7BodyCreateBox", 2, SIZED, createSized<box>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateEllipsoid", 2, SIZED, createSized<ellipsoid>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateCapsule", 3, ROUND, createRound<capsule, true>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateChamferCylinder", 3, ROUND, createRound<chamferCylinder, false>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateCone", 3, ROUND, createRound<cone, false>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateCylinder", 3, ROUND, createRound<cylinder, false>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreatePyramid", 2, SIZED, createSized<pyramid>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateBoxExt", 4, SIZED_PLACED, createSizedPlaced<box>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateEllipsoidExt", 4, SIZED_PLACED, createSizedPlaced<ellipsoid>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateCapsuleExt", 5, ROUND_PLACED, createRoundPlaced<capsule>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateChamferCylinderExt", 5, ROUND_PLACED, createRoundPlaced<chamferCylinder>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateConeExt", 5, ROUND_PLACED, createRoundPlaced<cone>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateCylinderExt", 5, ROUND_PLACED, createRoundPlaced<cylinder>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreatePyramidExt", 4, SIZED_PLACED, createSizedPlaced<pyramid>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateCollisionTree", 2, "fun [KQ7_OBJECT I] KQ7_PHYSICBODY", createTree, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateShape", 2, MESH, createHull<convexHull>, S::NODE, F::NONE, 0},
    {"KQ7BodyCreateConcaveShape", 2, MESH, createHull<concaveHull>, S::NODE, F::NONE, 0},
    {"KQ7BodyGetShapeDefinition", 1, "fun [KQ7_PHYSICBODY] [I F [F F] [F F F] [F F F] [F F F F]]", getShapeDefinition,
     S::BODY, F::NONE, 0},
};

}  // namespace KQ7
