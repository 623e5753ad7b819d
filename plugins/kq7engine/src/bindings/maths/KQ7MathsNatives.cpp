// The natives of "KQ7Maths.pkg" and their table (see KQ7MathsNatives.h). Quaternions cross as
// [x y z w], vectors as [x y z]; a NIL argument or component answers NIL. Euler tuples of an order
// ABC are [angle about B, angle about A, angle about C]: R_A(t1) R_B(t0) R_C(t2), so that the YXZ
// tuple reads [pitch yaw roll].
#include "KQ7MathsNatives.h"

#include <OgreMatrix3.h>

#include <algorithm>
#include <cmath>

#include "KQ7BindingValues.h"

namespace KQ7 {

namespace {

using Ogre::Matrix3;
using Ogre::Quaternion;
using Ogre::Radian;
using Ogre::Vector3;

// 180 over the single-precision pi, and the float nearest to pi over 180.
constexpr float RAD_TO_DEG = 57.2957763671875f;
constexpr float DEG_TO_RAD = 0.0174532924f;

// Argument i (0 the first) of a native of `arity` arguments, read in place.
int32_t arg(Mmachine* m, int arity, int i) { return ww->MMget(m, arity - 1 - i); }

// The arity given here must be the one the native uses with arg, since the answer takes the place
// of that many arguments.
int answerNil(Mmachine* m, int arity) { return leaveResult(m, arity, NIL); }
int answerFloat(Mmachine* m, int arity, float value) { return leaveResult(m, arity, floatAnswer(value)); }

// The parameter is a copy, so callers can pass const operands and temporaries and get a unit
// quaternion back without changing their own.
Quaternion normalised(Quaternion q) {
  q.normalise();
  return q;
}

// A turn about one of the unit axes.
Quaternion turn(float angle, const Vector3& axis) { return Quaternion(Radian(angle), axis); }

using FromEuler = void (Matrix3::*)(const Radian&, const Radian&, const Radian&);
using ToEuler = bool (Matrix3::*)(Radian&, Radian&, Radian&) const;

// The order's angles of the quaternion's matrix as an Euler tuple: the middle axis's angle first.
template <ToEuler To, bool Normalise, bool Degrees>
int quatToEuler(Mmachine* m) {
  Quaternion q;
  if (!readQuaternion(m, arg(m, 1, 0), q)) return answerNil(m, 1);
  // Ogre's matrix conversion presumes a unit quaternion. The two PYR rows of the table pass false
  // here and convert the value as it was given, so for a quaternion of another length they can
  // answer other angles than the YXZ rows.
  if (Normalise) q.normalise();
  Matrix3 rotation;
  q.ToRotationMatrix(rotation);
  // The conversion's bool result is dropped: when the middle angle reaches a quarter turn the
  // solution is not unique, but Ogre still sets all three angles.
  Radian first, second, third;
  (rotation.*To)(first, second, third);
  // The first two angles swap places. For order XYZ a turn of 0.5 about X alone comes out as [0
  // 0.5 0], and for YXZ the yaw, pitch and roll that Ogre returns become [pitch yaw roll].
  Vector3 euler(second.valueRadians(), first.valueRadians(), third.valueRadians());
  if (Degrees) euler *= RAD_TO_DEG;
  return leaveVector(m, 1, euler);
}

// Inverse of quatToEuler for the same order: t.y goes in as the first angle and t.x as the second,
// which undoes the swap made there. Angles are in radians; the table has no degree form of these
// rows.
template <FromEuler From>
int eulerToQuat(Mmachine* m) {
  Vector3 t;
  if (!readVector(m, arg(m, 1, 0), t)) return answerNil(m, 1);
  Matrix3 rotation;
  (rotation.*From)(Radian(t.y), Radian(t.x), Radian(t.z));
  Quaternion q = Quaternion::IDENTITY;
  q.FromRotationMatrix(rotation);
  // Normalising takes out the rounding left by the trip through the matrix.
  return leaveQuaternion(m, 1, normalised(q));
}

// Natives of two quaternions.
template <Quaternion (*Op)(const Quaternion&, const Quaternion&)>
int quatPair(Mmachine* m) {
  Quaternion a, b;
  // Argument 0 lies deepest: with two arguments it is at stack depth 1 and argument 1 at depth 0.
  // The reads pop nothing, so these positions hold until the answer is left.
  if (!readQuaternion(m, arg(m, 2, 0), a) || !readQuaternion(m, arg(m, 2, 1), b)) return answerNil(m, 2);
  return leaveQuaternion(m, 2, Op(a, b));
}
// The turn that leads from b to a, applied on the left: diff * b gives a. With a at 90 degrees and
// b at 30 degrees about the same axis it is 60 degrees.
Quaternion diff(const Quaternion& a, const Quaternion& b) { return normalised(a * b.Inverse()); }
// The opposite sense to diff, applied on the right: a * result gives b. The same 90 and 30 degrees
// give -60 degrees here, so the two natives are not interchangeable.
Quaternion substract(const Quaternion& a, const Quaternion& b) { return normalised(a.Inverse() * b); }
// Adding means composing: the product turns a vector by b first and then by a, so swapping the
// operands generally changes the result.
Quaternion add(const Quaternion& a, const Quaternion& b) { return normalised(normalised(a) * normalised(b)); }

// A plain multiplication without wrapping: 720 degrees become about 12.566 radians, not 0.
template <bool ToDegrees>
int convertAngle(Mmachine* m) {
  float x;
  if (!readFloatArg(arg(m, 1, 0), x)) return answerNil(m, 1);
  return answerFloat(m, 1, x * (ToDegrees ? RAD_TO_DEG : DEG_TO_RAD));
}

// Roll, yaw or pitch of the normalised quaternion; the flag (reproject the axis) by the one-rule.
template <Radian (Quaternion::*Get)(bool) const, bool Degrees>
int quatAngle(Mmachine* m) {
  Quaternion q;
  if (!readQuaternion(m, arg(m, 2, 0), q)) return answerNil(m, 2);
  // With the flag at one, Ogre measures the angle of the turned axis projected on a plane;
  // otherwise it uses the quaternion's own formula, so one quaternion can give two angles. The
  // flag is not tested for NIL here, only the quaternion is.
  const float angle = (normalised(q).*Get)(flagIsOne(arg(m, 2, 1))).valueRadians();
  return answerFloat(m, 2, Degrees ? angle * RAD_TO_DEG : angle);
}

int quatToAxes(Mmachine* m) {
  Quaternion q;
  if (!readQuaternion(m, arg(m, 1, 0), q)) return answerNil(m, 1);
  Vector3 x, y, z;
  normalised(q).ToAxes(x, y, z);
  // The three vectors wait on the stack, where a collection keeps them, until the outer tuple.
  return leavePushed(m, 1, [&] {
    // A push that returns non-zero has failed. The chain stops at the first failure, and -1
    // reports it to leavePushed without building the outer tuple.
    if (pushVector(m, x) || pushVector(m, y) || pushVector(m, z)) return -1;
    return zelm::pushTuple(m, 3);
  });
}

int quatFromAxes(Mmachine* m) {
  Vector3 x, y, z;
  if (!readVector(m, arg(m, 3, 0), x, true) || !readVector(m, arg(m, 3, 1), y, true) ||
      !readVector(m, arg(m, 3, 2), z, true)) {
    return answerNil(m, 3);
  }
  Quaternion q;
  // The vectors become the columns of a rotation matrix, so they should be perpendicular unit
  // vectors forming a right-handed set. Nothing here makes them so: the normalisation below only
  // corrects the length of the quaternion.
  q.FromAxes(x, y, z);
  return leaveQuaternion(m, 3, normalised(q));
}

// Answers the image of one unit axis under the turn, the same vector that quatToAxes gives for
// that axis.
template <Vector3 (Quaternion::*Axis)() const>
int quatAxis(Mmachine* m) {
  Quaternion q;
  if (!readQuaternion(m, arg(m, 1, 0), q)) return answerNil(m, 1);
  return leaveVector(m, 1, (normalised(q).*Axis)());
}

int quatInterpolate(Mmachine* m) {
  Quaternion a, b;
  float t;
  if (!readQuaternion(m, arg(m, 4, 0), a) || !readQuaternion(m, arg(m, 4, 1), b) || !readFloatArg(arg(m, 4, 2), t)) {
    return answerNil(m, 4);
  }
  // Slerp takes the dot product of the operands as a cosine, which holds only for unit
  // quaternions, hence the normalising first. t = 0 gives a and t = 1 gives b; t is not clamped
  // here. The flag at one asks for the shortest path: q and -q are the same orientation, and
  // without it the motion may go the long way round.
  const Quaternion q = Quaternion::Slerp(t, normalised(a), normalised(b), flagIsOne(arg(m, 4, 3)));
  return leaveQuaternion(m, 4, normalised(q));
}

int quatGetDirection(Mmachine* m) {
  Quaternion q;
  Vector3 v;
  if (!readQuaternion(m, arg(m, 2, 0), q) || !readVector(m, arg(m, 2, 1), v)) return answerNil(m, 2);
  // The unit quaternion keeps the length of v. A quarter turn about Y takes [0 0 1] to [1 0 0].
  return leaveVector(m, 2, normalised(q) * v);
}

template <bool Degrees>
int quatFromAngle(Mmachine* m) {
  Vector3 t;
  if (!readVector(m, arg(m, 1, 0), t)) return answerNil(m, 1);
  if (Degrees) t *= DEG_TO_RAD;
  // Here each component turns about its own axis, unlike the Euler tuples: [a b c] is the same
  // orientation as [b a c] given to the XYZ Euler native. On a vector the Z turn acts first and
  // the X turn last.
  const Quaternion q = turn(t.x, Vector3::UNIT_X) * turn(t.y, Vector3::UNIT_Y) * turn(t.z, Vector3::UNIT_Z);
  return leaveQuaternion(m, 1, normalised(q));
}

int quatFromAngleAxis(Mmachine* m) {
  float angle;
  Vector3 axis;
  if (!readFloatArg(arg(m, 2, 0), angle) || !readVector(m, arg(m, 2, 1), axis)) return answerNil(m, 2);
  Quaternion q;
  // The axis must have unit length for the angle to hold, as Ogre scales only the vector part by
  // it. An angle of 1.5708 about [0 2 0] gives w = 0.707 and y = 1.414, which after normalising is
  // a turn of about 127 degrees, not 90.
  q.FromAngleAxis(Radian(angle), axis);
  return leaveQuaternion(m, 2, normalised(q));
}

// The shortest turn of the direction s onto d, without fallback axis for opposite directions.
int getRotationTo(Mmachine* m) {
  Vector3 s, d;
  if (!readVector(m, arg(m, 2, 0), s) || !readVector(m, arg(m, 2, 1), d)) return answerNil(m, 2);
  // The lengths of s and d do not matter. For opposite directions Ogre picks a perpendicular axis
  // itself, so the script gets a half turn about an axis it has not chosen.
  return leaveQuaternion(m, 2, normalised(s.getRotationTo(d)));
}

// The length with the sum in the order the orientation below is written for.
float lengthOf(const Vector3& v) { return std::sqrt(v.z * v.z + ((v.x * v.x + 0.0f) + v.y * v.y)); }
void normaliseIfLong(Vector3& v) {
  const float length = lengthOf(v);
  // A zero vector stays as it is, which avoids a division by zero.
  if (length > 0.0f) v = v * (1.0f / length);
}

// The orientation whose Z axis is a and whose Y axis is b's part across a: the matrix of columns
// (b x a, b, a) through the trace branch of the matrix-to-quaternion conversion only, so that an
// orientation that branch cannot give has components that are not numbers (NIL).
int getRotationToAxis(Mmachine* m) {
  Vector3 a, b;
  if (!readVector(m, arg(m, 2, 0), a) || !readVector(m, arg(m, 2, 1), b)) return answerNil(m, 2);
  // a must have unit length before the next step, because the projection of b onto it is only
  // right then.
  normaliseIfLong(a);
  const float along = ((a.x * b.x + 0.0f) + a.y * b.y) + a.z * b.z;
  // Removes the part of b along a: a = [0 0 1] and b = [0 1 1] leave [0 1 0]. If b is parallel to
  // a, nothing but a zero vector or rounding remains.
  b = b - along * a;
  normaliseIfLong(b);
  // The sum under the root is one plus the trace of the matrix. For a = [0 0 1] and b = [0 1 0] it
  // is 4, so w = 1 and the answer is the identity. For a = [0 0 -1] and the same b it is 0, so w =
  // 0, f is infinite and x becomes 0 times infinity, which is not a number.
  const float w = 0.5f * std::sqrt((((b.y * a.z - b.z * a.y) + 1.0f) + b.y) + a.z);
  const float f = 1.0f / (4.0f * w);
  const float x = (b.z - a.y) * f;
  const float y = (a.x - (b.x * a.y - a.x * b.y)) * f;
  const float z = ((a.x * b.z - b.x * a.z) - b.x) * f;
  return leaveFloats(m, 2, {x, y, z, w});
}

int clampValue(Mmachine* m) {
  float value, low, high;
  if (!readFloatArg(arg(m, 3, 0), value) || !readFloatArg(arg(m, 3, 1), low) || !readFloatArg(arg(m, 3, 2), high)) {
    return answerNil(m, 3);
  }
  // The lower bound is applied last and wins when the bounds cross: value 5 with low 10 and high 3
  // answers 10.
  return answerFloat(m, 3, std::max(low, std::min(high, value)));
}

int vectorDotProduct(Mmachine* m) {
  Vector3 a, b;
  if (!readVector(m, arg(m, 2, 0), a) || !readVector(m, arg(m, 2, 1), b)) return answerNil(m, 2);
  // The vectors are not normalised, so the result is the cosine of their angle only for unit
  // vectors; [1 2 3] and [4 5 6] give 32. The sum is grouped as in getRotationToAxis.
  return answerFloat(m, 2, ((a.x * b.x + 0.0f) + a.y * b.y) + a.z * b.z);
}

// The quaternion's yaw, pitch and roll (of its matrix, not normalised) increased by [dy dp dr].
int quatRotate(Mmachine* m) {
  Quaternion q;
  Vector3 increments;
  if (!readQuaternion(m, arg(m, 2, 0), q) || !readVector(m, arg(m, 2, 1), increments)) return answerNil(m, 2);
  Matrix3 rotation;
  q.ToRotationMatrix(rotation);
  Radian yaw, pitch, roll;
  rotation.ToEulerAnglesYXZ(yaw, pitch, roll);
  // The increments are radians with yaw first, whereas the YXZ Euler tuples begin with pitch. The
  // turns are multiplied in the order the angles were taken apart, so zero increments give the
  // same orientation back, possibly with all signs reversed.
  const Quaternion turned = turn(yaw.valueRadians() + increments.x, Vector3::UNIT_Y) *
                            turn(pitch.valueRadians() + increments.y, Vector3::UNIT_X) *
                            turn(roll.valueRadians() + increments.z, Vector3::UNIT_Z);
  return leaveQuaternion(m, 2, turned);
}

int eulerPYRToQuat(Mmachine* m) {
  Vector3 t;
  if (!readVector(m, arg(m, 1, 0), t)) return answerNil(m, 1);
  // Takes the same [pitch yaw roll] tuple as the YXZ Euler native but multiplies the turns
  // directly instead of going through a matrix, so the two may differ in rounding or in overall
  // sign.
  return leaveQuaternion(m, 1, turn(t.y, Vector3::UNIT_Y) * turn(t.x, Vector3::UNIT_X) * turn(t.z, Vector3::UNIT_Z));
}

int quatIsEqual(Mmachine* m) {
  Quaternion a, b;
  if (!readQuaternion(m, arg(m, 2, 0), a) || !readQuaternion(m, arg(m, 2, 1), b)) return answerNil(m, 2);
  // The comparison is exact, without tolerance: results that differ by rounding are unequal, and
  // so are q and -q although they are the same orientation.
  return leaveResult(m, 2, flagAnswer(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w));
}

const char* const QUAT_TO_VECTOR = "fun [[F F F F]] [F F F]";
const char* const VECTOR_TO_QUAT = "fun [[F F F]] [F F F F]";
const char* const QUAT_PAIR = "fun [[F F F F] [F F F F]] [F F F F]";
const char* const QUAT_ANGLE = "fun [[F F F F] I] F";
const char* const VECTOR_PAIR_TO_QUAT = "fun [[F F F] [F F F]] [F F F F]";

}  // namespace

// Each row's arity must equal the one its function passes to arg and to the leave helpers, or the
// wrong stack places are read and replaced. The extra parentheses keep the commas of a template
// argument list inside one macro argument. The extern declaration in the header gives this const
// array external linkage.
const NativeDefinition natKQ7Maths[] = {
    {"KQ7MathsQuatToEulerXYZ", 1, QUAT_TO_VECTOR, NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesXYZ, true, false>))},
    {"KQ7MathsQuatToEulerXZY", 1, QUAT_TO_VECTOR, NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesXZY, true, false>))},
    {"KQ7MathsQuatToEulerYXZ", 1, QUAT_TO_VECTOR, NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesYXZ, true, false>))},
    {"KQ7MathsQuatToEulerYZX", 1, QUAT_TO_VECTOR, NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesYZX, true, false>))},
    {"KQ7MathsQuatToEulerZXY", 1, QUAT_TO_VECTOR, NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesZXY, true, false>))},
    {"KQ7MathsQuatToEulerZYX", 1, QUAT_TO_VECTOR, NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesZYX, true, false>))},
    {"KQ7MathsQuatToEulerDegreeXYZ", 1, QUAT_TO_VECTOR,
     NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesXYZ, true, true>))},
    {"KQ7MathsQuatToEulerDegreeXZY", 1, QUAT_TO_VECTOR,
     NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesXZY, true, true>))},
    {"KQ7MathsQuatToEulerDegreeYXZ", 1, QUAT_TO_VECTOR,
     NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesYXZ, true, true>))},
    {"KQ7MathsQuatToEulerDegreeYZX", 1, QUAT_TO_VECTOR,
     NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesYZX, true, true>))},
    {"KQ7MathsQuatToEulerDegreeZXY", 1, QUAT_TO_VECTOR,
     NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesZXY, true, true>))},
    {"KQ7MathsQuatToEulerDegreeZYX", 1, QUAT_TO_VECTOR,
     NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesZYX, true, true>))},
    {"KQ7MathsEulerXYZToQuat", 1, VECTOR_TO_QUAT, NATIVE_FUNCTION(eulerToQuat<&Matrix3::FromEulerAnglesXYZ>)},
    {"KQ7MathsEulerXZYToQuat", 1, VECTOR_TO_QUAT, NATIVE_FUNCTION(eulerToQuat<&Matrix3::FromEulerAnglesXZY>)},
    {"KQ7MathsEulerYXZToQuat", 1, VECTOR_TO_QUAT, NATIVE_FUNCTION(eulerToQuat<&Matrix3::FromEulerAnglesYXZ>)},
    {"KQ7MathsEulerYZXToQuat", 1, VECTOR_TO_QUAT, NATIVE_FUNCTION(eulerToQuat<&Matrix3::FromEulerAnglesYZX>)},
    {"KQ7MathsEulerZYXToQuat", 1, VECTOR_TO_QUAT, NATIVE_FUNCTION(eulerToQuat<&Matrix3::FromEulerAnglesZYX>)},
    {"KQ7MathsEulerZXYToQuat", 1, VECTOR_TO_QUAT, NATIVE_FUNCTION(eulerToQuat<&Matrix3::FromEulerAnglesZXY>)},
    {"KQ7MathsQuatDiff", 2, QUAT_PAIR, NATIVE_FUNCTION(quatPair<diff>)},
    {"KQ7MathsQuatSubstract", 2, QUAT_PAIR, NATIVE_FUNCTION(quatPair<substract>)},
    {"KQ7MathsQuatAdd", 2, QUAT_PAIR, NATIVE_FUNCTION(quatPair<add>)},
    {"KQ7MathsDegreeToRadian", 1, "fun [F] F", NATIVE_FUNCTION(convertAngle<false>)},
    {"KQ7MathsRadianToDegree", 1, "fun [F] F", NATIVE_FUNCTION(convertAngle<true>)},
    {"KQ7MathsQuatGetRoll", 2, QUAT_ANGLE, NATIVE_FUNCTION((quatAngle<&Quaternion::getRoll, false>))},
    {"KQ7MathsQuatGetYaw", 2, QUAT_ANGLE, NATIVE_FUNCTION((quatAngle<&Quaternion::getYaw, false>))},
    {"KQ7MathsQuatGetPitch", 2, QUAT_ANGLE, NATIVE_FUNCTION((quatAngle<&Quaternion::getPitch, false>))},
    {"KQ7MathsQuatGetDegreeRoll", 2, QUAT_ANGLE, NATIVE_FUNCTION((quatAngle<&Quaternion::getRoll, true>))},
    {"KQ7MathsQuatGetDegreeYaw", 2, QUAT_ANGLE, NATIVE_FUNCTION((quatAngle<&Quaternion::getYaw, true>))},
    {"KQ7MathsQuatGetDegreePitch", 2, QUAT_ANGLE, NATIVE_FUNCTION((quatAngle<&Quaternion::getPitch, true>))},
    {"KQ7MathsQuatToAxes", 1, "fun [[F F F F]] [[F F F] [F F F] [F F F]]", NATIVE_FUNCTION(quatToAxes)},
    {"KQ7MathsQuatFromAxes", 3, "fun [[F F F] [F F F] [F F F]] [F F F F]", NATIVE_FUNCTION(quatFromAxes)},
    {"KQ7MathsQuatGetXaxis", 1, QUAT_TO_VECTOR, NATIVE_FUNCTION(quatAxis<&Quaternion::xAxis>)},
    {"KQ7MathsQuatGetYaxis", 1, QUAT_TO_VECTOR, NATIVE_FUNCTION(quatAxis<&Quaternion::yAxis>)},
    {"KQ7MathsQuatGetZaxis", 1, QUAT_TO_VECTOR, NATIVE_FUNCTION(quatAxis<&Quaternion::zAxis>)},
    {"KQ7MathsQuatInterpolate", 4, "fun [[F F F F] [F F F F] F I] [F F F F]", NATIVE_FUNCTION(quatInterpolate)},
    {"KQ7MathsQuatGetDirection", 2, "fun [[F F F F] [F F F]] [F F F]", NATIVE_FUNCTION(quatGetDirection)},
    {"KQ7MathsQuatFromAngle", 1, VECTOR_TO_QUAT, NATIVE_FUNCTION(quatFromAngle<false>)},
    {"KQ7MathsQuatFromDegreeAngle", 1, VECTOR_TO_QUAT, NATIVE_FUNCTION(quatFromAngle<true>)},
    {"KQ7MathsQuatFromAngleAxis", 2, "fun [F [F F F]] [F F F F]", NATIVE_FUNCTION(quatFromAngleAxis)},
    {"KQ7MathsGetRotationTo", 2, VECTOR_PAIR_TO_QUAT, NATIVE_FUNCTION(getRotationTo)},
    {"KQ7MathsGetRotationToAxis", 2, VECTOR_PAIR_TO_QUAT, NATIVE_FUNCTION(getRotationToAxis)},
    {"KQ7MathsClampValue", 3, "fun [F F F] F", NATIVE_FUNCTION(clampValue)},
    {"KQ7MathsVectorDotProduct", 2, "fun [[F F F] [F F F]] F", NATIVE_FUNCTION(vectorDotProduct)},
    {"KQ7MathsQuatRotate", 2, "fun [[F F F F] [F F F]] [F F F F]", NATIVE_FUNCTION(quatRotate)},
    {"KQ7MathsQuatToEulerDegreePYR", 1, QUAT_TO_VECTOR,
     NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesYXZ, false, true>))},
    {"KQ7MathsQuatToEulerPYR", 1, QUAT_TO_VECTOR, NATIVE_FUNCTION((quatToEuler<&Matrix3::ToEulerAnglesYXZ, false, false>))},
    {"KQ7MathsEulerPYRToQuat", 1, VECTOR_TO_QUAT, NATIVE_FUNCTION(eulerPYRToQuat)},
    {"KQ7MathsQuatIsEqual", 2, "fun [[F F F F] [F F F F]] I", NATIVE_FUNCTION(quatIsEqual)},
};
// Computed from the table, so an added row is counted by itself. It has to stand here, where the
// array's size is known; the header declares the array without one.
const size_t natKQ7MathsCount = sizeof natKQ7Maths / sizeof natKQ7Maths[0];

// Registers the whole table under the package name and hands the kernel's result back to the
// caller. The second parameter is unused.
int ZELMloadMaths(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Maths.pkg", static_cast<int32_t>(natKQ7MathsCount), natKQ7Maths);
}

}  // namespace KQ7
