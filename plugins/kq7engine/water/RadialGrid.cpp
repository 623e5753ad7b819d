// The radial grid: ring radii and positions, its own index layout, and the per-frame heights,
// smoothing, normals and choppy displacement, the last written straight into the mesh.
#include "RadialGrid.h"

#include <OgreHardwareBufferManager.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "CfgFileManager.h"
#include "Hydrax.h"
#include "HydraxLog.h"

namespace Hydrax {
namespace Module {

namespace {

Ogre::Vector3 position(const Mesh::POS_NORM_UV_VERTEX& v) { return Ogre::Vector3(v.x, v.y, v.z); }

// Height is left out on purpose: the choppy shift scales by the spacing of the grid as laid out,
// which must not change with the waves.
float horizontalDistance(const Mesh::POS_NORM_UV_VERTEX& a, const Mesh::POS_NORM_UV_VERTEX& b) {
  return Ogre::Vector2(a.x - b.x, a.z - b.z).length();
}

// The mesh's side for a radius: twice it, truncated, and 0 where that is no size (a negative or
// not finite radius, or one beyond the integers).
int meshSide(const float& radius) {
  // Doubling in double keeps a large float radius from overflowing. The checks must come before
  // the cast, since converting NaN or an out-of-range value to int is undefined. A radius of 100.7
  // gives 201.
  const double side = 2.0 * static_cast<double>(radius);
  if (!std::isfinite(side) || side < 0 || side > INT_MAX) return 0;
  return static_cast<int>(side);
}

// The five-point filter over circles 1 to C - 2, by index without the centre's offset.
template <typename Vertex>
void smoothCircles(std::vector<Vertex>& v, const int& steps, const int& circles) {
  // The filter works in place, so v[i - 1] and v[i - steps] may already hold filtered heights
  // while v[i + 1] and v[i + steps] do not. Changing the loop order changes the surface.
  if (steps <= 2) return;
  for (int k = 1; k < circles - 1; k++) {
    for (int u = 1; u < steps - 1; u++) {
      const int i = k * steps + u;
      v[i].y = 0.2f * (v[i].y + v[i + 1].y + v[i - 1].y + v[i + steps].y + v[i - steps].y);
    }
  }
}

// Noise is read at the water's position plus the vertex's own x and z, so the waves stay put in
// the world when the water object moves. Each height is overwritten, so last frame's smoothing
// never builds up.
template <typename Vertex>
void sampleHeights(std::vector<Vertex>& v, Noise::Noise* noise, const Ogre::Vector3& water, const float& strength) {
  for (Vertex& vertex : v) vertex.y = noise->getValue(water.x + vertex.x, water.z + vertex.z) * strength;
}

}  // namespace

// A free function, because the constructor needs the result while its Module base is still being
// built.
int _RG_getVertexTypeFromNormalMode(const MaterialManager::NormalMode& normalMode) {
  return normalMode == MaterialManager::NM_VERTEX ? 1 : 3;
}

std::string _RG_getNormalModeString(const MaterialManager::NormalMode& normalMode) {
  return normalMode == MaterialManager::NM_VERTEX ? "Vertex" : "Rtt";
}

RadialGrid::RadialGrid(Hydrax* hydrax, Noise::Noise* noise, const MaterialManager::NormalMode& normalMode)
    : Module("RadialGrid" + _RG_getNormalModeString(normalMode), noise,
             Mesh::Options(0, Size(200, 200), 10.0f, _RG_getVertexTypeFromNormalMode(normalMode)), normalMode),
      mMadeChoppy(false), mMeshShifted(false), mHydrax(hydrax) {}

// Delegating first sets mHydrax, which setOptions uses at once to pass size and strength on to the
// mesh.
RadialGrid::RadialGrid(Hydrax* hydrax, Noise::Noise* noise, const MaterialManager::NormalMode& normalMode,
                       const Options& options)
    : RadialGrid(hydrax, noise, normalMode) {
  setOptions(options);
}

// Inside a destructor the call resolves to this class's remove, which returns at once if the
// module is not created.
RadialGrid::~RadialGrid() {
  remove();
  logMessage(mName + " destroyed.");
}

RadialGrid::Options RadialGrid::_clamped(const Options& options) {
  // The normals reach round a circle and one circle out; all vertices must fit the index type.
  const int most = Mesh::_supports32BitIndices() ? 1 << 20 : 1 << 16;
  Options clamped = options;
  clamped.Steps = std::min(std::max(options.Steps, 3), 4096);
  clamped.Circles = std::min(std::max(options.Circles, 2), 4096);
  // Steps is clamped first because the room left for circles depends on it. With 16-bit indices
  // and 4096 steps, 65535 / 4096 leaves 15 circles, or 61441 vertices with the centre.
  clamped.Circles = std::min(clamped.Circles, (most - 1) / clamped.Steps);
  if (clamped.Steps != options.Steps) {
    logMessage("RadialGrid Steps " + std::to_string(options.Steps) + " used as " + std::to_string(clamped.Steps) + ".");
  }
  if (clamped.Circles != options.Circles) {
    logMessage("RadialGrid Circles " + std::to_string(options.Circles) + " used as " + std::to_string(clamped.Circles) +
               ".");
  }
  return clamped;
}

// create fills one array at most: mVertices for vertex normals, mUVVertices for RTT. The other
// methods tell the mode by which one is not empty.
bool RadialGrid::_hasVertices() const { return !mVertices.empty() || !mUVVertices.empty(); }

// Places the centre at (radius, radius), so the grid spans 0 to twice the radius on both axes, as
// the mesh size does. Only x and z are written; heights and normals keep their values until the
// next update.
void RadialGrid::_setPositions() {
  const int steps = mOptions.Steps, circles = mOptions.Circles;
  const float radius = mOptions.Radius;
  auto spacing = [&](const int& k) {
    const float x = static_cast<float>(k);
    return mOptions.StepSizeLin * x + mOptions.StepSizeCube * std::pow(x, 3.0f) +
           mOptions.StepSizeFive * std::pow(x, 5.0f);
  };
  // The scale puts the outermost circle exactly on the radius, so the step sizes matter only
  // relative to each other. With only the cubic term at 1, 4 circles and radius 100, spacing(4) is
  // 64 and the circles lie at 1.5625, 12.5, 42.1875 and 100.
  const float scale = radius / spacing(circles);
  const float turn = Ogre::Math::TWO_PI / static_cast<float>(steps);
  auto place = [&](const int& index, const float& x, const float& z) {
    if (!mVertices.empty()) {
      mVertices[index].x = x;
      mVertices[index].z = z;
    } else {
      mUVVertices[index].x = x;
      mUVVertices[index].z = z;
    }
  };
  place(0, radius, radius);
  for (int i = 0; i < circles; i++) {
    const float r = spacing(i + 1) * scale;
    for (int j = 0; j < steps; j++) {
      const float angle = static_cast<float>(j) * turn;
      // Vertex 0 is the centre and step j of circle i is 1 + i * steps + j. The index buffer, the
      // normals and the choppy shift all rely on this layout.
      place(1 + i * steps + j, radius + r * std::cos(angle), radius + r * std::sin(angle));
    }
  }
}

void RadialGrid::create() {
  logMessage("Creating " + mName + " module.");
  Module::create();
  const size_t count = static_cast<size_t>(mOptions.Steps) * mOptions.Circles + 1;
  if (mNormalMode == MaterialManager::NM_VERTEX) {
    // The blank normal points down the y axis, the same way the cross products in _calculeNormals
    // point on flat water.
    mVertices.assign(count, Mesh::POS_NORM_UV_VERTEX{0, 0, 0, 0, -1, 0, 0, 0});
    _setPositions();
    // Remembers whether the grid was made with choppy waves. update needs both this and the
    // current option, so turning them on later takes effect only once the grid is created again.
    mMadeChoppy = mOptions.ChoppyWaves;
  } else if (mNormalMode == MaterialManager::NM_RTT) {
    mUVVertices.assign(count, Mesh::POS_UV_VERTEX{0, 0, 0, 0, 0});
    _setPositions();
  }
  logMessage(mName + " created.");
}

void RadialGrid::remove() {
  if (!mCreated) return;
  Module::remove();
  // shrink_to_fit asks for the memory back, which clear alone keeps. Empty arrays also make
  // _getNormalVertices return null.
  mVertices.clear();
  mVertices.shrink_to_fit();
  mUVVertices.clear();
  mUVVertices.shrink_to_fit();
  mReadBack.clear();
  mReadBack.shrink_to_fit();
  mMadeChoppy = mMeshShifted = false;
}

// Builds buffers for the layout _setPositions uses: a fan round the centre, then a strip of quads
// between each pair of neighbouring circles. The submesh takes ownership of the new VertexData.
bool RadialGrid::_createGeometry(Mesh* mesh) const {
  const uint32_t steps = static_cast<uint32_t>(mOptions.Steps), circles = static_cast<uint32_t>(mOptions.Circles);
  const size_t vertices = static_cast<size_t>(steps) * circles + 1;
  Ogre::SubMesh* sub = mesh->getSubMesh();
  sub->vertexData = new Ogre::VertexData();
  sub->vertexData->vertexStart = 0;
  sub->vertexData->vertexCount = vertices;
  Ogre::VertexDeclaration* declaration = sub->vertexData->vertexDeclaration;
  declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  size_t vertexSize = 0;
  if (mNormalMode == MaterialManager::NM_VERTEX) {
    declaration->addElement(0, 12, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
    vertexSize = sizeof(Mesh::POS_NORM_UV_VERTEX);
  } else if (mNormalMode == MaterialManager::NM_RTT) {
    vertexSize = sizeof(Mesh::POS_UV_VERTEX);
  }
  // The texture coordinates are not declared, but the stride is the full struct size, so whole
  // arrays can be copied in. Other normal modes leave the size at 0 and get no buffer.
  if (vertexSize) {
    // The last argument asks for a shadow copy in system memory, which lets _getNormalVertices
    // read back a buffer created as write-only.
    mesh->getHardwareVertexBuffer() = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        vertexSize, vertices, Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY, true);
    sub->vertexData->vertexBufferBinding->setBinding(0, mesh->getHardwareVertexBuffer());
  }

  std::vector<uint32_t> indices;
  indices.reserve(3 * steps + 6 * static_cast<size_t>(steps) * (circles - 1));
  for (uint32_t j = 0; j < steps; j++) {
    // The last triangle closes the fan on vertex 1. With 4 steps the triangles are (2, 1, 0), (3,
    // 2, 0), (4, 3, 0) and (1, 4, 0).
    const uint32_t next = j == steps - 1 ? 1 : j + 2;
    for (uint32_t index : {next, j + 1, 0u}) indices.push_back(index);
  }
  for (uint32_t k = 0; k + 1 < circles; k++) {
    const uint32_t first = 1 + k * steps;
    for (uint32_t j = 0; j < steps; j++) {
      const uint32_t a = first + j, b = a + steps;
      // The last step joins step 0 of the same circle and of the next.
      const uint32_t right = j == steps - 1 ? first : a + 1;
      const uint32_t outerRight = j == steps - 1 ? first + steps : b + 1;
      // Two triangles per quad, wound the same way as the fan. With 4 steps, the closing quad of
      // the first strip has a = 4, b = 8, right = 1 and outerRight = 5, giving (4, 1, 8) and (1,
      // 5, 8).
      for (uint32_t index : {a, right, b, right, outerRight, b}) indices.push_back(index);
    }
  }
  mesh->_setIndices(indices);
  return true;
}

// The order matters: heights, then smoothing, then normals taken from the smoothed heights, then
// the write that shifts vertices along those normals. In RTT mode no normals are computed here and
// the heights go straight to the mesh.
void RadialGrid::update(const float& timeSinceLastFrame, const Ogre::Camera* camera) {
  if (!mCreated) return;
  Module::update(timeSinceLastFrame, camera);
  const Ogre::Vector3& water = mHydrax->getPosition();
  if (!mVertices.empty()) {
    // The grid keeps its positions as placed, also those of a radius given while choppy waves were
    // off, so switching them on again shifts the current circles.
    const bool choppy = mOptions.ChoppyWaves && mMadeChoppy;
    sampleHeights(mVertices, mNoise, water, mOptions.Strength);
    if (mOptions.Smooth) smoothCircles(mVertices, mOptions.Steps, mOptions.Circles);
    _calculeNormals();
    _writeVertices(choppy);
  } else if (!mUVVertices.empty()) {
    sampleHeights(mUVVertices, mNoise, water, mOptions.Strength);
    if (mOptions.Smooth) smoothCircles(mUVVertices, mOptions.Steps, mOptions.Circles);
    mHydrax->getMesh()->updateGeometry(mOptions.Steps * mOptions.Circles + 1, mUVVertices.data());
  }
}

void RadialGrid::_calculeNormals() {
  const int steps = mOptions.Steps, circles = mOptions.Circles, q = steps / 4;
  std::vector<Mesh::POS_NORM_UV_VERTEX>& v = mVertices;
  auto setNormal = [&](const int& k, const Ogre::Vector3& n) {
    v[k].nx = n.x;
    v[k].ny = n.y;
    v[k].nz = n.z;
  };
  // The centre's normal is the cross product of two lines through it, a quarter turn apart. With 8
  // steps, q is 2 and the lines join vertices 1 and 5, and 3 and 7.
  setNormal(0, (position(v[1]) - position(v[1 + 2 * q])).crossProduct(position(v[1 + q]) - position(v[1 + 3 * q])));
  // Neighbours by plain index: the ends of a circle reach into the centre or the next circle.
  for (int k = 1; k <= steps; k++) {
    // At k = steps, v[k + 1] is the first vertex of the second circle, so at least two circles
    // must exist; _clamped sees to that.
    setNormal(k, (position(v[k + 1]) - position(v[k - 1])).crossProduct(position(v[0]) - position(v[k + steps - 1])));
  }
  // The outermost circle has no circle beyond it to measure against, so it is skipped and keeps
  // the normal set in create.
  for (int i = 1; i < circles - 1; i++) {
    for (int k = 1 + i * steps; k <= (i + 1) * steps; k++) {
      setNormal(
          k,
          (position(v[k + 1]) - position(v[k - 1])).crossProduct(position(v[k - steps]) - position(v[k + steps - 1])));
    }
  }
}

// mVertices stays as placed and the shift goes only into the buffer, so the displacement starts
// afresh each frame instead of adding up.
void RadialGrid::_writeVertices(const bool& choppy) {
  const size_t count = mVertices.size();
  Mesh* mesh = mHydrax->getMesh();
  Ogre::HardwareVertexBufferSharedPtr& buffer = mesh->getHardwareVertexBuffer();
  // The mesh may not exist yet or may have been built for another grid size. Writing count
  // vertices into it could overrun the buffer, so the frame is skipped and read-back falls back to
  // mVertices.
  if (!mesh->isCreated() || !buffer || buffer->getNumVertices() != count ||
      buffer->getVertexSize() != sizeof(Mesh::POS_NORM_UV_VERTEX)) {
    mMeshShifted = false;
    return;
  }
  const float strength = mOptions.ChoppyStrength * (mHydrax->_isCurrentFrameUnderwater() ? -1.0f : 1.0f);
  const int steps = mOptions.Steps;
  const Mesh::POS_NORM_UV_VERTEX* v = mVertices.data();
  // A discard lock gives up the old contents, so every vertex is copied first, including the
  // centre and outermost circle, which are never shifted. The calculations below read from v, not
  // from the locked memory.
  auto* out = static_cast<Mesh::POS_NORM_UV_VERTEX*>(buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD));
  std::copy(v, v + count, out);
  // Every circle but the outermost moves sideways along its normals, by spacings measured on the
  // grid as placed.
  for (int r = 0; choppy && r < mOptions.Circles - 1; r++) {
    const int a = 1 + r * steps;
    // d1 is the gap to the next circle and d2 the gap between steps. Measuring at step 0 is
    // enough, as the circles are concentric and evenly divided.
    const float d1 = horizontalDistance(v[a], v[a + steps]);
    const float d2 = horizontalDistance(v[a], v[a + 1]);
    for (int j = 0; j < steps; j++) {
      const int k = a + j;
      Ogre::Vector2 h(v[k].nx, v[k].nz);
      if (h.length() > 0) h.normalise();
      Ogre::Vector3 m(v[k].nx, v[k].ny, v[k].nz);
      if (m.length() > 0) m.normalise();
      // h only weighs the two spacings, while m sets direction and size, so a vertical normal
      // gives no shift. With normal (3, -4, 0), d1 = 5, d2 = 2 and strength 3.75, x moves by 2 *
      // 0.6 * 3.75 = 4.5 and z stays.
      out[k].x = v[k].x + (d2 * std::fabs(h.x) + d1 * std::fabs(h.y)) * m.x * strength;
      out[k].z = v[k].z + (d1 * std::fabs(h.x) + d2 * std::fabs(h.y)) * m.z * strength;
    }
  }
  buffer->unlock();
  mMeshShifted = choppy;
}

// Returns null without vertex normals. Without a shift mVertices already has the positions, so the
// buffer is read only after a choppy write. The pointer belongs to this object and does not
// outlast remove.
const Mesh::POS_NORM_UV_VERTEX* RadialGrid::_getNormalVertices() const {
  if (mVertices.empty()) return nullptr;
  if (!mMeshShifted) return mVertices.data();
  mReadBack.resize(mVertices.size());
  mHydrax->getMesh()->getHardwareVertexBuffer()->readData(0, mReadBack.size() * sizeof(Mesh::POS_NORM_UV_VERTEX),
                                                          mReadBack.data());
  return mReadBack.data();
}

// Before creation the options are only stored and passed on. Afterwards a change of Steps or
// Circles rebuilds the module and mesh, since array sizes and indices depend on them; other
// changes just re-place the vertices.
void RadialGrid::setOptions(const Options& given) {
  const Options options = _clamped(given);
  mMeshOptions.Size = Size(meshSide(options.Radius));
  mMeshOptions.Strength = options.Strength;
  mHydrax->getMesh()->setOptions(mMeshOptions);
  mHydrax->_setStrength(options.Strength);
  if (!mCreated) {
    mOptions = options;
    return;
  }
  if (options.Steps != mOptions.Steps || options.Circles != mOptions.Circles) {
    remove();
    // Must be set before create, which sizes the arrays from mOptions.
    mOptions = options;
    create();
    if (mNormalMode == MaterialManager::NM_RTT && mNoise &&
        !mNoise->createGPUNormalMapResources(mHydrax->getGPUNormalMapManager())) {
      logMessage(mNoise->getName() + " doesn't support GPU Normal map generation.");
    }
    Mesh* mesh = mHydrax->getMesh();
    // Copied by value before the mesh is removed, so the rebuilt mesh gets the same material
    // whatever remove does to the name.
    const std::string materialName = mesh->getMaterialName();
    mesh->remove();
    mesh->setOptions(mMeshOptions);
    mesh->setMaterialName(materialName);
    mesh->create();
    return;
  }
  mOptions = options;
  if (!_hasVertices()) return;
  _setPositions();
  // The buffer still holds the old circles until the next update, so read-back must use the newly
  // placed vertices.
  mMeshShifted = false;
}

// Takes a world x and z and samples the noise as the grid does, then adds the water's height.
// Smoothing and the choppy shift are not included, so the drawn surface can differ slightly.
float RadialGrid::getHeigth(const Ogre::Vector2& position) {
  return mNoise->getValue(position.x, position.y) * mOptions.Strength + mHydrax->getPosition().y;
}

// The keys must match those in loadCfg. The values written are the ones in use, after clamping.
void RadialGrid::saveCfg(std::string& data) {
  Module::saveCfg(data);
  data += CfgFileManager::_getCfgString("RG_Steps", mOptions.Steps) +
          CfgFileManager::_getCfgString("RG_Circles", mOptions.Circles) +
          CfgFileManager::_getCfgString("RG_Radius", mOptions.Radius) +
          CfgFileManager::_getCfgString("RG_Smooth", mOptions.Smooth) +
          CfgFileManager::_getCfgString("RG_ChoppyWaves", mOptions.ChoppyWaves) +
          CfgFileManager::_getCfgString("RG_ChoppyStrength", mOptions.ChoppyStrength) +
          CfgFileManager::_getCfgString("RG_StepSizeCube", mOptions.StepSizeCube) +
          CfgFileManager::_getCfgString("RG_StepSizeFive", mOptions.StepSizeFive) +
          CfgFileManager::_getCfgString("RG_StepSizeLin", mOptions.StepSizeLin) +
          CfgFileManager::_getCfgString("RG_Strength", mOptions.Strength) + "\n";
}

// If the base class refuses the file, the current options stay untouched. Otherwise the values go
// through setOptions, so they are clamped and a created grid is rebuilt when its size changes.
bool RadialGrid::loadCfg(Ogre::ConfigFile& file) {
  if (!Module::loadCfg(file)) return false;
  Options options;
  options.Strength = CfgFileManager::_getFloatValue(file, "RG_Strength");
  options.StepSizeLin = CfgFileManager::_getFloatValue(file, "RG_StepSizeLin");
  options.StepSizeFive = CfgFileManager::_getFloatValue(file, "RG_StepSizeFive");
  options.StepSizeCube = CfgFileManager::_getFloatValue(file, "RG_StepSizeCube");
  options.ChoppyStrength = CfgFileManager::_getFloatValue(file, "RG_ChoppyStrength");
  options.ChoppyWaves = CfgFileManager::_getBoolValue(file, "RG_ChoppyWaves");
  options.Smooth = CfgFileManager::_getBoolValue(file, "RG_Smooth");
  options.Radius = CfgFileManager::_getFloatValue(file, "RG_Radius");
  options.Circles = CfgFileManager::_getIntValue(file, "RG_Circles");
  options.Steps = CfgFileManager::_getIntValue(file, "RG_Steps");
  setOptions(options);
  return true;
}

}  // namespace Module
}  // namespace Hydrax
