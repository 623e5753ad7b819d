// The query natives of "KQ7Object.pkg" (see KQ7ObjectNatives.h): a node's kind, name and display
// switches, its bounding boxes, its screen position, the window's pick, and its animations.
#include <algorithm>
#include <string>

#include "KQ7Anim.h"
#include "KQ7AnimationKinds.h"
#include "KQ7Binders.h"
#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7ObjectNatives.h"
#include "KQ7ObjectTypes.h"
#include "KQ7Raycast.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"
#include "KQ7ViewPort.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// The node kind is checked before the static_cast, which does no check of its own. A node of
// another kind gives null without a log line here, so the natives built on this answer NIL for it
// quietly.
SEntity* entityArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, value, native);
  return node && node->GetNodeType() == SNode::TYPE_ENTITY ? static_cast<SEntity*>(node) : nullptr;
}

// fun [KQ7_OBJECT] I of any node, the answer computed under the guard.
template <typename Get>
int getInteger(Mmachine* m, Get&& get, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, ww->MMget(m, 0), native);
  // NIL stays the answer both for a missing node and for a `get` that fails under the guard, so
  // the result of engineCall need not be looked at. `get` must return a finished VM value, made
  // with ITOO, flagAnswer or floatAnswer; the rendering distance goes through here too, although
  // it is a float.
  int32_t answer = NIL;
  if (node) engineCall(16, EXCEPTION_LINE, [&] { answer = get(node); });
  return leaveResult(m, 1, answer);
}

// fun [KQ7_OBJECT] I of entities only.
template <typename Get>
int getEntityInteger(Mmachine* m, Get&& get, const char* native = __builtin_FUNCTION()) {
  SEntity* entity = entityArg(m, ww->MMget(m, 0), native);
  // Same rule as in getInteger, with NIL also standing for a node that is no entity.
  int32_t answer = NIL;
  if (entity) engineCall(16, EXCEPTION_LINE, [&] { answer = get(entity); });
  return leaveResult(m, 1, answer);
}

// [[size] [centre] [orientation]] of a node's box; a node kind without one logs and answers NIL.
int boundingBoxInfo(Mmachine* m, bool world, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, ww->MMget(m, 1), native);
  const bool children = flagIsOne(ww->MMget(m, 0));
  if (!node) return leaveResult(m, 2, NIL);
  Ogre::Vector3 size, centre = Ogre::Vector3::ZERO;
  Ogre::Quaternion orientation;
  // Without a size there is no answer: a failure under this guard leaves NIL. The centre is read
  // apart from it because its failure is treated more mildly.
  if (!engineCall(16, EXCEPTION_LINE, [&] {
        size = world ? node->GetWorldBoundingBoxSize(children) : node->GetBoundingBoxSize(children);
        orientation = node->GetOrientation();
      })) {
    return leaveResult(m, 2, NIL);
  }
  // A failed centre does not refuse the call; the box is still answered, with [0 0 0] in the
  // centre's place.
  try {
    centre = world ? node->GetWorldBoundingBoxCenter(children) : node->GetBoundingBoxCenter(children);
  } catch (...) {
    centre = Ogre::Vector3::ZERO;
  }
  return leavePushed(m, 2, [&] {
    // The pushing order is the order in the result: size, centre, orientation, each a tuple of its
    // own, then bound together as three. The quaternion goes out as x, y, z, w, whereas Ogre's
    // constructor takes w first.
    if (pushVector(m, size) || pushVector(m, centre) ||
        pushFloats(m, {orientation.x, orientation.y, orientation.z, orientation.w})) {
      return -1;
    }
    return zelm::pushTuple(m, 3);
  });
}

