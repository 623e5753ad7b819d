// One pressure point of the Real noise: a ring spreading from its origin that dies out at the end
// of its life time; a plain value kept in the noise's list.
#pragma once

#include <OgreVector.h>

namespace Hydrax {
namespace Noise {

class PressurePoint {
 public:
  PressurePoint(const Ogre::Vector2& origin, const float& pressure, const float& lifeTime, const float& waveLength);

  // False once the point's time has reached its life time.
  bool update(const float& timeSinceLastFrame);
  float getValue(const float& x, const float& y) const;

  double getTime() const { return mTime; }
  const Ogre::Vector2& getOrigin() const { return mOrigin; }
  float getPressure() const { return mPressure; }
  float getLifeTime() const { return mLifeTime; }
  float getWaveLength() const { return mWaveLength; }
  float getAmplitude() const { return mAmplitude; }
  float getWaveNumber() const { return mWaveNumber; }
  float getSpeed() const { return mSpeed; }
  float getAngularFrequency() const { return mAngularFrequency; }
  float getDecay() const { return mDecay; }

 private:
  double mTime;
  Ogre::Vector2 mOrigin;
  float mPressure;
  float mLifeTime;
  float mWaveLength;
  float mAmplitude;
  float mWaveNumber;
  float mSpeed;
  float mAngularFrequency;
  float mDecay;
};

}  // namespace Noise
}  // namespace Hydrax
