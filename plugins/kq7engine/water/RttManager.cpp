// The render-target manager's seam: it keeps the update switch and makes no pass yet.
#include "RttManager.h"

namespace Hydrax {

RttManager::RttManager(Hydrax* hydrax) : mHydrax(hydrax), mPlanesSceneNode(nullptr), mAutoUpdate(true) {}

void RttManager::initialize(const RttType&) {}

void RttManager::remove(const RttType& type) { mTextures[type].reset(); }

void RttManager::removeAll() {
  for (uint32_t type = RTT_REFLECTION; type <= RTT_GPU_NORMAL_MAP; type++) remove(static_cast<RttType>(type));
}

void RttManager::updateAll() {}

bool RttManager::isRttViewport(const Ogre::Viewport*) const { return false; }

}  // namespace Hydrax
