// The god rays seen from under water; for now the seam the water object calls: nothing is made or
// drawn yet. Owned by the water object.
#pragma once

#include "HydraxComponent.h"

namespace Hydrax {

class Hydrax;

class GodRaysManager {
 public:
  explicit GodRaysManager(Hydrax* hydrax) : mHydrax(hydrax), mCreated(false) {}

  void create(const HydraxComponent&) {}
  void remove() { mCreated = false; }
  void update(const float&) {}
  bool isCreated() const { return mCreated; }

 private:
  Hydrax* mHydrax;
  bool mCreated;
};

}  // namespace Hydrax
