// The segment crossing, in single precision, by the two segments' parameters.
#include "HydraxMath.h"

namespace Hydrax {
namespace Math {

Ogre::Vector2 intersectionOfTwoLines(const Ogre::Vector2& a, const Ogre::Vector2& b, const Ogre::Vector2& c,
                                     const Ogre::Vector2& d) {
  const Ogre::Vector2 e = b - a, f = d - c;
  const float den = e.x * f.y - e.y * f.x;
  if (den == 0) return Ogre::Vector2::ZERO;
  const float s = (f.x * (a.y - c.y) - f.y * (a.x - c.x)) / den;
  if (s < 0 || s > 1) return Ogre::Vector2::ZERO;
  const float t = (e.x * (a.y - c.y) - e.y * (a.x - c.x)) / den;
  if (t < 0 || t > 1) return Ogre::Vector2::ZERO;
  return Ogre::Vector2(a.x + e.x * s, a.y + e.y * s);
}

}  // namespace Math
}  // namespace Hydrax
