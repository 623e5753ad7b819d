// The water mesh's OGRE objects, its default grid and its placement questions.
#include "Mesh.h"

#include <OgreHardwareBufferManager.h>
#include <OgreMeshManager.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Hydrax.h"
#include "HydraxMath.h"
#include "Module.h"

namespace Hydrax {

namespace {

// create and remove must agree on these two fixed names: OGRE finds the mesh by its name, and a
// second water mesh built in the same scene while the first still stands would clash with it.
const char* const kMeshName = "HydraxMesh";
const char* const kEntityName = "HydraxMeshEnt";
// Holds the material's place until setMaterialName is called, and again after remove.
const char* const kNullMaterial = "_NULL_";

}  // namespace

Mesh::Mesh(Hydrax* hydrax)
    : mCreated(false), mSubMesh(nullptr), mEntity(nullptr), mSceneNode(nullptr), mMaterialName(kNullMaterial),
      mHydrax(hydrax) {}

// remove reaches the scene manager through mHydrax, so a mesh that is still created must be
// destroyed while both are alive.
Mesh::~Mesh() { remove(); }

// Answers true as well when there is no root, no render system or no capabilities, so indices are
// 16-bit only where a render system reports that it lacks the wider ones.
bool Mesh::_supports32BitIndices() {
  Ogre::Root* root = Ogre::Root::getSingletonPtr();
  Ogre::RenderSystem* system = root ? root->getRenderSystem() : nullptr;
  if (!system || !system->getCapabilities()) return true;
  return system->getCapabilities()->hasCapability(Ogre::RSC_32BIT_INDEX);
}

void Mesh::create() {
  if (mCreated) return;
  mMesh = Ogre::MeshManager::getSingleton().createManual(kMeshName, "Hydrax");
  mSubMesh = mMesh->createSubMesh();
  mSubMesh->useSharedVertices = false;
  Module::Module* module = mHydrax->getModule();
  // A module that builds its own geometry returns true; false asks for the default grid. mCreated
  // is still false here, so updateGeometry refuses a call made from inside the module's builder.
  if (module && !module->_createGeometry(this)) _createGeometry();
  // A manual mesh has no file to take its extent from, and OGRE culls by these bounds, so they are
  // set by hand before the entity is made.
  _setBounds(mOptions);
  mMesh->load();
  mMesh->touch();

  Ogre::SceneManager* manager = mHydrax->getSceneManager();
  mEntity = manager->createEntity(kEntityName, kMeshName);
  mEntity->setMaterialName(mMaterialName, Ogre::RGN_AUTODETECT);
  mEntity->setCastShadows(false);
  mEntity->setRenderQueueGroup(Ogre::RENDER_QUEUE_1);
  mSceneNode = manager->getRootSceneNode()->createChildSceneNode();
  mSceneNode->showBoundingBox(false);
  mSceneNode->attachObject(mEntity);
  mSceneNode->setPosition(_nodePosition(mOptions));
  mCreated = true;
}

void Mesh::remove() {
  if (!mCreated) return;
  // The entity is detached before its node goes, because it outlives the node by a few lines.
  mSceneNode->detachAllObjects();
  static_cast<Ogre::SceneNode*>(mSceneNode->getParent())->removeAndDestroyChild(mSceneNode);
  Ogre::MeshManager::getSingleton().remove(kMeshName, Ogre::RGN_AUTODETECT);
  mHydrax->getSceneManager()->destroyEntity(mEntity);
  mMesh.reset();
  mSubMesh = nullptr;
  mEntity = nullptr;
  mSceneNode = nullptr;
  mVertexBuffer.reset();
  // The material name is forgotten while mOptions is kept: a later create builds the same grid but
  // needs setMaterialName again.
  mMaterialName = kNullMaterial;
  mCreated = false;
}

// The box starts at the node's own corner: 100 x 80 with a strength of 10 gives (0, -5, 0) to
// (100, 5, 80) and a radius of 50. The unbounded 0 x 0 surface is centred on the node instead, a
// million units each way.
void Mesh::_setBounds(const Options& options) {
  // A strength out of the finite numbers would make a box OGRE refuses: the box is flat then.
  const float half = std::isfinite(options.Strength) ? options.Strength / 2 : 0;
  const Ogre::AxisAlignedBox box =
      options.Size.Width == 0 && options.Size.Height == 0
          ? Ogre::AxisAlignedBox(-1000000, -half, -1000000, 1000000, half, 1000000)
          : Ogre::AxisAlignedBox(0, -half, 0, options.Size.Width, half, options.Size.Height);
  mMesh->_setBounds(box, true);
  // Half the largest extent, not half the diagonal: the surface is flat and wide.
  const Ogre::Vector3 size = box.getSize();
  mMesh->_setBoundingSphereRadius(std::max(size.x, std::max(size.y, size.z)) / 2);
}

// The grid's vertices run from the node's corner, so the node moves back by half the size: water
// at (10, 2, 10) with a 100 x 80 grid puts it at (-40, 2, -30). A 0 x 0 size leaves it on the
// water position.
Ogre::Vector3 Mesh::_nodePosition(const Options& options) const {
  const Ogre::Vector3& position = mHydrax->getPosition();
  return Ogre::Vector3(position.x - static_cast<float>(options.Size.Width / 2), position.y,
                       position.z - static_cast<float>(options.Size.Height / 2));
}

// A standing mesh takes the new size and strength at once, as bounds and node position. Complexity
// and vertex type only shape the buffers in _createGeometry, so they wait for the next remove and
// create.
void Mesh::setOptions(const Options& options) {
  if (mCreated) {
    _setBounds(options);
    mSceneNode->_updateBounds();
    // Compares with the old size, so mOptions must not be overwritten before this.
    if (options.Size != mOptions.Size) mSceneNode->setPosition(_nodePosition(options));
  }
  mOptions = options;
}

void Mesh::setMaterialName(const std::string& name) {
  mMaterialName = name;
  if (mEntity) mEntity->setMaterialName(mMaterialName, Ogre::RGN_AUTODETECT);
}

int Mesh::getNumberOfVertices() const { return mVertexBuffer ? static_cast<int>(mVertexBuffer->getNumVertices()) : 0; }

// The copy length comes from the buffer, not from the caller, so the count must match exactly and
// the array must use the buffer's layout: 128 x 128 vertices of 32 bytes are 524288 bytes. A null
// array writes nothing and still returns true.
bool Mesh::updateGeometry(const int& numberOfVertices, void* vertices) {
  if (!mCreated || !mVertexBuffer || numberOfVertices != getNumberOfVertices()) return false;
  if (vertices) mVertexBuffer->writeData(0, mVertexBuffer->getSizeInBytes(), vertices, true);
  return true;
}

// Sets up the layout, an unfilled vertex buffer and the index list; the vertices arrive later
// through updateGeometry. A Complexity of 128 gives 16384 vertices and 96774 indices.
bool Mesh::_createGeometry() {
  const int c = mOptions.Complexity;
  const size_t vertices = static_cast<size_t>(c) * c;
  const size_t indices = 6 * static_cast<size_t>(c - 1) * (c - 1);
  mSubMesh->vertexData = new Ogre::VertexData();
  mSubMesh->vertexData->vertexStart = 0;
  mSubMesh->vertexData->vertexCount = vertices;
  Ogre::VertexDeclaration* declaration = mSubMesh->vertexData->vertexDeclaration;
  size_t offset = 0;
  declaration->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  offset += Ogre::VertexElement::getTypeSize(Ogre::VET_FLOAT3);
  if (mOptions.VertexType == 0 || mOptions.VertexType == 1) {
    declaration->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
    offset += Ogre::VertexElement::getTypeSize(Ogre::VET_FLOAT3);
  }
  declaration->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
  const size_t vertexSize =
      mOptions.VertexType == 0 || mOptions.VertexType == 1 ? sizeof(POS_NORM_UV_VERTEX) : sizeof(POS_UV_VERTEX);
  // Another vertex type gets no buffer here, so the vertex count then reads 0.
  if (mOptions.VertexType >= 0 && mOptions.VertexType <= 3) {
    mVertexBuffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        vertexSize, vertices, Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY, true);
    mSubMesh->vertexData->vertexBufferBinding->setBinding(0, mVertexBuffer);
  }

