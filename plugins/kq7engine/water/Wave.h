// One directional sine wave of the Real noise, a plain value kept in its list.
#pragma once

#include <OgreVector.h>

namespace Hydrax {
namespace Noise {

class Wave {
 public:
  Wave(const Ogre::Vector2& direction, const float& amplitude, const float& period, const float& phase);

  void update(const float& timeSinceLastFrame);
  float getValue(const float& x, const float& y) const;

  double getTime() const { return mTime; }
  const Ogre::Vector2& getDirection() const { return mDirection; }
  float getAmplitude() const { return mAmplitude; }
  float getPeriod() const { return mPeriod; }
  float getPhase() const { return mPhase; }
  float getWaveLength() const { return mWaveLength; }
  float getAngularFrequency() const { return mAngularFrequency; }
  float getWaveNumber() const { return mWaveNumber; }

 private:
  double mTime;
  Ogre::Vector2 mDirection;
  float mAmplitude;
  float mPeriod;
  float mPhase;
  float mWaveLength;
  float mAngularFrequency;
  float mWaveNumber;
};

}  // namespace Noise
}  // namespace Hydrax
