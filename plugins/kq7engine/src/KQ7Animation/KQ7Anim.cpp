// The animation base's playback, tracks and destruction, and the track base's keys and copies
// (see KQ7Anim.h).
#include "KQ7Anim.h"

#include <algorithm>

#include "KQ7Scene.h"
#include "KQ7SceneEvents.h"
#include "KQ7SequenceAnimation.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

// Wraps an Ogre animation and its playback state for a scene, and gives tracks their shared key
// handling. A frame listener registered with Ogre's root ties an animation to the frame loop;
// Update moves the time on and posts an event when the end is reached. Playback setters act on the
// state from _GetOgreAnimationState and do nothing without one. An animation owns the tracks in
// its list and deletes them with itself, while the Ogre objects are only pointed to and are not
// destroyed here.
SAnim::SAnim() = default;

// Needs a living Ogre::Root, since the listener is registered at once; the destructor also copes
// with a root that is already gone.
SAnim::SAnim(SScene* scene, const std::string& name, SNode* parent, unsigned short index, AnimType type)
    : SData(name), scene(scene), frameListener(new SAnimationFrameListener(this)), type(type), parentNode(parent),
      index(index) {
  Ogre::Root::getSingleton().addFrameListener(frameListener);
}

// The listener is unregistered before it is deleted, or Ogre would call a freed object on the next
// frame. Sequences of the scene then drop their keys on this animation, so that none keeps a
// pointer to it.
SAnim::~SAnim() {
  ForgetVmObject(KQ7ANIM, this);
  if (frameListener) {
    if (Ogre::Root* root = Ogre::Root::getSingletonPtr()) root->removeFrameListener(frameListener);
    delete frameListener;
    frameListener = nullptr;
  }
  if (scene) {
    for (const auto& entry : scene->GetAnimations()) {
      if (entry.second == this || entry.second->GetType() != ANIM_SEQUENCE) continue;
      for (SAnimTrack* track : entry.second->GetAnimationsTracks()) {
        if (auto* sequenceTrack = dynamic_cast<SSequenceAnimationTrack*>(track)) {
          sequenceTrack->RemoveKeysWithAnim(this, false);
        }
      }
    }
  }
  // DeleteAnimationTrack erases from tracks, which would invalidate a loop over the list itself,
  // so the loop walks a copy.
  const std::vector<SAnimTrack*> copy = tracks;
  for (SAnimTrack* track : copy) DeleteAnimationTrack(track);
  parentNode = nullptr;
  ogreAnimation = nullptr;
}

void SAnim::SetTimePosition(float time) {
  if (Ogre::AnimationState* state = _GetOgreAnimationState()) state->setTimePosition(time);
}

float SAnim::GetTimePosition() {
  Ogre::AnimationState* state = _GetOgreAnimationState();
  return state ? state->getTimePosition() : 0.0f;
}

void SAnim::SetWeight(float weight) {
  if (Ogre::AnimationState* state = _GetOgreAnimationState()) state->setWeight(weight);
}

float SAnim::GetWeight() {
  Ogre::AnimationState* state = _GetOgreAnimationState();
  return state ? state->getWeight() : 0.0f;
}

// The weight is read first and written back last, so switching leaves it as it was even if the
// state or the scene changes it on the way.
void SAnim::SetEnable(bool enable) {
  const float weight = GetWeight();
  if (Ogre::AnimationState* state = _GetOgreAnimationState()) state->setEnabled(enable);
  if (scene) scene->EnableAnimation(this, enable);
  paused = !enable;
  SetWeight(weight);
}

bool SAnim::GetEnable() {
  Ogre::AnimationState* state = _GetOgreAnimationState();
  return state && state->getEnabled();
}

// The step is capped after scaling by speed: a 0.03 s frame at speed 2 would be 0.06 and moves the
// time by 0.05, so a slow frame can't make the animation jump.
void SAnim::_UpdateImpl(Ogre::FrameEvent event) { AddTime(std::min(0.05f, event.timeSinceLastFrame * speed)); }

SAnimTrack* SAnim::CreateAnimationTrackImpl(const std::string&) { return nullptr; }

