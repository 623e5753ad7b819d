// The decals' numbering and life, and the per-target update that moves their passes between the
// water and the underwater material and drops those the camera cannot see.
#include "DecalsManager.h"

#include <OgreAxisAlignedBox.h>

#include <algorithm>

#include "DecalShaders.h"
#include "Hydrax.h"
#include "MaterialNames.h"
#include "OgreBridge.h"

namespace Hydrax {

DecalsManager::DecalsManager(Hydrax* hydrax)
    : mNextId(0), mWaterStrength(5), mLastPosition(Ogre::Vector3::ZERO), mLastOrientation(Ogre::Quaternion::IDENTITY),
      mLastUnderwater(false), mForceUpdate(false), mProgramsCreated(false), mHydrax(hydrax) {}

DecalsManager::~DecalsManager() { removeAll(); }

Decal* DecalsManager::add(const std::string& textureName) {
  Decal* decal = new Decal(mHydrax, textureName, mNextId);
  mDecals.push_back(decal);
  // The water material even under water: the next update moves the pass where it belongs.
  if (mHydrax->getMaterialManager()->isCreated()) _registerIn(decal, _targetTechnique(false));
  mNextId++;
  return decal;
}

Decal* DecalsManager::get(const int& id) const {
  auto found = std::find_if(mDecals.begin(), mDecals.end(), [&id](const Decal* d) { return d->getId() == id; });
  return found == mDecals.end() ? nullptr : *found;
}

void DecalsManager::remove(const int& id) {
  auto found = std::find_if(mDecals.begin(), mDecals.end(), [&id](const Decal* d) { return d->getId() == id; });
  if (found == mDecals.end()) return;
  delete *found;
  mDecals.erase(found);
}

void DecalsManager::removeAll() {
  for (Decal* decal : mDecals) delete decal;
  mDecals.clear();
  mNextId = 0;
  _removePrograms();
}

void DecalsManager::registerAll() {
  Ogre::Technique* technique = _targetTechnique(mHydrax->_isCurrentFrameUnderwater());
  // The underwater material is built after the water material: a decal left without pass here
  // gets one at the next update.
  if (!technique) mForceUpdate = true;
  for (Decal* decal : mDecals) {
    if (!decal->isVisible()) continue;
    decal->unregister();
    _registerIn(decal, technique);
  }
}

void DecalsManager::_unregisterAll() {
  for (Decal* decal : mDecals) decal->unregister();
}

void DecalsManager::update(const Ogre::Camera* camera) {
  const Ogre::Vector3 position = camera->getDerivedPosition();
  const Ogre::Quaternion orientation = camera->getDerivedOrientation();
  const bool underwater = mHydrax->_isCurrentFrameUnderwater();
  // The underwater test runs after this in the frame: a camera that dived and stopped still finds
  // its decals moved at the next target.
  if (position == mLastPosition && orientation == mLastOrientation && underwater == mLastUnderwater &&
      !mForceUpdate) {
    return;
  }
  mForceUpdate = false;

  const float h = mHydrax->getPosition().y;
  Ogre::Technique* technique = _targetTechnique(underwater);
  if (underwater != mLastUnderwater) {
    for (Decal* decal : mDecals) {
      if (!decal->isVisible() || !decal->getRegisteredPass()) continue;
      decal->unregister();
      _registerIn(decal, technique);
    }
  }
  for (Decal* decal : mDecals) {
    if (!decal->isVisible()) continue;
    const Ogre::Vector2& at = decal->getPosition();
    const Ogre::Vector2& size = decal->getSize();
    const Ogre::AxisAlignedBox box(at.x - size.x / 2, h - mWaterStrength, at.y - size.y / 2, at.x + size.x / 2,
                                   h + mWaterStrength, at.y + size.y / 2);
    if (!camera->isVisible(box)) {
      decal->unregister();
    } else if (!decal->getRegisteredPass()) {
      _registerIn(decal, technique);
    }
  }
  mLastPosition = position;
  mLastOrientation = orientation;
  mLastUnderwater = underwater;
}

Ogre::Technique* DecalsManager::_targetTechnique(const bool& underwater) const {
  const Ogre::MaterialPtr& material = mHydrax->getMaterialManager()->getMaterial(
      underwater ? MaterialManager::MAT_UNDERWATER : MaterialManager::MAT_WATER);
  if (!material || material->getNumTechniques() == 0) return nullptr;
  return material->getTechnique(0);
}

void DecalsManager::_registerIn(Decal* decal, Ogre::Technique* technique) {
  if (technique) decal->registerPass(technique->createPass());
}

bool DecalsManager::_createPrograms() {
  if (mProgramsCreated) return true;
  MaterialManager* materials = mHydrax->getMaterialManager();
  if (!materials->createGpuProgram(Shaders::kDecalVertexProgram, MaterialManager::GPUP_VERTEX, "main",
                                   Shaders::decalVertexProgram())) {
    return false;
  }
  if (!materials->createGpuProgram(Shaders::kDecalFragmentProgram, MaterialManager::GPUP_FRAGMENT, "main",
                                   Shaders::decalFragmentProgram())) {
    OgreBridge::RemoveGpuProgram(Shaders::kDecalVertexProgram);
    return false;
  }
  mProgramsCreated = true;
  return true;
}

void DecalsManager::_removePrograms() {
  if (!mProgramsCreated) return;
  MaterialNames::removeProgramPair(Shaders::kDecalVertexProgram, Shaders::kDecalFragmentProgram);
  mProgramsCreated = false;
}

}  // namespace Hydrax