// The node's place in the viewport as fractions from the top left; false behind the camera.
bool screenFractions(SNode* node, SViewPort* viewport, float& sx, float& sy) {
  SCamera* camera = viewport->GetCamera();
  // A viewport without camera ends in the same NIL for the script as a point that is refused
  // below.
  if (!camera) return false;
  const Ogre::Vector3 p = node->GetGlobalPosition();
  if (camera->IsFacingPoint(p)) return false;
  const Ogre::Vector3 ndc = camera->ToScreenSpace(p);
  // Maps the range -1 to 1 onto 0 to 1: the middle, 0, becomes 0.5, and 0.5 becomes 0.75. Nothing
  // is clamped, so a node beside the view gives values outside the range, for example 1.2 becomes
  // 1.1.
  sx = 0.5f + 0.5f * ndc.x;
  // Screen space grows upwards and the answer downwards, hence the subtraction: 1 at the top
  // becomes 0, and 0.5 becomes 0.25.
  sy = 1.0f - (0.5f + 0.5f * ndc.y);
  return true;
}

int screenCoord(Mmachine* m, bool pixels, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, ww->MMget(m, 1), native);
  const int32_t viewportValue = ww->MMget(m, 0);
  SViewPort* viewport = handleArg<SViewPort>(m, viewportValue, native);
  // Only the pixel native logs, and only for a value that is not NIL but leads to no viewport.
  if (pixels && viewportValue != NIL && !viewport) ww->MMechostr(16, "vp is NULL \n");
  float sx = 0, sy = 0;
  bool inFront = false;
  // The order of the conditions matters: `inFront` is filled in by the guarded call and may be
  // looked at only after it. A failed call and a refused point are two separate reasons for the
  // same NIL.
  if (!node || !viewport || !engineCall(16, EXCEPTION_LINE, [&] { inFront = screenFractions(node, viewport, sx, sy); }) ||
      !inFront) {
    return leaveResult(m, 2, NIL);
  }
  if (!pixels) return leaveFloats(m, 2, {sx, sy});
  // The cast cuts the fraction off: 0.75 of a width of 1023 is 767.25 and becomes 767.
  const int32_t x = static_cast<int32_t>(sx * viewport->GetWidthPixels());
  const int32_t y = static_cast<int32_t>(sy * viewport->GetHeightPixels());
  return leavePushed(m, 2, [&] {
    if (ww->MMpush(m, ITOO(x)) || ww->MMpush(m, ITOO(y))) return -1;
    return zelm::pushTuple(m, 2);
  });
}

// The viewport's pick at the position of the three arguments; false when refused.
bool pickArgs(Mmachine* m, SRaycastResult& hit, const char* native = __builtin_FUNCTION()) {
  SViewPort* viewport = handleArg<SViewPort>(m, ww->MMget(m, 2), native);
  const int32_t x = ww->MMget(m, 1), y = ww->MMget(m, 0);
  // NIL and references are turned away before OTOI, which is meant for integers. True means that
  // the ray was cast, not that it met something; callers look at hit.entity for that.
  if (!viewport || x == NIL || y == NIL || ISREF(x) || ISREF(y)) return false;
  return engineCall(16, EXCEPTION_LINE, [&] { hit = viewport->RayCast(OTOI(x), OTOI(y)); });
}

// Pushes the object of the hit entity and the material's object (made on the channel of the
// entity's scene object); 0 or a code.
int pushHitObjects(Mmachine* m, const SRaycastResult& hit) {
  // The channel stays NIL when no entity was hit and is handed on like that to the creation of the
  // material object.
  int32_t channel = NIL;
  if (hit.entity) {
    channel = objectChannelOf(m, KQ7SCENETYPE, hit.entity->GetParentScene());
  }
  // A pick without entity pushes NIL in the object's place. The callers bind a fixed number of
  // values into a tuple, so this slot may not be left out.
  if (const int k = ww->MMpush(m, hit.entity ? objectValueOf(m, KQ7OBJTYPE, hit.entity) : NIL)) return k;
  return createOrRetrieveZelmMaterialAndSendToVM(m, channel, hit.scene, hit.material);
}

