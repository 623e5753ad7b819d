// The base of every animation of a scene (KQ7::SAnim), its frame listener
// (KQ7::SAnimationFrameListener) and the base of its tracks (KQ7::SAnimTrack). Nodes and scenes
// own animations; the scene's frame step advances the enabled ones.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>
#include <vector>

#include "KQ7DataZelm.h"

namespace KQ7 {

// Keeps what the animation kinds have in common: playback settings, a plain pointer to an OGRE
// animation and a list of tracks. A derived kind hands over its OGRE animation through
// SetOgreAnimation, answers for the state through _GetOgreAnimationState and makes tracks through
// CreateAnimationTrackImpl. Tracks are built alike, with derived constructors storing the OGRE
// track and virtual key methods that each kind overrides as far as its keys can be edited. A
// sequence can also drive an animation; the counter then says that it is held, and the initial
// loop and weight are what it gets back once the last key lets go.
class SScene;
class SNode;
class SAnim;
class SAnimTrack;

// Carries a back pointer and does no work of its own. Returning true from frameStarted matters,
// because OGRE's render loop stops when a listener returns false.
class SAnimationFrameListener : public Ogre::FrameListener {
 public:
  explicit SAnimationFrameListener(SAnim* animation) : animation(animation) {}
  ~SAnimationFrameListener() override = default;
  bool frameStarted(const Ogre::FrameEvent&) override { return true; }
  SAnim* GetAnimation() const { return animation; }

 private:
  SAnim* animation;
};

class SAnim : public SData {
 public:
  // ANIM_SEQUENCE is more than a label: the search for sequences that contain themselves looks
  // into the tracks of this type alone.
  enum AnimType {
    ANIM_NONE = 0,
    ANIM_NODE = 1,
    ANIM_SKELETON = 2,
    ANIM_VERTEX = 3,
    ANIM_POSE = 5,
    ANIM_SEQUENCE = 6,
  };
  using AnimInterpolationMode = Ogre::Animation::InterpolationMode;
  using AnimRotationInterpolationMode = Ogre::Animation::RotationInterpolationMode;

  SAnim();
  SAnim(SScene* scene, const std::string& name, SNode* parent, unsigned short index, AnimType type);
  // Pure to keep the class abstract, yet it still needs a definition, because the destructor of
  // each derived kind calls it.
  virtual ~SAnim() = 0;

  virtual void SetTimePosition(float time);
  virtual void SetWeight(float weight);
  virtual float GetWeight();
  virtual void SetEnable(bool enable);
  virtual bool GetEnable();
  virtual void _UpdateImpl(Ogre::FrameEvent event);
  virtual SAnimTrack* CreateAnimationTrackImpl(const std::string& name);
  // May be null, for instance when a model's entity has no state of the animation's name, so
  // callers must test the result.
  virtual Ogre::AnimationState* _GetOgreAnimationState() = 0;

  // The frame step; a step that brings an animation that does not loop to its end posts the
  // animation-ended event, once until its time leaves the end again.
  void Update(Ogre::FrameEvent event);
  void AddTime(float seconds);
  void Apply(float time);
  float GetTimePosition();
  void SetLength(float length);
  float GetLength();
  void SetLoop(bool loop);
  bool GetLoop();
  bool HasEnded();
  void SetInitialWeight(float weight);
  float GetInitialWeight() const { return initialWeight; }
  void SetInitialLoop(bool loop);
  bool GetInitialLoop() const { return initialLoop; }
  void SetInterpolationMode(AnimInterpolationMode mode);
  AnimInterpolationMode GetInterpolationMode() const;
  void SetRotationInterpolationMode(AnimRotationInterpolationMode mode);
  AnimRotationInterpolationMode GetRotationInterpolationMode() const;
  void SetOptimise(bool discardIdentityNodeTracks);
  void SetSpeed(float value) { speed = value; }
  float GetSpeed() const { return speed; }
  void SetPaused(bool value) { paused = value; }
  bool GetPaused() const { return paused; }
  // In a sequence's frame step, true lets the clock follow the whole frame time and false caps it.
  bool SkipFrame() const { return skipFrame; }
  void SetSkipFrame(bool value) { skipFrame = value; }
  // A count and not a flag, since keys on several tracks can hold the same animation at once; it
  // is free again at 0.
  bool IsSequenceUpdated() const { return sequenceCounter != 0; }
  void SetSequenceUpdated(bool driven);
  unsigned short GetSequenceCounter() const { return sequenceCounter; }
  SScene* GetParentScene() const { return scene; }
  SNode* GetParentNode() const { return parentNode; }
  Ogre::Animation* GetOgreAnimationPointer() const { return ogreAnimation; }
  AnimType GetType() const { return type; }
  unsigned short GetIndex() const { return index; }
  int GetZelmIndex() const { return zelmIndex; }
  void SetZelmIndex(int value) { zelmIndex = value; }

