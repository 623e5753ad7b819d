// The simple grid's layouts, its seven-step frame (restore, heights, smoothing, normals, choppy
// shift, upload), its option changes, height query and configuration lines.
#include "SimpleGrid.h"

#include <algorithm>

#include "CfgFileManager.h"
#include "Hydrax.h"
#include "HydraxLog.h"

namespace Hydrax {
namespace Module {

namespace {

// Keeps an n x n grid of vertices in memory, gives it new heights from the noise each frame and
// uploads it to the water mesh. The normal mode decides which array is in use: NM_VERTEX vertices
// carry normals computed here, while NM_RTT vertices hold only position and UV. Throughout, vertex
// (i, j) sits at index i * n + j, with i running along x and j along z. create() allocates and
// lays out the grid, update() needs it created, and setOptions() either lays it out again or, when
// the complexity changes, rebuilds grid and mesh together.
int boundedComplexity(const int& complexity) {
  return std::min(std::max(complexity, SimpleGrid::kMinComplexity), SimpleGrid::kMaxComplexity);
}

// Called while the base class is being constructed, before mOptions exists, so it works from its
// arguments alone and bounds the complexity itself.
Mesh::Options meshOptions(const int& complexity, const Size& size, const MaterialManager::NormalMode& normalMode) {
  return Mesh::Options(boundedComplexity(complexity), size, 10.0f, _SG_getVertexTypeFromNormalMode(normalMode));
}

Ogre::Vector3 position(const Mesh::POS_NORM_UV_VERTEX& v) { return Ogre::Vector3(v.x, v.y, v.z); }

}  // namespace

SimpleGrid::SimpleGrid(Hydrax* hydrax, Noise::Noise* noise, const MaterialManager::NormalMode& normalMode)
    : Module("SimpleGrid" + _SG_getNormalModeString(normalMode), noise, meshOptions(256, Size(100, 100), normalMode),
             normalMode),
      mHydrax(hydrax) {}

SimpleGrid::SimpleGrid(Hydrax* hydrax, Noise::Noise* noise, const MaterialManager::NormalMode& normalMode,
                       const Options& options)
    : Module("SimpleGrid" + _SG_getNormalModeString(normalMode), noise,
             meshOptions(options.Complexity, options.MeshSize, normalMode), normalMode),
      mHydrax(hydrax) {
  // The module is not created yet, so this stores the options for create() and passes them to the
  // water's mesh, which must already exist.
  setOptions(options);
}

SimpleGrid::~SimpleGrid() {
  remove();
  logMessage(mName + " destroyed.");
}

SimpleGrid::Options SimpleGrid::_clamped(const Options& options) {
  // The step 1 / (n - 1) needs two vertices a side, and the mesh's indices grow as n².
  Options clamped = options;
  clamped.Complexity = boundedComplexity(options.Complexity);
  if (clamped.Complexity != options.Complexity) {
    logMessage("SimpleGrid Complexity " + std::to_string(options.Complexity) + " used as " +
               std::to_string(clamped.Complexity) + ".");
  }
  return clamped;
}

// Writes x and z only; heights, normals and UVs stay as they were. The array must already hold n *
// n vertices for the current mOptions. The grid starts at the origin rather than being centred:
// with n = 5 and a width of 100, x takes the values 0, 25, 50, 75 and 100.
template <typename Vertex>
void SimpleGrid::_layOut(std::vector<Vertex>& vertices) const {
  const int n = mOptions.Complexity;
  const float last = static_cast<float>(n - 1);
  const float width = static_cast<float>(mOptions.MeshSize.Width);
  const float height = static_cast<float>(mOptions.MeshSize.Height);
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) {
      Vertex& v = vertices[static_cast<size_t>(i) * n + j];
      v.x = static_cast<float>(i) / last * width;
      v.z = static_cast<float>(j) / last * height;
    }
  }
}

template <typename Vertex>
void SimpleGrid::_smooth(std::vector<Vertex>& v) const {
  // In place, row by row: the neighbours before a vertex already hold their smoothed heights.
  const int n = mOptions.Complexity;
  for (int i = 1; i < n - 1; i++) {
    for (int j = 1; j < n - 1; j++) {
      const size_t k = static_cast<size_t>(i) * n + j;
      // With a lone height of 10 among zeros, the neighbours at k - n and k - 1 have already
      // become 2 when the peak is reached, so it becomes 0.2 * (10 + 0 + 2 + 0 + 2) = 2.8, where a
      // simultaneous mean would give 2. The outer rows and columns lack a neighbour and keep their
      // raw heights.
      v[k].y = 0.2f * (v[k].y + v[k + 1].y + v[k - 1].y + v[k + n].y + v[k - n].y);
    }
  }
}