int pushVector2(Mmachine* m, const Ogre::Vector2& v) { return pushFloats(m, {v.x, v.y}); }

}  // namespace

int KQ7ObjectGetType(Mmachine* m) {
  return getInteger(m, [](SNode* node) { return ITOO(node->GetNodeType()); });
}

int KQ7ObjectGetName(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 0));
  if (!node) return leaveResult(m, 1, NIL);
  const std::string name = node->GetName();
  return leavePushed(m, 1, [&] { return zelm::pushString(m, name); });
}

int KQ7ObjectSetVisible(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 2));
  const int32_t visible = ww->MMget(m, 1), cascade = ww->MMget(m, 0);
  // NIL in either argument refuses the call, whereas KQ7ObjectSetCastShadows takes NIL as on.
  if (!node || visible == NIL || cascade == NIL) return leaveResult(m, 3, NIL);
  return leaveCalled(m, 3, [&] { node->SetVisible(flagIsOne(visible), flagIsOne(cascade)); });
}

int KQ7ObjectGetVisible(Mmachine* m) {
  return getInteger(m, [](SNode* node) { return flagAnswer(node->GetVisible()); });
}

int KQ7ObjectShowBoundingBox(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 1));
  const int32_t flag = ww->MMget(m, 0);
  // Bones are turned away here without a log line.
  if (!node || flag == NIL || node->GetNodeType() == SNode::TYPE_BONE) return leaveResult(m, 2, NIL);
  return leaveCalled(m, 2, [&] { node->SetShowBoundingBox(flagNonZero(flag)); });
}

int KQ7ObjectGetBoundingBoxInfo(Mmachine* m) { return boundingBoxInfo(m, false); }
int KQ7ObjectGetWorldBoundingBoxInfo(Mmachine* m) { return boundingBoxInfo(m, true); }

int KQ7ObjectSetCastShadows(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 1));
  const int32_t flag = ww->MMget(m, 0);
  if (!node) return leaveResult(m, 2, NIL);
  // A NIL flag switches the shadows on; it is tested first, so flagNonZero does not see it.
  return leaveCalled(m, 2, [&] { node->SetCastShadows(flag == NIL || flagNonZero(flag)); });
}

int KQ7ObjectGetCastShadows(Mmachine* m) {
  return getInteger(m, [](SNode* node) { return flagAnswer(node->GetCastShadows()); });
}

int KQ7ObjectSetRenderingDistance(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 1));
  // An unreadable distance does not refuse the call; readFloat's own default is used then.
  const float distance = readFloat(ww->MMget(m, 0));
  if (!node) return leaveResult(m, 2, NIL);
  return leaveCalled(m, 2, [&] { node->SetRenderingDistance(distance); });
}

int KQ7ObjectGetRenderingDistance(Mmachine* m) {
  return getInteger(m, [](SNode* node) { return floatAnswer(node->GetRenderingDistance()); });
}

int KQ7ObjectGetPolygonCount(Mmachine* m) {
  return getEntityInteger(m, [](SEntity* entity) { return ITOO(static_cast<int>(entity->GetPolygonCount())); });
}

int KQ7ObjectGetVerticesCount(Mmachine* m) {
  return getEntityInteger(m, [](SEntity* entity) { return ITOO(static_cast<int>(entity->GetVerticesCount())); });
}

int KQ7ObjectSetRenderOverlay(Mmachine* m) {
  SEntity* entity = entityArg(m, ww->MMget(m, 1));
  // The raw VM value is compared, so only the integer 0 brings the entity back to the main queue.
  // NIL differs from ITOO(0) and therefore selects the overlay.
  const bool overlay = ww->MMget(m, 0) != ITOO(0);
  if (!entity) return leaveResult(m, 2, NIL);
  return leaveCalled(m, 2, [&] { entity->SetRenderQueue(overlay ? Ogre::RENDER_QUEUE_OVERLAY : Ogre::RENDER_QUEUE_MAIN); });
}

