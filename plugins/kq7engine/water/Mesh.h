// The water's one renderable surface: a manual OGRE mesh, its entity and its node, the grid tests
// and the space conversions. Owned by the water object; filled every frame by the geometry module.
#pragma once

#include <OgreEntity.h>
#include <OgreHardwareVertexBuffer.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Size.h"

namespace Hydrax {

class Hydrax;

class Mesh {
 public:
  struct Options {
    // Vertices per side of the default grid.
    int Complexity;
    // World units along x and z; 0 x 0 is an unbounded surface.
    ::Hydrax::Size Size;
    // The vertical extent of the bounding box.
    float Strength;
    // 0 and 1: position, normal, texture coordinates (32 bytes); 2 and 3: position, texture
    // coordinates (20 bytes).
    int VertexType;

    Options() : Complexity(128), Size(0, 0), Strength(10.0f), VertexType(0) {}
    Options(const int& complexity, const ::Hydrax::Size& size, const float& strength, const int& vertexType)
        : Complexity(complexity), Size(size), Strength(strength), VertexType(vertexType) {}
  };

  // The two vertex layouts the modules hand to updateGeometry.
  struct POS_NORM_UV_VERTEX {
    float x, y, z;
    float nx, ny, nz;
    float tu, tv;
  };
  struct POS_UV_VERTEX {
    float x, y, z;
    float tu, tv;
  };

  explicit Mesh(Hydrax* hydrax);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  void create();
  void remove();
  void setOptions(const Options& options);
  void setMaterialName(const std::string& name);
  // Uploads a whole vertex array; false when the count is not the buffer's or nothing is built.
  bool updateGeometry(const int& numberOfVertices, void* vertices);
  bool isPointInGrid(const Ogre::Vector2& position);
  // The place of a world point on a finite grid, 0 to 1 along x and z; (-1, -1) outside it.
  Ogre::Vector2 getGridPosition(const Ogre::Vector2& position);
  Ogre::Vector3 getObjectSpacePosition(const Ogre::Vector3& worldSpacePosition) const;
  Ogre::Vector3 getWorldSpacePosition(const Ogre::Vector3& objectSpacePosition) const;

  // Whether the render system draws with 32-bit indices; without one the engine's GL3Plus does.
  static bool _supports32BitIndices();
  // Puts these indices into the sub-mesh, in a static shadowed buffer of 32-bit indices where the
  // render system draws them, else of 16-bit ones.
  void _setIndices(const std::vector<uint32_t>& indices);

  const Options& getOptions() const { return mOptions; }
  bool isCreated() const { return mCreated; }
  const Ogre::MeshPtr& getMesh() const { return mMesh; }
  Ogre::SubMesh* getSubMesh() const { return mSubMesh; }
  Ogre::Entity* getEntity() const { return mEntity; }
  Ogre::SceneNode* getSceneNode() const { return mSceneNode; }
  Ogre::HardwareVertexBufferSharedPtr& getHardwareVertexBuffer() { return mVertexBuffer; }
  const std::string& getMaterialName() const { return mMaterialName; }
  int getNumberOfVertices() const;

 private:
  // The default grid of Complexity x Complexity vertices.
  bool _createGeometry();
  // The bounding box and radius of the options, on the OGRE mesh.
  void _setBounds(const Options& options);
  // Where the node stands so that a finite grid is centred on the water position.
  Ogre::Vector3 _nodePosition(const Options& options) const;
  Ogre::Affine3 _transform() const;

  Options mOptions;
  bool mCreated;
  Ogre::MeshPtr mMesh;
  Ogre::SubMesh* mSubMesh;
  Ogre::Entity* mEntity;
  Ogre::HardwareVertexBufferSharedPtr mVertexBuffer;
  Ogre::SceneNode* mSceneNode;
  std::string mMaterialName;
  Hydrax* mHydrax;
};

}  // namespace Hydrax
