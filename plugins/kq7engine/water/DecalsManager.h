// The decals projected onto the water; for now the seam the water object calls: it keeps the wave
// strength and holds no decal yet. Owned by the water object.
#pragma once

#include <OgreCamera.h>

namespace Hydrax {

class Hydrax;

class DecalsManager {
 public:
  explicit DecalsManager(Hydrax* hydrax) : mHydrax(hydrax), mWaterStrength(5) {}

  void update(const Ogre::Camera*) {}
  void removeAll() {}
  void setWaterStrength(const float& strength) { mWaterStrength = strength; }
  const float& getWaterStrength() const { return mWaterStrength; }

 private:
  Hydrax* mHydrax;
  float mWaterStrength;
};

}  // namespace Hydrax
