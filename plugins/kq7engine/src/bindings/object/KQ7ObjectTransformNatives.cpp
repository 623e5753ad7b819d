// The transform and hierarchy natives of "KQ7Object.pkg" (see KQ7ObjectNatives.h): positions,
// scales, orientations, directions, matrices, relative transforms, links and lifetime of any node.
#include <cmath>
#include <limits>

#include "KQ7ObjectNatives.h"
#include "KQ7ObjectTypes.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Script arguments are read from the VM stack with the last one at index 0 and the node, where
// there is one, at the highest index. The templates hold the steps the natives share: resolve the
// node, read the values, answer NIL if one cannot be used, and otherwise run a small lambda with
// the engine call. The number given to the leave functions is the native's argument count, so it
// must agree with the indexes read above it. Natives with more arguments or their own messages
// follow the same order by hand. This constant is the local axis that the direction natives pass
// as the node's front.
const Ogre::Vector3 FORWARD(0, 0, -1);

// Asked by the direction and look-at natives, by auto tracking for both nodes, and by the link
// native for the child. The position, scale and orientation setters make no such test.
bool isBone(const SNode* node) { return node->GetNodeType() == SNode::TYPE_BONE; }

// Replaces each component of `v` that the tuple gives (not NIL), sanitised; NIL leaves `v` as it is.
void overrideComponents(Mmachine* m, int32_t value, float* v) {
  // A tuple that is NIL, no reference or shorter than three words changes nothing, so the caller's
  // defaults stand. The first two tests must precede MMsize, because OTOP has a meaning only for a
  // reference.
  if (value == NIL || !ISREF(value) || ww->MMsize(m, OTOP(value)) < 3) return;
  for (int i = 0; i < 3; i++) {
    const int32_t word = ww->MMfetch(m, OTOP(value), i);
    // With v = {0, 0, -1} and the tuple [NIL 1.0 NIL], only the middle component is written and v
    // becomes {0, 1, -1}.
    if (word != NIL) v[i] = readFloat(word);
  }
}

// The quaternion divided by its norm; the all-zero quaternion is the identity.
Ogre::Quaternion normalisedOrIdentity(const Ogre::Quaternion& q) {
  const float norm = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  // This test keeps the divisions below from dividing by zero. Any other length is scaled to 1: (w
  // 2, 0, 0, 0) has norm 2 and gives (1, 0, 0, 0).
  if (norm == 0.0f) return Ogre::Quaternion::IDENTITY;
  return Ogre::Quaternion(q.w / norm, q.x / norm, q.y / norm, q.z / norm);
}

// The natives of shape fun [KQ7_OBJECT <value>] I: node and value needed; `apply` is the node call.
template <typename Apply>
int setVector(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  // The default argument __builtin_FUNCTION() is evaluated where the template is called, so
  // `native` is the name of the calling native and not "setVector". A helper put in between would
  // have to pass the name on.
  SNode* node = nodeArg(m, ww->MMget(m, 1), native);
  Ogre::Vector3 v;
  // `v` holds no usable value until readVector succeeds; the early return guarantees that `apply`
  // sees only a filled vector.
  if (!node || !readVector(m, ww->MMget(m, 0), v)) return leaveResult(m, 2, NIL);
  return leaveCalled(m, 2, [&] { apply(node, v); });
}

// The quaternion counterpart of setVector. It passes the value on as read; whether it is
// normalised is decided by each native's lambda.
template <typename Apply>
int setQuaternion(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, ww->MMget(m, 1), native);
  Ogre::Quaternion q;
  if (!node || !readQuaternion(m, ww->MMget(m, 0), q)) return leaveResult(m, 2, NIL);
  return leaveCalled(m, 2, [&] { apply(node, q); });
}