  // The size is narrowed to 16 bits, so the result is right up to 65535 tracks.
  unsigned short GetNumAnimationsTracks() const { return static_cast<unsigned short>(tracks.size()); }
  SAnimTrack* GetAnimationTrack(unsigned short index) const;
  // Returns a copy, which lets destructors delete tracks while they loop over the result.
  std::vector<SAnimTrack*> GetAnimationsTracks() const { return tracks; }
  // The pointer is stored as given; it must not be null, because loops over the tracks call
  // through it.
  void AddAnimationTrack(SAnimTrack* track) { tracks.push_back(track); }
  void RemoveAnimationTrack(SAnimTrack* track);
  void DeleteAnimationTrack(SAnimTrack* track);
  SAnimTrack* CreateAnimationTrack(const std::string& name);

 protected:
  // Null is a valid argument: a model animation whose index is out of range passes it and ends up
  // without tracks.
  void SetOgreAnimation(Ogre::Animation* animation) { ogreAnimation = animation; }

 private:
  Ogre::Animation* ogreAnimation = nullptr;
  std::vector<SAnimTrack*> tracks;
  SScene* scene = nullptr;
  SAnimationFrameListener* frameListener = nullptr;
  AnimType type = ANIM_NONE;
  float speed = 1.0f;
  // A factor in the weight a sequence sets: sequence weight 0.5, initial weight 0.8 and a finished
  // fade give 0.4. While it is 0, a driving sequence gives the animation no weight.
  float initialWeight = 0.0f;
  bool initialLoop = false;
  bool paused = true;
  bool skipFrame = true;
  bool endPosted = false;
  SNode* parentNode = nullptr;
  unsigned short index = 0;
  unsigned short sequenceCounter = 0;
  int zelmIndex = -1;
};

class SAnimTrack : public SData {
 public:
  enum AnimTrackType { TRACK_NODE = 0, TRACK_VERTEX = 1, TRACK_NUMERIC = 2, TRACK_POSE = 3, TRACK_SEQUENCE = 4 };

  SAnimTrack() = default;
  SAnimTrack(const std::string& name, SAnim* parent, AnimTrackType type) : SData(name), parent(parent), type(type) {}
  virtual ~SAnimTrack();

  virtual unsigned int GetNumKeyFrames();
  virtual void CreateKey(float time, Ogre::Vector3 position, Ogre::Quaternion orientation, Ogre::Vector3 scale);
  virtual void SetKeyTransform(unsigned int index, Ogre::Vector3 position, Ogre::Quaternion orientation,
                               Ogre::Vector3 scale);
  virtual void GetKeyTransform(unsigned int index, Ogre::Vector3& position, Ogre::Quaternion& orientation,
                               Ogre::Vector3& scale);
  virtual float GetKeyPositionTime(unsigned int index);
  virtual void RemoveKey(unsigned int index);
  // Empty by default, so tracks over a skeleton's or mesh's keys leave the model's data as it is.
  virtual void RemoveAllKeyFrames() {}
  virtual void Update(float) {}

  void SetOptimise();
  // Stays null for sequence tracks, whose keys are not OGRE key frames.
  Ogre::AnimationTrack* GetOgreAnimationTrackPointer() const { return ogreTrack; }
  AnimTrackType GetType() const { return type; }
  SAnim* GetParentAnimation() const { return parent; }
  int GetZelmIndex() const { return zelmIndex; }
  void SetZelmIndex(int value) { zelmIndex = value; }
  // A copy of the OGRE track in `target` under `handle`; null for kinds that cannot be copied.
  Ogre::AnimationTrack* _Clone(Ogre::Animation* target, unsigned short handle);

 protected:
  void SetOgreAnimationTrack(Ogre::AnimationTrack* track) { ogreTrack = track; }

 private:
  Ogre::AnimationTrack* ogreTrack = nullptr;
  SAnim* parent = nullptr;
  AnimTrackType type = TRACK_NODE;
  int zelmIndex = -1;
};

}  // namespace KQ7
