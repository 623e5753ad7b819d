// The characters of one navigation mesh (see CrowdManager.h).
#include "CrowdManager.h"

// Owns the detour crowd made on the tile cache's mesh and steps it together with the listed
// characters, which it does not own.
CrowdManager::CrowdManager(OgreDetourTileCache* tileCache, Ogre::SceneManager* sceneManager, Ogre::Camera* camera)
    : tileCache(tileCache),
      sceneManager(sceneManager),
      camera(camera),
      detourCrowd(std::make_unique<OgreDetourCrowd>(tileCache->getRecast())) {}

CrowdManager::~CrowdManager() = default;

void CrowdManager::update(float dt) {
  // The crowd goes first, so the characters read this frame's positions and velocities.
  detourCrowd->updateTick(dt);
  for (Character* character : characters) character->update(dt);
}

void CrowdManager::initAgents() {
  populatedArea = calculatePopulatedArea();
  updateBorderTiles();
}

Ogre::AxisAlignedBox CrowdManager::calculatePopulatedArea() const {
  const InputGeom* geometry = tileCache->getInputGeom();
  // Without geometry the area is a null box, which contains nothing.
  if (!geometry) return Ogre::AxisAlignedBox();
  return Ogre::AxisAlignedBox(OgreRecast::FloatAToOgreVect3(geometry->getMeshBoundsMin()),
                              OgreRecast::FloatAToOgreVect3(geometry->getMeshBoundsMax()));
}

void CrowdManager::updateBorderTiles() {}
