// The navigation natives of "KQ7Object.pkg" (see KQ7ObjectNatives.h): a node's role and size for
// the scene's navigation mesh and crowd, its character's moves, and the crowd's character events.
// The scene's crowd manager keeps what a character is told and applies it to its live agent.
#include <cmath>

#include "KQ7ObjectNatives.h"
#include "KQ7ObjectTypes.h"
#include "KQ7RecastCrowdManager.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

using Crowd = SRecastCrowdManager;

// Two roles count as a character, the steered one and the plain one. The character natives reach
// this test through characterArg, so a new character role has to be added here to be accepted by
// them.
bool isCharacter(const SNode* node) {
  const Crowd::RecastCrowdType role = node->GetRecastCrowdType();
  return role == Crowd::RECAST_STEERED_CHARACTER || role == Crowd::RECAST_CHARACTER;
}

// The character of an object argument; a node of another role logs "Not a character".
SNode* characterArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  // __builtin_FUNCTION() as a default argument is evaluated at the call site, so a direct call
  // carries the exported native's name. Helpers that sit between must pass `native` on, or the
  // name of the helper would arrive instead.
  SNode* node = nodeArg(m, value, native);
  // A value that gives no node returns null further down without this message, so the line in the
  // log means a node was found but has another role.
  if (node && !isCharacter(node)) {
    ww->MMechostr(16, "Not a character");
    return nullptr;
  }
  return node;
}

// The crowd manager of a character argument's scene, `node` set to the character; null when the
// object is no character (logged), or silently for a scene without crowd manager.
Crowd* crowdArg(Mmachine* m, int32_t value, SNode*& node, const char* native = __builtin_FUNCTION()) {
  // `node` can be set while the result is null, when the scene has no crowd manager. Callers
  // therefore test the crowd and not the node.
  node = characterArg(m, value, native);
  return node ? node->GetParentScene()->GetRecastCrowdManager() : nullptr;
}

// A character native of one vector argument, handed to `set`.
template <typename Set>
int setCharacterVector(Mmachine* m, Set&& set, const char* native = __builtin_FUNCTION()) {
  SNode* node = nullptr;
  // MMget counts from the top of the stack, where the last argument lies: of two arguments the
  // vector is at 0 and the object at 1.
  Crowd* crowd = crowdArg(m, ww->MMget(m, 1), node, native);
  Ogre::Vector3 v;
  // The vector is read only once there is a crowd, and both ways out drop the same two arguments.
  if (!crowd || !readVector(m, ww->MMget(m, 0), v)) return leaveResult(m, 2, NIL);
  // The lambda holds references to locals of this function, so it is usable only during this call
  // and must not be kept.
  return leaveCalled(m, 2, [&] { set(crowd, node, v); });
}

// Stop and resume: 0 on success.
template <typename Call>
int callCharacter(Mmachine* m, Call&& call, const char* native = __builtin_FUNCTION()) {
  SNode* node = nullptr;
  Crowd* crowd = crowdArg(m, ww->MMget(m, 0), node, native);
  if (!crowd) return leaveResult(m, 1, NIL);
  // The explicit ITOO(0) is the answer of a call that went through; the setters in this file leave
  // leaveCalled's own default instead.
  return leaveCalled(m, 1, [&] { call(crowd, node); }, ITOO(0));
}

// The two size setters differ only in the role check. The arguments are object, radius, height,
// thus at 2, 1 and 0.
int setSize(Mmachine* m, bool charactersOnly, const char* native = __builtin_FUNCTION()) {
  const int32_t object = ww->MMget(m, 2);
  SNode* node = charactersOnly ? characterArg(m, object, native) : nodeArg(m, object, native);
  float radius = 0, height = 0;
  // Both numbers are read before either is stored, so one unreadable size leaves the node's radius
  // and height as they were.
  if (!node || !readFloatArg(ww->MMget(m, 1), radius) || !readFloatArg(ww->MMget(m, 0), height)) {
    return leaveResult(m, 3, NIL);
  }
  return leaveCalled(m, 3, [&] {
    node->SetRecastRadius(radius);
    node->SetRecastHeight(height);
  });
}

