// The list of one sky's cloud layers (see CloudsManager.h).
#include "CloudsManager.h"

#include <algorithm>

#include "CallLog.h"
#include "SkyX.h"

namespace SkyX {

// Owns the cloud layers of one sky and passes the time on to them in the order they were added.
// add() hands out a plain pointer that stays good until remove(), removeAll() or the sky's
// teardown destroys the layer.
CloudLayer* CloudsManager::add(const CloudLayer::Options& options) {
  CallLog::call("CloudsManager::add", options.Height, options.Scale, options.WindDirection.x,
                options.WindDirection.y, options.TimeMultiplier, options.DistanceAttenuation, options.DetailAttenuation,
                options.HeightVolume, options.VolumetricDisplacement);
  if (!skyx->isCreated()) return nullptr;
  // The serial never goes back, so a layer added after a removal gets a fresh resource name:
  // CloudLayer0, then CloudLayer1.
  layers.push_back(std::make_unique<CloudLayer>(skyx, options, "CloudLayer" + std::to_string(serial++)));
  return layers.back().get();
}

// Matches by address, so null or a pointer not in the list removes nothing. Erasing the entry
// destroys the layer.
void CloudsManager::remove(CloudLayer* layer) {
  CallLog::call("CloudsManager::remove");
  layers.erase(std::remove_if(layers.begin(), layers.end(),
                              [layer](const std::unique_ptr<CloudLayer>& held) { return held.get() == layer; }),
               layers.end());
}

void CloudsManager::removeAll() {
  CallLog::call("CloudsManager::removeAll");
  layers.clear();
}

void CloudsManager::update(const float& seconds) {
  for (const std::unique_ptr<CloudLayer>& layer : layers) layer->_update(seconds);
}

}  // namespace SkyX
