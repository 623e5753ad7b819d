// The natives of "KQ7Anim.pkg" on a track (KQ7_ANIMTRACK): the key frames of node tracks, the
// keys of sequence tracks, the node a track moves and the track's end (see KQ7AnimNatives.h).
#include <cmath>

#include "KQ7Anim.h"
#include "KQ7AnimNatives.h"
#include "KQ7SequenceAnimation.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Gives scripts access to the keys of animation tracks, with one gate for each kind of track.
// onTrack admits a track by a predicate and then runs the body under onObject's exception guard;
// onSequenceTrack admits sequence tracks only and has its own logging and failure answer. Creating
// and changing a node key share setKeyFrame, which reads the whole transform before the engine is
// touched. Indices and times come from the stack as encoded words, and the natives refuse a NIL
// index before decoding it.
const char* const SEQUENCE_TRACK_LINE = "KQ7AnimationSequenceAddAnim : Bad animation track type";

// These predicates are what onTrack takes as `accepted`. They are called only after its null test,
// so they may use the track freely.
bool anyTrack(const SAnimTrack*) { return true; }
bool isNodeTrack(const SAnimTrack* track) { return track->GetType() == SAnimTrack::TRACK_NODE; }
bool isNodeOrSequenceTrack(const SAnimTrack* track) {
  return track->GetType() == SAnimTrack::TRACK_NODE || track->GetType() == SAnimTrack::TRACK_SEQUENCE;
}

// Runs `body(track)` on a track of the first argument that `accepted` takes; anything else answers NIL.
template <typename Accept, typename Body>
int onTrack(Mmachine* m, int arity, Accept&& accepted, Body&& body, const char* native = __builtin_FUNCTION()) {
  SAnimTrack* track = handleArg<SAnimTrack>(m, ww->MMget(m, arity - 1), native);
  // The predicate has to see the track before the body runs, so the handle is resolved here and
  // once more inside onObject.
  if (!track || !accepted(track)) return leaveResult(m, arity, NIL);
  return onObject<SAnimTrack>(m, arity, EXCEPTION_LINE, body, native);
}

// The sequence-key natives: a sequence track only; an engine exception logs the one line they share
// at level 2 and answers `failure`.
template <typename Body>
int onSequenceTrack(Mmachine* m, int arity, int32_t failure, Body&& body, const char* native = __builtin_FUNCTION()) {
  // dynamic_cast passes null through, so a missing handle and a track of another class both end in
  // the NIL answer below.
  auto* track = dynamic_cast<SSequenceAnimationTrack*>(handleArg<SAnimTrack>(m, ww->MMget(m, arity - 1), native));
  if (!track) return leaveResult(m, arity, NIL);
  const int32_t entry = ww->MMgetPP(m);
  int status = 0;
  try {
    status = body(track);
    return status;
  } catch (...) {
  }
  ww->MMechostr(2, "%s", SEQUENCE_TRACK_LINE);
  ww->MMsetPP(m, entry);
  return leaveResult(m, arity, failure);
}

// A tuple of `count` floats; a NIL component reads as its `nilValues` entry, NaN as 0. False for NIL
// or a value that is no such tuple.
bool readComponents(Mmachine* m, int32_t value, int count, const float* nilValues, float* out) {
  // The value must be known to be a reference before OTOP turns it into a block position.
  if (!ISREF(value)) return false;
  const int32_t block = OTOP(value);
  // Only a shorter block is refused; from a longer one the first `count` words are read.
  if (ww->MMsize(m, block) < count) return false;
  const int32_t* words = ww->MMstart(m, block);
  for (int i = 0; i < count; i++) out[i] = readFloat(words[i], nilValues[i]);
  return true;
}

// A key frame's translation, rotation and scale from the native's last three arguments; a rotation
// of four zeros has no direction and is taken as the identity.
bool readKeyFrame(Mmachine* m, Ogre::Vector3& translation, Ogre::Quaternion& rotation, Ogre::Vector3& scale) {
  static const float ZEROS[3] = {0, 0, 0};
  static const float ONES[3] = {1, 1, 1};
  // Tuples are ordered x, y, z, w, so a rotation of four NIL components reads as 0, 0, 0, 1, which
  // is the identity, just as NIL scale components read as 1.
  static const float UNIT_W[4] = {0, 0, 0, 1};
  float t[3];
  float q[4];
  float s[3];
  // Counted from the top of the stack, scale is 0, rotation 1 and translation 2, which suits only
  // natives that have these three as their last arguments.
  if (!readComponents(m, ww->MMget(m, 2), 3, ZEROS, t) || !readComponents(m, ww->MMget(m, 1), 4, UNIT_W, q) ||
      !readComponents(m, ww->MMget(m, 0), 3, ONES, s)) {
    return false;
  }
  translation = Ogre::Vector3(t[0], t[1], t[2]);
  scale = Ogre::Vector3(s[0], s[1], s[2]);
  const float norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // Ogre's constructor takes w first, hence q[3] in front. Dividing by the norm makes a unit
  // quaternion: (0, 0, 3, 4) has norm 5 and gives w 0.8 and z 0.6. The test for a positive norm
  // keeps four zeros from dividing by zero.
  rotation = norm > 0 ? Ogre::Quaternion(q[3] / norm, q[0] / norm, q[1] / norm, q[2] / norm)
                      : Ogre::Quaternion::IDENTITY;
  return true;
}

