// The physics package's joint natives (see KQ7PhysicsNatives.h): the common ones, the creating
// ones, and those of the point joint, the hinge, the slider and the vehicle. A destroyed joint, or one of another kind,
// answers NIL with the native's "bad joint type" line.
#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Node.h"
#include "KQ7Physics.h"
#include "KQ7PhysicsNatives.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

using S = PhysicsSubject;
using F = BodyFlagRule;
using J = SPhysicContraint;
using BS = SBallAndSocketContraint;
using H = SHingeContraint;
using SL = SSliderContraint;
using V = SVehicleContraint;

// Gives the type code a joint must report to be taken as Kind. The base class gets 0, which
// jointOf reads as no restriction, so a joint class added here needs a branch of its own and a
// code other than 0 for its test to run. Each template below takes its kind check from this one
// place.
template <typename Kind>
constexpr int kindOf() {
  if constexpr (std::is_same_v<Kind, BS>) return J::BALLANDSOCKET;
  if constexpr (std::is_same_v<Kind, H>) return J::HINGE;
  if constexpr (std::is_same_v<Kind, SL>) return J::SLIDER;
  if constexpr (std::is_same_v<Kind, V>) return J::VEHICLE;
  return 0;
}

// The joint argument of that kind (any kind for the base): null for NIL without a line, null after
// the native's line for a destroyed joint or one of another kind.
template <typename Kind>
Kind* jointOf(const PhysicsCall& call) {
  const int32_t value = call.arg(0);
  if (value == NIL) return nullptr;
  // The row's name goes along so that one lookup serves every native and log lines carry the name
  // the script called.
  J* joint = handleArg<J>(call.m, value, call.row.name);
  // The null test has to come first, since GetType is called on the joint. For the base class
  // kindOf is 0, so the comparison is skipped and a hinge, a slider or a vehicle passes alike.
  if (!joint || (kindOf<Kind>() && joint->GetType() != kindOf<Kind>())) {
    ww->MMechostr(2, "%s bad joint type.\n", call.row.name);
    return nullptr;
  }
  // The downcast is unchecked and relies on the type test just above; a joint whose GetType
  // disagreed with its real class would break it.
  return static_cast<Kind*>(joint);
}

// The integer 1 in the VM's form, answered by the natives that act rather than read. It lets a
// script tell a call that was carried out from a refused one, which gives NIL.
const int32_t DONE = ITOO(1);

// The joint is looked up only to test it. The removal then goes through the script object in
// argument 0, not through the pointer, so object and joint are taken down by the kernel's own
// path.
int destroy(const PhysicsCall& call) {
  if (!jointOf<J>(call)) return call.refuse();
  ww->OBJdelTM(call.m, KQ7PHYSICCONTRAINT, call.arg(0));
  return call.answer(DONE);
}

// One body for the on/off setters. How the integer becomes a flag is set by the rule column of the
// row: the collision state and the two motor switches use ONE_NIL_OFF, the controlled state
// POSITIVE_NIL_OFF. A new row therefore needs a rule there, not only a setter.
template <typename Kind, void (Kind::*Set)(bool)>
int setFlag(const PhysicsCall& call) {
  Kind* joint = jointOf<Kind>(call);
  if (!joint) return call.refuse();
  // Starts off because the outcome of flag() is not looked at: if nothing is written, the setter
  // gets false.
  bool on = false;
  call.flag(1, on);
  (joint->*Set)(on);
  return call.answer(DONE);
}

// An off state answers a value of its own through flagAnswer, while a refused joint answers NIL,
// so the two stay distinct for the script.
template <typename Kind, bool (Kind::*Get)() const>
int getFlag(const PhysicsCall& call) {
  Kind* joint = jointOf<Kind>(call);
  return joint ? call.answer(flagAnswer((joint->*Get)())) : call.refuse();
}

