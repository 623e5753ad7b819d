// The colour gradient's keys and its lookup (see KQ7ColourGradient.h).
#include "KQ7ColourGradient.h"

#include <algorithm>

namespace KQ7 {

namespace {

// Colours are kept in a map ordered by position, and a lookup clamps its position and blends the
// two colours around it linearly. GetColour deals with an empty map, an exact key and the
// stretches outside the keys in that order, so Interpolate is called from there only with two
// neighbouring keys.
Ogre::ColourValue lerp(const Ogre::ColourValue& a, const Ogre::ColourValue& b, float f) {
  return a * (1.0f - f) + b * f;
}

}  // namespace

SColourGradient::SColourGradient(const bool& useBounds)
    : useBounds(useBounds), startColour(Ogre::ColourValue::Black), endColour(Ogre::ColourValue::White) {}

SColourGradient::SColourGradient(const Ogre::ColourValue& start, const Ogre::ColourValue& end)
    : useBounds(true), startColour(start), endColour(end) {}

void SColourGradient::AddColourFrame(const float& t, const Ogre::ColourValue& colour) { keys[t] = colour; }

Ogre::ColourValue SColourGradient::Interpolate(const std::pair<const float, Ogre::ColourValue>& a,
                                               const std::pair<const float, Ogre::ColourValue>& b,
                                               const float& t) const {
  return lerp(a.second, b.second, (t - a.first) / (b.first - a.first));
}

Ogre::ColourValue SColourGradient::GetColour(const float& t) const {
  const float u = std::clamp(t, 0.0f, 1.0f);
  if (keys.empty()) return useBounds ? lerp(startColour, endColour, u) : Ogre::ColourValue::Black;
  auto exact = keys.find(u);
  if (exact != keys.end()) return exact->second;
  const auto& first = *keys.begin();
  const auto& last = *keys.rbegin();
  if (u < first.first) {
    // A u below the first key means that key lies above 0, so the division is defined: with the
    // first key at 0.2, u = 0.1 blends at 0.5.
    return useBounds ? lerp(startColour, first.second, u / first.first) : first.second;
  }
  if (u > last.first) {
    return useBounds ? lerp(last.second, endColour, (u - last.first) / (1.0f - last.first)) : last.second;
  }
  // Here u lies strictly between the first and last key, so both neighbours exist.
  auto above = keys.upper_bound(u);
  auto below = std::prev(above);
  return Interpolate(*below, *above, u);
}

}  // namespace KQ7
