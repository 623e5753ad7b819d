// The natives of "KQ7Anim.pkg" on an animation (KQ7_ANIM) and on an entity's skeleton and
// animations (see KQ7AnimNatives.h).
#include <string>
#include <vector>

#include "KQ7Anim.h"
#include "KQ7AnimNatives.h"
#include "KQ7Binders.h"
#include "KQ7Entity.h"
#include "KQ7NodeCall.h"
#include "KQ7Skeleton.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Lets VM scripts read and change animations and entity skeletons; each native resolves the handle
// in its first argument and replaces its arguments by one answer. The last argument is on top of
// the stack, so MMget(m, 0) reads it and MMget(m, arity - 1) reads the first. Most natives are one
// lambda handed to onAnim or onSkeleton, directly or through the setter and getter helpers, and
// those two supply the handle check and the exception guard. The natives that destroy an
// animation, create a track or register a callback handle the stack themselves, since they need
// the raw handle value or the untouched arguments.
template <typename Body>
int onAnim(Mmachine* m, int arity, Body&& body, const char* native = __builtin_FUNCTION()) {
  return onObject<SAnim>(m, arity, EXCEPTION_LINE, body, native);
}

// A setter of one float that must be given.
template <typename Apply>
int setFloat(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  // `native` is handed on because __builtin_FUNCTION() as a default argument names the function
  // that makes the call; left out here, it would say setFloat instead of the native that was
  // called.
  return onAnim(
      m, 2,
      [&](SAnim* anim) {
        float value = 0.0f;
        // The refusal comes before `apply`, so an unusable argument leaves the animation as it
        // was.
        if (!readFloatArg(ww->MMget(m, 0), value)) return leaveResult(m, 2, NIL);
        apply(anim, value);
        return leaveResult(m, 2, ITOO(1));
      },
      native);
}

// A setter of a flag that any value but 0 sets, NIL too.
template <typename Apply>
int setFlag(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  return onAnim(
      m, 2,
      [&](SAnim* anim) {
        apply(anim, ww->MMget(m, 0) != ITOO(0));
        return leaveResult(m, 2, ITOO(1));
      },
      native);
}

template <typename Read>
int getFloat(Mmachine* m, Read&& read, const char* native = __builtin_FUNCTION()) {
  // `read` runs inside onAnim's guard, so an engine exception in a getter answers NIL and not a
  // number.
  return onAnim(
      m, 1, [&](SAnim* anim) { return leaveResult(m, 1, floatAnswer(read(anim))); }, native);
}

template <typename Read>
int getInteger(Mmachine* m, Read&& read, const char* native = __builtin_FUNCTION()) {
  // The cast to int lets one helper serve enums, counts and the flag getters, which supply their
  // own 1 or 0.
  return onAnim(
      m, 1, [&](SAnim* anim) { return leaveResult(m, 1, ITOO(static_cast<int>(read(anim)))); }, native);
}

// An integer that NIL and -1 both refuse; false then.
bool givenInteger(int32_t value, int& out) {
  // intArg falls back to -1 for NIL, so one comparison catches both: 0 and 2 pass, NIL and -1 do
  // not. `out` is written either way and holds -1 after a refusal.
  out = intArg(value, -1);
  return out != -1;
}

SEntity* entityArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  return nodeOfType<SEntity>(m, value, SNode::TYPE_ENTITY, native);
}

// Runs `body(entity, skeleton)` on an entity of the first argument that has a skeleton; anything else
// answers NIL.
template <typename Body>
int onSkeleton(Mmachine* m, int arity, Body&& body, const char* native = __builtin_FUNCTION()) {
  SEntity* entity = entityArg(m, ww->MMget(m, arity - 1), native);
  // A missing entity and an entity without a skeleton both end as a null skeleton, so one test
  // covers them.
  SSkeleton* skeleton = entity ? entity->GetSkeleton() : nullptr;
  if (!skeleton) return leaveResult(m, arity, NIL);
  // The stack height is kept because `body` may have pushed values before the engine throws.
  // Restoring it drops them, so that the final leaveResult finds just the native's own arguments
  // on top.
  const int32_t entry = ww->MMgetPP(m);
  int status = 0;
  // When engineCall reports success, `body` has already replaced the arguments, so its status is
  // returned at once; a second leaveResult would pop values that belong to the caller.
  if (engineCall(16, EXCEPTION_LINE, [&] { status = body(entity, skeleton); })) return status;
  ww->MMsetPP(m, entry);
  return leaveResult(m, arity, NIL);
}

}  // namespace

