// The physics package's natives of a live body (see KQ7PhysicsNatives.h): mass, forces, velocities,
// pose and requests, flags, fluid mode, the up-vector joint, and the way between body and node. The
// dispatcher has found the body before a body runs (the node, for the last row).
#include <cmath>

#include "KQ7BindingValues.h"
#include "KQ7Body.h"
#include "KQ7Node.h"
#include "KQ7PhysicsNatives.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Each function serves one or more rows of the table at the end, which gives the dispatcher the
// script name, argument count, type text, subject and flag rule. call.arg counts from the first
// script argument, so 0 is the object and 1 the first value, the reverse of the stack indexes. A
// function reads its values, refuses with NIL if one cannot be used, and only then touches the
// body and answers. The templates take SBody methods as parameters, so a plain setter or getter
// needs just a row.
template <auto Set>
int setVector(const PhysicsCall& call) {
  Ogre::Vector3 v;
  if (!readVector(call.m, call.arg(1), v)) return call.refuse();
  (call.body->*Set)(v);
  return call.answer(ITOO(1));
}

// Reads the body's current value, adds the vector and writes the sum back: (0, 0, 5) plus (0, 1,
// 0) sets (0, 1, 5). The rows for constant force and torque use setVector instead, as SBody has
// its own Add methods for them.
template <auto Get, auto Set>
int addVector(const PhysicsCall& call) {
  Ogre::Vector3 v;
  if (!readVector(call.m, call.arg(1), v)) return call.refuse();
  (call.body->*Set)((call.body->*Get)() + v);
  return call.answer(ITOO(1));
}

// The argument count comes from the row through call.arity(), so it is not repeated here.
template <auto Get>
int getVector(const PhysicsCall& call) {
  return leaveVector(call.m, call.arity(), (call.body->*Get)());
}

// The body is left as it was when the number cannot be read.
template <auto Set>
int setFloat(const PhysicsCall& call) {
  float value;
  if (!readFloatArg(call.arg(1), value)) return call.refuse();
  (call.body->*Set)(value);
  return call.answer(ITOO(1));
}

template <auto Get>
int getFloat(const PhysicsCall& call) {
  return call.answer(floatAnswer((call.body->*Get)()));
}

// The flag under the row's rule.
template <auto Set>
int setFlag(const PhysicsCall& call) {
  bool on = false;
  // call.flag applies the rule named in the table row, so one template serves rows that treat NIL
  // and other numbers differently. Changing a row's rule changes what scripts may pass.
  if (!call.flag(1, on)) return call.refuse();
  (call.body->*Set)(on);
  return call.answer(ITOO(1));
}

template <auto Get>
int getFlag(const PhysicsCall& call) {
  return call.answer(flagAnswer((call.body->*Get)()));
}

// A NIL tuple answers NIL; a NIL component reads as 0.
int setUpJoint(const PhysicsCall& call) {
  Ogre::Vector3 up;
  if (!readVector(call.m, call.arg(1), up, true)) return call.refuse();
  call.body->SetUpJoint(up);
  return call.answer(ITOO(1));
}

int removeUpJoint(const PhysicsCall& call) {
  call.body->RemoveUpJoint();
  // Answers 0, where setUpJoint answers 1.
  return call.answer(ITOO(0));
}

int addImpulse(const PhysicsCall& call) {
  Ogre::Vector3 velocityChange, point;
  // Both vectors must be readable before the body is touched, so half an impulse is never applied.
  if (!readVector(call.m, call.arg(1), velocityChange) || !readVector(call.m, call.arg(2), point)) {
    return call.refuse();
  }
  call.body->AddImpulse(velocityChange, point);
  return call.answer(ITOO(1));
}

// NIL is the full gain; a gain that is not above 0 is the least, one above 1 the full one.
float gainArg(int32_t value) {
  if (value == NIL) return 1.0f;
  const float gain = readFloat(value);
  // Written as a negated comparison so that a NaN lands here too, along with 0 and negatives. A
  // gain of -2 gives 0.000001, 0.5 stays 0.5, and 3 gives 1.
  if (!(gain > 0)) return 0.000001f;
  return gain > 1 ? 1.0f : gain;
}

int moveTo(const PhysicsCall& call) {
  Ogre::Vector3 target;
  if (!readVector(call.m, call.arg(1), target)) return call.refuse();
  call.body->MoveToPosition(target, gainArg(call.arg(2)));
  return call.answer(ITOO(1));
}

// [x y z w], a NIL component read as 0.
int rotateTo(const PhysicsCall& call) {
  float q[4];
  if (call.arg(1) == NIL || !readFloats(call.m, call.arg(1), 4, q, true)) return call.refuse();
  // Scripts put w last while Ogre's constructor takes it first, hence q[3] in front: [0 0 0 1] is
  // the identity.
  call.body->RotateToOrientation(Ogre::Quaternion(q[3], q[0], q[1], q[2]), gainArg(call.arg(2)));
  return call.answer(ITOO(1));
}

