// The finite water patch: a square grid of Complexity x Complexity vertices over MeshSize world
// units, sampled from its noise every frame, optionally smoothed, with per-vertex normals and the
// choppy sideways shift. Made by the water component for a finite water plane, driven by the
// water object.
#pragma once

#include <OgreCamera.h>
#include <OgreConfigFile.h>
#include <OgreVector.h>

#include <string>
#include <vector>

#include "MaterialManager.h"
#include "Mesh.h"
#include "Module.h"
#include "Size.h"

namespace Hydrax {

class Hydrax;

namespace Module {

class SimpleGrid : public Module {
 public:
  struct Options {
    // Vertices per side.
    int Complexity;
    // World units along x (width) and z (height).
    Size MeshSize;
    // Noise value x Strength is the height.
    float Strength;
    bool Smooth;
    // Sideways shift along the normals, vertex-normal mode only.
    bool ChoppyWaves;
    float ChoppyStrength;

    Options()
        : Complexity(256), MeshSize(100, 100), Strength(32.5f), Smooth(false), ChoppyWaves(true),
          ChoppyStrength(0.065f) {}
    Options(const int& complexity, const Size& meshSize, const float& strength, const bool& smooth,
            const bool& choppyWaves, const float& choppyStrength)
        : Complexity(complexity), MeshSize(meshSize), Strength(strength), Smooth(smooth), ChoppyWaves(choppyWaves),
          ChoppyStrength(choppyStrength) {}
  };

  // The vertices a side may have.
  static constexpr int kMinComplexity = 2;
  static constexpr int kMaxComplexity = 1024;

  SimpleGrid(Hydrax* hydrax, Noise::Noise* noise, const MaterialManager::NormalMode& normalMode);
  SimpleGrid(Hydrax* hydrax, Noise::Noise* noise, const MaterialManager::NormalMode& normalMode,
             const Options& options);
  ~SimpleGrid() override;

  void create() override;
  void remove() override;
  // The camera is not used: the patch stays where its node is.
  void update(const float& timeSinceLastFrame, const Ogre::Camera* camera) override;
  void setOptions(const Options& options);
  void saveCfg(std::string& data) override;
  bool loadCfg(Ogre::ConfigFile& cfgFile) override;
  float getHeigth(const Ogre::Vector2& position) override;

  const Options& getOptions() const { return mOptions; }
  // The arrays handed to the mesh, read by tests; empty where the normal mode has none.
  const std::vector<Mesh::POS_NORM_UV_VERTEX>& getVertices() const { return mVertices; }
  const std::vector<Mesh::POS_UV_VERTEX>& getUVVertices() const { return mUVVertices; }
  bool hasChoppyCopy() const { return !mChoppyVertices.empty(); }

 protected:
  void _calculeNormals();
  void _performChoppyWaves();

 private:
  // The options with the complexity within its bounds, with a line when it had to change.
  static Options _clamped(const Options& options);
  // x and z of every vertex for the current complexity and size.
  template <typename Vertex>
  void _layOut(std::vector<Vertex>& vertices) const;
  template <typename Vertex>
  void _smooth(std::vector<Vertex>& vertices) const;

  std::vector<Mesh::POS_NORM_UV_VERTEX> mVertices;
  std::vector<Mesh::POS_UV_VERTEX> mUVVertices;
  std::vector<Mesh::POS_NORM_UV_VERTEX> mChoppyVertices;
  Options mOptions;
  Hydrax* mHydrax;
};

}  // namespace Module
}  // namespace Hydrax