// Value is the type the setter takes, and the float is converted to it by construction. With
// Ogre::Radian the script's number is taken as radians and is not converted from degrees: 1.57 is
// about a quarter turn. A NIL argument is read as 0, so a setter needing another default has its
// own function, as the stiffness and the hinge brake do.
template <typename Kind, typename Value, void (Kind::*Set)(Value)>
int setFloat(const PhysicsCall& call) {
  Kind* joint = jointOf<Kind>(call);
  if (!joint) return call.refuse();
  (joint->*Set)(Value(readFloat(call.arg(1))));
  return call.answer(DONE);
}

// Get has to match this signature exactly, const and returning float; a getter that returns an
// Ogre::Radian would not fit and would need its own function.
template <typename Kind, float (Kind::*Get)() const>
int getFloat(const PhysicsCall& call) {
  Kind* joint = jointOf<Kind>(call);
  return joint ? call.answer(floatAnswer((joint->*Get)())) : call.refuse();
}

// The answer is a tuple, so it is built by leaveVector, which is told the arity to clear the
// arguments, instead of going through call.answer as a single value does.
template <typename Kind, Ogre::Vector3 (Kind::*Get)() const>
int getVector(const PhysicsCall& call) {
  Kind* joint = jointOf<Kind>(call);
  return joint ? leaveVector(call.m, call.arity(), (joint->*Get)()) : call.refuse();
}

// Kept apart from setFloat for its default: NIL means a stiffness of 1, not 0. The number is
// passed on without a range check.
int setStiffness(const PhysicsCall& call) {
  J* joint = jointOf<J>(call);
  if (!joint) return call.refuse();
  joint->SetStiffness(readFloat(call.arg(1), 1.0f));
  return call.answer(DONE);
}

// The three angles are radians, handed over in argument order; a NIL one is 0.
int setBallLimits(const PhysicsCall& call) {
  BS* joint = jointOf<BS>(call);
  if (!joint) return call.refuse();
  joint->SetLimits(Ogre::Radian(readFloat(call.arg(1))), Ogre::Radian(readFloat(call.arg(2))),
                   Ogre::Radian(readFloat(call.arg(3))));
  return call.answer(DONE);
}

// Both limits are radians and are passed in the order given, without being compared or swapped
// here.
int setHingeLimits(const PhysicsCall& call) {
  H* joint = jointOf<H>(call);
  if (!joint) return call.refuse();
  joint->SetLimits(Ogre::Radian(readFloat(call.arg(1))), Ogre::Radian(readFloat(call.arg(2))));
  return call.answer(DONE);
}

// Only the first number is an angle in radians; the other two go on as plain floats.
int setHingeMotorAngle(const PhysicsCall& call) {
  H* joint = jointOf<H>(call);
  if (!joint) return call.refuse();
  joint->SetMotorAngle(Ogre::Radian(readFloat(call.arg(1))), readFloat(call.arg(2)), readFloat(call.arg(3)));
  return call.answer(DONE);
}

// A strength above 1 is 1; a negative one passes on, and then drives nothing.
int setHingeMotorOmega(const PhysicsCall& call) {
  H* joint = jointOf<H>(call);
  if (!joint) return call.refuse();
  // NIL gives 0.5, 2.5 gives 1 and -0.3 stays -0.3. The order inside std::min matters for NaN: the
  // comparison with 1 is then false and the first operand, 1, is returned.
  joint->SetMotorOmega(Ogre::Radian(readFloat(call.arg(1))), std::min(1.0f, readFloat(call.arg(2), 0.5f)));
  return call.answer(DONE);
}

// NIL becomes -1 here, so leaving the argument out is not the same as passing 0, which reaches
// SetBrake as 0.
int setHingeBrake(const PhysicsCall& call) {
  H* joint = jointOf<H>(call);
  if (!joint) return call.refuse();
  joint->SetBrake(readFloat(call.arg(1), -1.0f));
  return call.answer(DONE);
}

// Unlike the hinge's limits these are plain floats, since a slider moves along a line and has no
// angle to wrap.
int setSliderLimits(const PhysicsCall& call) {
  SL* joint = jointOf<SL>(call);
  if (!joint) return call.refuse();
  joint->SetLimits(readFloat(call.arg(1)), readFloat(call.arg(2)));
  return call.answer(DONE);
}