// The one native whose quaternion reads [w x y z]: scripts have always placed bodies so.
int setPositionOrientation(const PhysicsCall& call) {
  Ogre::Vector3 position;
  float q[4];
  // The NIL tests refuse a missing tuple as a whole; the `true` passed to the readers is for NIL
  // components inside a tuple that is given.
  if (call.arg(1) == NIL || call.arg(2) == NIL || !readVector(call.m, call.arg(1), position, true) ||
      !readFloats(call.m, call.arg(2), 4, q, true)) {
    return call.refuse();
  }
  // No reordering here, as w already comes first: [1 0 0 0] is the identity, where rotateTo
  // expects [0 0 0 1].
  call.body->SetMatrix(position, Ogre::Quaternion(q[0], q[1], q[2], q[3]));
  return call.answer(ITOO(1));
}

int setMassMatrix(const PhysicsCall& call) {
  float mass;
  Ogre::Vector3 inertia;
  // Mass and inertia are set together or not at all.
  if (!readFloatArg(call.arg(1), mass) || !readVector(call.m, call.arg(2), inertia)) return call.refuse();
  call.body->SetMassMatrix(mass, inertia);
  return call.answer(ITOO(1));
}

// [mass [Ixx Iyy Izz]] or their inverses.
template <auto Get>
int getMassPair(const PhysicsCall& call) {
  // The getter fills both variables by reference, which lets one template serve the masses and
  // their inverses.
  float mass = 0;
  Ogre::Vector3 inertia;
  (call.body->*Get)(mass, inertia);
  Mmachine* m = call.m;
  return leavePushed(m, call.arity(), [&] {
    // The parts go on the stack in tuple order, then pushTuple joins the top two. A push that
    // returns non-zero has failed, and -1 ends the build before a tuple is made of missing parts.
    if (ww->MMpush(m, floatAnswer(mass)) || pushVector(m, inertia)) return -1;
    return zelm::pushTuple(m, 2);
  });
}

int getPositionOrientation(const PhysicsCall& call) {
  Ogre::Vector3 position;
  Ogre::Quaternion orientation;
  call.body->GetPositionOrientation(position, orientation);
  Mmachine* m = call.m;
  return leavePushed(m, call.arity(), [&] {
    // The quaternion is given as x y z w, the order rotateTo reads and not that of
    // setPositionOrientation.
    if (pushVector(m, position) || pushFloats(m, {orientation.x, orientation.y, orientation.z, orientation.w})) {
      return -1;
    }
    return zelm::pushTuple(m, 2);
  });
}

int setType(const PhysicsCall& call) {
  const int32_t type = call.arg(1);
  if (type == NIL) return call.refuse();
  call.body->SetType(OTOI(type));
  // The answer is the script's own word and not a value read back from the body; getType is the
  // way to read that.
  return call.answer(type);
}

int getType(const PhysicsCall& call) { return call.answer(ITOO(call.body->GetType())); }

int setInitialState(const PhysicsCall& call) {
  // The state is stored on the node that carries the body, by the same call
  // KQ7ObjectSetInitialState makes.
  call.body->GetParentNode()->StoreInitialPRS();
  return call.answer(ITOO(1));
}

// The result is the value given, NIL for NIL.
int setIgnoreCollision(const PhysicsCall& call) {
  bool on = false;
  // The outcome is deliberately not tested, unlike in setFlag: `on` starts as false and the call
  // goes on, so NIL switches the ignoring off.
  call.flag(1, on);
  call.body->SetIgnoreCollision(on);
  return call.answer(call.arg(1));
}

int getSceneNode(const PhysicsCall& call) {
  return call.answer(objectValueOf(call.m, KQ7OBJTYPE, call.body->GetParentNode()));
}

// 1 for a body object alive or destroyed: its object goes, with its body, when there still is one.
int destroy(const PhysicsCall& call) {
  // The row's subject is S::NONE, so no body has been looked up and call.body must not be used
  // here.
  if (call.arg(0) == NIL) return call.refuse();
  ww->OBJdelTM(call.m, KQ7PHYSICBODY, call.arg(0));
  return call.answer(ITOO(1));
}

// The body's existing object: this native never makes one.
int nodeBody(const PhysicsCall& call) {
  // call.node is available because this row's subject is S::NODE; under S::BODY the first argument
  // would be taken for a body.
  SBody* body = call.node->GetBody();
  return call.answer(body ? objectValueOf(call.m, KQ7PHYSICBODY, body) : NIL);
}

using S = PhysicsSubject;
using F = BodyFlagRule;
using B = SBody;