int KQ7AnimationGetName(Mmachine* m) {
  return onAnim(m, 1, [&](SAnim* anim) {
    // The name is copied before leavePushed starts, so the engine has been asked before anything
    // is pushed on the VM stack.
    const std::string name = anim->GetName();
    return leavePushed(m, 1, [&] { return zelm::pushString(m, name); });
  });
}

int KQ7AnimationSetLength(Mmachine* m) {
  return setFloat(m, [](SAnim* anim, float value) { anim->SetLength(value); });
}

int KQ7AnimationGetLength(Mmachine* m) {
  return getFloat(m, [](SAnim* anim) { return anim->GetLength(); });
}

int KQ7AnimationSetTimePosition(Mmachine* m) {
  return setFloat(m, [](SAnim* anim, float value) { anim->SetTimePosition(value); });
}

int KQ7AnimationGetTimePosition(Mmachine* m) {
  return getFloat(m, [](SAnim* anim) { return anim->GetTimePosition(); });
}

int KQ7AnimationSetWeight(Mmachine* m) {
  // Writes the initial weight, the same value KQ7AnimationGetWeight reads back.
  return setFloat(m, [](SAnim* anim, float value) { anim->SetInitialWeight(value); });
}

int KQ7AnimationGetWeight(Mmachine* m) {
  return getFloat(m, [](SAnim* anim) { return anim->GetInitialWeight(); });
}

int KQ7AnimationSetInterpMode(Mmachine* m) {
  return onAnim(m, 2, [&](SAnim* anim) {
    // The integer becomes the enum by a plain cast; the package table gives scripts KQ7_IM_LINEAR
    // (0) and KQ7_IM_SPLINE (1) for it.
    anim->SetInterpolationMode(static_cast<SAnim::AnimInterpolationMode>(intArg(ww->MMget(m, 0))));
    return leaveResult(m, 2, ITOO(1));
  });
}

int KQ7AnimationGetInterpMode(Mmachine* m) {
  return getInteger(m, [](SAnim* anim) { return anim->GetInterpolationMode(); });
}

int KQ7AnimationSetRotInterpMode(Mmachine* m) {
  return onAnim(m, 2, [&](SAnim* anim) {
    anim->SetRotationInterpolationMode(static_cast<SAnim::AnimRotationInterpolationMode>(intArg(ww->MMget(m, 0))));
    return leaveResult(m, 2, ITOO(1));
  });
}

int KQ7AnimationGetRotInterpMode(Mmachine* m) {
  return getInteger(m, [](SAnim* anim) { return anim->GetRotationInterpolationMode(); });
}

int KQ7AnimationGetType(Mmachine* m) {
  // The number matches the package's animation type constants: 1 for a node animation and 6 for a
  // sequence, the two kinds KQ7AnimationListAnimTrack accepts.
  return getInteger(m, [](SAnim* anim) { return anim->GetType(); });
}

int KQ7AnimationSetEnable(Mmachine* m) {
  return setFlag(m, [](SAnim* anim, bool on) { anim->SetEnable(on); });
}

int KQ7AnimationGetEnable(Mmachine* m) {
  return getInteger(m, [](SAnim* anim) { return anim->GetEnable() ? 1 : 0; });
}

int KQ7AnimationSetPause(Mmachine* m) {
  return setFlag(m, [](SAnim* anim, bool on) { anim->SetPaused(on); });
}

int KQ7AnimationGetPause(Mmachine* m) {
  return getInteger(m, [](SAnim* anim) { return anim->GetPaused() ? 1 : 0; });
}

int KQ7AnimationSetLoop(Mmachine* m) {
  return onAnim(m, 2, [&](SAnim* anim) {
    int loop = 0;
    // Stricter than setFlag: NIL and -1 answer NIL and change nothing, 0 turns looping off, and
    // another number such as 2 turns it on.
    if (!givenInteger(ww->MMget(m, 0), loop)) return leaveResult(m, 2, NIL);
    anim->SetInitialLoop(loop != 0);
    return leaveResult(m, 2, ITOO(1));
  });
}

int KQ7AnimationGetLoop(Mmachine* m) {
  return getInteger(m, [](SAnim* anim) { return anim->GetInitialLoop() ? 1 : 0; });
}

int KQ7AnimationOptimise(Mmachine* m) {
  return setFlag(m, [](SAnim* anim, bool discard) { anim->SetOptimise(discard); });
}

