// A pressure ring: amplitude pressure / density / gravity, radius growing at 5 sqrt(L), fading
// from 0.99 at birth to 0 at its life time, and to 0 at its own radius.
#include "PressurePoint.h"

#include <cmath>

namespace Hydrax {
namespace Noise {

namespace {
constexpr float kTwoPi = 6.2831855f;
// ln 0.01: the decay factor falls from 0.99 to 0 over the life time.
constexpr float kLogHundredth = -4.6051702f;
}  // namespace

PressurePoint::PressurePoint(const Ogre::Vector2& origin, const float& pressure, const float& lifeTime,
                             const float& waveLength)
    : mTime(0), mOrigin(origin), mPressure(pressure), mLifeTime(lifeTime), mWaveLength(waveLength),
      mAmplitude(pressure / 1025.0f / 9.81f), mWaveNumber(kTwoPi / waveLength), mSpeed(5 * std::sqrt(waveLength)),
      mAngularFrequency(0), mDecay(0) {
  mAngularFrequency = mSpeed * mWaveNumber;
}

bool PressurePoint::update(const float& timeSinceLastFrame) {
  mTime += timeSinceLastFrame;
  if (mTime >= mLifeTime) {
    mDecay = 0;
    return false;
  }
  mDecay = std::exp(static_cast<float>(mTime) * (kLogHundredth / mLifeTime)) - 0.01f;
  return true;
}

float PressurePoint::getValue(const float& x, const float& y) const {
  const float t = static_cast<float>(mTime);
  const float radius = mSpeed * t;
  const float dx = x - mOrigin.x;
  if (std::fabs(dx) > radius) return 0;
  const float dy = y - mOrigin.y;
  if (std::fabs(dy) > radius) return 0;
  if (mTime >= mLifeTime) return 0;
  // The ring ends at its radius, where (1 - q) has brought it to zero: no step at the edge.
  const float squared = dx * dx + dy * dy;
  const float radiusSquared = radius * radius;
  if (squared >= radiusSquared) return 0;
  const float q = squared / radiusSquared;
  return (1 - q) * mDecay * mAmplitude * std::sin(t * mAngularFrequency - q * radius * mWaveNumber);
}

}  // namespace Noise
}  // namespace Hydrax