// The natives of shape fun [KQ7_OBJECT] <value>.
template <typename Get>
int getVector(Mmachine* m, Get&& get, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, ww->MMget(m, 0), native);
  if (!node) return leaveResult(m, 1, NIL);
  // The getter is handed over as a callable and not as a finished value, so the engine is called
  // inside leaveVectorOf.
  return leaveVectorOf(m, 1, [&] { return get(node); });
}

// As getVector, with leaveQuaternionOf building the answer.
template <typename Get>
int getQuaternion(Mmachine* m, Get&& get, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, ww->MMget(m, 0), native);
  if (!node) return leaveResult(m, 1, NIL);
  return leaveQuaternionOf(m, 1, [&] { return get(node); });
}

// The natives of shape fun [KQ7_OBJECT] I that call the node and answer 1.
template <typename Apply>
int callNode(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  // The node is the sole argument, hence index 0 and a count of 1 on both ways out.
  SNode* node = nodeArg(m, ww->MMget(m, 0), native);
  if (!node) return leaveResult(m, 1, NIL);
  return leaveCalled(m, 1, [&] { apply(node); });
}

// fun [KQ7_OBJECT F I] I: an angle about one of the node's axes in a space.
template <void (SNode::*Turn)(float, SNode::NodeTransformSpace)>
int rotateAbout(Mmachine* m, const char* native = __builtin_FUNCTION()) {
  // The SNode method is a template parameter, so yaw, pitch and roll share this body and differ
  // only in the method named at their definition.
  SNode* node = nodeArg(m, ww->MMget(m, 2), native);
  float angle = 0;
  // Set only by a successful spaceArg, which is the last of the tests below; it must not be read
  // before they have all passed.
  SNode::NodeTransformSpace space;
  if (!node || !readFloatArg(ww->MMget(m, 1), angle) || !spaceArg(ww->MMget(m, 0), space)) {
    return leaveResult(m, 3, NIL);
  }
  return leaveCalled(m, 3, [&] { (node->*Turn)(angle, space); });
}

// fun [KQ7_OBJECT [F F F] I] I of the nodes but bones: a vector in a space.
template <typename Apply>
int orientTowards(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, ww->MMget(m, 2), native);
  Ogre::Vector3 v;
  SNode::NodeTransformSpace space;
  // Bones are refused before the remaining arguments are read, with the same NIL as a bad
  // argument.
  if (!node || isBone(node) || !readVector(m, ww->MMget(m, 1), v) || !spaceArg(ww->MMget(m, 0), space)) {
    return leaveResult(m, 3, NIL);
  }
  return leaveCalled(m, 3, [&] { apply(node, v, space); });
}

// fun [KQ7_OBJECT [F F F]] [F F F]: the node's direction of a local axis.
int directionOfAxis(Mmachine* m, bool derived, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, ww->MMget(m, 1), native);
  Ogre::Vector3 axis;
  // The script supplies the local axis here, where KQ7ObjectGetDirection and
  // KQ7ObjectGetDerivedDirection use FORWARD.
  if (!node || !readVector(m, ww->MMget(m, 0), axis)) return leaveResult(m, 2, NIL);
  return leaveVectorOf(m, 2, [&] { return node->GetDirection(derived, axis); });
}

// fun [KQ7_OBJECT KQ7_OBJECT] <value>: the node's transform seen from the reference node.
template <typename Get>
int fromReference(Mmachine* m, Get&& get, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, ww->MMget(m, 1), native);
  SNode* reference = nodeArg(m, ww->MMget(m, 0), native);
  if (!node || !reference) return leaveResult(m, 2, NIL);
  // Unlike the other templates, this one leaves the result to `get`, which is why the lambdas
  // given to it capture the machine and repeat the count 2.
  return get(node, reference);
}

