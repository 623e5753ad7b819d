// One key frame of an imported animation (KQ7::ALKeyFrame): a time with a position, a rotation and
// a scale, each present or not, and the completion of the missing ones from the neighbours. The
// node-animation converter and the skeletal animations build their key frames with it.
#pragma once

#include <assimp/anim.h>

#include <vector>

namespace KQ7 {

class ALKeyFrame {
 public:
  explicit ALKeyFrame(double time);

  void setPosition(aiVectorKey key);
  void setScale(aiVectorKey key);
  void setRotation(aiQuatKey key);
  aiVectorKey getPosition() const { return mPosition; }
  aiVectorKey getScale() const { return mScale; }
  aiQuatKey getRotation() const { return mRotation; }
  double getTime() const { return mTime; }
  bool hasPosition() const { return mHasPosition; }
  bool hasScale() const { return mHasScale; }
  bool hasRotation() const { return mHasRotation; }

  // Fills every missing value from the channel's key frames `frames` (which may hold this one: only
  // kinds it lacks are looked up, and its flags are set last): linear between the last earlier
  // and the first later frame of that kind, the earlier one's value past the last, the later
  // one's at time 0, else the neutral value.
  void createInterpolation(const std::vector<ALKeyFrame>& frames);

 private:
  double mTime;
  aiVectorKey mPosition;
  bool mHasPosition = false;
  aiVectorKey mScale;
  bool mHasScale = false;
  aiQuatKey mRotation;
  bool mHasRotation = false;
};

}  // namespace KQ7