int KQ7ObjectSetRenderQueue(Mmachine* m) {
  SEntity* entity = entityArg(m, ww->MMget(m, 1));
  const int32_t value = ww->MMget(m, 0);
  if (!entity) return leaveResult(m, 2, NIL);
  // NIL selects the main queue, other values are held between 10 and 104: 5 becomes 10, 50 stays
  // 50 and 200 becomes 104. The cast to the queue type below relies on this.
  const int queue = value == NIL ? Ogre::RENDER_QUEUE_MAIN : std::min(std::max(intArg(value), 10), 104);
  return leaveCalled(m, 2, [&] { entity->SetRenderQueue(static_cast<Ogre::RenderQueueGroupID>(queue)); });
}

int KQ7ObjectSetAsStaticGeometry(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 1));
  const bool enable = flagIsOne(ww->MMget(m, 0));
  if (!node) return leaveResult(m, 2, NIL);
  // Its OGRE failures answer NIL without a line of their own.
  try {
    node->SetAsStaticGeometry(enable);
  } catch (...) {
    return leaveResult(m, 2, NIL);
  }
  return leaveResult(m, 2, ITOO(1));
}

int KQ7ObjectGetAsStaticGeometry(Mmachine* m) {
  return getInteger(m, [](SNode* node) { return flagAnswer(node->GetAsStaticGeometry()); });
}

int KQ7ObjectSetFlags(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 1));
  const int32_t value = ww->MMget(m, 0);
  // Must come before OTOI, for only a real integer can be unpacked into the flags.
  if (!node || value == NIL || ISREF(value)) return leaveResult(m, 2, NIL);
  node->SetFlags(OTOI(value));
  // The answer is the argument itself, still tagged, and not a success code; setting the flags to
  // 0 therefore answers 0.
  return leaveResult(m, 2, value);
}

int KQ7ObjectGetFlags(Mmachine* m) {
  return getInteger(m, [](SNode* node) { return ITOO(node->GetFlags()); });
}

int KQ7ObjectSetMouseForeGround(Mmachine* m) {
  SEntity* entity = entityArg(m, ww->MMget(m, 1));
  const int32_t value = ww->MMget(m, 0);
  if (!entity || value == NIL || ISREF(value)) return leaveResult(m, 2, NIL);
  // The entity gets only on or off, while the script gets its own number back: 5 switches the
  // setting on and is answered as 5.
  entity->SetSceneNodeIsMouseForeground(OTOI(value) != 0);
  return leaveResult(m, 2, value);
}

int KQ7ObjectSetMouseClick(Mmachine* m) {
  SEntity* entity = entityArg(m, ww->MMget(m, 1));
  const int32_t value = ww->MMget(m, 0);
  if (!entity || value == NIL || ISREF(value)) return leaveResult(m, 2, NIL);
  entity->SetSceneNodeIsMouseClick(OTOI(value) != 0);
  return leaveResult(m, 2, value);
}

int KQ7ObjectGetMouseForeGround(Mmachine* m) {
  return getEntityInteger(m, [](SEntity* entity) { return flagAnswer(entity->GetSceneNodeIsMouseForeground()); });
}

int KQ7ObjectGetMouseClick(Mmachine* m) {
  return getEntityInteger(m, [](SEntity* entity) { return flagAnswer(entity->GetSceneNodeIsMouseClick()); });
}

int KQ7ObjectGetScreenCoord(Mmachine* m) { return screenCoord(m, false); }
int KQ7ObjectGetScreenPixelCoord(Mmachine* m) { return screenCoord(m, true); }

