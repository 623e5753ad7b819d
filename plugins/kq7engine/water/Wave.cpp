// A plane wave moving along its direction: A sin(t w - (d . p) k + phase), wave length 1.5625 T^2.
#include "Wave.h"

#include <cmath>

namespace Hydrax {
namespace Noise {

namespace {
constexpr float kTwoPi = 6.2831855f;
}

Wave::Wave(const Ogre::Vector2& direction, const float& amplitude, const float& period, const float& phase)
    : mTime(0), mDirection(direction), mAmplitude(amplitude), mPeriod(period), mPhase(phase),
      mWaveLength(1.5625f * period * period), mAngularFrequency(kTwoPi / period), mWaveNumber(0) {
  if (mDirection.length() > 0) mDirection.normalise();
  mWaveNumber = kTwoPi / mWaveLength;
}

void Wave::update(const float& timeSinceLastFrame) { mTime += timeSinceLastFrame; }

float Wave::getValue(const float& x, const float& y) const {
  const float t = static_cast<float>(mTime);
  const float along = mDirection.x * x + mDirection.y * y;
  return mAmplitude * std::sin(t * mAngularFrequency - along * mWaveNumber + mPhase);
}

}  // namespace Noise
}  // namespace Hydrax
