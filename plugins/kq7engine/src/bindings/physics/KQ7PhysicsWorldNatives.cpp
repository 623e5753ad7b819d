// The physics package's constants and the natives of a scene's physics world, with the impulse
// point and the body's impulse-hit callback setter (see KQ7PhysicsNatives.h). The dispatcher of
// KQ7PhysicsPackage.cpp has found the scene's physics world before a body runs.
#include <algorithm>

#include "KQ7BindingValues.h"
#include "KQ7PhysicWorld.h"
#include "KQ7PhysicsNatives.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// A rate of 0 or less never reaches the world, yet still answers 1; the answer 0 is kept for an
// exception out of SetPhysicFPS. So 60 is set and answers 1, while -5 leaves the current rate
// alone and also answers 1.
int setFPS(const PhysicsCall& call) {
  const int fps = intArg(call.arg(1), 0);
  if (fps <= 0) return call.answer(ITOO(1));
  if (!engineCall(16, EXCEPTION_LINE, [&] { call.world->SetPhysicFPS(fps); })) return call.answer(ITOO(0));
  return call.answer(ITOO(1));
}

int getFPS(const PhysicsCall& call) { return call.answer(ITOO(call.world->GetPhysicFPS())); }

// Both corners are read before the world is touched, so one unreadable corner refuses the call and
// the old size stays. An engine exception answers 0, which lets a script tell it from the NIL of a
// bad argument.
int setSize(const PhysicsCall& call) {
  Ogre::Vector3 minimum, maximum;
  if (!readVector(call.m, call.arg(1), minimum) || !readVector(call.m, call.arg(2), maximum)) return call.refuse();
  if (!engineCall(16, EXCEPTION_LINE, [&] { call.world->SetPhysicWorldSize(minimum, maximum); })) {
    return call.answer(ITOO(0));
  }
  return call.answer(ITOO(1));
}

// The kit has one friction model: its setter and getter answer NIL.
int noFrictionModel(const PhysicsCall& call) { return call.refuse(); }

// An architecture out of range is pulled to the nearest of the KQ7_PA_ constants instead of being
// refused: 7 becomes 2 and -3 becomes 0.
int setPlatformArchitecture(const PhysicsCall& call) {
  const int architecture = std::clamp(intArg(call.arg(1), 0), 0, 2);
  call.world->SetPhysicPlatformArchitecture(architecture);
  return call.answer(ITOO(1));
}

int getPlatformArchitecture(const PhysicsCall& call) {
  return call.answer(ITOO(call.world->GetPhysicPlatformArchitecture()));
}

// A negative model, the fallback -1 included, selects 1, the value of KQ7_SM_ADAPTATIVE. There is
// no upper bound here: 5 goes to the world as 5.
int setSolverModel(const PhysicsCall& call) {
  int model = intArg(call.arg(1), -1);
  if (model < 0) model = 1;
  call.world->SetPhysicSolverModel(model);
  return call.answer(ITOO(1));
}

int getSolverModel(const PhysicsCall& call) { return call.answer(ITOO(call.world->GetPhysicSolverModel())); }

// The test is against the tagged 0, so whatever else the script passes, NIL included, turns the
// world on.
int setEnabled(const PhysicsCall& call) {
  call.world->SetPhysicWorldEnable(call.arg(1) != ITOO(0));
  return call.answer(ITOO(1));
}

int getEnabled(const PhysicsCall& call) { return call.answer(flagAnswer(call.world->GetPhysicWorldEnable())); }

int showLines(const PhysicsCall& call) {
  call.world->SetPhysicDebugEnable(flagIsOne(call.arg(1)));
  return call.answer(ITOO(1));
}

// A gravity that cannot be read as a vector refuses the call before the setter, so the world keeps
// its present one.
int setGravity(const PhysicsCall& call) {
  Ogre::Vector3 gravity;
  if (!readVector(call.m, call.arg(1), gravity)) return call.refuse();
  call.world->SetPhysicGravity(gravity);
  return call.answer(ITOO(1));
}

// The result is a tuple, not an integer, so it is left by leaveVector, which is told the arity of
// the call, and not by call.answer.
int getGravity(const PhysicsCall& call) { return leaveVector(call.m, call.arity(), call.world->GetPhysicGravity()); }

int reset(const PhysicsCall& call) {
  call.world->ResetPhysicWorld();
  return call.answer(ITOO(1));
}

int setBodiesInitialState(const PhysicsCall& call) {
  call.world->SetPhysicBodiesInitialState();
  return call.answer(ITOO(1));
}

// A radius that is not above 0 has no reach: nothing is pushed and the native says so.
int applyImpulsePoint(const PhysicsCall& call) {
  // The point has no fallback and refuses the call when unreadable; radius and strength both fall
  // back to 1.0.
  Ogre::Vector3 point;
  if (!readVector(call.m, call.arg(1), point)) return call.refuse();
  const float radius = readFloat(call.arg(2), 1.0f);
  const float strength = readFloat(call.arg(3), 1.0f);
  // Written as a negation so that a NaN radius is refused too: it compares false with 0 either
  // way, and a test for radius <= 0 would let it through.
  if (!(radius > 0)) return call.refuse();
  call.world->ApplyImpulsePoint(point, radius, strength);
  return call.answer(ITOO(1));
}