// The shortest arc taking f to d, as the facing orientation computes it.
Ogre::Quaternion shortestArc(const Ogre::Vector3& f, const Ogre::Vector3& d) {
  // s is the product of the two lengths and t adds the dot product. For unit vectors s = 1, and t
  // runs from 2 (same direction) through 1 (right angle) to 0 (opposite).
  const float s = std::sqrt(f.squaredLength() * d.squaredLength());
  const float t = s + f.dotProduct(d);
  // There is nothing to turn when a vector has no length or both already point the same way, where
  // t equals 2s.
  if (s == 0.0f || std::fabs(t - 2 * s) <= std::numeric_limits<float>::epsilon()) return Ogre::Quaternion::IDENTITY;
  Ogre::Quaternion q;
  // For opposite vectors the cross product vanishes and gives no axis, so one perpendicular to f
  // is built, and w = 0 makes it a half turn. f = (0, 0, -1) takes the second form and gives the
  // axis (0, 1, 0).
  if (t < 1e-6f * s) {
    const Ogre::Vector3 axis = std::fabs(f.x) > std::fabs(f.z) ? Ogre::Vector3(-f.y, f.x, 0) : Ogre::Vector3(0, -f.z, f.y);
    q = Ogre::Quaternion(0, axis.x, axis.y, axis.z);
  } else {
    // f = (0, 0, -1) and d = (1, 0, 0) give t = 1 and the axis (0, -1, 0), which normalises to
    // about (0.707, 0, -0.707, 0): a turn of -90 degrees about y.
    const Ogre::Vector3 axis = f.crossProduct(d);
    q = Ogre::Quaternion(t, axis.x, axis.y, axis.z);
  }
  // Both branches build the quaternion only up to a factor, so it is no rotation until this step.
  q.normalise();
  return q;
}

// A zero vector comes back as zero, which shortestArc then answers with the identity. This happens
// when the two nodes of the facing native share a position.
Ogre::Vector3 normalisedIfLong(Ogre::Vector3 v) {
  if (v.length() > 0) v.normalise();
  return v;
}

}  // namespace

// Accepts the values from LOCAL_TS to WORLD_TS, both included. `out` is written only on success,
// so callers must test the answer before they use it.
bool spaceArg(int32_t value, SNode::NodeTransformSpace& out) {
  const int space = intArg(value);
  if (space < SNode::LOCAL_TS || space > SNode::WORLD_TS) return false;
  out = static_cast<SNode::NodeTransformSpace>(space);
  return true;
}

int KQ7ObjectSetPosition(Mmachine* m) {
  return setVector(m, [](SNode* node, const Ogre::Vector3& v) { node->SetPosition(v); });
}

int KQ7ObjectTranslate(Mmachine* m) {
  const int32_t object = ww->MMget(m, 2);
  SNode* node = nodeArg(m, object);
  // The message is for a value that is given but yields no node; a NIL object gets no message
  // here. Both end in the NIL answer below.
  if (!node && object != NIL) ww->MMechostr(16, "KQ7ObjectTranslate Node is NULL\n");
  Ogre::Vector3 v;
  SNode::NodeTransformSpace space;
  // A zero vector answers NIL and not 1, and never reaches the node. That comparison must stay
  // behind readVector, which fills `v`.
  if (!node || !readVector(m, ww->MMget(m, 1), v) || !spaceArg(ww->MMget(m, 0), space) || v == Ogre::Vector3::ZERO) {
    return leaveResult(m, 3, NIL);
  }
  return leaveCalled(m, 3, [&] { node->Translate(v, space); });
}

int KQ7ObjectSetScale(Mmachine* m) {
  return setVector(m, [](SNode* node, const Ogre::Vector3& v) { node->SetScale(v); });
}

int KQ7ObjectSetGlobalPosition(Mmachine* m) {
  return setVector(m, [](SNode* node, const Ogre::Vector3& v) { node->SetGlobalPosition(v, true, true, true); });
}

int KQ7ObjectSetGlobalScale(Mmachine* m) {
  return setVector(m, [](SNode* node, const Ogre::Vector3& v) { node->SetGlobalScale(v, true); });
}

