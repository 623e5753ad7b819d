// The sequence's time and its track's timeline: keys placed by their length, transition and
// decal times, and the animations they drive acquired, faded and released as the time moves
// (see KQ7SequenceAnimation.h).
#include "KQ7SequenceAnimation.h"

#include <algorithm>

#include "KQ7Scene.h"

namespace KQ7 {

namespace {

// Plays other animations along a timeline. A sequence keeps a clock in an OGRE state of its own
// and passes each new time to its tracks, which compare it with the last position to find the keys
// passed over, undone or now current. A key takes hold of its animation when it becomes current
// and lets go when time leaves it or the track is disabled or cleared. Key positions are derived
// from the order and times of the keys, so an edit recomputes them and then the sequence's length.
// Sequences can be keyed in sequences, which is why weight is set before time and loops are
// refused.
float keyEnd(const SSequenceAnimationKey* key) { return key->GetPosition() + key->GetLength(); }

// Raises the animation's hold count, so a key must not acquire twice without a release; Update
// checks IsUsed first.
void acquire(SSequenceAnimationKey* key) {
  key->GetAnim()->SetSequenceUpdated(true);
  key->SetUsed(true);
}

// Lets the key's animation go; the last key to let go gives it back its own loop and weight
// (and, with `rewind`, its start).
void release(SSequenceAnimationKey* key, bool rewind) {
  SAnim* anim = key->GetAnim();
  anim->SetSequenceUpdated(false);
  key->SetUsed(false);
  // Another key still drives the animation, and disabling it here would stop it under that key.
  if (anim->IsSequenceUpdated()) return;
  // Disabling comes first: a nested sequence then releases its own keys, and the rewind below just
  // moves its position without running its tracks.
  anim->SetEnable(false);
  anim->SetLoop(anim->GetInitialLoop());
  if (rewind) anim->SetTimePosition(0);
  anim->SetWeight(anim->GetInitialWeight());
}

// Whether playing `anim` plays `target`: itself, or a sequence keying it on any of its tracks.
bool plays(SAnim* anim, const SAnim* target) {
  // The recursion ends because AddKey refuses a key that would close a circle. If A keys B and B
  // keys C, then plays(A, C) is true and C cannot key A.
  if (anim == target) return true;
  if (anim->GetType() != SAnim::ANIM_SEQUENCE) return false;
  for (SAnimTrack* track : anim->GetAnimationsTracks()) {
    auto* sequenceTrack = dynamic_cast<SSequenceAnimationTrack*>(track);
    if (!sequenceTrack) continue;
    for (unsigned int i = 0; i < sequenceTrack->GetNumKeyFrames(); i++) {
      if (plays(sequenceTrack->GetKeyFromIndex(i)->GetAnim(), target)) return true;
    }
  }
  return false;
}

}  // namespace

SSequenceAnimationTrack::SSequenceAnimationTrack(const std::string& name, SSequenceAnimation* sequence,
                                                 unsigned short)
    : SAnimTrack(name, sequence, TRACK_SEQUENCE), sequence(sequence) {}

SSequenceAnimationTrack::~SSequenceAnimationTrack() {
  // Releasing has to happen while the keys exist; the batch removal then has nothing left to
  // release. It also updates the sequence's length, so the sequence must outlive its tracks.
  EnableTrackKeys(false);
  RemoveKeysBatch(keys, false);
}

float SSequenceAnimationTrack::GetKeyPositionTime(unsigned int index) {
  return index < keys.size() ? keys[index]->GetPosition() : 0.0f;
}

void SSequenceAnimationTrack::RemoveKey(unsigned int index) {
  if (index < keys.size()) RemoveKey(keys[index], true);
}

void SSequenceAnimationTrack::RemoveAllKeyFrames() {
  EnableTrackKeys(false);
  RemoveKeysBatch(keys, true);
}

SSequenceAnimationKey* SSequenceAnimationTrack::AddKey(SAnim* anim, float keyLength, float transition, float decal) {
  // Null tells the caller that no key was added: no animation, no sequence, or an animation of
  // another scene.
  if (!anim || !sequence || anim->GetParentScene() != sequence->GetParentScene()) return nullptr;
  // A sequence that would play itself would set its own time from within its tracks without end.
  if (plays(anim, sequence)) return nullptr;
  // The transition pulls the key back over the one before and the decal time pushes it on. On a
  // track of length 4, a key of length 3 with transition 1 and decal 0.5 starts at 3.5, and the
  // track grows to 6.5.
  auto* key = new SSequenceAnimationKey(anim, (length - transition) + decal, keyLength, transition, decal);
  length = ((keyLength + length) - transition) + decal;
  keys.push_back(key);
  sequence->UpdateAnimationLength();
  return key;
}

// Lays out the keys again from 0 with the same sums as AddKey, so it has to run after any change
// to the order or times. A first key with transition 1 starts at -1, which puts time 0 at the end
// of its fade.
void SSequenceAnimationTrack::UpdateTrackTime() {
  float sum = 0.0f;
  for (SSequenceAnimationKey* key : keys) {
    key->SetPosition((sum - key->GetTransitionTime()) + key->GetDecalTime());
    sum = ((key->GetLength() + sum) - key->GetTransitionTime()) + key->GetDecalTime();
  }
  length = sum;
  if (sequence) sequence->UpdateAnimationLength();
}

void SSequenceAnimationTrack::SetKey(unsigned int index, float keyLength, float transition, float decal) {
  if (index >= keys.size()) return;
  keys[index]->SetLength(keyLength);
  keys[index]->SetTransitionTime(transition);
  keys[index]->SetDecalTime(decal);
  UpdateTrackTime();
}

SSequenceAnimationKey* SSequenceAnimationTrack::GetKeyFromIndex(unsigned int index) const {
  return index < keys.size() ? keys[index] : nullptr;
}

bool SSequenceAnimationTrack::MoveKeyFromIndex(unsigned int from, unsigned int to) {
  if (from >= keys.size() || to >= keys.size() || from == to) return false;
  // Exchanges two keys and does not shift those between: moving 0 to 2 in A B C D gives C B A D.
  std::swap(keys[from], keys[to]);
  UpdateTrackTime();
  return true;
}

void SSequenceAnimationTrack::RemoveKey(SSequenceAnimationKey* key, bool releaseKey) {
  // Must come before the delete, since it reads the key. A caller passing false has to have
  // released a used key itself, or the animation's count stays raised.
  if (releaseKey && key->IsUsed()) release(key, true);
  auto it = std::find(keys.begin(), keys.end(), key);
  if (it != keys.end()) {
    keys.erase(it);
    delete key;
  }
  UpdateTrackTime();
}

void SSequenceAnimationTrack::RemoveKeysBatch(const std::vector<SSequenceAnimationKey*>& batch, bool releaseKeys) {
  if (batch.empty()) return;
  // The batch may be the key list itself.
  const std::vector<SSequenceAnimationKey*> listed = batch;
  if (releaseKeys) {
    for (SSequenceAnimationKey* key : listed) {
      if (key->IsUsed()) release(key, true);
    }
  }
  std::vector<SSequenceAnimationKey*> kept;
  for (SSequenceAnimationKey* key : keys) {
    if (std::find(listed.begin(), listed.end(), key) != listed.end()) {
      delete key;
    } else {
      kept.push_back(key);
    }
  }
  // The kept keys are still in their old order, on which the new positions depend.
  keys.swap(kept);
  UpdateTrackTime();
}

std::vector<SSequenceAnimationKey*> SSequenceAnimationTrack::GetKeysFromAnim(SAnim* anim) const {
  std::vector<SSequenceAnimationKey*> found;
  for (SSequenceAnimationKey* key : keys) {
    if (key->GetAnim() == anim) found.push_back(key);
  }
  return found;
}

void SSequenceAnimationTrack::RemoveKeysWithAnim(SAnim* anim, bool releaseKeys) {
  const std::vector<SSequenceAnimationKey*> found = GetKeysFromAnim(anim);
  if (!found.empty()) RemoveKeysBatch(found, releaseKeys);
}

void SSequenceAnimationTrack::EnableTrackKeys(bool enable) {
  // Enabling needs no work here, as Update acquires a key once the time reaches it.
  if (enable) return;
  for (SSequenceAnimationKey* key : keys) {
    if (key->IsUsed()) release(key, true);
  }
}

// Runs in up to three steps: finish the keys passed going forward, reset those left going
// backward, then play the key at t. With equal times just the last step runs, which still passes
// on a changed weight.
void SSequenceAnimationTrack::Update(float t) {
  const float lastPos = sequence->GetLastPos();
  const float weight = sequence->GetWeight();
  const size_t count = keys.size();
  if (t > lastPos) {
    size_t i = 0;
    while (i < count && keyEnd(keys[i]) <= lastPos) i++;
    // Keys whose end lies between the two times are brought to that end, however long the step.
    // With ends at 4 and 6.5, a move from 3 to 5 finishes the first key, and the second becomes
    // current.
    for (; i < count && t > keyEnd(keys[i]); i++) {
      SSequenceAnimationKey* key = keys[i];
      SAnim* anim = key->GetAnim();
      anim->SetEnable(true);
      // The step may have jumped over the rest of the crossfade, so the outgoing animation is put
      // at the weight the fade ends on.
      if (i + 1 < count && keys[i + 1]->GetTransitionTime() != 0) anim->SetWeight(0);
      // With looping on, OGRE would wrap an animation of length 2 at time 2 back to 0 and show its
      // start in place of its end.
      if (key->GetLength() >= anim->GetLength()) anim->SetLoop(false);
      anim->Apply(key->GetLength());
      if (key->IsUsed() && anim->IsSequenceUpdated()) release(key, false);
    }
  }
  if (t < lastPos) {
    size_t start = 0;
    for (size_t i = 0; i < count; i++) {
      if (keys[i]->GetPosition() <= t) start = i;
    }
    // Keys that start after t go back to their own start. The key at t is released as well if it
    // was used, and is acquired again below if t still lies within it.
    for (size_t i = start; i < count; i++) {
      SSequenceAnimationKey* key = keys[i];
      if (key->GetPosition() > t) {
        key->GetAnim()->SetEnable(true);
        key->GetAnim()->Apply(0);
      }
      if (key->IsUsed() && key->GetAnim()->IsSequenceUpdated()) release(key, false);
    }
  }
  size_t current = count;
  for (size_t i = 0; i < count; i++) {
    // The last match wins, so where two keys overlap the later one is current and the earlier one
    // is faded out.
    if (keys[i]->GetPosition() <= t) current = i;
  }
  // Before the first key, or in a gap after a key's end, there is nothing to play.
  if (current == count || t > keyEnd(keys[current])) return;
  SSequenceAnimationKey* key = keys[current];
  SAnim* anim = key->GetAnim();
  if (!key->IsUsed()) acquire(key);
  anim->SetEnable(true);
  // A key may be longer than its animation, which then repeats: 4.5 into a key on an animation of
  // length 2 shows time 0.5.
  anim->SetLoop(true);
  const float local = t - key->GetPosition();
  const float transition = key->GetTransitionTime();
  // The test for 0 also keeps the division below from dividing by zero.
  const bool fading = transition != 0 && local < transition;
  const float fade = fading ? local / transition : 1.0f;
  if (fading && current > 0) {
    SSequenceAnimationKey* previous = keys[current - 1];
    if (previous->GetPosition() <= t && t < keyEnd(previous)) {
      SAnim* outgoing = previous->GetAnim();
      // With transition 2 and 0.5 into the key, fade is 0.25; at sequence weight 0.8 and initial
      // weights of 1 the outgoing animation gets 0.6 and the incoming one 0.2.
      outgoing->SetWeight(outgoing->GetInitialWeight() * weight * (1 - fade));
      // Setting the same time again looks idle, but it makes an enabled nested sequence run its
      // tracks, which hand the new weight to the animations they drive.
      outgoing->SetTimePosition(outgoing->GetTimePosition());
    }
  }
  // Weight goes before time, because a nested sequence reads its weight while its time is being
  // set.
  anim->SetWeight(weight * anim->GetInitialWeight() * fade);
  anim->SetTimePosition(local);
}

// The state belongs to the sequence's own set and starts with length 0; UpdateAnimationLength sets
// the length as keys are added.
SSequenceAnimation::SSequenceAnimation(SScene* scene, const std::string& name, const unsigned short& index)
    : SAnim(scene, name, nullptr, index, ANIM_SEQUENCE), state(states.createAnimationState(name, 0, 0)) {}

SSequenceAnimation::~SSequenceAnimation() {
  // The tracks release what they drive while the sequence's state still answers.
  for (SAnimTrack* track : GetAnimationsTracks()) DeleteAnimationTrack(track);
}

// The tracks compare `time` with the last position, which therefore moves only after them.
void SSequenceAnimation::updateTracks(float time) {
  for (SAnimTrack* track : GetAnimationsTracks()) track->Update(time);
  lastPos = time;
}

void SSequenceAnimation::SetTimePosition(float time) {
  state->setTimePosition(time);
  if (GetEnable()) {
    updateTracks(time);
  } else {
    // While disabled, a jump from 0 to 10 moves the position without playing the keys between, and
    // they are not caught up on when the sequence is enabled.
    lastPos = time;
  }
}

void SSequenceAnimation::SetEnable(bool enable) {
  enabled = enable;
  SetPaused(!enable);
  if (SScene* scene = GetParentScene()) scene->EnableAnimation(this, enable);
  for (SAnimTrack* track : GetAnimationsTracks()) {
    // Disabling lets go of the driven animations at once.
    if (auto* sequenceTrack = dynamic_cast<SSequenceAnimationTrack*>(track)) sequenceTrack->EnableTrackKeys(enable);
  }
}

// Without the skip-frame flag a long frame moves the clock by one frame's worth at most.
void SSequenceAnimation::_UpdateImpl(Ogre::FrameEvent event) {
  const float dt = event.timeSinceLastFrame;
  // The cap applies before the speed: a frame of 0.1 at speed 2 adds 0.2 with the flag and 0.032
  // without.
  AddTime((SkipFrame() ? dt : std::min(dt, 0.016f)) * GetSpeed());
  // The time is read back from the state because the state may have wrapped or clamped it; a
  // wrapped time lies below the last position and takes the tracks' backward path.
  updateTracks(state->getTimePosition());
}

SAnimTrack* SSequenceAnimation::CreateAnimationTrackImpl(const std::string& name) {
  return new SSequenceAnimationTrack(name, this, GetNumAnimationsTracks());
}

// The longest track decides; with no sequence track the length is 0.
void SSequenceAnimation::UpdateAnimationLength() {
  float longest = 0.0f;
  for (SAnimTrack* track : GetAnimationsTracks()) {
    if (auto* sequenceTrack = dynamic_cast<SSequenceAnimationTrack*>(track)) {
      longest = std::max(longest, sequenceTrack->GetLength());
    }
  }
  SetLength(longest);
}

}  // namespace KQ7