  std::vector<uint32_t> order;
  order.reserve(indices);
  for (int r = 0; r < c - 1; r++) {
    for (int k = 0; k < c - 1; k++) {
      const uint32_t i = static_cast<uint32_t>(r * c + k), n = static_cast<uint32_t>(c);
      // Two triangles per cell sharing its diagonal, wound the same way. With 3 vertices a side
      // the first cell gives 0, 1, 3 and 3, 1, 4.
      for (uint32_t index : {i, i + 1, i + n, i + n, i + 1, i + n + 1}) order.push_back(index);
    }
  }
  _setIndices(order);
  return true;
}

void Mesh::_setIndices(const std::vector<uint32_t>& indices) {
  const bool wide = _supports32BitIndices();
  Ogre::HardwareIndexBufferSharedPtr buffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
      wide ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(),
      Ogre::HardwareBuffer::HBU_STATIC, true);
  mSubMesh->indexData->indexBuffer = buffer;
  mSubMesh->indexData->indexStart = 0;
  mSubMesh->indexData->indexCount = indices.size();
  void* data = buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD);
  if (wide) {
    std::memcpy(data, indices.data(), indices.size() * sizeof(uint32_t));
  } else {
    uint16_t* narrow = static_cast<uint16_t*>(data);
    for (size_t i = 0; i < indices.size(); i++) narrow[i] = static_cast<uint16_t>(indices[i]);
  }
  buffer->unlock();
}