// Both values are passed unchecked, and a NIL one is 0.
int setSliderSpring(const PhysicsCall& call) {
  SL* joint = jointOf<SL>(call);
  if (!joint) return call.refuse();
  joint->SetSpring(readFloat(call.arg(1)), readFloat(call.arg(2)));
  return call.answer(DONE);
}

// As the hinge's omega motor: above 1 is 1, a negative strength passes on.
int setSliderMotorVelocity(const PhysicsCall& call) {
  SL* joint = jointOf<SL>(call);
  if (!joint) return call.refuse();
  // Only the strength is capped: 3 becomes 1 and NIL 0.5, while the velocity goes on at any size,
  // with NIL as 0.
  joint->SetMotorVelocity(readFloat(call.arg(1)), std::min(1.0f, readFloat(call.arg(2), 0.5f)));
  return call.answer(DONE);
}

// The tyre node of a vehicle native: NIL answers NIL before the joint is looked at, a node object
// without node after the joint's test; neither logs.
struct TyreCall {
  V* vehicle = nullptr;
  SNode* node = nullptr;
  // The one field callers should test: vehicle can already be set while node is null, when the
  // node's lookup failed.
  bool ready = false;
};

TyreCall tyreOf(const PhysicsCall& call) {
  TyreCall tyre;
  // Leaving before jointOf keeps a call with a NIL node silent even if its joint is bad too.
  if (call.arg(1) == NIL) return tyre;
  tyre.vehicle = jointOf<V>(call);
  if (!tyre.vehicle) return tyre;
  tyre.node = handleArg<SNode>(call.m, call.arg(1), call.row.name);
  tyre.ready = tyre.node != nullptr;
  return tyre;
}

// Arguments 2 to 8 are numbers with their own NIL defaults: 1, 0, 0.1, 1, 0, 0 and 0 in that
// order. The last two are flags read by flagIsOne, not by the row's rule, which is why the row has
// F::NONE. The highest index, 10, fits the row's arity of 11.
int addVehicleTire(const PhysicsCall& call) {
  const TyreCall tyre = tyreOf(call);
  if (!tyre.ready) return call.refuse();
  tyre.vehicle->AddTire(tyre.node, readFloat(call.arg(2), 1.0f), readFloat(call.arg(3)), readFloat(call.arg(4), 0.1f),
                        readFloat(call.arg(5), 1.0f), readFloat(call.arg(6)), readFloat(call.arg(7)),
                        readFloat(call.arg(8)), flagIsOne(call.arg(9)), flagIsOne(call.arg(10)));
  return call.answer(DONE);
}

// Whether the node really is a tyre of this vehicle is not tested here; the vehicle is asked with
// the node as it is.
int getTireAngularVelocity(const PhysicsCall& call) {
  const TyreCall tyre = tyreOf(call);
  return tyre.ready ? call.answer(floatAnswer(tyre.vehicle->GetTireAngularVelocity(tyre.node))) : call.refuse();
}

int getTireOnAir(const PhysicsCall& call) {
  const TyreCall tyre = tyreOf(call);
  return tyre.ready ? call.answer(flagAnswer(tyre.vehicle->GetTireOnAir(tyre.node))) : call.refuse();
}

// The creating natives' scene, bodies, points and flags.
struct JointRequest {
  SScene* scene = nullptr;
  // Filled along with the scene by boundSceneArg and used at the very end, when the joint's object
  // is created on it.
  int32_t channel = NIL;
  SBody* son = nullptr;
  // Stays null when the script passes NIL, and the constructors then receive null as the parent.
  SBody* parent = nullptr;
  Ogre::Vector3 pivot = Ogre::Vector3::ZERO;
  // Used by the hinge and the slider only; the ball joint and the vehicle are built without it.
  Ogre::Vector3 pin = Ogre::Vector3::UNIT_Y;
  bool limits = false;
  bool spring = false;
};

// A body belongs to a scene through its node, so a null body or one without a node is in none. The
// scenes are compared by pointer.
bool inScene(const SBody* body, const SScene* scene) {
  return body && body->GetParentNode() && body->GetParentNode()->GetParentScene() == scene;
}

