// The water material's ways of getting its normals, fixed per geometry module when it is built.
// Read by the modules and the water object.
#pragma once

namespace Hydrax {

class MaterialManager {
 public:
  enum NormalMode {
    // From a normal-map texture that the water object's texture manager fills on the processor.
    NM_TEXTURE = 0,
    // Per vertex, computed by the module and uploaded with the vertices.
    NM_VERTEX = 1,
    // From a normal map rendered on the graphics card out of the noise's height textures.
    NM_RTT = 2
  };
};

}  // namespace Hydrax