void SimpleGrid::create() {
  logMessage("Creating " + mName + " module.");
  Module::create();
  const size_t count = static_cast<size_t>(mOptions.Complexity) * mOptions.Complexity;
  if (mNormalMode == MaterialManager::NM_VERTEX) {
    // _calculeNormals() skips the border, so border vertices keep this downward normal for good.
    // It agrees with the inner ones, which also point to -y on a flat grid.
    mVertices.assign(count, Mesh::POS_NORM_UV_VERTEX{0, 0, 0, 0, -1, 0, 0, 0});
    _layOut(mVertices);
    // The untouched grid is kept aside because the choppy shift moves x and z in mVertices itself.
    if (mOptions.ChoppyWaves) mChoppyVertices = mVertices;
  } else if (mNormalMode == MaterialManager::NM_RTT) {
    mUVVertices.assign(count, Mesh::POS_UV_VERTEX{0, 0, 0, 0, 0});
    _layOut(mUVVertices);
  }
  logMessage(mName + " created.");
}

void SimpleGrid::remove() {
  if (!mCreated) return;
  Module::remove();
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<Mesh::POS_NORM_UV_VERTEX>().swap(mVertices);
  std::vector<Mesh::POS_UV_VERTEX>().swap(mUVVertices);
  std::vector<Mesh::POS_NORM_UV_VERTEX>().swap(mChoppyVertices);
}

void SimpleGrid::update(const float& timeSinceLastFrame, const Ogre::Camera* camera) {
  if (!mCreated) return;
  Module::update(timeSinceLastFrame, camera);
  // Without noise nothing is uploaded, and the mesh keeps the geometry it last received.
  if (!mNoise) return;
  const float strength = mOptions.Strength;
  if (mNormalMode == MaterialManager::NM_VERTEX) {
    // Last frame's choppy shift is still in x and z. Unless it is undone first, the shifts would
    // add up frame after frame and the noise would be sampled at drifting positions. The size
    // check guards against reading a copy that does not match the grid.
    const bool restore = mOptions.ChoppyWaves && mChoppyVertices.size() == mVertices.size();
    for (size_t k = 0; k < mVertices.size(); k++) {
      Mesh::POS_NORM_UV_VERTEX& v = mVertices[k];
      if (restore) v = mChoppyVertices[k];
      v.y = mNoise->getValue(v.x, v.z) * strength;
    }
  } else if (mNormalMode == MaterialManager::NM_RTT) {
    // The GPU normal map is computed in world space, so the heights are sampled there too.
    Ogre::SceneNode* node = mHydrax->getMesh()->getSceneNode();
    const Ogre::Matrix4 transform = node ? Ogre::Matrix4(node->_getFullTransform()) : Ogre::Matrix4::IDENTITY;
    for (Mesh::POS_UV_VERTEX& v : mUVVertices) {
      // Only the sampling point is moved to world space; the vertex keeps its local x and z, and
      // the height is stored as a local y.
      const Ogre::Vector3 world = transform * Ogre::Vector3(v.x, 0, v.z);
      v.y = mNoise->getValue(world.x, world.z) * strength;
    }
  }
  if (mOptions.Smooth) {
    if (mNormalMode == MaterialManager::NM_VERTEX) _smooth(mVertices);
    if (mNormalMode == MaterialManager::NM_RTT) _smooth(mUVVertices);
  }
  // The order matters: the normals must come from the smoothed heights, and the choppy shift needs
  // those normals. Shifting first would have the normals computed from displaced neighbours.
  _calculeNormals();
  _performChoppyWaves();

  // The mesh must have been built with the same complexity, which setOptions() ensures by
  // rebuilding both.
  const int count = mOptions.Complexity * mOptions.Complexity;
  void* data = nullptr;
  if (mNormalMode == MaterialManager::NM_VERTEX) data = mVertices.data();
  if (mNormalMode == MaterialManager::NM_RTT) data = mUVVertices.data();
  mHydrax->getMesh()->updateGeometry(count, data);
}

void SimpleGrid::_calculeNormals() {
  if (mNormalMode != MaterialManager::NM_VERTEX) return;
  const int n = mOptions.Complexity;
  for (int i = 1; i < n - 1; i++) {
    for (int j = 1; j < n - 1; j++) {
      const size_t k = static_cast<size_t>(i) * n + j;
      const Ogre::Vector3 a = position(mVertices[k + 1]) - position(mVertices[k - 1]);
      const Ogre::Vector3 b = position(mVertices[k + n]) - position(mVertices[k - n]);
      // The product is b x a, with b along x and a along z, so a flat grid of spacing 1 gives (2,
      // 0, 0) x (0, 0, 2) = (0, -4, 0). The result is not normalised: its length grows with the
      // spacing, and _performChoppyWaves() uses that raw length.
      const Ogre::Vector3 normal = b.crossProduct(a);
      mVertices[k].nx = normal.x;
      mVertices[k].ny = normal.y;
      mVertices[k].nz = normal.z;
    }
  }
}