// A key-frame setter: the time or index in argument 1 (NIL refused), then the key frame.
template <typename Apply>
int setKeyFrame(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  return onTrack(
      m, 5, isNodeTrack,
      [&](SAnimTrack* track) {
        // Kept as a raw word because its meaning depends on the caller: KQ7AnimTrackCreateKey
        // reads it as a float time, KQ7AnimTrackSetKeyTransform as an integer index.
        const int32_t at = ww->MMget(m, 3);
        Ogre::Vector3 translation;
        Ogre::Quaternion rotation;
        Ogre::Vector3 scale;
        // Everything is read before `apply`, so one malformed tuple leaves the track without a
        // half-made change.
        if (at == NIL || !readKeyFrame(m, translation, rotation, scale)) return leaveResult(m, 5, NIL);
        apply(track, at, translation, rotation, scale);
        return leaveResult(m, 5, ITOO(1));
      },
      native);
}

}  // namespace

int KQ7AnimTrackGetObject(Mmachine* m) {
  const int32_t value = ww->MMget(m, 0);
  SAnimTrack* track = handleArg<SAnimTrack>(m, value);
  // The handle is tested here, ahead of onTrack, to log whether the script passed NIL or a handle
  // with no track behind it. A track of the wrong kind is refused later by onTrack without these
  // messages.
  if (!track) {
    ww->MMechostr(16, value == NIL ? "AnimTrack IS NIL \n" : "AnimTrack IS NULL \n");
    return leaveResult(m, 1, NIL);
  }
  return onTrack(m, 1, isNodeTrack, [&](SAnimTrack* nodeTrack) {
    // The node is found through the track's animation, and a break at either step ends in the same
    // NIL answer.
    SAnim* anim = nodeTrack->GetParentAnimation();
    SNode* node = anim ? anim->GetParentNode() : nullptr;
    if (!node) {
      ww->MMechostr(16, "curNode==NULL \n");
      return leaveResult(m, 1, NIL);
    }
    return leaveResult(m, 1, objectValueOf(m, KQ7OBJTYPE, node));
  });
}

int KQ7AnimTrackCreateKey(Mmachine* m) {
  return setKeyFrame(m, [](SAnimTrack* track, int32_t time, const Ogre::Vector3& translation,
                           const Ogre::Quaternion& rotation, const Ogre::Vector3& scale) {
    track->CreateKey(readFloat(time), translation, rotation, scale);
  });
}

int KQ7AnimTrackSetKeyTransform(Mmachine* m) {
  return setKeyFrame(m, [](SAnimTrack* track, int32_t index, const Ogre::Vector3& translation,
                           const Ogre::Quaternion& rotation, const Ogre::Vector3& scale) {
    track->SetKeyTransform(static_cast<unsigned int>(OTOI(index)), translation, rotation, scale);
  });
}

int KQ7AnimTrackGetKeyTransform(Mmachine* m) {
  return onTrack(m, 2, isNodeTrack, [&](SAnimTrack* track) {
    const int32_t index = ww->MMget(m, 0);
    if (index == NIL) return leaveResult(m, 2, NIL);
    Ogre::Vector3 translation;
    Ogre::Quaternion rotation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 scale;
    track->GetKeyTransform(static_cast<unsigned int>(OTOI(index)), translation, rotation, scale);
    return leavePushed(m, 2, [&] {
      // Each push runs only while `k` is 0, so the first failure skips the rest and is returned.
      // The three tuples are pushed in the order the script sees them, and pushTuple then gathers
      // them into one: [[x y z] [x y z w] [x y z]].
      int k = pushVector(m, translation);
      if (!k) k = pushFloats(m, {rotation.x, rotation.y, rotation.z, rotation.w});
      if (!k) k = pushVector(m, scale);
      if (!k) k = zelm::pushTuple(m, 3);
      return k;
    });
  });
}

int KQ7AnimTrackGetNumKeys(Mmachine* m) {
  return onTrack(m, 1, anyTrack, [&](SAnimTrack* track) {
    return leaveResult(m, 1, ITOO(static_cast<unsigned short>(track->GetNumKeyFrames())));
  });
}

int KQ7AnimTrackGetKeyTime(Mmachine* m) {
  return onTrack(m, 2, anyTrack, [&](SAnimTrack* track) {
    const int32_t index = ww->MMget(m, 0);
    if (index == NIL) return leaveResult(m, 2, NIL);
    return leaveResult(m, 2, floatAnswer(track->GetKeyPositionTime(static_cast<unsigned int>(OTOI(index)))));
  });
}