int KQ7ObjectGetPosition(Mmachine* m) {
  return getVector(m, [](SNode* node) { return node->GetPosition(); });
}
int KQ7ObjectGetInitialPosition(Mmachine* m) {
  return getVector(m, [](SNode* node) { return node->GetInitialPosition(); });
}
int KQ7ObjectGetGlobalPosition(Mmachine* m) {
  return getVector(m, [](SNode* node) { return node->GetGlobalPosition(); });
}
int KQ7ObjectGetScale(Mmachine* m) {
  return getVector(m, [](SNode* node) { return node->GetScale(); });
}
int KQ7ObjectGetInitialScale(Mmachine* m) {
  return getVector(m, [](SNode* node) { return node->GetInitialScale(); });
}
int KQ7ObjectGetGlobalScale(Mmachine* m) {
  return getVector(m, [](SNode* node) { return node->GetGlobalScale(); });
}

int KQ7ObjectSetInitialState(Mmachine* m) {
  const int32_t object = ww->MMget(m, 0);
  if (object == NIL) ww->MMechostr(16, "KQ7ObjectSetInitialState : Node is NIL\n");
  // The node is looked up here only to pick the message. Control goes on to callNode in every
  // case, which looks it up again and leaves the one result.
  if (object != NIL && !nodeArg(m, object)) ww->MMechostr(16, "KQ7ObjectSetInitialState : Node is NULL \n");
  return callNode(m, [](SNode* node) { node->StoreInitialPRS(); });
}

int KQ7ObjectResetToInitialState(Mmachine* m) {
  if (ww->MMget(m, 0) == NIL) ww->MMechostr(16, "Node is NIL\n");
  return callNode(m, [](SNode* node) { node->ResetToInitialPRS(); });
}

int KQ7ObjectSetOrientation(Mmachine* m) {
  // Scripts may give a quaternion of any length; it is brought to length 1 before the node gets
  // it, and [0 0 0 0] resets the node to no rotation.
  return setQuaternion(m, [](SNode* node, const Ogre::Quaternion& q) { node->SetOrientation(normalisedOrIdentity(q)); });
}

int KQ7ObjectSetGlobalOrientation(Mmachine* m) {
  return setQuaternion(m, [](SNode* node, const Ogre::Quaternion& q) {
    node->SetGlobalOrientation(normalisedOrIdentity(q), true, true, false);
  });
}

int KQ7ObjectAddOrientation(Mmachine* m) {
  // Here the quaternion goes to the node as read, without the normalising of the two setters
  // above.
  return setQuaternion(m, [](SNode* node, const Ogre::Quaternion& q) { node->AddOrientation(q); });
}

int KQ7ObjectGetOrientation(Mmachine* m) {
  return getQuaternion(m, [](SNode* node) { return node->GetOrientation(); });
}
int KQ7ObjectGetInitialOrientation(Mmachine* m) {
  return getQuaternion(m, [](SNode* node) { return node->GetInitialOrientation(); });
}
int KQ7ObjectGetGlobalOrientation(Mmachine* m) {
  return getQuaternion(m, [](SNode* node) { return node->GetGlobalOrientation(); });
}

int KQ7ObjectResetToInitialOrientation(Mmachine* m) {
  return callNode(m, [](SNode* node) { node->ResetToInitialOrientation(); });
}
int KQ7ObjectResetOrientation(Mmachine* m) {
  return callNode(m, [](SNode* node) { node->ResetOrientation(); });
}

int KQ7ObjectRotate(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 3));
  float angle = 0;
  Ogre::Vector3 axis;
  SNode::NodeTransformSpace space;
  // Scripts give the angle before the axis, while SNode::Rotate takes the axis first. The short
  // circuit leaves the later arguments unread once one fails.
  if (!node || !readFloatArg(ww->MMget(m, 2), angle) || !readVector(m, ww->MMget(m, 1), axis) ||
      !spaceArg(ww->MMget(m, 0), space)) {
    return leaveResult(m, 4, NIL);
  }
  return leaveCalled(m, 4, [&] { node->Rotate(axis, angle, space); });
}

