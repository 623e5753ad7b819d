// The round water patch: concentric circles of vertices around the water position, spaced by a
// polynomial of the circle number; the positions stay, the noise moves the heights every frame.
// Made by the water component; driven by the water object.
#pragma once

#include <OgreCamera.h>
#include <OgreVector.h>

#include <vector>

#include "Mesh.h"
#include "Module.h"

namespace Hydrax {

class Hydrax;

namespace Module {

class RadialGrid : public Module {
 public:
  struct Options {
    // Vertices on each circle.
    int Steps;
    int Circles;
    // Radius of the outermost circle.
    float Radius;
    bool Smooth;
    // Sideways displacement, vertex-normal mode only.
    bool ChoppyWaves;
    float ChoppyStrength;
    // The weights of the circle spacing's cubic, fifth-power and linear terms.
    float StepSizeCube;
    float StepSizeFive;
    float StepSizeLin;
    // Noise value x Strength is the height.
    float Strength;

    Options()
        : Steps(250), Circles(250), Radius(100), Smooth(false), ChoppyWaves(true), ChoppyStrength(3.5f),
          StepSizeCube(0.00001f), StepSizeFive(0), StepSizeLin(0.1f), Strength(32.5f) {}
    Options(const int& steps, const int& circles, const float& radius, const bool& smooth, const bool& choppyWaves,
            const float& choppyStrength, const float& stepSizeCube, const float& stepSizeFive, const float& stepSizeLin,
            const float& strength)
        : Steps(steps), Circles(circles), Radius(radius), Smooth(smooth), ChoppyWaves(choppyWaves),
          ChoppyStrength(choppyStrength), StepSizeCube(stepSizeCube), StepSizeFive(stepSizeFive),
          StepSizeLin(stepSizeLin), Strength(strength) {}
  };

  RadialGrid(Hydrax* hydrax, Noise::Noise* noise, const MaterialManager::NormalMode& normalMode);
  RadialGrid(Hydrax* hydrax, Noise::Noise* noise, const MaterialManager::NormalMode& normalMode,
             const Options& options);
  ~RadialGrid() override;

  void create() override;
  void remove() override;
  // The camera is not used: the circles stay where they are.
  void update(const float& timeSinceLastFrame, const Ogre::Camera* camera) override;
  void setOptions(const Options& options);
  float getHeigth(const Ogre::Vector2& position) override;
  void saveCfg(std::string& data) override;
  bool loadCfg(Ogre::ConfigFile& cfgFile) override;
  bool _createGeometry(Mesh* mesh) const override;

  const Options& getOptions() const { return mOptions; }
  // What tests read of the grid: in vertex-normal mode what the mesh was last given with its choppy
  // shift, or the grid as placed when it has been placed since.
  const Mesh::POS_NORM_UV_VERTEX* _getNormalVertices() const;
  const Mesh::POS_UV_VERTEX* _getPositionVertices() const { return mUVVertices.empty() ? nullptr : mUVVertices.data(); }

 private:
  // The x and z of every vertex from the radius and the spacing.
  void _setPositions();
  void _calculeNormals();
  // The grid into the mesh's locked vertex buffer, every vertex once, the circles moved sideways on
  // the way when `choppy`: the grid itself keeps the positions as placed.
  void _writeVertices(const bool& choppy);
  bool _hasVertices() const;
  // Steps, circles and their product within what the index type and the normals' neighbours take,
  // with a line for each that changed.
  static Options _clamped(const Options& options);

  std::vector<Mesh::POS_NORM_UV_VERTEX> mVertices;
  std::vector<Mesh::POS_UV_VERTEX> mUVVertices;
  // Whether the grid was made with choppy waves (only such a grid is ever shifted: one made without
  // them stays upright until a rebuild), and whether the mesh holds the grid with its shift.
  bool mMadeChoppy;
  bool mMeshShifted;
  mutable std::vector<Mesh::POS_NORM_UV_VERTEX> mReadBack;
  Options mOptions;
  Hydrax* mHydrax;
};

// The mesh vertex type and name suffix of a normal mode.
int _RG_getVertexTypeFromNormalMode(const MaterialManager::NormalMode& normalMode);
std::string _RG_getNormalModeString(const MaterialManager::NormalMode& normalMode);

}  // namespace Module
}  // namespace Hydrax