int KQ7AnimTrackRemoveKey(Mmachine* m) {
  // Removing keys is open to node and sequence tracks only, while counting them and reading their
  // times accept any track.
  return onTrack(m, 2, isNodeOrSequenceTrack, [&](SAnimTrack* track) {
    const int32_t index = ww->MMget(m, 0);
    if (index == NIL) return leaveResult(m, 2, NIL);
    track->RemoveKey(static_cast<unsigned int>(OTOI(index)));
    return leaveResult(m, 2, ITOO(1));
  });
}

int KQ7AnimTrackOptimise(Mmachine* m) {
  return onTrack(m, 1, anyTrack, [&](SAnimTrack* track) {
    track->SetOptimise();
    return leaveResult(m, 1, ITOO(1));
  });
}

int KQ7AnimTrackRemoveAllKeys(Mmachine* m) {
  return onTrack(m, 1, isNodeOrSequenceTrack, [&](SAnimTrack* track) {
    track->RemoveAllKeyFrames();
    return leaveResult(m, 1, ITOO(1));
  });
}

int KQ7AnimTrackDestroy(Mmachine* m) {
  const int32_t value = ww->MMget(m, 0);
  SAnimTrack* track = handleArg<SAnimTrack>(m, value);
  // The kind is tested directly because deletion needs the handle value and not a body run on the
  // track.
  if (!track || !isNodeOrSequenceTrack(track)) return leaveResult(m, 1, NIL);
  ww->OBJdelTM(m, KQ7ANIMTRACK, value);
  return leaveResult(m, 1, ITOO(1));
}

int KQ7AnimTrackCreateSequenceKey(Mmachine* m) {
  return onSequenceTrack(m, 5, ITOO(0), [&](SSequenceAnimationTrack* track) {
    // The name is written out because __builtin_FUNCTION() inside a lambda would give "operator()"
    // and not the native.
    SAnim* anim = handleArg<SAnim>(m, ww->MMget(m, 3), "KQ7AnimTrackCreateSequenceKey");
    if (!anim) return leaveResult(m, 5, NIL);
    const float length = readFloat(ww->MMget(m, 2));
    const float transition = readFloat(ww->MMget(m, 1));
    const float decal = readFloat(ww->MMget(m, 0));
    // Three outcomes reach the script: 1 for an added key, NIL when the animation is missing or
    // AddKey declines, and 0 when the engine throws.
    return leaveResult(m, 5, track->AddKey(anim, length, transition, decal) ? ITOO(1) : NIL);
  });
}

int KQ7AnimTrackGetSequenceKey(Mmachine* m) {
  return onSequenceTrack(m, 2, NIL, [&](SSequenceAnimationTrack* track) {
    const int32_t index = ww->MMget(m, 0);
    SSequenceAnimationKey* key =
        index == NIL ? nullptr : track->GetKeyFromIndex(static_cast<unsigned int>(OTOI(index)));
    if (!key) return leaveResult(m, 2, NIL);
    return leavePushed(m, 2, [&] {
      int k = ww->MMpush(m, objectValueOf(m, KQ7ANIM, key->GetAnim()));
      // The animation is already pushed, and these four times follow in the order position,
      // length, transition, decal, which makes the five elements pushTuple collects.
      for (float time : {key->GetPosition(), key->GetLength(), key->GetTransitionTime(), key->GetDecalTime()}) {
        if (!k) k = ww->MMpush(m, floatAnswer(time));
      }
      if (!k) k = zelm::pushTuple(m, 5);
      return k;
    });
  });
}

int KQ7AnimTrackSetSequenceKey(Mmachine* m) {
  return onSequenceTrack(m, 5, ITOO(0), [&](SSequenceAnimationTrack* track) {
    const int32_t index = ww->MMget(m, 3);
    if (index == NIL) return leaveResult(m, 5, NIL);
    // The floats are passed in argument order, from stack position 2 down to 0. The key's position
    // is not among them; KQ7AnimTrackMoveSequenceKey is the native that works on the order of
    // keys.
    track->SetKey(static_cast<unsigned int>(OTOI(index)), readFloat(ww->MMget(m, 2)), readFloat(ww->MMget(m, 1)),
                  readFloat(ww->MMget(m, 0)));
    return leaveResult(m, 5, ITOO(1));
  });
}

int KQ7AnimTrackMoveSequenceKey(Mmachine* m) {
  return onSequenceTrack(m, 3, ITOO(0), [&](SSequenceAnimationTrack* track) {
    const int32_t first = ww->MMget(m, 1);
    const int32_t second = ww->MMget(m, 0);
    // Both indices are needed, so either one being NIL refuses the move before the track is
    // touched.
    if (first == NIL || second == NIL) return leaveResult(m, 3, NIL);
    track->MoveKeyFromIndex(static_cast<unsigned int>(OTOI(first)), static_cast<unsigned int>(OTOI(second)));
    return leaveResult(m, 3, ITOO(1));
  });
}

}  // namespace KQ7
