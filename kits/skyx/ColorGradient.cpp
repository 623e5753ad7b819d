// The colour gradient's frames and its blending (see ColorGradient.h).
#include "ColorGradient.h"

#include <algorithm>

namespace SkyX {

void ColorGradient::clear() {
  frames.clear();
  malformed = true;
}

void ColorGradient::addCFrame(const ColorFrame& frame) { frames.push_back(frame); }

void ColorGradient::_checkBounds() {
  bool atZero = false, atOne = false, outside = false;
  for (const ColorFrame& frame : frames) {
    atZero = atZero || frame.second == 0.0f;
    atOne = atOne || frame.second == 1.0f;
    outside = outside || frame.second < 0.0f || frame.second > 1.0f || frame.second != frame.second;
  }
  malformed = !atZero || !atOne || outside;
}

Ogre::Vector3 ColorGradient::getColor(const float& position) const {
  if (malformed || frames.empty()) return Ogre::Vector3::ZERO;
  const float p = std::min(1.0f, std::max(0.0f, position == position ? position : 0.0f));
  // The nearest frames at or below and at or above the position, whatever order they came in.
  const ColorFrame* below = nullptr;
  const ColorFrame* above = nullptr;
  for (const ColorFrame& frame : frames) {
    if (frame.second <= p && (!below || frame.second > below->second)) below = &frame;
    if (frame.second >= p && (!above || frame.second < above->second)) above = &frame;
  }
  if (!below) return above->first;
  if (!above || above->second == below->second) return below->first;
  const float t = (p - below->second) / (above->second - below->second);
  return below->first + (above->first - below->first) * t;
}

}  // namespace SkyX