void SAnim::Update(Ogre::FrameEvent event) {
  // While a sequence drives this animation its counter is above 0, and the frame clock has to
  // leave the time alone.
  if (sequenceCounter != 0 || paused || !GetEnable()) return;
  // The end is told once per arrival: a time moved back from the end arms it again.
  Ogre::AnimationState* state = _GetOgreAnimationState();
  if (state && !state->hasEnded()) endPosted = false;
  _UpdateImpl(event);
  // With length 2 and time 1.98, a step of 0.05 reaches the end and posts once; later frames find
  // endPosted set. Ogre doesn't count a looping state as ended, so a loop posts nothing.
  if (state && !endPosted && state->hasEnded()) {
    endPosted = true;
    postAnimationEndEvent(this);
  }
}

void SAnim::AddTime(float seconds) {
  if (Ogre::AnimationState* state = _GetOgreAnimationState()) state->addTime(seconds);
}

// Applies the scene's animations at once, so the pose is current without waiting for the next
// rendered frame.
void SAnim::Apply(float time) {
  SetTimePosition(time);
  if (scene) scene->GetOgreScenePointer()->_applySceneAnimations();
}

void SAnim::SetLength(float length) {
  if (Ogre::AnimationState* state = _GetOgreAnimationState()) state->setLength(length);
}

float SAnim::GetLength() {
  Ogre::AnimationState* state = _GetOgreAnimationState();
  return state ? state->getLength() : 0.0f;
}

void SAnim::SetLoop(bool loop) {
  if (Ogre::AnimationState* state = _GetOgreAnimationState()) state->setLoop(loop);
}

bool SAnim::GetLoop() {
  Ogre::AnimationState* state = _GetOgreAnimationState();
  return state && state->getLoop();
}

// Without a state the answer is true, unlike GetEnable and GetLoop, so code waiting for the end
// isn't held up.
bool SAnim::HasEnded() {
  Ogre::AnimationState* state = _GetOgreAnimationState();
  return !state || state->hasEnded();
}

// The value is remembered even when there is no state to take it.
void SAnim::SetInitialWeight(float weight) {
  SetWeight(weight);
  initialWeight = weight;
}

void SAnim::SetInitialLoop(bool loop) {
  SetLoop(loop);
  initialLoop = loop;
}

void SAnim::SetInterpolationMode(AnimInterpolationMode mode) {
  if (ogreAnimation) ogreAnimation->setInterpolationMode(mode);
}

SAnim::AnimInterpolationMode SAnim::GetInterpolationMode() const {
  return ogreAnimation ? ogreAnimation->getInterpolationMode() : Ogre::Animation::IM_LINEAR;
}

void SAnim::SetRotationInterpolationMode(AnimRotationInterpolationMode mode) {
  if (ogreAnimation) ogreAnimation->setRotationInterpolationMode(mode);
}

SAnim::AnimRotationInterpolationMode SAnim::GetRotationInterpolationMode() const {
  return ogreAnimation ? ogreAnimation->getRotationInterpolationMode() : Ogre::Animation::RIM_LINEAR;
}

void SAnim::SetOptimise(bool discardIdentityNodeTracks) {
  if (ogreAnimation) ogreAnimation->optimise(discardIdentityNodeTracks);
}

// A count rather than a flag, as several sequences may drive one animation: after two calls with
// true and one with false it is 1, still driven. An extra false stops at 0.
void SAnim::SetSequenceUpdated(bool driven) {
  if (driven) {
    sequenceCounter++;
  } else if (sequenceCounter > 0) {
    sequenceCounter--;
  }
}

// The index is a place in the list, so removing a track moves the later ones down by one.
SAnimTrack* SAnim::GetAnimationTrack(unsigned short trackIndex) const {
  return trackIndex < tracks.size() ? tracks[trackIndex] : nullptr;
}

// Only unlinks: the track lives on and the caller has to delete it. A track not in the list is
// ignored.
void SAnim::RemoveAnimationTrack(SAnimTrack* track) {
  auto it = std::find(tracks.begin(), tracks.end(), track);
  if (it != tracks.end()) tracks.erase(it);
}

void SAnim::DeleteAnimationTrack(SAnimTrack* track) {
  RemoveAnimationTrack(track);
  delete track;
}

