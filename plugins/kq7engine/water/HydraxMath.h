// Plane geometry of the water code: where two segments cross. Used by the water mesh's grid tests.
#pragma once

#include <OgreVector.h>

namespace Hydrax {
namespace Math {

// The crossing point of segments a-b and c-d, end points included; the zero vector when they do
// not cross or are parallel.
Ogre::Vector2 intersectionOfTwoLines(const Ogre::Vector2& a, const Ogre::Vector2& b, const Ogre::Vector2& c,
                                     const Ogre::Vector2& d);

}  // namespace Math
}  // namespace Hydrax
