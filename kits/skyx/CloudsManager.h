// The sky kit's cloud layers (SkyX::CloudsManager): it makes, moves and removes the layers of one
// sky, in the order they were added; the engine's layered clouds call it.
#pragma once

#include <memory>
#include <vector>

#include "CloudLayer.h"

namespace SkyX {

class SkyX;

class CloudsManager {
 public:
  explicit CloudsManager(SkyX* skyx) : skyx(skyx) {}

  // A new layer drawn from the next frame; nothing while the sky is not created.
  CloudLayer* add(const CloudLayer::Options& options);
  void remove(CloudLayer* layer);
  void removeAll();
  const std::vector<std::unique_ptr<CloudLayer>>& getCloudLayers() const { return layers; }
  void update(const float& seconds);
  // The sky's own teardown: the layers go without a call of the engine's.
  void _destroyLayers() { layers.clear(); }

 private:
  SkyX* skyx;
  std::vector<std::unique_ptr<CloudLayer>> layers;
  unsigned serial = 0;
};

}  // namespace SkyX
