// A scene's height-map terrain (KQ7::STerrain) on OGRE's terrain component: three fixed texture
// layers, the upper two painted by height. The scene creates, lights and deletes its terrains.
#pragma once

#include "KQ7Prerequisites.h"

#include <functional>
#include <memory>
#include <string>

#include "KQ7DataZelm.h"

namespace Ogre {
class Terrain;
class TerrainGlobalOptions;
}  // namespace Ogre

namespace KQ7 {

class SScene;

class STerrain : public SData {
 public:
  // OGRE's terrain options are one per process: while a terrain exists, constructing another
  // throws OGRE's runtime-assertion exception and leaves nothing behind.
  STerrain(SScene* scene, const std::string& name);
  virtual ~STerrain();

  SScene* GetParentScene() const { return scene; }
  // Builds the terrain from the image file at `path` (or, when no such file can be read, the
  // image of that name in the terrain's group); false, with nothing logged, when the image cannot
  // be decoded, a size is one OGRE's terrain cannot take, or OGRE fails to build it.
  bool DefineHeightMap(std::string path, float worldSize, float inputScale, unsigned short minBatchSize,
                       unsigned short maxBatchSize);
  // Sets the composite map's colours and casts the light map along the light's direction (none:
  // the light map stays).
  void UpdateLight(Ogre::ColourValue ambient, Ogre::ColourValue diffuse, Ogre::Vector3 direction);

  Ogre::Terrain* GetOgreTerrain() const { return terrain.get(); }
  const Ogre::TerrainGlobalOptions* GetGlobalOptions() const { return options.get(); }
  const Ogre::ColourValue& GetCompositeMapAmbient() const;
  const Ogre::ColourValue& GetCompositeMapDiffuse() const;
  const std::string& GetResourceGroup() const { return group; }

 private:
  // False when the machine began to close before every texel was painted.
  bool paintBlendMaps();
  // Makes a change of the terrain, its derived data worked out of OGRE's work queue at once.
  void workDerivedDataHere(const std::function<void()>& change);

  SScene* scene;
  std::unique_ptr<Ogre::Terrain> terrain;
  std::unique_ptr<Ogre::TerrainGlobalOptions> options;
  std::string group;
};

}  // namespace KQ7
