// The table of "KQ7Anim.pkg" and its loader, which the plugin entry calls once among the binding
// loaders: the animation-ended event is taken and bound before the rows are registered.
#include "KQ7Anim.h"
#include "KQ7AnimNatives.h"
#include "KQ7SceneEvents.h"
#include "KQ7Skeleton.h"

namespace KQ7 {

// Publishes the animation constants and natives to the VM as one table, which ZELMloadAnim
// registers whole. A row holds the script name, a kind, the type and the value: the kind is
// NATIVE_CONSTANT for an encoded integer and otherwise the number of arguments. That number must
// agree with the type string, because a native uses its own fixed arity to find its arguments and
// to pop them. Some names share one function, such as KQ7AnimationSetLenght and
// KQ7AnimationSetLength, so both spellings work in scripts. The package test compares names and
// order, so a new or moved row has to be changed there too.
const NativeDefinition natKQ7Anim[] = {
    {"KQ7_IM_LINEAR", NATIVE_CONSTANT, "I", ITOO(Ogre::Animation::IM_LINEAR)},
    {"KQ7_IM_SPLINE", NATIVE_CONSTANT, "I", ITOO(Ogre::Animation::IM_SPLINE)},
    {"KQ7_ANIMBLEND_AVERAGE", NATIVE_CONSTANT, "I", ITOO(SSkeleton::ANIMATION_AVERAGE)},
    {"KQ7_ANIMBLEND_CUMULATIVE", NATIVE_CONSTANT, "I", ITOO(SSkeleton::ANIMATION_CUMULATIVE)},
    {"KQ7_SKELETAL_ANIM", NATIVE_CONSTANT, "I", ITOO(SAnim::ANIM_SKELETON)},
    {"KQ7_SCENENODE_ANIM", NATIVE_CONSTANT, "I", ITOO(SAnim::ANIM_NODE)},
    {"KQ7_VERTEX_ANIM", NATIVE_CONSTANT, "I", ITOO(SAnim::ANIM_VERTEX)},
    {"KQ7_POSE_ANIM", NATIVE_CONSTANT, "I", ITOO(SAnim::ANIM_POSE)},
    {"KQ7_SEQUENCE_ANIM", NATIVE_CONSTANT, "I", ITOO(SAnim::ANIM_SEQUENCE)},
    {"KQ7_RIM_LINEAR", NATIVE_CONSTANT, "I", ITOO(Ogre::Animation::RIM_LINEAR)},
    {"KQ7_RIM_SPHERICAL", NATIVE_CONSTANT, "I", ITOO(Ogre::Animation::RIM_SPHERICAL)},
    {"KQ7_NODE_TRACK", NATIVE_CONSTANT, "I", ITOO(SAnimTrack::TRACK_NODE)},
    {"KQ7_VERTEX_TRACK", NATIVE_CONSTANT, "I", ITOO(SAnimTrack::TRACK_VERTEX)},
    {"KQ7_NUMERIC_TRACK", NATIVE_CONSTANT, "I", ITOO(SAnimTrack::TRACK_NUMERIC)},
    {"KQ7_POSE_TRACK", NATIVE_CONSTANT, "I", ITOO(SAnimTrack::TRACK_POSE)},
    {"KQ7AnimTrackGetObject", 1, "fun [KQ7_ANIMTRACK] KQ7_OBJECT", NATIVE_FUNCTION(KQ7AnimTrackGetObject)},
    {"KQ7AnimTrackCreateKey", 5, "fun [KQ7_ANIMTRACK F [F F F] [F F F F] [F F F]] I",
     NATIVE_FUNCTION(KQ7AnimTrackCreateKey)},
    {"KQ7AnimTrackSetKeyTransform", 5, "fun [KQ7_ANIMTRACK I [F F F] [F F F F] [F F F]] I",
     NATIVE_FUNCTION(KQ7AnimTrackSetKeyTransform)},
    {"KQ7AnimTrackGetKeyTransform", 2, "fun [KQ7_ANIMTRACK I] [[F F F] [F F F F] [F F F]]",
     NATIVE_FUNCTION(KQ7AnimTrackGetKeyTransform)},
    {"KQ7AnimTrackGetNumKeys", 1, "fun [KQ7_ANIMTRACK] I", NATIVE_FUNCTION(KQ7AnimTrackGetNumKeys)},
    {"KQ7AnimTrackGetKeyTime", 2, "fun [KQ7_ANIMTRACK I] F", NATIVE_FUNCTION(KQ7AnimTrackGetKeyTime)},
    {"KQ7AnimTrackRemoveKey", 2, "fun [KQ7_ANIMTRACK I] I", NATIVE_FUNCTION(KQ7AnimTrackRemoveKey)},
    {"KQ7AnimTrackOptimise", 1, "fun [KQ7_ANIMTRACK] I", NATIVE_FUNCTION(KQ7AnimTrackOptimise)},
    {"KQ7AnimTrackRemoveAllKeys", 1, "fun [KQ7_ANIMTRACK] I", NATIVE_FUNCTION(KQ7AnimTrackRemoveAllKeys)},
    {"KQ7AnimationGetName", 1, "fun [KQ7_ANIM] S", NATIVE_FUNCTION(KQ7AnimationGetName)},
    {"KQ7AnimationSetLenght", 2, "fun [KQ7_ANIM F] I", NATIVE_FUNCTION(KQ7AnimationSetLength)},
    {"KQ7AnimationSetLength", 2, "fun [KQ7_ANIM F] I", NATIVE_FUNCTION(KQ7AnimationSetLength)},
    {"KQ7AnimationSetTimePosition", 2, "fun [KQ7_ANIM F] I", NATIVE_FUNCTION(KQ7AnimationSetTimePosition)},
    {"KQ7AnimationSetWeight", 2, "fun [KQ7_ANIM F] I", NATIVE_FUNCTION(KQ7AnimationSetWeight)},
    {"KQ7AnimationSetInterpMode", 2, "fun [KQ7_ANIM I] I", NATIVE_FUNCTION(KQ7AnimationSetInterpMode)},
    {"KQ7AnimationSetRotInterpMode", 2, "fun [KQ7_ANIM I] I", NATIVE_FUNCTION(KQ7AnimationSetRotInterpMode)},
    {"KQ7AnimationGetInterpMode", 1, "fun [KQ7_ANIM] I", NATIVE_FUNCTION(KQ7AnimationGetInterpMode)},
    {"KQ7AnimationGetType", 1, "fun [KQ7_ANIM] I", NATIVE_FUNCTION(KQ7AnimationGetType)},
    {"KQ7AnimTrackDestroy", 1, "fun [KQ7_ANIMTRACK] I", NATIVE_FUNCTION(KQ7AnimTrackDestroy)},
    {"KQ7AnimationGetRotInterpMode", 1, "fun [KQ7_ANIM] I", NATIVE_FUNCTION(KQ7AnimationGetRotInterpMode)},
    {"KQ7AnimationSetEnable", 2, "fun [KQ7_ANIM I] I", NATIVE_FUNCTION(KQ7AnimationSetEnable)},
    {"KQ7AnimationSetPause", 2, "fun [KQ7_ANIM I] I", NATIVE_FUNCTION(KQ7AnimationSetPause)},
    {"KQ7AnimationSetLoop", 2, "fun [KQ7_ANIM I] I", NATIVE_FUNCTION(KQ7AnimationSetLoop)},
    {"KQ7AnimationOptimise", 2, "fun [KQ7_ANIM I] I", NATIVE_FUNCTION(KQ7AnimationOptimise)},
    {"KQ7AnimationGetEnable", 1, "fun [KQ7_ANIM] I", NATIVE_FUNCTION(KQ7AnimationGetEnable)},
    {"KQ7AnimationGetPause", 1, "fun [KQ7_ANIM] I", NATIVE_FUNCTION(KQ7AnimationGetPause)},
    {"KQ7AnimationGetLoop", 1, "fun [KQ7_ANIM] I", NATIVE_FUNCTION(KQ7AnimationGetLoop)},
    {"KQ7AnimationGetLenght", 1, "fun [KQ7_ANIM] F", NATIVE_FUNCTION(KQ7AnimationGetLength)},
    {"KQ7AnimationGetLength", 1, "fun [KQ7_ANIM] F", NATIVE_FUNCTION(KQ7AnimationGetLength)},
    {"KQ7AnimationGetTimePosition", 1, "fun [KQ7_ANIM] F", NATIVE_FUNCTION(KQ7AnimationGetTimePosition)},
    {"KQ7AnimationGetWeight", 1, "fun [KQ7_ANIM] F", NATIVE_FUNCTION(KQ7AnimationGetWeight)},
    {"KQ7AnimationHasEnded", 1, "fun [KQ7_ANIM] I", NATIVE_FUNCTION(KQ7AnimationHasEnded)},
    {"KQ7AnimationNumOfAnimationTrack", 1, "fun [KQ7_ANIM] I", NATIVE_FUNCTION(KQ7AnimationNumOfAnimationTrack)},
    {"KQ7ObjectSkeletonNumOfAnimations", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7ObjectSkeletonNumOfAnimations)},
    {"KQ7ObjectGetVertexAnimations", 1, "fun [KQ7_OBJECT] [KQ7_ANIM r1]", NATIVE_FUNCTION(KQ7ObjectGetAnimations)},
    {"KQ7ObjectGetAnimations", 1, "fun [KQ7_OBJECT] [KQ7_ANIM r1]", NATIVE_FUNCTION(KQ7ObjectGetAnimations)},
    {"KQ7AnimationListAnimTrack", 1, "fun [KQ7_ANIM] [KQ7_ANIMTRACK r1]", NATIVE_FUNCTION(KQ7AnimationListAnimTrack)},
    {"KQ7ObjectGetDisplaySkeleton", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7ObjectGetDisplaySkeleton)},
    {"KQ7ObjectHasSkeleton", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7ObjectHasSkeleton)},
    {"KQ7ObjectIsHardwareSkinningEnabled", 1, "fun [KQ7_OBJECT] I",
     NATIVE_FUNCTION(KQ7ObjectIsHardwareSkinningEnabled)},
    {"KQ7ObjectSkeletonSetBindPose", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7ObjectSkeletonSetBindPose)},
    {"KQ7ObjectSkeletonSetBlendMode", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7ObjectSkeletonSetBlendMode)},
    {"KQ7ObjectSkeletonGetBlendMode", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7ObjectSkeletonGetBlendMode)},
    {"KQ7ObjectSetDisplaySkeleton", 2, "fun [KQ7_OBJECT I] KQ7_OBJECT", NATIVE_FUNCTION(KQ7ObjectSetDisplaySkeleton)},
    {"KQ7AnimationAddTime", 2, "fun [KQ7_ANIM F] I", NATIVE_FUNCTION(KQ7AnimationAddTime)},
    {"KQ7AnimationDestroy", 1, "fun [KQ7_ANIM] I", NATIVE_FUNCTION(KQ7AnimationDestroy)},
    {"KQ7AnimationGetAnimTrack", 2, "fun [KQ7_ANIM I] KQ7_ANIMTRACK", NATIVE_FUNCTION(KQ7AnimationGetAnimTrack)},
    {"KQ7AnimationSetSpeed", 2, "fun [KQ7_ANIM F] I", NATIVE_FUNCTION(KQ7AnimationSetSpeed)},
    {"KQ7AnimationGetSpeed", 1, "fun [KQ7_ANIM] F", NATIVE_FUNCTION(KQ7AnimationGetSpeed)},
    {"KQ7CbAnimationEnded", 3, "fun [KQ7_ANIM fun [KQ7_ANIM u0] u1 u0] KQ7_ANIM", NATIVE_FUNCTION(KQ7CbAnimationEnded)},
    {"KQ7AnimationCreateAnimTrack", 3, "fun [KQ7_ANIM KQ7_OBJECT I] KQ7_ANIMTRACK",
     NATIVE_FUNCTION(KQ7AnimationCreateAnimTrack)},
    {"KQ7AnimationSetSkipFrame", 2, "fun [KQ7_ANIM I] I", NATIVE_FUNCTION(KQ7AnimationSetSkipFrame)},
    {"KQ7AnimationGetSkipFrame", 1, "fun [KQ7_ANIM] I", NATIVE_FUNCTION(KQ7AnimationGetSkipFrame)},
    {"KQ7AnimTrackCreateSequenceKey", 5, "fun [KQ7_ANIMTRACK KQ7_ANIM F F F] I",
     NATIVE_FUNCTION(KQ7AnimTrackCreateSequenceKey)},
    {"KQ7AnimTrackGetSequenceKey", 2, "fun [KQ7_ANIMTRACK I] [KQ7_ANIM F F F F]",
     NATIVE_FUNCTION(KQ7AnimTrackGetSequenceKey)},
    {"KQ7AnimTrackSetSequenceKey", 5, "fun [KQ7_ANIMTRACK I F F F] I", NATIVE_FUNCTION(KQ7AnimTrackSetSequenceKey)},
    {"KQ7AnimTrackMoveSequenceKey", 3, "fun [KQ7_ANIMTRACK I I] I", NATIVE_FUNCTION(KQ7AnimTrackMoveSequenceKey)},
};
// The count is taken here because the header declares the array without a bound, and sizeof needs
// the complete array. It follows the table by itself: 72 rows give 72. The header's extern
// declarations matter as well, since a const at namespace scope would otherwise be private to this
// source file and the test could not link to it.
const size_t natKQ7AnimCount = sizeof(natKQ7Anim) / sizeof(natKQ7Anim[0]);

