// The object package "KQ7Object.pkg": its table and loader (KQ7ObjectPackage.cpp), called once by
// the plugin entry among the binding loaders; the transform and hierarchy natives
// (KQ7ObjectTransformNatives.cpp), the query, display and picking natives (KQ7ObjectQueryNatives.cpp)
// and the navigation and crowd-character natives with their event (KQ7ObjectNavigationNatives.cpp).
// Each leaves its result in its first argument's place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KQ7BindingValues.h"
#include "KQ7CrowdManagerInst.h"
#include "KQ7Node.h"
#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

// The handler of the crowd characters' event (OBJECT_CHARACTER_EVENT of KQ7CrowdManagerInst.h,
// which the loader takes): it calls slot 1 of the object.
int getObjectCharacterEvent(Mmachine* m, intptr_t node, intptr_t code);

extern const NativeDefinition natKQ7Obj[];
extern const size_t natKQ7ObjCount;
int ZELMloadObject(Mmachine* m, CBmachine* table);
int ZELMfreeObject();

// The node of an object argument; null for NIL and for a destroyed object.
inline SNode* nodeArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  return handleArg<SNode>(m, value, native);
}
// A transform space argument: 0, 1 or 2; anything else (NIL included) is refused.
bool spaceArg(int32_t value, SNode::NodeTransformSpace& out);
// Runs `body` under the guard and answers `answer` in place of the `arity` arguments, NIL when it threw.
template <typename Body>
int leaveCalled(Mmachine* m, int arity, Body&& body, int32_t answer = ITOO(1)) {
  return leaveResult(m, arity, engineCall(16, EXCEPTION_LINE, body) ? answer : NIL);
}
// The vector or quaternion `get` computes under the guard, in place of the `arity` arguments.
template <typename Get>
int leaveVectorOf(Mmachine* m, int arity, Get&& get) {
  Ogre::Vector3 v;
  if (!engineCall(16, EXCEPTION_LINE, [&] { v = get(); })) return leaveResult(m, arity, NIL);
  return leaveVector(m, arity, v);
}
template <typename Get>
int leaveQuaternionOf(Mmachine* m, int arity, Get&& get) {
  Ogre::Quaternion q;
  if (!engineCall(16, EXCEPTION_LINE, [&] { q = get(); })) return leaveResult(m, arity, NIL);
  return leaveQuaternion(m, arity, q);
}

// Position, scale and initial state.
int KQ7ObjectSetPosition(Mmachine* m);
int KQ7ObjectTranslate(Mmachine* m);
int KQ7ObjectSetScale(Mmachine* m);
int KQ7ObjectSetGlobalPosition(Mmachine* m);
int KQ7ObjectSetGlobalScale(Mmachine* m);
int KQ7ObjectGetPosition(Mmachine* m);
int KQ7ObjectGetInitialPosition(Mmachine* m);
int KQ7ObjectGetGlobalPosition(Mmachine* m);
int KQ7ObjectGetScale(Mmachine* m);
int KQ7ObjectGetInitialScale(Mmachine* m);
int KQ7ObjectGetGlobalScale(Mmachine* m);
int KQ7ObjectSetInitialState(Mmachine* m);
int KQ7ObjectResetToInitialState(Mmachine* m);

// Orientation and rotation.
int KQ7ObjectSetOrientation(Mmachine* m);
int KQ7ObjectSetGlobalOrientation(Mmachine* m);
int KQ7ObjectAddOrientation(Mmachine* m);
int KQ7ObjectGetOrientation(Mmachine* m);
int KQ7ObjectGetInitialOrientation(Mmachine* m);
int KQ7ObjectGetGlobalOrientation(Mmachine* m);
int KQ7ObjectResetToInitialOrientation(Mmachine* m);
int KQ7ObjectResetOrientation(Mmachine* m);
int KQ7ObjectRotate(Mmachine* m);
int KQ7ObjectRotateYaw(Mmachine* m);
int KQ7ObjectRotatePitch(Mmachine* m);
int KQ7ObjectRotateRoll(Mmachine* m);
int KQ7ObjectSetInheritOrientation(Mmachine* m);
int KQ7ObjectGetInheritOrientation(Mmachine* m);

// Direction, look-at and tracking.
int KQ7ObjectSetDirection(Mmachine* m);
int KQ7ObjectLookAt(Mmachine* m);
int KQ7ObjectGetDirection(Mmachine* m);
int KQ7ObjectGetDerivedDirection(Mmachine* m);
int KQ7ObjectGetDirectionAxis(Mmachine* m);
int KQ7ObjectGetDerivedDirectionAxis(Mmachine* m);
int KQ7ObjectSetAutoTracking(Mmachine* m);

