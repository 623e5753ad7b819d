// The unbounded water plane: a square grid projected from the camera onto the water, dense near
// the viewer and sparse toward the horizon, moved every frame by the module's noise. Made by the
// water component; driven by the water object.
#pragma once

#include <OgreCamera.h>
#include <OgrePlane.h>
#include <OgreVector.h>

#include <vector>

#include "Mesh.h"
#include "Module.h"

namespace Hydrax {

class Hydrax;

namespace Module {

class ProjectedGrid : public Module {
 public:
  struct Options {
    // Vertices along each side of the grid.
    int Complexity;
    // Noise value x Strength is the height above the plane.
    float Strength;
    // Least height of the projector above the plane, on top of Strength.
    float Elevation;
    bool Smooth;
    // Re-projects every frame even when the camera stands still.
    bool ForceRecalculateGeometry;
    // Sideways displacement, vertex-normal mode only.
    bool ChoppyWaves;
    float ChoppyStrength;

    Options()
        : Complexity(256), Strength(35.0f), Elevation(50.0f), Smooth(false), ForceRecalculateGeometry(false),
          ChoppyWaves(true), ChoppyStrength(3.75f) {}
    Options(const int& complexity, const float& strength, const float& elevation, const bool& smooth,
            const bool& forceRecalculateGeometry, const bool& choppyWaves, const float& choppyStrength)
        : Complexity(complexity), Strength(strength), Elevation(elevation), Smooth(smooth),
          ForceRecalculateGeometry(forceRecalculateGeometry), ChoppyWaves(choppyWaves), ChoppyStrength(choppyStrength) {
    }
  };

  ProjectedGrid(Hydrax* hydrax, Noise::Noise* noise, const Ogre::Plane& basePlane,
                const MaterialManager::NormalMode& normalMode);
  ProjectedGrid(Hydrax* hydrax, Noise::Noise* noise, const Ogre::Plane& basePlane,
                const MaterialManager::NormalMode& normalMode, const Options& options);
  ~ProjectedGrid() override;

  void create() override;
  void remove() override;
  void update(const float& timeSinceLastFrame, const Ogre::Camera* renderingCamera) override;
  void setOptions(const Options& options);
  float getHeigth(const Ogre::Vector2& position) override;
  void saveCfg(std::string& data) override;
  bool loadCfg(Ogre::ConfigFile& cfgFile) override;

  const Options& getOptions() const { return mOptions; }
  // What tests read of the projector and the grid. The vertices are those last written to the mesh
  // (the grid as laid out, with blank normals, before the first write).
  const Mesh::POS_NORM_UV_VERTEX* _getNormalVertices() const;
  const Mesh::POS_UV_VERTEX* _getPositionVertices() const { return mUVVertices.empty() ? nullptr : mUVVertices.data(); }
  // Whether the choppy spacings were measured on the grid of the last projection (a projection
  // without choppy waves measures none, and the displacement waits for the next one that does).
  bool _hasChoppyCopy() const { return !mStepDistances.empty(); }
  const Ogre::Camera* _getProjectingCamera() const { return mProjectingCamera; }
  const Ogre::Camera* _getTemporaryCamera() const { return mTmpRndrngCamera; }
  int _getReprojections() const { return mReprojections; }

 private:
  void _setDisplacementAmplitude(const float& amplitude);
  bool _getMinMax(const Ogre::Camera* camera, Ogre::Matrix4* range);
  Ogre::Vector4 _calculeWorldPosition(const Ogre::Vector2& uv, const Ogre::Matrix4& range, const Ogre::Matrix4& view);
  bool _renderGeometry(const Ogre::Matrix4& range, const Ogre::Matrix4& view, const Ogre::Vector3& cameraPosition);
  // The heights of the whole grid at the camera's place, smoothed.
  void _refreshHeights(const Ogre::Vector3& cameraPosition);
  void _smooth();
  // The spacings between rows the choppy waves scale by, from the grid as projected (the spacings
  // within rows are measured while it is laid out): they change only when it is projected again.
  void _measureRowDistances();
  bool _choppy() const;
  // Hands the grid to the mesh: in vertex-normal mode lit and displaced on the way.
  void _upload(const Ogre::Camera* camera);
  // The normals and the choppy displacement of the grid, in one pass written straight into the
  // mesh's locked vertex buffer.
  void _writeVertices(const Ogre::Camera* camera);
  // A complexity the index type and the step 1 / (n - 1) can take, with a line when it changed.
  static Options _clamped(const Options& options);

  // The grid as projected, with its heights, in vertex-normal mode: normals and displacement go
  // only to the mesh.
  std::vector<Ogre::Vector3> mGrid;
  std::vector<Mesh::POS_UV_VERTEX> mUVVertices;
  std::vector<float> mRowDistances;
  std::vector<float> mStepDistances;
  Ogre::Vector4 mCorners[4];
  Ogre::Matrix4 mRange;
  Ogre::Plane mBasePlane;
  Ogre::Plane mUpperBoundPlane;
  Ogre::Plane mLowerBoundPlane;
  Ogre::Camera* mProjectingCamera;
  Ogre::Camera* mTmpRndrngCamera;
  Ogre::SceneNode* mProjectingNode;
  Ogre::SceneNode* mTmpRndrngNode;
  Ogre::Vector3 mNormal;
  Ogre::Vector3 mPos;
  Ogre::Vector3 mLastPosition;
  Ogre::Quaternion mLastOrientation;
  Ogre::Vector3 mLastPlacement;
  bool mLastMinMax;
  bool mForceOnce;
  int mReprojections;
  // Whether the mesh holds what _writeVertices wrote, and the copy tests read back from it.
  bool mVerticesWritten;
  mutable std::vector<Mesh::POS_NORM_UV_VERTEX> mReadBack;
  Options mOptions;
  Hydrax* mHydrax;
};

// The mesh vertex type and name suffix of a normal mode.
int _PG_getVertexTypeFromNormalMode(const MaterialManager::NormalMode& normalMode);
std::string _PG_getNormalModeString(const MaterialManager::NormalMode& normalMode);

}  // namespace Module
}  // namespace Hydrax
