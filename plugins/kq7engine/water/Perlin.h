// The fixed-point Perlin noise: 256 random 16 x 16 frames blended in time per octave, four octaves
// packed into each 128 x 128 tile, and a lookup of one bilinear integer read per tile; packs 0 and 1
// also feed the GPU normal map. Made by the water component, the god rays and the Real noise.
#pragma once

#include <OgreConfigFile.h>
#include <OgreVector.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Noise.h"
#include "NormalMapResources.h"

namespace Hydrax {
namespace Noise {

class Perlin : public Noise {
 public:
  struct Options {
    int Octaves;
    float Scale;
    float Falloff;
    float Animspeed;
    float Timemulti;
    float GPU_Strength;
    Ogre::Vector3 GPU_LODParameters;

    Options()
        : Octaves(8), Scale(0.085f), Falloff(0.49f), Animspeed(1.4f), Timemulti(1.27f), GPU_Strength(2.0f),
          GPU_LODParameters(0.5f, 50, 150000) {}
    Options(const int& octaves, const float& scale, const float& falloff, const float& animspeed,
            const float& timemulti, const float& gpuStrength, const Ogre::Vector3& gpuLODParameters)
        : Octaves(octaves), Scale(scale), Falloff(falloff), Animspeed(animspeed), Timemulti(timemulti),
          GPU_Strength(gpuStrength), GPU_LODParameters(gpuLODParameters) {}
  };

  // Table sizes: frames of 16 x 16 samples, 32 octave slots, packs of 128 x 128 samples, eight of
  // them so that every octave count the options allow has room.
  static constexpr int kFrameSide = 16;
  static constexpr int kFrameSamples = kFrameSide * kFrameSide;
  static constexpr int kFrames = 256;
  static constexpr int kMaxOctaves = 32;
  static constexpr int kPackSide = 128;
  static constexpr int kPackSamples = kPackSide * kPackSide;
  static constexpr int kPacks = kMaxOctaves / 4;

  Perlin();
  explicit Perlin(const Options& options);
  ~Perlin() override;

  void create() override;
  void remove() override;
  bool createGPUNormalMapResources(GPUNormalMapManager* manager) override;
  void update(const float& timeSinceLastFrame) override;
  void saveCfg(std::string& data) override;
  bool loadCfg(Ogre::ConfigFile& cfgFile) override;
  float getValue(const float& x, const float& y) override;

  void setOptions(const Options& options);
  const Options& getOptions() const { return mOptions; }

  // Restarts the frame table's random sequence: a seed reproduces a surface exactly.
  void setSeed(uint32_t seed) { mRandom.seed(seed); }

  // The seven option lines of a Perlin section, and the options they hold (the Real noise writes
  // and reads its Perlin noise's options with them).
  static std::string _getOptionsCfgString(const Options& options);
  static Options _getOptionsFromCfg(Ogre::ConfigFile& cfgFile);

  // The frame table, read by tests that check the arithmetic against their own.
  const int32_t* _getFrameNoise() const { return mFrameNoise; }
  double _getTime() const { return mTime; }
  float _getMagnitude() const { return mMagnitude; }
  // Pack `pack` of the octave packs: 128 x 128 fixed-point values, row-major.
  const int32_t* _getPackedNoise(const int& pack) const { return &mPackedNoise[pack * kPackSamples]; }

 protected:
  void _initNoise();
  void _calculeNoise();
  int _mapSample(const int& u, const int& v, const int& level, const int& octave);
  int _readTexelLinearDual(const int32_t* pack, const int& u, const int& v) const;
  float _getHeigthDual(float x, float y) const;
  // Copies packs 0 and 1 into the two height textures, each value offset by half the 16-bit range.
  void _updateGPUNormalMapResources();

 private:
  // The options' octave count within the tables, with a line when it had to change.
  static Options _clamped(const Options& options);
  NormalMapResources::Constants _normalMapConstants() const;

  int32_t mFrameNoise[kFrames * kFrameSamples];
  int32_t mOctaveNoise[kMaxOctaves * kFrameSamples];
  int32_t mPackedNoise[kPacks * kPackSamples];
  float mMagnitude;
  double mTime;
  Options mOptions;
  GPUNormalMapManager* mGPUNormalMapManager;
  std::minstd_rand mRandom;
  NormalMapResources mNormalMapResources;
};

}  // namespace Noise
}  // namespace Hydrax