// Matrices and relative transforms.
int KQ7ObjectGetMatrix(Mmachine* m);
int KQ7ObjectGetWorldMatrix(Mmachine* m);
int KQ7ObjectGetPositionInObjectRef(Mmachine* m);
int KQ7ObjectGetOrientationInObjectRef(Mmachine* m);
int KQ7ObjectGetScaleInObjectRef(Mmachine* m);
int KQ7ObjectGetNodeFacingOrientation(Mmachine* m);

// Hierarchy and lifetime.
int KQ7ObjectLink(Mmachine* m);
int KQ7ObjectUnlink(Mmachine* m);
int KQ7ObjectGetParent(Mmachine* m);
int KQ7ObjectGetChildren(Mmachine* m);
int KQ7ObjectNbOfChild(Mmachine* m);
int KQ7ObjectRemoveAllChildren(Mmachine* m);
int KQ7ObjectGetSceneRoot(Mmachine* m);
int KQ7ObjectGetScene(Mmachine* m);
int KQ7ObjectDestroy(Mmachine* m);

// Kind, name and display.
int KQ7ObjectGetType(Mmachine* m);
int KQ7ObjectGetName(Mmachine* m);
int KQ7ObjectSetVisible(Mmachine* m);
int KQ7ObjectGetVisible(Mmachine* m);
int KQ7ObjectShowBoundingBox(Mmachine* m);
int KQ7ObjectGetBoundingBoxInfo(Mmachine* m);
int KQ7ObjectGetWorldBoundingBoxInfo(Mmachine* m);
int KQ7ObjectSetCastShadows(Mmachine* m);
int KQ7ObjectGetCastShadows(Mmachine* m);
int KQ7ObjectSetRenderingDistance(Mmachine* m);
int KQ7ObjectGetRenderingDistance(Mmachine* m);
int KQ7ObjectGetPolygonCount(Mmachine* m);
int KQ7ObjectGetVerticesCount(Mmachine* m);
int KQ7ObjectSetRenderOverlay(Mmachine* m);
int KQ7ObjectSetRenderQueue(Mmachine* m);
int KQ7ObjectSetAsStaticGeometry(Mmachine* m);
int KQ7ObjectGetAsStaticGeometry(Mmachine* m);
int KQ7ObjectSetFlags(Mmachine* m);
int KQ7ObjectGetFlags(Mmachine* m);

// Picking and screen position.
int KQ7ObjectSetMouseForeGround(Mmachine* m);
int KQ7ObjectSetMouseClick(Mmachine* m);
int KQ7ObjectGetMouseForeGround(Mmachine* m);
int KQ7ObjectGetMouseClick(Mmachine* m);
int KQ7ObjectGetScreenCoord(Mmachine* m);
int KQ7ObjectGetScreenPixelCoord(Mmachine* m);
int KQ7ObjectGetInfo(Mmachine* m);
int KQ7ObjectGetInfoEx(Mmachine* m);

// Animations.
int KQ7ObjectGetAnimation(Mmachine* m);
int KQ7ObjectCreateNodesAnimation(Mmachine* m);

// Navigation and crowd characters.
int KQ7ObjectSetNavigationType(Mmachine* m);
int KQ7ObjectGetNavigationType(Mmachine* m);
int KQ7ObjectSetNavigationSize(Mmachine* m);
int KQ7ObjectGetNavigationSize(Mmachine* m);
int KQ7ObjectSetCharacterSize(Mmachine* m);
int KQ7ObjectGetCharacterSize(Mmachine* m);
int KQ7ObjectSetCharacterPositionAuto(Mmachine* m);
int KQ7ObjectSetCharacterLookingDirection(Mmachine* m);
int KQ7ObjectSetCharacterVelocity(Mmachine* m);
int KQ7ObjectGetCharacterVelocity(Mmachine* m);
int KQ7ObjectSetCharacterRandomSpeedRange(Mmachine* m);
int KQ7ObjectSetCharacterSpeed(Mmachine* m);
int KQ7ObjectGetCharacterSpeed(Mmachine* m);
int KQ7ObjectSetCharacterDestination(Mmachine* m);
int KQ7CbObjectCharacterEvent(Mmachine* m);
int KQ7ObjectStopCharacter(Mmachine* m);
int KQ7ObjectResumeCharacter(Mmachine* m);

}  // namespace KQ7