int KQ7AnimationHasEnded(Mmachine* m) {
  return getInteger(m, [](SAnim* anim) { return anim->HasEnded() ? 1 : 0; });
}

int KQ7AnimationNumOfAnimationTrack(Mmachine* m) {
  return getInteger(m, [](SAnim* anim) { return anim->GetNumAnimationsTracks(); });
}

int KQ7AnimationAddTime(Mmachine* m) {
  return setFloat(m, [](SAnim* anim, float seconds) { anim->AddTime(seconds); });
}

int KQ7AnimationSetSpeed(Mmachine* m) {
  return setFloat(m, [](SAnim* anim, float speed) { anim->SetSpeed(speed); });
}

int KQ7AnimationGetSpeed(Mmachine* m) {
  return getFloat(m, [](SAnim* anim) { return anim->GetSpeed(); });
}

int KQ7AnimationSetSkipFrame(Mmachine* m) {
  return onAnim(m, 2, [&](SAnim* anim) {
    // Unlike setFlag, the flag goes through flagIsOne, and the native answers 0 on success where
    // the other animation setters here answer 1.
    anim->SetSkipFrame(flagIsOne(ww->MMget(m, 0)));
    return leaveResult(m, 2, ITOO(0));
  });
}

int KQ7AnimationGetSkipFrame(Mmachine* m) {
  return getInteger(m, [](SAnim* anim) { return anim->SkipFrame() ? 1 : 0; });
}

int KQ7AnimationDestroy(Mmachine* m) {
  const int32_t value = ww->MMget(m, 0);
  // The handle is checked first, so NIL or a handle without an animation answers NIL and nothing
  // is deleted.
  if (!handleArg<SAnim>(m, value)) return leaveResult(m, 1, NIL);
  // Deletion goes through the VM object, by its handle value and type, and not by deleting the
  // SAnim pointer here; the raw value is therefore read at the start.
  ww->OBJdelTM(m, KQ7ANIM, value);
  return leaveResult(m, 1, ITOO(1));
}

int KQ7AnimationGetAnimTrack(Mmachine* m) {
  return onAnim(m, 2, [&](SAnim* anim) {
    const int32_t index = ww->MMget(m, 0);
    if (index == NIL) return leaveResult(m, 2, NIL);
    SAnimTrack* track = anim->GetAnimationTrack(static_cast<unsigned short>(OTOI(index)));
    // An index without a track answers NIL; otherwise the script gets the VM object that belongs
    // to the engine track.
    return leaveResult(m, 2, track ? objectValueOf(m, KQ7ANIMTRACK, track) : NIL);
  });
}

int KQ7AnimationListAnimTrack(Mmachine* m) {
  return onAnim(m, 1, [&](SAnim* anim) {
    // Other kinds, skeleton animations for example, answer NIL and not an empty list, so a script
    // can tell "not listable" from "no tracks yet".
    if (anim->GetType() != SAnim::ANIM_NODE && anim->GetType() != SAnim::ANIM_SEQUENCE) {
      return leaveResult(m, 1, NIL);
    }
    return leaveObjectList(m, 1, KQ7ANIMTRACK, anim->GetAnimationsTracks());
  });
}

int KQ7AnimationCreateAnimTrack(Mmachine* m) {
  SAnim* anim = handleArg<SAnim>(m, ww->MMget(m, 2));
  // The new track's object needs the channel of the scene that owns the animation. A missing
  // animation also ends as NIL here, so one test stops both cases before the engine creates
  // anything.
  const int32_t channel = anim ? objectChannelOf(m, KQ7SCENETYPE, anim->GetParentScene()) : NIL;
  if (channel == NIL) return leaveResult(m, 3, NIL);
  SAnimTrack* track = nullptr;
  if (!engineCall(16, EXCEPTION_LINE,
                  [&] { track = anim->CreateAnimationTrack(std::to_string(anim->GetNumAnimationsTracks())); })) {
    return leaveResult(m, 3, NIL);
  }
  // createAnimTrack is given no arity, so the three arguments are pulled first and its result
  // takes their place. From here on no path may call leaveResult with 3.
  for (int i = 0; i < 3; i++) ww->MMpull(m);
  return createAnimTrack(m, channel, track, anim);
}