// The name default of rotateAbout is evaluated in each of these three functions, so each one
// reports itself.
int KQ7ObjectRotateYaw(Mmachine* m) { return rotateAbout<&SNode::Yaw>(m); }
int KQ7ObjectRotatePitch(Mmachine* m) { return rotateAbout<&SNode::Pitch>(m); }
int KQ7ObjectRotateRoll(Mmachine* m) { return rotateAbout<&SNode::Roll>(m); }

int KQ7ObjectSetInheritOrientation(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 1));
  const bool inherit = flagIsOne(ww->MMget(m, 0));
  if (!node) return leaveResult(m, 2, NIL);
  return leaveCalled(m, 2, [&] { node->SetInheritOrientation(inherit); });
}

int KQ7ObjectGetInheritOrientation(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 0));
  return leaveResult(m, 1, node ? flagAnswer(node->GetInheritOrientation()) : NIL);
}

int KQ7ObjectSetDirection(Mmachine* m) {
  return orientTowards(m, [](SNode* node, const Ogre::Vector3& v, SNode::NodeTransformSpace space) {
    node->SetDirection(v, space, FORWARD);
  });
}

int KQ7ObjectLookAt(Mmachine* m) {
  return orientTowards(m, [](SNode* node, const Ogre::Vector3& v, SNode::NodeTransformSpace space) {
    node->LookAt(v, space, FORWARD);
  });
}

int KQ7ObjectGetDirection(Mmachine* m) {
  return getVector(m, [](SNode* node) { return node->GetDirection(false, FORWARD); });
}
int KQ7ObjectGetDerivedDirection(Mmachine* m) {
  return getVector(m, [](SNode* node) { return node->GetDirection(true, FORWARD); });
}
int KQ7ObjectGetDirectionAxis(Mmachine* m) { return directionOfAxis(m, false); }
int KQ7ObjectGetDerivedDirectionAxis(Mmachine* m) { return directionOfAxis(m, true); }

int KQ7ObjectSetAutoTracking(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 4));
  SNode* target = nodeArg(m, ww->MMget(m, 3));
  // The target is required even when tracking is being switched off: without a usable target node
  // the call answers NIL and the tracking stays as it was.
  if (!node || !target || isBone(node) || isBone(target)) return leaveResult(m, 5, NIL);
  // Only 0 switches tracking off; 2 or -1 enable it just as 1 does.
  const bool enable = ww->MMget(m, 2) != ITOO(0);
  float direction[3] = {0, 0, -1};
  float offset[3] = {0, 0, 0};
  // Unset parts keep the defaults above, a direction of -z and no offset. The tuple [NIL NIL 1.0]
  // gives the direction (0, 0, 1).
  overrideComponents(m, ww->MMget(m, 1), direction);
  overrideComponents(m, ww->MMget(m, 0), offset);
  return leaveCalled(m, 5, [&] {
    node->SetAutoTracking(enable, target, Ogre::Vector3(direction), Ogre::Vector3(offset));
  });
}

int KQ7ObjectGetMatrix(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 0));
  if (!node) return leaveResult(m, 1, NIL);
  Ogre::Matrix4 local;
  if (!engineCall(16, EXCEPTION_LINE, [&] {
        // As scripts have always read it: the scale on the diagonal in place of the rotation's own,
        // the rotation's other terms unscaled, the position in the last column. Only a node
        // without rotation gets its transform this way; the world matrix is the full transform.
        Ogre::Matrix3 rotation;
        node->GetOrientation().ToRotationMatrix(rotation);
        const Ogre::Vector3 scale = node->GetScale();
        const Ogre::Vector3 position = node->GetPosition();
        // The loops write only the upper three rows; the bottom row 0 0 0 1 comes from here.
        local = Ogre::Matrix4::IDENTITY;
        for (int r = 0; r < 3; r++) {
          // With scale (2, 3, 4) and a quarter turn about z, the upper left rows become 2 -1 0,
          // then 1 3 0, then 0 0 4.
          for (int c = 0; c < 3; c++) local[r][c] = r == c ? scale[r] : rotation[r][c];
          local[r][3] = position[r];
        }
      })) {
    return leaveResult(m, 1, NIL);
  }
  return leaveMatrix(m, 1, local);
}