// The pair comes back as radius, then height, the order in which setSize takes them.
int getSize(Mmachine* m, bool charactersOnly, const char* native = __builtin_FUNCTION()) {
  const int32_t object = ww->MMget(m, 0);
  SNode* node = charactersOnly ? characterArg(m, object, native) : nodeArg(m, object, native);
  if (!node) return leaveResult(m, 1, NIL);
  return leaveFloats(m, 1, {node->GetRecastCrowdRadius(), node->GetRecastCrowdHeight()});
}

}  // namespace

int KQ7ObjectSetNavigationType(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 1));
  const int role = intArg(ww->MMget(m, 0), 0);
  // The cast at the end relies on this range check, and the check relies on RECAST_NONE and
  // RECAST_CHARACTER being the lowest and the highest role.
  if (!node || role < Crowd::RECAST_NONE || role > Crowd::RECAST_CHARACTER) return leaveResult(m, 2, NIL);
  // These three roles are reserved for entities; other roles in the range, such as the two
  // characters, are accepted on any kind of node.
  const bool entityRole =
      role == Crowd::RECAST_NAVIGATION_MESH || role == Crowd::RECAST_BOX_OBSTACLE || role == Crowd::RECAST_CONVEX_OBSTACLE;
  // The refusal comes before the role is stored, so the node keeps the role it had.
  if (entityRole && node->GetNodeType() != SNode::TYPE_ENTITY) {
    ww->MMechostr(16, "Not an Entity type");
    return leaveResult(m, 2, NIL);
  }
  return leaveCalled(m, 2, [&] { node->SetRecastCrowdType(static_cast<Crowd::RecastCrowdType>(role)); });
}

int KQ7ObjectGetNavigationType(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 0));
  // The enum value is handed out as a plain integer, which scripts compare with the
  // KQ7_NAVIGATION_ constants.
  return leaveResult(m, 1, node ? ITOO(node->GetRecastCrowdType()) : NIL);
}

int KQ7ObjectSetNavigationSize(Mmachine* m) { return setSize(m, false); }
int KQ7ObjectGetNavigationSize(Mmachine* m) { return getSize(m, false); }
int KQ7ObjectSetCharacterSize(Mmachine* m) { return setSize(m, true); }
int KQ7ObjectGetCharacterSize(Mmachine* m) { return getSize(m, true); }

int KQ7ObjectSetCharacterPositionAuto(Mmachine* m) {
  SNode* node = nullptr;
  Crowd* crowd = crowdArg(m, ww->MMget(m, 1), node);
  const bool on = flagNonZero(ww->MMget(m, 0));
  if (!crowd) return leaveResult(m, 2, NIL);
  return leaveCalled(m, 2, [&] { crowd->SetCharacterPositionAuto(node, on); });
}

int KQ7ObjectSetCharacterLookingDirection(Mmachine* m) {
  return setCharacterVector(m, [](Crowd* crowd, SNode* node, const Ogre::Vector3& v) {
    crowd->SetCharacterLookingDirection(node, v);
  });
}

int KQ7ObjectSetCharacterVelocity(Mmachine* m) {
  return setCharacterVector(m, [](Crowd* crowd, SNode* node, const Ogre::Vector3& v) {
    crowd->SetCharacterVelocity(node, v);
  });
}

int KQ7ObjectGetCharacterVelocity(Mmachine* m) {
  SNode* node = nullptr;
  Crowd* crowd = crowdArg(m, ww->MMget(m, 0), node);
  if (!crowd) return leaveResult(m, 1, NIL);
  return leaveVectorOf(m, 1, [&] { return crowd->GetCharacterVelocity(node); });
}