// Counts how many sides of the world box are crossed on the way from the point to one beyond the
// box; a single crossing means inside. For a box from (10, 10) to (20, 20) the far point is (30,
// 10): (15, 15) crosses one side, (5, 15) crosses two.
bool Mesh::isPointInGrid(const Ogre::Vector2& position) {
  if (!mEntity) return false;
  const Ogre::AxisAlignedBox box = mEntity->getWorldBoundingBox(true);
  const Ogre::Vector3& lo = box.getMinimum();
  const Ogre::Vector3& hi = box.getMaximum();
  const Ogre::Vector2 corners[4] = {{lo.x, lo.z}, {hi.x, lo.z}, {hi.x, hi.z}, {lo.x, hi.z}};
  const Ogre::Vector2 far = corners[0] + 2 * (corners[1] - corners[0]);
  int crossings = 0;
  for (int e = 0; e < 4; e++) {
    // A crossing exactly on the origin reads as "no crossing": the answer cannot tell them apart.
    if (Math::intersectionOfTwoLines(corners[e], corners[(e + 1) % 4], position, far) != Ogre::Vector2::ZERO) {
      crossings++;
    }
  }
  return crossings == 1;
}

// Drops the point onto the two sides that meet at the minimum corner and divides each distance by
// that side's length. In a box from (10, 10) to (20, 30), the point (15, 15) gives (0.5, 0.25). An
// unbounded surface returns the world position unchanged.
Ogre::Vector2 Mesh::getGridPosition(const Ogre::Vector2& position) {
  if (mOptions.Size.Width == 0 && mOptions.Size.Height == 0) return position;
  if (!isPointInGrid(position)) return Ogre::Vector2(-1, -1);
  const Ogre::AxisAlignedBox box = mEntity->getWorldBoundingBox(true);
  const Ogre::Vector2 a(box.getMinimum().x, box.getMinimum().z);
  const Ogre::Vector2 b(box.getMaximum().x, box.getMinimum().z);
  const Ogre::Vector2 c(box.getMinimum().x, box.getMaximum().z);
  const Ogre::Vector2 x = Math::intersectionOfTwoLines(a, b, position, position + (a - c));
  const Ogre::Vector2 y = Math::intersectionOfTwoLines(a, c, position, position + (a - b));
  return Ogre::Vector2((x - a).length() / (b - a).length(), (y - a).length() / (c - a).length());
}

Ogre::Affine3 Mesh::_transform() const {
  // Before create the mesh stands where a fresh node at the water position would.
  if (mCreated) return mSceneNode->_getFullTransform();
  return Ogre::Affine3(mHydrax->getPosition(), Ogre::Quaternion::IDENTITY);
}

Ogre::Vector3 Mesh::getObjectSpacePosition(const Ogre::Vector3& worldSpacePosition) const {
  return _transform().inverse() * worldSpacePosition;
}

Ogre::Vector3 Mesh::getWorldSpacePosition(const Ogre::Vector3& objectSpacePosition) const {
  return _transform() * objectSpacePosition;
}

}  // namespace Hydrax
