// The animation package "KQ7Anim.pkg": the natives on animations and on an entity's skeleton
// (KQ7AnimNatives.cpp), on tracks and their keys (KQ7AnimTrackNatives.cpp), and its table and
// loader (KQ7AnimPackage.cpp), which the plugin entry calls once among the binding loaders. Every
// native leaves its result in its first argument's place.
#pragma once

#include <cstddef>
#include <vector>

#include "KQ7BindingValues.h"
#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Anim[];
extern const size_t natKQ7AnimCount;
int ZELMloadAnim(Mmachine* m, CBmachine* table);
int ZELMfreeAnim();

// Runs `body(object)` for a native of `arity` arguments on the engine object behind its first one,
// refused (NIL) when there is none; an engine exception is logged with `format` and answers NIL.
template <typename T, typename Body>
int onObject(Mmachine* m, int arity, const char* format, Body&& body, const char* native = __builtin_FUNCTION()) {
  T* object = handleArg<T>(m, ww->MMget(m, arity - 1), native);
  if (!object) return leaveResult(m, arity, NIL);
  const int32_t entry = ww->MMgetPP(m);
  int status = 0;
  if (engineCall(16, format, [&] { status = body(object); })) return status;
  ww->MMsetPP(m, entry);
  return leaveResult(m, arity, NIL);
}

// A list of the objects of `type` of the engine objects, NIL for one without object, in place of
// the native's `arity` arguments.
template <typename T>
int leaveObjectList(Mmachine* m, int arity, int type, const std::vector<T*>& objects) {
  return leavePushed(m, arity, [&] {
    return zelm::pushList(m, objects.size(),
                          [&](size_t i) { return ww->MMpush(m, objectValueOf(m, type, objects[i])); });
  });
}

// Animations and skeletons.
int KQ7AnimationGetName(Mmachine* m);
int KQ7AnimationSetLength(Mmachine* m);
int KQ7AnimationGetLength(Mmachine* m);
int KQ7AnimationSetTimePosition(Mmachine* m);
int KQ7AnimationGetTimePosition(Mmachine* m);
int KQ7AnimationSetWeight(Mmachine* m);
int KQ7AnimationGetWeight(Mmachine* m);
int KQ7AnimationSetInterpMode(Mmachine* m);
int KQ7AnimationGetInterpMode(Mmachine* m);
int KQ7AnimationSetRotInterpMode(Mmachine* m);
int KQ7AnimationGetRotInterpMode(Mmachine* m);
int KQ7AnimationGetType(Mmachine* m);
int KQ7AnimationSetEnable(Mmachine* m);
int KQ7AnimationGetEnable(Mmachine* m);
int KQ7AnimationSetPause(Mmachine* m);
int KQ7AnimationGetPause(Mmachine* m);
int KQ7AnimationSetLoop(Mmachine* m);
int KQ7AnimationGetLoop(Mmachine* m);
int KQ7AnimationOptimise(Mmachine* m);
int KQ7AnimationHasEnded(Mmachine* m);
int KQ7AnimationNumOfAnimationTrack(Mmachine* m);
int KQ7AnimationAddTime(Mmachine* m);
int KQ7AnimationSetSpeed(Mmachine* m);
int KQ7AnimationGetSpeed(Mmachine* m);
int KQ7AnimationSetSkipFrame(Mmachine* m);
int KQ7AnimationGetSkipFrame(Mmachine* m);
int KQ7AnimationDestroy(Mmachine* m);
int KQ7AnimationGetAnimTrack(Mmachine* m);
int KQ7AnimationListAnimTrack(Mmachine* m);
int KQ7AnimationCreateAnimTrack(Mmachine* m);
int KQ7CbAnimationEnded(Mmachine* m);
int KQ7ObjectHasSkeleton(Mmachine* m);
int KQ7ObjectSkeletonNumOfAnimations(Mmachine* m);
int KQ7ObjectGetAnimations(Mmachine* m);
int KQ7ObjectGetDisplaySkeleton(Mmachine* m);
int KQ7ObjectSetDisplaySkeleton(Mmachine* m);
int KQ7ObjectIsHardwareSkinningEnabled(Mmachine* m);
int KQ7ObjectSkeletonSetBindPose(Mmachine* m);
int KQ7ObjectSkeletonGetBlendMode(Mmachine* m);
int KQ7ObjectSkeletonSetBlendMode(Mmachine* m);

// Tracks and keys.
int KQ7AnimTrackGetObject(Mmachine* m);
int KQ7AnimTrackCreateKey(Mmachine* m);
int KQ7AnimTrackSetKeyTransform(Mmachine* m);
int KQ7AnimTrackGetKeyTransform(Mmachine* m);
int KQ7AnimTrackGetNumKeys(Mmachine* m);
int KQ7AnimTrackGetKeyTime(Mmachine* m);
int KQ7AnimTrackRemoveKey(Mmachine* m);
int KQ7AnimTrackOptimise(Mmachine* m);
int KQ7AnimTrackRemoveAllKeys(Mmachine* m);
int KQ7AnimTrackDestroy(Mmachine* m);
int KQ7AnimTrackCreateSequenceKey(Mmachine* m);
int KQ7AnimTrackGetSequenceKey(Mmachine* m);
int KQ7AnimTrackSetSequenceKey(Mmachine* m);
int KQ7AnimTrackMoveSequenceKey(Mmachine* m);

}  // namespace KQ7