int KQ7ObjectGetInfo(Mmachine* m) {
  SRaycastResult hit;
  // A pick that meets no entity is still answered here, with NIL in the object's place;
  // KQ7ObjectGetInfoEx refuses it.
  if (!pickArgs(m, hit)) return leaveResult(m, 3, NIL);
  return leavePushed(m, 3, [&] {
    // Pushes two values, object and material; with the index below they make the tuple of three.
    if (const int k = pushHitObjects(m, hit)) return k;
    if (const int k = ww->MMpush(m, ITOO(hit.subEntityIndex))) return k;
    return zelm::pushTuple(m, 3);
  });
}

int KQ7ObjectGetInfoEx(Mmachine* m) {
  SRaycastResult hit;
  // Stricter than KQ7ObjectGetInfo: the entity must exist and must be known to the VM as an
  // object, or the whole answer is NIL.
  if (!pickArgs(m, hit) || !hit.entity || objectValueOf(m, KQ7OBJTYPE, hit.entity) == NIL) {
    return leaveResult(m, 3, NIL);
  }
  return leavePushed(m, 3, [&] {
    if (const int k = pushHitObjects(m, hit)) return k;
    if (ww->MMpush(m, ITOO(hit.subEntityIndex)) || ww->MMpush(m, floatAnswer(hit.distance)) ||
        ww->MMpush(m, ITOO(hit.flags))) {
      return -1;
    }
    // The tuple size below counts on three corners here and three texture coordinates in the next
    // loop, as the native's signature lists them.
    for (const Ogre::Vector3& corner : hit.vertices) {
      if (pushVector(m, corner)) return -1;
    }
    for (const Ogre::Vector2& uv : hit.uvs) {
      if (pushVector2(m, uv)) return -1;
    }
    if (pushVector(m, hit.position) || pushVector2(m, hit.coordinates)) return -1;
    // 13 is the sum of the pushes: object, material, index, distance and flags make 5, the corners
    // bring it to 8, the texture coordinates to 11, position and coordinates to 13. A value added
    // above must be counted here and entered in the signature.
    return zelm::pushTuple(m, 13);
  });
}

int KQ7ObjectGetAnimation(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 1));
  std::string name;
  if (!node || !textArg(m, ww->MMget(m, 0), name)) return leaveResult(m, 2, NIL);
  SAnim* animation = node->GetAnimation(name);
  // The node's own animations come first, so one of the same name in the entity's skeleton is
  // hidden by it. The skeleton is asked only when the node has none.
  if (!animation && node->GetNodeType() == SNode::TYPE_ENTITY) {
    if (SSkeleton* skeleton = static_cast<SEntity*>(node)->GetSkeleton()) animation = skeleton->GetAnimation(name);
  }
  if (!animation) {
    ww->MMechostr(16, "Animation not found!\n");
    return leaveResult(m, 2, NIL);
  }
  // No VM object is made here; the one belonging to the animation is looked up.
  return leaveResult(m, 2, objectValueOf(m, KQ7ANIM, animation));
}

int KQ7ObjectCreateNodesAnimation(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 2));
  std::string name;
  float length = 0;
  if (!node || !textArg(m, ww->MMget(m, 1), name) || !readFloatArg(ww->MMget(m, 0), length)) {
    return leaveResult(m, 3, NIL);
  }
  const int32_t channel = objectChannelOf(m, KQ7SCENETYPE, node->GetParentScene());
  // Checked before the animation is created. Later the engine would already own an animation for
  // which no VM object could be made.
  if (channel == NIL) return leaveResult(m, 3, NIL);
  SAnim* animation = nullptr;
  // Both a failure under the guard and a null animation end in NIL, with the three arguments still
  // on the stack for leaveResult to drop.
  if (!engineCall(16, EXCEPTION_LINE, [&] { animation = node->CreateNodeAnimation(name, length); }) || !animation) {
    return leaveResult(m, 3, NIL);
  }
  // createAnim leaves the answer itself, so the arguments object, name and length are taken off by
  // hand first. Nothing may read them from the stack after this loop.
  for (int i = 0; i < 3; i++) ww->MMpull(m);
  return createAnim(m, channel, animation, node);
}

}  // namespace KQ7
