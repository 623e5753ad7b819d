// The ocean-spectrum height noise: a random initial spectrum shaped by the Phillips spectrum of a
// wind, advanced in time by the deep-water dispersion and turned into a tiling height grid by a
// two-dimensional inverse FFT, whose heights also feed the GPU normal map. Made by the water
// component and the tests; sampled by a module.
#pragma once

#include <OgreConfigFile.h>
#include <OgreVector.h>

#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Noise.h"
#include "NormalMapResources.h"

namespace Hydrax {
namespace Noise {

class FFT : public Noise {
 public:
  struct Options {
    int Resolution;
    float PhysicalResolution;
    float Scale;
    Ogre::Vector2 WindDirection;
    float AnimationSpeed;
    float KwPower;
    float Amplitude;
    float GPU_Strength;
    Ogre::Vector3 GPU_LODParameters;

    Options()
        : Resolution(128), PhysicalResolution(32), Scale(0.25f), WindDirection(4, 5), AnimationSpeed(1), KwPower(6),
          Amplitude(1), GPU_Strength(2), GPU_LODParameters(0.5f, 50, 150000) {}
    Options(const int& resolution, const float& physicalResolution, const float& scale,
            const Ogre::Vector2& windDirection, const float& animationSpeed, const float& kwPower,
            const float& amplitude)
        : Resolution(resolution), PhysicalResolution(physicalResolution), Scale(scale), WindDirection(windDirection),
          AnimationSpeed(animationSpeed), KwPower(kwPower), Amplitude(amplitude), GPU_Strength(2),
          GPU_LODParameters(0.5f, 50, 150000) {}
    Options(const int& resolution, const float& physicalResolution, const float& scale,
            const Ogre::Vector2& windDirection, const float& animationSpeed, const float& kwPower,
            const float& amplitude, const float& gpuStrength, const Ogre::Vector3& gpuLODParameters)
        : Resolution(resolution), PhysicalResolution(physicalResolution), Scale(scale), WindDirection(windDirection),
          AnimationSpeed(animationSpeed), KwPower(kwPower), Amplitude(amplitude), GPU_Strength(gpuStrength),
          GPU_LODParameters(gpuLODParameters) {}
  };

  // The working sides the grids may take.
  static constexpr int kMinResolution = 2;
  static constexpr int kMaxResolution = 1024;

  FFT();
  explicit FFT(const Options& options);
  ~FFT() override;

  void create() override;
  void remove() override;
  bool createGPUNormalMapResources(GPUNormalMapManager* manager) override;
  void update(const float& timeSinceLastFrame) override;
  void saveCfg(std::string& data) override;
  bool loadCfg(Ogre::ConfigFile& cfgFile) override;
  float getValue(const float& x, const float& y) override;

  void setOptions(const Options& options);
  const Options& getOptions() const { return mOptions; }

  // Restarts the draws of the initial spectrum: a seed reproduces the waves exactly.
  void setSeed(uint32_t seed) { mRandom.seed(seed); }

  // The smallest power of two not below a requested side, within the working bounds.
  static int _getWorkingResolution(const int& requested);

  // The grids and the spectrum, read by tests that check the arithmetic against their own.
  int _getResolution() const { return mResolution; }
  const std::vector<float>& _getHeights() const { return mHeights; }
  const std::vector<std::complex<float>>& _getInitialSpectrum() const { return mInitialWaves; }
  const std::vector<std::complex<float>>& _getCurrentSpectrum() const { return mCurrentWaves; }
  const std::vector<float>& _getAngularFrequencies() const { return mAngularFrequencies; }
  float _getPeak() const { return mMaximalValue; }
  float _getTime() const { return mTime; }

 protected:
  float _getGaussianRandomFloat() const;
  float _getPhillipsSpectrum(const Ogre::Vector2& waveVector, const Ogre::Vector2& wind, const float& kwPower) const;
  void _initNoise();
  void _calculeNoise(const float& delta);
  void _executeInverseFFT();
  void _normalizeFFTData(const float& scale);
  // Copies the normalised heights into the height texture, as 16-bit values.
  void _updateGPUNormalMapResources();

 private:
  // One line of N values transformed in place (bit reversal, then the butterflies).
  void _transformLine(float* x, float* y) const;
  NormalMapResources::Constants _normalMapConstants() const;

  int mResolution;
  std::vector<float> mHeights;
  std::vector<float> mImaginary;
  float mMaximalValue;
  std::vector<std::complex<float>> mInitialWaves;
  std::vector<std::complex<float>> mCurrentWaves;
  std::vector<float> mAngularFrequencies;
  float mTime;
  GPUNormalMapManager* mGPUNormalMapManager;
  Options mOptions;
  // The draws change the generator, which the constant Gaussian step shares.
  mutable std::minstd_rand mRandom;
  // Blocks of columns gathered into rows for the column pass.
  std::vector<float> mScratch;
  NormalMapResources mNormalMapResources;
};

}  // namespace Noise
}  // namespace Hydrax