// Reads the scene and the bodies; false when the native answers NIL (after its line where it has
// one).
bool readBodies(const PhysicsCall& call, JointRequest& request, bool withParent) {
  // The scene and the son are required, and a NIL in either place ends the call before any lookup,
  // so without a line.
  if (call.arg(0) == NIL || call.arg(1) == NIL) return false;
  request.scene = boundSceneArg(call.m, call.arg(0), request.channel, call.row.name);
  if (!request.scene) return false;
  request.son = handleArg<SBody>(call.m, call.arg(1), call.row.name);
  // withParent also guards the index: the vehicle's native has just two arguments, so argument 2
  // must not be read for it.
  if (withParent && call.arg(2) != NIL) request.parent = handleArg<SBody>(call.m, call.arg(2), call.row.name);
  if (!inScene(request.son, request.scene) || (request.parent && !inScene(request.parent, request.scene))) {
    ww->MMechostr(2, "%s bad body to create joint or the body is not in the same scene.\n", call.row.name);
    return false;
  }
  return true;
}

// A point argument: NIL, or a tuple with a NIL component, is the default.
Ogre::Vector3 pointArg(const PhysicsCall& call, int i, const Ogre::Vector3& fallback) {
  // A tuple is taken whole or not at all: [1 NIL 3] gives the fallback, not [1 0 3]. Whatever v
  // holds after a failed read is dropped.
  Ogre::Vector3 v;
  return readVector(call.m, call.arg(i), v) ? v : fallback;
}

using JointMaker = J* (*)(const JointRequest& request);

J* makeBall(const JointRequest& r) { return new BS(r.scene, r.son, r.parent, r.pivot, r.limits); }
// The pin is passed as given, even a zero vector; only the slider replaces that.
J* makeHinge(const JointRequest& r) { return new H(r.scene, r.son, r.parent, r.pivot, r.pin, r.limits); }
// pointArg supplies the Y axis for NIL but lets an explicit [0 0 0] through, which names no
// direction to slide along, so it is replaced here. The test is exact: a very short pin that is
// not zero is kept.
J* makeSlider(const JointRequest& r) {
  return new SL(r.scene, r.son, r.parent, r.pivot, r.pin == Ogre::Vector3::ZERO ? Ogre::Vector3::UNIT_Y : r.pin,
                r.limits, r.spring);
}

// Takes the chassis alone; the tyres are added afterwards, one call of addVehicleTire each.
J* makeVehicle(const JointRequest& r) { return new V(r.scene, r.son); }

// Makes the joint in the scene's physics world and binds its object (NIL after the line when the
// scene has no world).
int addAndBind(const PhysicsCall& call, const JointRequest& request, JointMaker make) {
  // Looked up before the joint is made, so a scene without physics costs no allocation that would
  // then have no owner.
  SPhysicWorld* world = request.scene->GetPhysicsWorld();
  if (!world) {
    ww->MMechostr(16, "%s : failed to create joint\n", call.row.name);
    return call.refuse();
  }
  J* joint = make(request);
  // The world gets the joint before a script object is bound to it, so the object is never created
  // for a joint the world does not yet hold.
  world->AddPhysicContraint(joint);
  Mmachine* m = call.m;
  // The object is pushed inside leavePushed, which knows the arity and so can leave it in place of
  // the arguments.
  return leavePushed(m, call.arity(), [&] { return createPhysicContraint(m, request.channel, joint); });
}

// (scene, son, parent, pivot, [pin,] limits flag [, spring flag]).
template <JointMaker Make, bool WithPin, bool WithSpring = false>
int create(const PhysicsCall& call) {
  JointRequest request;
  if (!readBodies(call, request, true)) return call.refuse();
  request.pivot = pointArg(call, 3, Ogre::Vector3::ZERO);
  // Index of the argument after the pivot. The ball joint reads its limits flag at 4; the hinge
  // has its pin at 4 and the flag at 5; the slider adds the spring flag at 6. These match the
  // arities 5, 6 and 7 in the table, so the template flags and the row have to change together.
  int next = 4;
  if (WithPin) request.pin = pointArg(call, next++, Ogre::Vector3::UNIT_Y);
  request.limits = flagIsOne(call.arg(next));
  if (WithSpring) request.spring = flagIsOne(call.arg(next + 1));
  return addAndBind(call, request, Make);
}