int KQ7ObjectGetWorldMatrix(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 0));
  if (!node) return leaveResult(m, 1, NIL);
  Ogre::Matrix4 world;
  // The matrix is used only after engineCall has reported success; otherwise it may not have been
  // filled.
  if (!engineCall(16, EXCEPTION_LINE, [&] { world = node->GetTransformationMatrix(); })) return leaveResult(m, 1, NIL);
  return leaveMatrix(m, 1, world);
}

int KQ7ObjectGetPositionInObjectRef(Mmachine* m) {
  return fromReference(m, [m](SNode* node, SNode* reference) {
    return leaveVectorOf(m, 2, [&] { return node->GetPositionFromNode(reference); });
  });
}
int KQ7ObjectGetOrientationInObjectRef(Mmachine* m) {
  return fromReference(m, [m](SNode* node, SNode* reference) {
    return leaveQuaternionOf(m, 2, [&] { return node->GetOrientationFromNode(reference); });
  });
}
int KQ7ObjectGetScaleInObjectRef(Mmachine* m) {
  return fromReference(m, [m](SNode* node, SNode* reference) {
    return leaveVectorOf(m, 2, [&] { return node->GetScaleFromNode(reference); });
  });
}

// Answers an orientation and turns neither node. It takes b's orientation, turned so that b's
// chosen local direction points at a, then picks axis by axis between that and a's own
// orientation.
int KQ7ObjectGetNodeFacingOrientation(Mmachine* m) {
  SNode* a = nodeArg(m, ww->MMget(m, 3));
  SNode* b = nodeArg(m, ww->MMget(m, 2));
  if (!a || !b) return leaveResult(m, 4, NIL);
  float dir[3] = {0, 0, -1};
  overrideComponents(m, ww->MMget(m, 1), dir);
  bool keep[3] = {true, true, true};
  const int32_t mask = ww->MMget(m, 0);
  if (mask != NIL && ISREF(mask) && ww->MMsize(m, OTOP(mask)) >= 3) {
    for (int i = 0; i < 3; i++) {
      const int32_t word = ww->MMfetch(m, OTOP(mask), i);
      // 0 takes this axis from a's own orientation; any other number, NIL or a missing mask takes
      // it from the computed one.
      if (word != NIL) keep[i] = intArg(word) != 0;
    }
  }
  return leaveQuaternionOf(m, 4, [&] {
    const Ogre::Vector3 direction = normalisedIfLong(Ogre::Vector3(dir));
    // This points from b to a. With a at (5, 0, 0) and b at the origin it is (1, 0, 0).
    const Ogre::Vector3 d = normalisedIfLong(a->GetGlobalPosition() - b->GetGlobalPosition());
    const Ogre::Quaternion ob = b->GetGlobalOrientation();
    const Ogre::Vector3 f = normalisedIfLong(ob * direction);
    // The arc is worked out from world directions, so it must stand on the left, applied after b's
    // own rotation.
    const Ogre::Quaternion facing = shortestArc(f, d) * ob;
    const Ogre::Quaternion oa = a->GetGlobalOrientation();
    // The constructor takes the three axes of the result. The mask [1 1 0] uses x and y of the
    // computed orientation and z of a's.
    return Ogre::Quaternion(keep[0] ? facing.xAxis() : oa.xAxis(), keep[1] ? facing.yAxis() : oa.yAxis(),
                            keep[2] ? facing.zAxis() : oa.zAxis());
  });
}