int KQ7CbAnimationEnded(Mmachine* m) {
  // Only the handle is checked and nothing is pulled, because OBJaddreflex works on the animation,
  // the callback and its user value where they lie on the stack.
  if (!handleArg<SAnim>(m, ww->MMget(m, 2))) return leaveResult(m, 3, NIL);
  return ww->OBJaddreflex(m, KQ7ANIM, 0);
}

int KQ7ObjectHasSkeleton(Mmachine* m) {
  SEntity* entity = entityArg(m, ww->MMget(m, 0));
  // The answers differ on purpose: NIL means the argument is no entity, a false flag means an
  // entity without a skeleton.
  return leaveResult(m, 1, entity ? flagAnswer(entity->GetSkeleton() != nullptr) : NIL);
}

int KQ7ObjectSkeletonNumOfAnimations(Mmachine* m) {
  return onSkeleton(m, 1, [&](SEntity*, SSkeleton* skeleton) {
    return leaveResult(m, 1, ITOO(static_cast<int>(skeleton->GetNumAnimations())));
  });
}

// Gathers the node's own animations first and then, for an entity with a skeleton, the skeleton's:
// two of its own and three on the skeleton give a list of five. A node of another type still
// answers with its own, so this does not go through onSkeleton.
int KQ7ObjectGetAnimations(Mmachine* m) {
  SNode* node = handleArg<SNode>(m, ww->MMget(m, 0));
  if (!node) return leaveResult(m, 1, NIL);
  std::vector<SAnim*> animations;
  for (const auto& entry : node->GetAnimations()) animations.push_back(entry.second);
  // The type test must come before the static_cast, which checks nothing at run time.
  if (node->GetNodeType() == SNode::TYPE_ENTITY) {
    if (SSkeleton* skeleton = static_cast<SEntity*>(node)->GetSkeleton()) {
      for (const auto& entry : skeleton->GetAnimations()) animations.push_back(entry.second);
    }
  }
  return leaveObjectList(m, 1, KQ7ANIM, animations);
}

int KQ7ObjectGetDisplaySkeleton(Mmachine* m) {
  return onSkeleton(m, 1, [&](SEntity* entity, SSkeleton*) {
    Ogre::Entity* ogre = entity->getOgreEntityPointer();
    // The Ogre entity may be null; the flag is then false, while NIL is kept for an object without
    // a skeleton.
    return leaveResult(m, 1, flagAnswer(ogre && ogre->getDisplaySkeleton()));
  });
}

// Answers its entity and leaves the entity's display-skeleton flag as it is.
int KQ7ObjectSetDisplaySkeleton(Mmachine* m) {
  // This is the handle onSkeleton resolves as the first of two arguments; it is saved here to be
  // given back as the answer.
  const int32_t object = ww->MMget(m, 1);
  return onSkeleton(m, 2, [&](SEntity*, SSkeleton*) { return leaveResult(m, 2, object); });
}

int KQ7ObjectIsHardwareSkinningEnabled(Mmachine* m) {
  return onSkeleton(m, 1, [&](SEntity* entity, SSkeleton*) {
    Ogre::Entity* ogre = entity->getOgreEntityPointer();
    return leaveResult(m, 1, flagAnswer(ogre && ogre->isHardwareAnimationEnabled()));
  });
}

int KQ7ObjectSkeletonSetBindPose(Mmachine* m) {
  return onSkeleton(m, 1, [&](SEntity*, SSkeleton* skeleton) {
    skeleton->SetBindingPose();
    return leaveResult(m, 1, ITOO(1));
  });
}

int KQ7ObjectSkeletonGetBlendMode(Mmachine* m) {
  return onSkeleton(m, 1, [&](SEntity*, SSkeleton* skeleton) {
    return leaveResult(m, 1, ITOO(static_cast<int>(skeleton->GetBlendMode())));
  });
}

int KQ7ObjectSkeletonSetBlendMode(Mmachine* m) {
  return onSkeleton(m, 2, [&](SEntity*, SSkeleton* skeleton) {
    int mode = 0;
    // NIL and -1 leave the blend mode unchanged. The table's constants for it are
    // KQ7_ANIMBLEND_AVERAGE (0) and KQ7_ANIMBLEND_CUMULATIVE (1).
    if (!givenInteger(ww->MMget(m, 0), mode)) return leaveResult(m, 2, NIL);
    skeleton->SetBlendMode(static_cast<SSkeleton::SkeletonAnimationMode>(mode));
    return leaveResult(m, 2, ITOO(1));
  });
}

}  // namespace KQ7
