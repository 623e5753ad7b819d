// The kinds of resource file a scene loads again while the program runs (KQ7::SResource), as
// SScene::ParseResourceScript and the resource natives number them.
#pragma once

namespace KQ7 {

struct SResource {
  // Of int width, so that a kind from a script outside the table is a value of the type too.
  enum ResourceType : int {
    RESOURCE_MESH = 0,
    RESOURCE_MATERIAL = 1,
    RESOURCE_TEXTURE = 2,
    RESOURCE_SKELETON = 3,
    RESOURCE_GPUPROGRAM = 4,
    RESOURCE_HIGHLEVELGPUPROGRAM = 5,
    RESOURCE_COMPOSITOR = 6,
    RESOURCE_PARTICLE_SYSTEM = 7,
  };
};

}  // namespace KQ7
