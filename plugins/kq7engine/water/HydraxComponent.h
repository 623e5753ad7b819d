// The water's optional effects as one set of bits, with their prerequisites kept by the water
// object's setComponents. Read by the water object and its managers.
#pragma once

#include <cstdint>

namespace Hydrax {

enum HydraxComponent : uint32_t {
  HYDRAX_COMPONENT_SUN = 1 << 0,
  HYDRAX_COMPONENT_FOAM = 1 << 1,
  HYDRAX_COMPONENT_DEPTH = 1 << 2,
  // Needs depth.
  HYDRAX_COMPONENT_SMOOTH = 1 << 3,
  // Needs depth.
  HYDRAX_COMPONENT_CAUSTICS = 1 << 4,
  HYDRAX_COMPONENT_UNDERWATER = 1 << 5,
  // Needs underwater.
  HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS = 1 << 6,
  // Needs sun, depth and underwater.
  HYDRAX_COMPONENT_UNDERWATER_GODRAYS = 1 << 7,
  HYDRAX_COMPONENTS_NONE = 0,
  HYDRAX_COMPONENTS_ALL = 255
};

}  // namespace Hydrax