// The callback and its user value go into reflex 0 of the body's object, which stays the result.
int setImpulseHitCallback(const PhysicsCall& call) {
  // A non-zero return of OBJaddreflex counts as failure. On success 0 goes straight back without
  // call.answer, which would put another value in the place of the body's object.
  if (ww->OBJaddreflex(call.m, KQ7PHYSICBODY, 0)) return call.refuse();
  return 0;
}

using S = PhysicsSubject;
using F = BodyFlagRule;

}  // namespace

// The number in a function row counts the subject too, and a vector counts as one argument:
// KQ7WorldSetSize has 3, the scene and two corners, which its body reads as arg(1) and arg(2). A
// new row needs PHYSICS_WORLD_ROW_COUNT raised with it, since a row too many does not compile. The
// function rows here all ask for a scene as their subject.
constexpr PhysicsRow PHYSICS_WORLD_ROWS[PHYSICS_WORLD_ROW_COUNT] = {
    constantRow("KQ7_TYPE_BODY_BOX", 1),
    constantRow("KQ7_TYPE_BODY_CONE", 2),
    constantRow("KQ7_TYPE_BODY_ELLIPSOID", 3),
    constantRow("KQ7_TYPE_BODY_CAPSULE", 4),
    constantRow("KQ7_TYPE_BODY_CYLINDER", 5),
    constantRow("KQ7_TYPE_BODY_COMPOUND", 6),
    constantRow("KQ7_TYPE_BODY_CHAMFERCYLINDRE", 7),
    constantRow("KQ7_TYPE_BODY_PYRAMID", 8),
    constantRow("KQ7_TYPE_BODY_SHAPE", 9),
    constantRow("KQ7_TYPE_BODY_CONCAVE", 10),
    constantRow("KQ7_TYPE_BODY_TREE", 11),
    constantRow("KQ7_PA_DEFAULT", 0),
    constantRow("KQ7_PA_MEDIUM", 1),
    constantRow("KQ7_PA_BEST", 2),
    constantRow("KQ7_SM_EXACT", 0),
    constantRow("KQ7_SM_ADAPTATIVE", 1),
    constantRow("KQ7_FM_EXACT", 0),
    constantRow("KQ7_FM_ADAPTATIVE", 1),
    {"KQ7WorldSetFPS", 2, "fun [KQ7_SCENE I] I", setFPS, S::SCENE, F::NONE, 0},
    {"KQ7WorldGetFPS", 1, "fun [KQ7_SCENE] I", getFPS, S::SCENE, F::NONE, 0},
    {"KQ7WorldSetSize", 3, "fun [KQ7_SCENE [F F F] [F F F]] I", setSize, S::SCENE, F::NONE, 0},
    {"KQ7WorldSetFrictionModel", 2, "fun [KQ7_SCENE I] I", noFrictionModel, S::SCENE, F::NONE, 0},
    {"KQ7WorldGetFrictionModel", 1, "fun [KQ7_SCENE] I", noFrictionModel, S::SCENE, F::NONE, 0},
    {"KQ7WorldSetPlateformArchitecture", 2, "fun [KQ7_SCENE I] I", setPlatformArchitecture, S::SCENE, F::NONE, 0},
    {"KQ7WorldGetPlateformArchitecture", 1, "fun [KQ7_SCENE] I", getPlatformArchitecture, S::SCENE, F::NONE, 0},
    {"KQ7WorldSetSolverModel", 2, "fun [KQ7_SCENE I] I", setSolverModel, S::SCENE, F::NONE, 0},
    {"KQ7WorldGetSolverModel", 1, "fun [KQ7_SCENE] I", getSolverModel, S::SCENE, F::NONE, 0},
    {"KQ7WorldSetEnabled", 2, "fun [KQ7_SCENE I] I", setEnabled, S::SCENE, F::NONE, 0},
    {"KQ7WorldGetEnabled", 1, "fun [KQ7_SCENE] I", getEnabled, S::SCENE, F::NONE, 0},
    {"KQ7WorldShowLines", 2, "fun [KQ7_SCENE I] I", showLines, S::SCENE, F::NONE, 0},
    {"KQ7WorldSetGravity", 2, "fun [KQ7_SCENE [F F F]] I", setGravity, S::SCENE, F::NONE, 0},
    {"KQ7WorldGetGravity", 1, "fun [KQ7_SCENE] [F F F]", getGravity, S::SCENE, F::NONE, 0},
    {"KQ7WorldReset", 1, "fun [KQ7_SCENE] I", reset, S::SCENE, F::NONE, 0},
    {"KQ7WorldSetBodiesInitialState", 1, "fun [KQ7_SCENE] I", setBodiesInitialState, S::SCENE, F::NONE, 0},
};

// The callback row has a body as its subject, unlike the scene rows. In its signature u0 stands
// both for the callback's second argument and for the user value, so a script must pass a value of
// the type its callback takes.
constexpr PhysicsRow PHYSICS_IMPULSE_ROWS[PHYSICS_IMPULSE_ROW_COUNT] = {
    {"KQ7WorldApplyImpulsePoint", 4, "fun [KQ7_SCENE [F F F] F F] I", applyImpulsePoint, S::SCENE, F::NONE, 0},
    {"KQ7CbBodyImpulseHit", 3, "fun [KQ7_PHYSICBODY fun [KQ7_PHYSICBODY u0] u1 u0] KQ7_PHYSICBODY",
     setImpulseHitCallback, S::BODY, F::NONE, 0},
};

}  // namespace KQ7