// The base CreateAnimationTrackImpl gives null, so a type that doesn't override it throws here and
// no null enters the list. The returned track stays owned by the animation.
SAnimTrack* SAnim::CreateAnimationTrack(const std::string& name) {
  SAnimTrack* track = CreateAnimationTrackImpl(name);
  if (!track) {
    OGRE_EXCEPT(Ogre::Exception::ERR_NOT_IMPLEMENTED,
                "Can not create animation track named \"" + name + "\", this animation type may not handle user creation!",
                "SAnim::CreateAnimationTrack");
  }
  tracks.push_back(track);
  return track;
}

SAnimTrack::~SAnimTrack() {
  ForgetVmObject(KQ7ANIMTRACK, this);
  ogreTrack = nullptr;
  parent = nullptr;
}

unsigned int SAnimTrack::GetNumKeyFrames() { return ogreTrack ? ogreTrack->getNumKeyFrames() : 0; }

void SAnimTrack::CreateKey(float, Ogre::Vector3, Ogre::Quaternion, Ogre::Vector3) {}

void SAnimTrack::SetKeyTransform(unsigned int, Ogre::Vector3, Ogre::Quaternion, Ogre::Vector3) {}

// The base has no transform to read; all three outputs are still written, so the caller doesn't
// see uninitialised values.
void SAnimTrack::GetKeyTransform(unsigned int, Ogre::Vector3& position, Ogre::Quaternion& orientation,
                                 Ogre::Vector3& scale) {
  position = Ogre::Vector3::ZERO;
  orientation = Ogre::Quaternion::IDENTITY;
  scale = Ogre::Vector3::ZERO;
}

float SAnimTrack::GetKeyPositionTime(unsigned int keyIndex) {
  // The count is 0 without an Ogre track, so this test also guards the pointer used below;
  // RemoveKey relies on the same.
  if (keyIndex >= GetNumKeyFrames()) return 0.0f;
  return ogreTrack->getKeyFrame(static_cast<unsigned short>(keyIndex))->getTime();
}

void SAnimTrack::RemoveKey(unsigned int keyIndex) {
  if (keyIndex < GetNumKeyFrames()) ogreTrack->removeKeyFrame(static_cast<unsigned short>(keyIndex));
}

void SAnimTrack::SetOptimise() {
  if (ogreTrack) ogreTrack->optimise();
}

// Copies a node or vertex track with its keys into target, which owns the result. Null comes back
// for other types, a missing track or target, or when Ogre refuses the creation, for instance
// because the handle is taken.
Ogre::AnimationTrack* SAnimTrack::_Clone(Ogre::Animation* target, unsigned short handle) {
  Ogre::AnimationTrack* copy = nullptr;
  if (!ogreTrack || !target) return nullptr;
  try {
    if (type == TRACK_NODE) {
      auto* source = static_cast<Ogre::NodeAnimationTrack*>(ogreTrack);
      auto* track = target->createNodeTrack(handle, source->getAssociatedNode());
      // Set before the keys are copied, so an exception in the loop still returns the track with
      // the keys made so far.
      copy = track;
      for (unsigned short i = 0; i < source->getNumKeyFrames(); i++) {
        Ogre::TransformKeyFrame* from = source->getNodeKeyFrame(i);
        Ogre::TransformKeyFrame* to = track->createNodeKeyFrame(from->getTime());
        to->setScale(from->getScale());
        to->setRotation(from->getRotation());
        to->setTranslate(from->getTranslate());
      }
    } else if (type == TRACK_VERTEX) {
      auto* source = static_cast<Ogre::VertexAnimationTrack*>(ogreTrack);
      auto* track = target->createVertexTrack(handle, source->getAssociatedVertexData(), source->getAnimationType());
      copy = track;
      for (unsigned short i = 0; i < source->getNumKeyFrames(); i++) {
        Ogre::VertexMorphKeyFrame* from = source->getVertexMorphKeyFrame(i);
        Ogre::VertexMorphKeyFrame* to = track->createVertexMorphKeyFrame(from->getTime());
        // The buffer is shared with the source key, not duplicated, so a change to its contents
        // shows in both tracks.
        to->setVertexBuffer(from->getVertexBuffer());
      }
    }
  } catch (const Ogre::Exception&) {
  }
  return copy;
}

}  // namespace KQ7
