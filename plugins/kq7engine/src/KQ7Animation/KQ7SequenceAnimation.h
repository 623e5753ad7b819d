// Sequences: an animation of the scene (KQ7::SSequenceAnimation, made by
// SScene::CreateAnimationSequence) that plays other animations one after another along its
// track (KQ7::SSequenceAnimationTrack) of keys (KQ7::SSequenceAnimationKey).
#pragma once

#include <vector>

#include "KQ7Anim.h"

namespace KQ7 {

class SSequenceAnimationKey {
 public:
  SSequenceAnimationKey(SAnim* anim, const float& position, const float& length, const float& transition,
                        const float& decal)
      : anim(anim), position(position), length(length), transition(transition), decal(decal) {}

  SAnim* GetAnim() const { return anim; }
  float GetPosition() const { return position; }
  void SetPosition(const float& value) { position = value; }
  float GetLength() const { return length; }
  void SetLength(const float& value) { length = value; }
  float GetTransitionTime() const { return transition; }
  void SetTransitionTime(const float& value) { transition = value; }
  float GetDecalTime() const { return decal; }
  void SetDecalTime(const float& value) { decal = value; }
  bool IsUsed() const { return used; }
  void SetUsed(const bool& value) { used = value; }

 private:
  SAnim* anim;
  float position;
  float length;
  float transition;
  float decal;
  bool used = false;
};

class SSequenceAnimation;

class SSequenceAnimationTrack : public SAnimTrack {
 public:
  SSequenceAnimationTrack() = default;
  SSequenceAnimationTrack(const std::string& name, SSequenceAnimation* sequence, unsigned short index);
  ~SSequenceAnimationTrack() override;

  unsigned int GetNumKeyFrames() override { return static_cast<unsigned int>(keys.size()); }
  float GetKeyPositionTime(unsigned int index) override;
  void RemoveKey(unsigned int index) override;
  void RemoveAllKeyFrames() override;
  void Update(float time) override;

  // Null for an animation of another scene than the sequence's, and for the sequence itself or a
  // sequence that plays it.
  SSequenceAnimationKey* AddKey(SAnim* anim, float length, float transition, float decal);
  void UpdateTrackTime();
  void SetKey(unsigned int index, float length, float transition, float decal);
  SSequenceAnimationKey* GetKeyFromIndex(unsigned int index) const;
  bool MoveKeyFromIndex(unsigned int from, unsigned int to);
  void RemoveKey(SSequenceAnimationKey* key, bool release);
  void RemoveKeysBatch(const std::vector<SSequenceAnimationKey*>& batch, bool release);
  std::vector<SSequenceAnimationKey*> GetKeysFromAnim(SAnim* anim) const;
  void RemoveKeysWithAnim(SAnim* anim, bool release);
  void EnableTrackKeys(bool enable);
  void SetLength(float value) { length = value; }
  float GetLength() const { return length; }

 private:
  SSequenceAnimation* sequence = nullptr;
  std::vector<SSequenceAnimationKey*> keys;
  float length = 0.0f;
};

class SSequenceAnimation : public SAnim {
 public:
  SSequenceAnimation(SScene* scene, const std::string& name, const unsigned short& index);
  ~SSequenceAnimation() override;

  // The tracks of an enabled sequence are given `time` itself, whatever the clock kept of it.
  void SetTimePosition(float time) override;
  // Its own switch: the clock's state stays as it is, and disabling lets go of every driven key.
  void SetEnable(bool enable) override;
  bool GetEnable() override { return enabled; }
  void _UpdateImpl(Ogre::FrameEvent event) override;
  SAnimTrack* CreateAnimationTrackImpl(const std::string& name) override;
  Ogre::AnimationState* _GetOgreAnimationState() override { return state; }

  float GetLastPos() const { return lastPos; }
  void UpdateAnimationLength();

 private:
  void updateTracks(float time);

  // The sequence's time, length, weight and loop; no OGRE animation is behind it.
  Ogre::AnimationStateSet states;
  Ogre::AnimationState* state;
  float lastPos = 0.0f;
  bool enabled = false;
};

}  // namespace KQ7