// Type texts shared by several rows. The arguments in each must match the count in the row.
// GET_INT also serves commands without a value, such as destroying a body.
const char* const SET_VECTOR = "fun [KQ7_PHYSICBODY [F F F]] I";
const char* const GET_VECTOR = "fun [KQ7_PHYSICBODY] [F F F]";
const char* const SET_INT = "fun [KQ7_PHYSICBODY I] I";
const char* const GET_INT = "fun [KQ7_PHYSICBODY] I";
const char* const SET_FLOAT = "fun [KQ7_PHYSICBODY F] I";
const char* const GET_FLOAT = "fun [KQ7_PHYSICBODY] F";
const char* const MASS_PAIR = "fun [KQ7_PHYSICBODY] [F [F F F]]";

// The row helpers fix the count and type text together, so the two cannot drift apart, and being
// constexpr they can be used in the constant table.
constexpr PhysicsRow vectorSetter(const char* name, PhysicsBody body) {
  return {name, 2, SET_VECTOR, body, S::BODY, F::NONE, 0};
}
constexpr PhysicsRow vectorGetter(const char* name, PhysicsBody body) {
  return {name, 1, GET_VECTOR, body, S::BODY, F::NONE, 0};
}
// The one helper that takes a flag rule; the others fill in F::NONE.
constexpr PhysicsRow flagSetter(const char* name, PhysicsBody body, BodyFlagRule rule) {
  return {name, 2, SET_INT, body, S::BODY, rule, 0};
}
constexpr PhysicsRow flagGetter(const char* name, PhysicsBody body) {
  return {name, 1, GET_INT, body, S::BODY, F::NONE, 0};
}

}  // namespace

