// The Real noise: an owned Perlin noise plus explicit sine waves and pressure rings, summed. Made
// by the water component as its "Real" noise and driven through the noise base.
#pragma once

#include <OgreConfigFile.h>
#include <OgreVector.h>

#include <string>
#include <vector>

#include "Noise.h"
#include "Perlin.h"
#include "PressurePoint.h"
#include "Wave.h"

namespace Hydrax {
namespace Noise {

class Real : public Noise {
 public:
  Real();
  ~Real() override;
  // The noise owns its Perlin noise: a copy would delete it twice.
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;

  void create() override;
  void remove() override;
  // The Real noise has no GPU normal map: always false, nothing made.
  bool createGPUNormalMapResources(GPUNormalMapManager* manager) override;
  void update(const float& timeSinceLastFrame) override;
  void saveCfg(std::string& data) override;
  bool loadCfg(Ogre::ConfigFile& cfgFile) override;
  float getValue(const float& x, const float& y) override;

  // Each answers the list's new size; refused arguments leave the list as it was.
  int addWave(const Ogre::Vector2& direction, const float& amplitude, const float& period, const float& phase);
  int addPressurePoint(const Ogre::Vector2& origin, const float& pressure, const float& lifeTime,
                       const float& waveLength);
  // A copy of the wave; an index outside the list raises std::out_of_range.
  Wave getWave(const int& index) const;
  bool eraseWave(const int& index);
  bool modifyWave(const int& index, const Ogre::Vector2& direction, const float& amplitude, const float& period,
                  const float& phase);

  // The inner Perlin noise, owned by this noise, whose options are this noise's options.
  Perlin* getPerlinNoise() const { return mPerlinNoise; }
  size_t getWaveCount() const { return mWaves.size(); }
  size_t getPressurePointCount() const { return mPressurePoints.size(); }

 private:
  Perlin* mPerlinNoise;
  std::vector<Wave> mWaves;
  std::vector<PressurePoint> mPressurePoints;
};

}  // namespace Noise
}  // namespace Hydrax