// Meant to run once: another call would overwrite ANIMATION_END_EVENT, the event number already
// bound to the callback getter. The order inside is fixed, as the number must exist before it can
// be bound, and both must be done before scripts can reach KQ7CbAnimationEnded through the
// registered table. The second parameter is unnamed because this loader does not need it; it is
// there to fit the declared loader signature.
int ZELMloadAnim(Mmachine* m, CBmachine*) {
  // The VM hands out the event number at run time, so it is kept in a shared variable and not
  // written as a constant; code that posts the event has to use this variable after loading.
  ANIMATION_END_EVENT = ww->OBJgetUserEvent();
  // Ties the event number to getAnimationCallbackEndEvent, the function the VM is to call when
  // that event arrives. Without this binding the number would be reserved but lead to no handler.
  ww->OBJdefEvent(ANIMATION_END_EVENT, getAnimationCallbackEndEvent);
  // The status of the registration is the loader's own result, so a failure here reaches whoever
  // called the loader. The table is passed by address together with its row count, cast from
  // size_t to the 32-bit integer the VM call is given.
  return ww->PKhardpak2(m, "KQ7Anim.pkg", static_cast<int32_t>(natKQ7AnimCount), natKQ7Anim);
}

// Nothing is allocated by the loader itself: the table is a static array, so there is no memory to
// give back, and the function reports 0.
int ZELMfreeAnim() { return 0; }

}  // namespace KQ7