// The size is declared elsewhere as PHYSICS_BODY_ROW_COUNT and must be changed with the rows: too
// many do not compile, while too few leave empty rows at the end. The names are what scripts call,
// so renaming one breaks them. A function that reads call.flag needs a row with a rule other than
// F::NONE.
constexpr PhysicsRow PHYSICS_BODY_ROWS[PHYSICS_BODY_ROW_COUNT] = {
    {"KQ7BodySetMass", 2, SET_FLOAT, setFloat<&B::SetMass>, S::BODY, F::NONE, 0},
    vectorSetter("KQ7BodyCreateBasicJointUpVector", setUpJoint),
    {"KQ7BodyDestroyBasicJointUpVector", 1, GET_INT, removeUpJoint, S::BODY, F::NONE, 0},
    flagGetter("KQ7BodyHasBasicJointUpVector", getFlag<&B::HasUpJoint>),
    vectorSetter("KQ7BodySetForce", setVector<&B::SetForce>),
    vectorSetter("KQ7BodyAddForce", addVector<&B::GetForce, &B::SetForce>),
    vectorGetter("KQ7BodyGetForce", getVector<&B::GetForce>),
    vectorSetter("KQ7BodyAddGlobalForce", addVector<&B::GetGlobalForce, &B::SetGlobalForce>),
    vectorSetter("KQ7BodyAddLocalForce", addVector<&B::GetLocalForce, &B::SetLocalForce>),
    vectorSetter("KQ7BodyAddTorque", addVector<&B::GetTorque, &B::SetTorque>),
    vectorSetter("KQ7BodySetTorque", setVector<&B::SetTorque>),
    vectorSetter("KQ7BodySetOmega", setVector<&B::SetOmega>),
    vectorSetter("KQ7BodySetVelocity", setVector<&B::SetVelocity>),
    {"KQ7BodyAddImpulse", 3, "fun [KQ7_PHYSICBODY [F F F] [F F F]] I", addImpulse, S::BODY, F::NONE, 0},
    {"KQ7BodyMoveTo", 3, "fun [KQ7_PHYSICBODY [F F F] F] I", moveTo, S::BODY, F::NONE, 0},
    {"KQ7BodyRotateTo", 3, "fun [KQ7_PHYSICBODY [F F F F] F] I", rotateTo, S::BODY, F::NONE, 0},
    {"KQ7BodySetPositionOrientation", 3, "fun [KQ7_PHYSICBODY [F F F] [F F F F]] I", setPositionOrientation, S::BODY,
     F::NONE, 0},
    vectorSetter("KQ7BodySetAngularDamping", setVector<&B::SetAngularDamping>),
    vectorSetter("KQ7BodySetCenterOfMass", setVector<&B::SetCenterOfMass>),
    {"KQ7BodySetMassMatrix", 3, "fun [KQ7_PHYSICBODY F [F F F]] I", setMassMatrix, S::BODY, F::NONE, 0},
    vectorGetter("KQ7BodyGetAngularDamping", getVector<&B::GetAngularDamping>),
    vectorGetter("KQ7BodyGetOmega", getVector<&B::GetOmega>),
    vectorGetter("KQ7BodyGetTorque", getVector<&B::GetTorque>),
    vectorSetter("KQ7BodySetConstantForce", setVector<&B::SetConstantForce>),
    vectorSetter("KQ7BodyAddConstantForce", setVector<&B::AddConstantForce>),
    vectorGetter("KQ7BodyGetConstantForce", getVector<&B::GetConstantForce>),
    vectorSetter("KQ7BodySetConstantTorque", setVector<&B::SetConstantTorque>),
    vectorSetter("KQ7BodyAddConstantTorque", setVector<&B::AddConstantTorque>),
    vectorGetter("KQ7BodyGetConstantTorque", getVector<&B::GetConstantTorque>),
    {"KQ7BodySetLinearDamping", 2, SET_FLOAT, setFloat<&B::SetLinearDamping>, S::BODY, F::NONE, 0},
    flagSetter("KQ7BodySetAutoSleep", setFlag<&B::SetAutoSleep>, F::ONE),
    {"KQ7BodySetType", 2, SET_INT, setType, S::BODY, F::NONE, 0},
    {"KQ7BodySetInitialState", 1, GET_INT, setInitialState, S::BODY, F::NONE, 0},
    flagSetter("KQ7BodySetContiniousCollisionMode", setFlag<&B::SetContinuousCollisionMode>, F::ONE),
    vectorGetter("KQ7BodyCalculateOffset", getVector<&B::CalculateBodyOffset>),
    {"KQ7BodyGetLinearDamping", 1, GET_FLOAT, getFloat<&B::GetLinearDamping>, S::BODY, F::NONE, 0},
    {"KQ7BodyGetInvMass", 1, MASS_PAIR, getMassPair<&B::GetInvMass>, S::BODY, F::NONE, 0},
    {"KQ7BodyGetMassMatrix", 1, MASS_PAIR, getMassPair<&B::GetMassMatrix>, S::BODY, F::NONE, 0},
    flagGetter("KQ7BodyGetAutoSleep", getFlag<&B::GetAutoSleep>),
    flagGetter("KQ7BodyGetSleepingState", getFlag<&B::GetSleepState>),
    {"KQ7BodyGetType", 1, GET_INT, getType, S::BODY, F::NONE, 0},
    flagGetter("KQ7BodyGetContiniousCollisionMode", getFlag<&B::GetContinuousCollisionMode>),
    vectorGetter("KQ7BodyGetCenterOfMass", getVector<&B::GetCenterOfMass>),
    vectorGetter("KQ7BodyGetVelocity", getVector<&B::GetVelocity>),
    {"KQ7BodyGetPositionOrientation", 1, "fun [KQ7_PHYSICBODY] [[F F F] [F F F F]]", getPositionOrientation, S::BODY,
     F::NONE, 0},
    flagSetter("KQ7BodySetFreeze", setFlag<&B::SetFreezeState>, F::POSITIVE_NIL_OFF),
    flagGetter("KQ7BodyGetFreeze", getFlag<&B::GetFreezeState>),
    flagSetter("KQ7BodySetSimulation", setFlag<&B::EnableSimulation>, F::POSITIVE_NIL_OFF),
    flagGetter("KQ7BodyGetSimulation", getFlag<&B::GetSimulationState>),
    flagSetter("KQ7BodySetGravityEnable", setFlag<&B::SetGravityEnable>, F::ONE_NIL_OFF),
    flagGetter("KQ7BodyGetGravityEnable", getFlag<&B::GetGravityEnable>),
    {"KQ7BodyGetSceneNode", 1, "fun [KQ7_PHYSICBODY] KQ7_OBJECT", getSceneNode, S::BODY, F::NONE, 0},
    flagSetter("KQ7BodySetIgnoreCollision", setIgnoreCollision, F::POSITIVE_NIL_OFF),
    flagGetter("KQ7BodyGetIgnoreCollision", getFlag<&B::GetIgnoreCollision>),
    flagSetter("KQ7BodySetFluid", setFlag<&B::SetFluidState>, F::ONE),
    flagGetter("KQ7BodyGetFluid", getFlag<&B::GetFluidState>),
    {"KQ7BodySetFluidVolumeRatio", 2, SET_FLOAT, setFloat<&B::SetFluidVolumeRatio>, S::BODY, F::NONE, 0},
    {"KQ7BodyGetFluidVolumeRatio", 1, GET_FLOAT, getFloat<&B::GetFluidWaterToVolumeRatio>, S::BODY, F::NONE, 0},
    {"KQ7BodyDestroy", 1, GET_INT, destroy, S::NONE, F::NONE, 0},
    flagSetter("KQ7BodyShowDebug", setFlag<&B::ShowDebug>, F::POSITIVE_NIL_OFF),
    {"KQ7SceneNodeGetBody", 1, "fun [KQ7_OBJECT] KQ7_PHYSICBODY", nodeBody, S::NODE, F::NONE, 0},
};

}  // namespace KQ7
