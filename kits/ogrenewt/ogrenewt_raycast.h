// Ray casts through the kit world: every body the segment meets, nearest first. The engine's
// physics ray natives use them.
#pragma once

#include <OgreVector.h>

#include <vector>

namespace OgreNewt {

class World;
class Body;

struct BasicRaycastInfo {
  // The hit's place along the segment, 0 at its start and 1 at its end.
  float mDistance = 1.1f;
  Body* mBody = nullptr;
  Ogre::Vector3 mNormal = Ogre::Vector3::ZERO;
  float getDistance() const { return mDistance; }
  Body* getBody() const { return mBody; }
  const Ogre::Vector3& getNormal() const { return mNormal; }
};

// Trigger volumes are not hit; a body is hit once, at its nearest point.
class BasicRaycast {
 public:
  BasicRaycast(const World* world, const Ogre::Vector3& start, const Ogre::Vector3& end, bool sorted);
  virtual ~BasicRaycast() = default;
  int getHitCount() const { return static_cast<int>(hits.size()); }
  // An empty info (no body) when there is no hit or the index is outside them.
  BasicRaycastInfo getFirstHit() const;
  BasicRaycastInfo getInfoAt(int index) const;

 private:
  std::vector<BasicRaycastInfo> hits;
};

}  // namespace OgreNewt