int KQ7ObjectSetCharacterRandomSpeedRange(Mmachine* m) {
  SNode* node = nullptr;
  Crowd* crowd = crowdArg(m, ww->MMget(m, 2), node);
  // 0.5 and 1.5 go to readFloat as fallbacks, so an unreadable bound does not refuse the call;
  // only the lack of a crowd does.
  const float minimum = readFloat(ww->MMget(m, 1), 0.5f);
  const float maximum = readFloat(ww->MMget(m, 0), 1.5f);
  if (!crowd) return leaveResult(m, 3, NIL);
  return leaveCalled(m, 3, [&] { crowd->SetCharacterRandomSpeedRange(node, minimum, maximum); });
}

int KQ7ObjectSetCharacterSpeed(Mmachine* m) {
  SNode* node = nullptr;
  Crowd* crowd = crowdArg(m, ww->MMget(m, 1), node);
  // The sign is dropped, so a speed of -2.0 is handed on as 2.0.
  const float speed = std::fabs(readFloat(ww->MMget(m, 0), 1.5f));
  if (!crowd) return leaveResult(m, 2, NIL);
  return leaveCalled(m, 2, [&] { crowd->SetCharacterSpeed(node, speed); });
}

int KQ7ObjectGetCharacterSpeed(Mmachine* m) {
  SNode* node = nullptr;
  Crowd* crowd = crowdArg(m, ww->MMget(m, 0), node);
  float speed = 0;
  // The zero in `speed` is never the answer of a failed call: failure leaves NIL, so a script can
  // tell it from a character whose speed is 0.
  if (!crowd || !engineCall(16, EXCEPTION_LINE, [&] { speed = crowd->GetCharacterSpeed(node); })) {
    return leaveResult(m, 1, NIL);
  }
  return leaveResult(m, 1, floatAnswer(speed));
}

int KQ7ObjectStopCharacter(Mmachine* m) {
  return callCharacter(m, [](Crowd* crowd, SNode* node) { crowd->StopCharacter(node); });
}

int KQ7ObjectResumeCharacter(Mmachine* m) {
  return callCharacter(m, [](Crowd* crowd, SNode* node) { crowd->ResumeCharacter(node); });
}

int KQ7ObjectSetCharacterDestination(Mmachine* m) {
  // The destination is set on the node itself and not through the crowd manager, hence
  // characterArg instead of crowdArg. A scene without crowd manager does not refuse this call, as
  // it does the other character moves.
  SNode* node = characterArg(m, ww->MMget(m, 2));
  Ogre::Vector3 destination;
  const bool flag = flagNonZero(ww->MMget(m, 0));
  if (!node || !readVector(m, ww->MMget(m, 1), destination)) return leaveResult(m, 3, NIL);
  return leaveCalled(m, 3, [&] { node->SetRecastCharacterDestination(destination, flag); });
}

int KQ7CbObjectCharacterEvent(Mmachine* m) {
  // Only the refused call drops its three arguments here. Otherwise they must stay on the stack
  // for OBJaddreflex, whose result is returned as it is. The 1 is the callback's slot, the same
  // number getObjectCharacterEvent uses.
  if (!nodeArg(m, ww->MMget(m, 2))) return leaveResult(m, 3, NIL);
  return ww->OBJaddreflex(m, KQ7OBJTYPE, 1);
}

int getObjectCharacterEvent(Mmachine* m, intptr_t node, intptr_t code) {
  // A node without an object in the VM has no callback to run, so the event ends with 0 before
  // anything is pushed.
  if (!node || objectValueOf(m, KQ7OBJTYPE, reinterpret_cast<void*>(node)) == NIL) return 0;
  if (const int k = ww->OBJbeginreflex(m, KQ7OBJTYPE, node, 1)) return k;
  if (const int k = ww->MMpush(m, ITOO(static_cast<int32_t>(code)))) return k;
  return ww->OBJcallreflex(m, 1);
}

}  // namespace KQ7