// (scene, chassis).
int createVehicle(const PhysicsCall& call) {
  // The fields not read here keep their defaults, and makeVehicle uses none of them.
  JointRequest request;
  if (!readBodies(call, request, false)) return call.refuse();
  return addAndBind(call, request, makeVehicle);
}

// Type signatures shared by rows of the same shape. Each has to agree with its row's arity and
// with what the function reads and answers, since the script side sees only this text.
const char* const GET_INT = "fun [KQ7_PHYSICCONTRAINT] I";
const char* const SET_INT = "fun [KQ7_PHYSICCONTRAINT I] I";
const char* const GET_FLOAT = "fun [KQ7_PHYSICCONTRAINT] F";
const char* const SET_FLOAT = "fun [KQ7_PHYSICCONTRAINT F] I";
const char* const GET_VECTOR = "fun [KQ7_PHYSICCONTRAINT] [F F F]";

}  // namespace

// Each row joins a script name, an arity, a signature and a function. The subject is S::NONE
// throughout because the functions find their joint or scene themselves, through jointOf or
// readBodies. The arity must cover the highest argument index the function reads. More rows than
// the declared count do not compile, but fewer would leave empty rows at the end, so the count has
// to follow every addition or removal.
const PhysicsRow PHYSICS_JOINT_ROWS[PHYSICS_JOINT_ROW_COUNT] = {
    {"KQ7PhysicsContraintDestroy", 1, GET_INT, destroy, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetCollisionState", 2, SET_INT, setFlag<J, &J::SetCollisionState>, S::NONE, F::ONE_NIL_OFF,
     0},
    {"KQ7PhysicsContraintGetCollisionState", 1, GET_INT, getFlag<J, &J::GetCollisionState>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetStiffness", 2, "fun [KQ7_PHYSICCONTRAINT F] I", setStiffness, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetStiffness", 1, GET_FLOAT, getFloat<J, &J::GetStiffness>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintCreateBallAndSocket", 5,
     "fun [KQ7_SCENE KQ7_PHYSICBODY KQ7_PHYSICBODY [F F F] I] KQ7_PHYSICCONTRAINT]", create<makeBall, false>,
     S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintCreateHinge", 6,
     "fun [KQ7_SCENE KQ7_PHYSICBODY KQ7_PHYSICBODY [F F F] [F F F] I] KQ7_PHYSICCONTRAINT]", create<makeHinge, true>,
     S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintCreateSlider", 7,
     "fun [KQ7_SCENE KQ7_PHYSICBODY KQ7_PHYSICBODY [F F F] [F F F] I I] KQ7_PHYSICCONTRAINT]",
     create<makeSlider, true, true>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintCreateVehicle", 2, "fun [KQ7_SCENE KQ7_PHYSICBODY] KQ7_PHYSICCONTRAINT", createVehicle,
     S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetBallAndSocketLimits", 4, "fun [KQ7_PHYSICCONTRAINT F F F] I", setBallLimits, S::NONE,
     F::NONE, 0},
    {"KQ7PhysicsContraintSetBallAndSocketControlled", 2, SET_INT, setFlag<BS, &BS::SetControlledState>, S::NONE,
     F::POSITIVE_NIL_OFF, 0},
    {"KQ7PhysicsContraintSetBallAndSocketAngularVelocity", 2, SET_FLOAT,
     setFloat<BS, float, &BS::SetAngularVelocity>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetBallAndSocketYawAngle", 2, SET_FLOAT, setFloat<BS, float, &BS::SetYawAngle>, S::NONE,
     F::NONE, 0},
    {"KQ7PhysicsContraintSetBallAndSocketPitchAngle", 2, SET_FLOAT, setFloat<BS, float, &BS::SetPitchAngle>, S::NONE,
     F::NONE, 0},
    {"KQ7PhysicsContraintSetBallAndSocketRollAngle", 2, SET_FLOAT, setFloat<BS, float, &BS::SetRollAngle>, S::NONE,
     F::NONE, 0},
    {"KQ7PhysicsContraintGetBallAndSocketAngle", 1, GET_VECTOR, getVector<BS, &BS::GetAngle>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetBallAndSocketOmega", 1, GET_VECTOR, getVector<BS, &BS::GetOmega>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetBallAndSocketForce", 1, GET_VECTOR, getVector<BS, &BS::GetForce>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetHingeLimits", 3, "fun [KQ7_PHYSICCONTRAINT F F] I", setHingeLimits, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetHingeAngle", 1, GET_FLOAT, getFloat<H, &H::GetAngle>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetHingeOmega", 1, GET_FLOAT, getFloat<H, &H::GetAngularVelocity>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetHingeForce", 1, GET_VECTOR, getVector<H, &H::GetForce>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetHingeMotorAngle", 4, "fun [KQ7_PHYSICCONTRAINT F F F] I", setHingeMotorAngle, S::NONE,
     F::NONE, 0},
    {"KQ7PhysicsContraintSetHingeMotorOmega", 3, "fun [KQ7_PHYSICCONTRAINT F F] I", setHingeMotorOmega, S::NONE,
     F::NONE, 0},
    {"KQ7PhysicsContraintSetHingeTorque", 2, SET_FLOAT, setFloat<H, float, &H::SetTorque>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetHingeBrake", 2, SET_FLOAT, setHingeBrake, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetHingeMotorEnable", 2, SET_INT, setFlag<H, &H::UseMotor>, S::NONE, F::ONE_NIL_OFF, 0},
    {"KQ7PhysicsContraintSetSliderLimits", 3, "fun [KQ7_PHYSICCONTRAINT F F] I", setSliderLimits, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetSliderSpring", 3, "fun [KQ7_PHYSICCONTRAINT F F] I", setSliderSpring, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetSliderFriction", 2, SET_FLOAT, setFloat<SL, float, &SL::SetFriction>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetSliderVelocity", 1, GET_FLOAT, getFloat<SL, &SL::GetVelocity>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetSliderForce", 1, GET_VECTOR, getVector<SL, &SL::GetForce>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetSliderPosition", 1, GET_FLOAT, getFloat<SL, &SL::GetDistance>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetSliderMotorEnable", 2, SET_INT, setFlag<SL, &SL::UseMotor>, S::NONE, F::ONE_NIL_OFF, 0},
    {"KQ7PhysicsContraintSetSliderMotorVelocity", 3, "fun [KQ7_PHYSICCONTRAINT F F] I", setSliderMotorVelocity,
     S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintAddVehicleTire", 11, "fun [KQ7_PHYSICCONTRAINT KQ7_OBJECT F F F F F F F I I] I", addVehicleTire,
     S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetVehicleSpeed", 1, GET_FLOAT, getFloat<V, &V::GetSpeed>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetVehicleSteerAngle", 2, SET_FLOAT, setFloat<V, Ogre::Radian, &V::SetSteerAngle>, S::NONE,
     F::NONE, 0},
    {"KQ7PhysicsContraintSetVehicleDrivingTorque", 2, SET_FLOAT, setFloat<V, Ogre::Radian, &V::SetDrivingTorque>,
     S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintSetVehicleBrake", 2, SET_FLOAT, setFloat<V, float, &V::SetBrake>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetVehicleOnAir", 1, GET_INT, getFlag<V, &V::GetVehicleOnAir>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetVehicleTireAngularVelocity", 2, "fun [KQ7_PHYSICCONTRAINT KQ7_OBJECT] F",
     getTireAngularVelocity, S::NONE, F::NONE, 0},
    {"KQ7PhysicsContraintGetVehicleTireOnAir", 2, "fun [KQ7_PHYSICCONTRAINT KQ7_OBJECT] I", getTireOnAir, S::NONE,
     F::NONE, 0},
};

}  // namespace KQ7
