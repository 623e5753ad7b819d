// The decals projected onto the water: it makes, numbers, finds and destroys them and, before each
// render target the water draws, gives a pass only to the decals the camera can see. Owned by the
// water object.
#pragma once

#include <OgreCamera.h>
#include <OgreTechnique.h>

#include <string>
#include <vector>

#include "Decal.h"

namespace Hydrax {

class Hydrax;

class DecalsManager {
 public:
  explicit DecalsManager(Hydrax* hydrax);
  ~DecalsManager();
  DecalsManager(const DecalsManager&) = delete;
  DecalsManager& operator=(const DecalsManager&) = delete;

  Decal* add(const std::string& textureName);
  // Null, or nothing done, for an id no decal has.
  Decal* get(const int& id) const;
  void remove(const int& id);
  // Ids start again from 0 afterwards.
  void removeAll();
  // Every visible decal gets a new pass of the material the camera's side of the surface uses.
  void registerAll();
  // Nothing while the camera stands still and no decal changed its visibility.
  void update(const Ogre::Camera* camera);
  // Every decal without pass; the material manager calls it before it removes the materials the
  // passes live in.
  void _unregisterAll();
  // Makes the decal pass's program pair once; false when it does not compile.
  bool _createPrograms();
  void _setForceUpdate(const bool& force) { mForceUpdate = force; }

  void setWaterStrength(const float& strength) { mWaterStrength = strength; }
  const float& getWaterStrength() const { return mWaterStrength; }
  const std::vector<Decal*>& getDecals() const { return mDecals; }

 private:
  // Technique 0 of the underwater or the water material; null when that material is not built.
  Ogre::Technique* _targetTechnique(const bool& underwater) const;
  // A new pass of that technique for the decal; none when the technique is missing.
  void _registerIn(Decal* decal, Ogre::Technique* technique);
  void _removePrograms();

  std::vector<Decal*> mDecals;
  int mNextId;
  float mWaterStrength;
  Ogre::Vector3 mLastPosition;
  Ogre::Quaternion mLastOrientation;
  bool mLastUnderwater;
  bool mForceUpdate;
  bool mProgramsCreated;
  Hydrax* mHydrax;
};

}  // namespace Hydrax