void SimpleGrid::_performChoppyWaves() {
  if (mNormalMode != MaterialManager::NM_VERTEX || !mOptions.ChoppyWaves) return;
  // Seen from below, the shift is reversed, so vertices move away from the higher side instead of
  // towards it.
  const float s = mHydrax->_isCurrentFrameUnderwater() ? -1.0f : 1.0f;
  const float factor = mOptions.ChoppyStrength * s;
  const int n = mOptions.Complexity;
  for (int i = 1; i < n - 1; i++) {
    for (int j = 1; j < n - 1; j++) {
      Mesh::POS_NORM_UV_VERTEX& v = mVertices[static_cast<size_t>(i) * n + j];
      // nx is positive where the height rises along x, so above water vertices gather towards the
      // crests. At spacing 1, a rise of 0.5 between the two x neighbours gives nx = 2 * 0.5 = 1,
      // and a ChoppyStrength of 0.1 moves the vertex by 0.1. The border is not shifted, so the
      // outline of the grid stays in place.
      v.x += v.nx * factor;
      v.z += v.nz * factor;
    }
  }
}

void SimpleGrid::setOptions(const Options& given) {
  const Options options = _clamped(given);
  mMeshOptions.Complexity = options.Complexity;
  mMeshOptions.Size = options.MeshSize;
  mMeshOptions.Strength = options.Strength;
  Mesh* mesh = mHydrax->getMesh();
  mesh->setOptions(mMeshOptions);
  mHydrax->_setStrength(options.Strength);
  if (!mCreated) {
    mOptions = options;
    return;
  }
  if (options.Complexity != mOptions.Complexity) {
    // A new complexity changes the vertex count, so the arrays and the mesh are both made again.
    // mOptions has to be replaced before create(), which sizes the arrays from it.
    remove();
    mOptions = options;
    create();
    // The noise is asked for its GPU resources again after the rebuild. A refusal is only logged,
    // and the grid carries on.
    if (mNormalMode == MaterialManager::NM_RTT && mNoise &&
        !mNoise->createGPUNormalMapResources(mHydrax->getGPUNormalMapManager())) {
      logMessage(mNoise->getName() + " doesn't support GPU Normal map generation.");
    }
    // Copied before the mesh is removed, so that the rebuilt mesh gets the same material.
    const std::string materialName = mesh->getMaterialName();
    mesh->remove();
    mesh->setOptions(mMeshOptions);
    mesh->setMaterialName(materialName);
    mesh->create();
    return;
  }
  // With the count unchanged, laying out again is enough. It also clears the last choppy shift
  // when that option has just been switched off; the heights are refilled by the next update().
  mOptions = options;
  if (mNormalMode == MaterialManager::NM_VERTEX) {
    _layOut(mVertices);
    // A copy made now holds the undisplaced grid: the shift is only applied to restored copies.
    if (mOptions.ChoppyWaves) mChoppyVertices = mVertices;
  } else if (mNormalMode == MaterialManager::NM_RTT) {
    _layOut(mUVVertices);
  }
}

// Gives the noise height at a world position plus the water's own height. Smoothing and the choppy
// shift are not included, so the drawn surface can differ slightly. The -1 returned without noise
// is also a possible height, so callers cannot tell the two apart.
float SimpleGrid::getHeigth(const Ogre::Vector2& position) {
  if (!mNoise) return -1;
  const float water = mHydrax->getPosition().y;
  if (mNormalMode == MaterialManager::NM_RTT) return mNoise->getValue(position.x, position.y) * mOptions.Strength + water;
  const Ogre::Vector2 g = mHydrax->getMesh()->getGridPosition(position);
  // Sampling must use the same local coordinates as update(): a grid position of (0.25, 0.5) on a
  // 100 x 100 mesh reads the noise at (25, 50).
  return mNoise->getValue(g.x * static_cast<float>(mOptions.MeshSize.Width),
                          g.y * static_cast<float>(mOptions.MeshSize.Height)) *
             mOptions.Strength +
         water;
}

// The keys must stay the same as those read by loadCfg().
void SimpleGrid::saveCfg(std::string& data) {
  Module::saveCfg(data);
  data += CfgFileManager::_getCfgString("SG_Complexity", mOptions.Complexity) +
          CfgFileManager::_getCfgString("SG_MeshSize", mOptions.MeshSize) +
          CfgFileManager::_getCfgString("SG_Strength", mOptions.Strength) +
          CfgFileManager::_getCfgString("SG_Smooth", mOptions.Smooth) +
          CfgFileManager::_getCfgString("SG_ChoppyWaves", mOptions.ChoppyWaves) +
          CfgFileManager::_getCfgString("SG_ChoppyStrength", mOptions.ChoppyStrength) + "\n";
}

bool SimpleGrid::loadCfg(Ogre::ConfigFile& file) {
  if (!Module::loadCfg(file)) return false;
  // Going through setOptions() means a loaded complexity is bounded like any other, and a grid
  // already created is updated at once. If the base class rejects the file, the current options
  // stay untouched.
  setOptions(Options(CfgFileManager::_getIntValue(file, "SG_Complexity"),
                     CfgFileManager::_getSizeValue(file, "SG_MeshSize"),
                     CfgFileManager::_getFloatValue(file, "SG_Strength"),
                     CfgFileManager::_getBoolValue(file, "SG_Smooth"),
                     CfgFileManager::_getBoolValue(file, "SG_ChoppyWaves"),
                     CfgFileManager::_getFloatValue(file, "SG_ChoppyStrength")));
  return true;
}

}  // namespace Module
}  // namespace Hydrax