int KQ7ObjectLink(Mmachine* m) {
  SNode* child = nodeArg(m, ww->MMget(m, 1));
  const int32_t parentValue = ww->MMget(m, 0);
  if (!child) return leaveResult(m, 2, NIL);
  // A NIL parent means the root node of the child's own scene, so the node stays in the graph.
  // KQ7ObjectUnlink detaches it instead.
  if (parentValue == NIL) {
    if (isBone(child)) return leaveResult(m, 2, NIL);
    return leaveCalled(m, 2, [&] { child->AttachToParent(child->GetParentScene()->GetRootNode()); });
  }
  SNode* parent = nodeArg(m, parentValue);
  if (!parent) return leaveResult(m, 2, NIL);
  // Compared as resolved nodes, and ahead of the bone test, so a bone linked to itself still gets
  // this message.
  if (parent == child) {
    ww->MMechostr(2, "KQ7ObjectLink can't link an object to himslef!\n");
    return leaveResult(m, 2, NIL);
  }
  if (isBone(child)) return leaveResult(m, 2, NIL);
  const char* const below = "KQ7ObjectLink can't link an object to one of its children!\n";
  // A parent of another scene would make one node graph span two scene managers.
  if (parent->GetParentScene() != child->GetParentScene()) {
    ww->MMechostr(16, below);
    return leaveResult(m, 2, NIL);
  }
  // The child's descendants are not searched here. The engine call decides, and `below` is the
  // text given to engineCall for a failure.
  return leaveResult(m, 2, engineCall(16, below, [&] { child->AttachToParent(parent); }) ? ITOO(1) : NIL);
}

int KQ7ObjectUnlink(Mmachine* m) {
  return callNode(m, [](SNode* node) { node->DetachFromParent(); });
}

int KQ7ObjectGetParent(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 0));
  SNode* parent = node ? node->GetParentSceneNode() : nullptr;
  return leaveResult(m, 1, parent ? objectValueOf(m, KQ7OBJTYPE, parent) : NIL);
}

int KQ7ObjectGetChildren(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 0));
  if (!node) return leaveResult(m, 1, NIL);
  // The node keeps its children as keyed entries, while pushList asks for them by position, so the
  // pointers are first copied into a vector.
  std::vector<SNode*> children;
  for (const auto& entry : node->GetChildrenNodes()) children.push_back(entry.second);
  return leavePushed(m, 1, [&] {
    return zelm::pushList(m, children.size(),
                          [&](size_t i) { return ww->MMpush(m, objectValueOf(m, KQ7OBJTYPE, children[i])); });
  });
}

int KQ7ObjectNbOfChild(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 0));
  // 0 means a node without children, NIL means no node.
  return leaveResult(m, 1, node ? ITOO(node->GetNumChildren()) : NIL);
}

int KQ7ObjectRemoveAllChildren(Mmachine* m) {
  return callNode(m, [](SNode* node) { node->DetachAllChildren(); });
}

int KQ7ObjectGetSceneRoot(Mmachine* m) {
  // This native takes a scene and not a node, hence handleArg in place of nodeArg.
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 0));
  return leaveResult(m, 1, scene ? objectValueOf(m, KQ7OBJTYPE, scene->GetRootNode()) : NIL);
}

int KQ7ObjectGetScene(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 0));
  SScene* scene = node ? node->GetParentScene() : nullptr;
  return leaveResult(m, 1, scene ? objectValueOf(m, KQ7SCENETYPE, scene) : NIL);
}

int KQ7ObjectDestroy(Mmachine* m) {
  const int32_t object = ww->MMget(m, 0);
  if (object == NIL) return leaveResult(m, 1, NIL);
  // Works on the script object and not on a node pointer, so no node is looked up, and 1 is the
  // answer for every value but NIL.
  ww->OBJdelTM(m, KQ7OBJTYPE, object);
  return leaveResult(m, 1, ITOO(1));
}

}  // namespace KQ7
