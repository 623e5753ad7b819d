// What the FFT and Perlin noises share in their GPU normal maps: making the height textures and
// the normal-map material with its programs for the manager, refreshing the textures and pushing
// the options into the programs' constants. Each of the two noises holds one.
#pragma once

#include <OgreTextureUnitState.h>
#include <OgreVector.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Hydrax {

class GPUNormalMapManager;

namespace Noise {

class NormalMapResources {
 public:
  // The options the programs read.
  struct Constants {
    float Scale;
    float Strength;
    Ogre::Vector3 LODParameters;
  };
  // The textures (one sampler each, on units in order) and the two programs of one noise kind.
  struct Layout {
    std::vector<std::string> Textures;
    std::vector<std::string> Samplers;
    int Side;
    Ogre::TextureAddressingMode Addressing;
    std::string VertexSource;
    std::string FragmentSource;
  };

  explicit NormalMapResources(const std::string& noiseName);

  // Makes the textures and the material and hands them to the manager, then starts the manager.
  // When the programs cannot be made, everything made here is taken out of OGRE again, the line
  // is logged, the manager is left as it was and the answer is false.
  bool create(GPUNormalMapManager* manager, const Layout& layout, const Constants& constants);
  // Writes all side x side 16-bit texels, row r starting at texels + r * rowPitch. Called once per
  // texture, so that the noise converts its values in one tight loop of its own.
  using TexelWriter = std::function<void(uint16_t* texels, size_t rowPitch)>;
  // Fills texture `index` of the manager, of side x side texels.
  void upload(GPUNormalMapManager* manager, size_t index, int side, const TexelWriter& writeTexels);
  void setConstants(GPUNormalMapManager* manager, const Constants& constants);

  // Text appended to every fragment program made from now on: tests make the programs fail with it.
  static void _setFragmentSuffix(const std::string& suffix);

 private:
  // The line for a manager that lacks what the noise gave it, logged once.
  void _incomplete();

  std::string mNoiseName;
  bool mIncompleteLogged;
};

}  // namespace Noise
}  // namespace Hydrax
