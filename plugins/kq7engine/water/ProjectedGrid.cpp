// The projected grid: the projector that frames the visible water slab, the grid laid through
// it, and the per-frame heights, smoothing, normals and choppy displacement.
#include "ProjectedGrid.h"

#include <OgreSceneManager.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CfgFileManager.h"
#include "Hydrax.h"
#include "HydraxLog.h"

namespace Hydrax {
namespace Module {

namespace {

bool finite(const Ogre::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const Ogre::Quaternion& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

float horizontalDistance(const Ogre::Vector3& a, const Ogre::Vector3& b) {
  return Ogre::Vector2(a.x - b.x, a.z - b.z).length();
}

// The five-point filter, in place: left and previous-row values are already smoothed.
template <typename Vertex>
void smoothRows(std::vector<Vertex>& v, const int& n) {
  for (int i = 1; i < n - 1; i++) {
    for (int j = 1; j < n - 1; j++) {
      const int k = i * n + j;
      v[k].y = 0.2f * (v[k].y + v[k + 1].y + v[k - 1].y + v[k + n].y + v[k - n].y);
    }
  }
}

// The square roots of `count` values in place, four at a time with SSE (rounded as std::sqrt
// rounds): the horizontal spacings of a row.
void squareRoots(float* values, const int& count) {
  int c = 0;
#if defined(__SSE2__)
  for (; c + 4 <= count; c += 4) _mm_storeu_ps(values + c, _mm_sqrt_ps(_mm_loadu_ps(values + c)));
#endif
  for (; c < count; c++) values[c] = std::sqrt(values[c]);
}

// The scales 1 / sqrt(s) that make vectors of squared lengths s unit, in place, 1 where s is not
// above 0: what Ogre's normalise() multiplies by. Four at a time with SSE, whose root and division
// round as the single-value ones do.
void unitScales(float* squares, const int& count) {
  int c = 0;
#if defined(__SSE2__)
  const __m128 one = _mm_set1_ps(1.0f);
  for (; c + 4 <= count; c += 4) {
    const __m128 s = _mm_loadu_ps(squares + c);
    const __m128 positive = _mm_cmpgt_ps(s, _mm_setzero_ps());
    const __m128 inverse = _mm_div_ps(one, _mm_sqrt_ps(s));
    _mm_storeu_ps(squares + c, _mm_or_ps(_mm_and_ps(positive, inverse), _mm_andnot_ps(positive, one)));
  }
#endif
  for (; c < count; c++) {
    const float length = std::sqrt(squares[c]);
    squares[c] = length > 0 ? 1.0f / length : 1.0f;
  }
}

// A grid vertex as the mesh takes it where no normal is formed: the border, and the whole grid
// before its first frame.
Mesh::POS_NORM_UV_VERTEX blankVertex(const Ogre::Vector3& v) { return Mesh::POS_NORM_UV_VERTEX{v.x, v.y, v.z, 0, -1, 0, 0, 0}; }

// The x and z of every vertex, between the four corners: a column blends its corners the same
// way in every row.
template <typename Vertex>
void layOut(std::vector<Vertex>& vertices, const int& n, const Ogre::Vector4* corners) {
  const float step = 1.0f / static_cast<float>(n - 1);
  std::vector<Ogre::Vector4> nearEdge(n), farEdge(n);
  for (int j = 0; j < n; j++) {
    const float u = static_cast<float>(j) * step;
    nearEdge[j] = corners[0] * (1 - u) + corners[1] * u;
    farEdge[j] = corners[2] * (1 - u) + corners[3] * u;
  }
  for (int i = 0; i < n; i++) {
    const float v = static_cast<float>(i) * step;
    Vertex* row = &vertices[static_cast<size_t>(i) * n];
    for (int j = 0; j < n; j++) {
      const Ogre::Vector4 q = nearEdge[j] * (1 - v) + farEdge[j] * v;
      row[j].x = q.x / q.w;
      row[j].z = q.z / q.w;
    }
  }
}

}  // namespace

int _PG_getVertexTypeFromNormalMode(const MaterialManager::NormalMode& normalMode) {
  return normalMode == MaterialManager::NM_VERTEX ? 1 : 3;
}

std::string _PG_getNormalModeString(const MaterialManager::NormalMode& normalMode) {
  return normalMode == MaterialManager::NM_VERTEX ? "Vertex" : "Rtt";
}

ProjectedGrid::ProjectedGrid(Hydrax* hydrax, Noise::Noise* noise, const Ogre::Plane& basePlane,
                             const MaterialManager::NormalMode& normalMode)
    : Module("ProjectedGrid" + _PG_getNormalModeString(normalMode), noise,
             Mesh::Options(256, Size(0, 0), 10.0f, _PG_getVertexTypeFromNormalMode(normalMode)), normalMode),
      mRange(Ogre::Matrix4::IDENTITY), mBasePlane(basePlane), mProjectingCamera(nullptr), mTmpRndrngCamera(nullptr),
      mProjectingNode(nullptr), mTmpRndrngNode(nullptr), mNormal(basePlane.normal), mPos(Ogre::Vector3::ZERO),
      mLastPosition(Ogre::Vector3::ZERO), mLastOrientation(Ogre::Quaternion::IDENTITY),
      mLastPlacement(Ogre::Vector3::ZERO), mLastMinMax(false), mForceOnce(false), mReprojections(0), mVerticesWritten(false),
      mHydrax(hydrax) {
  mUpperBoundPlane.normal = Ogre::Vector3::ZERO;
  mLowerBoundPlane.normal = Ogre::Vector3::ZERO;
  for (Ogre::Vector4& corner : mCorners) corner = Ogre::Vector4::ZERO;
}

ProjectedGrid::ProjectedGrid(Hydrax* hydrax, Noise::Noise* noise, const Ogre::Plane& basePlane,
                             const MaterialManager::NormalMode& normalMode, const Options& options)
    : ProjectedGrid(hydrax, noise, basePlane, normalMode) {
  setOptions(options);
}

ProjectedGrid::~ProjectedGrid() {
  remove();
  logMessage(mName + " destroyed.");
}

ProjectedGrid::Options ProjectedGrid::_clamped(const Options& options) {
  // The step 1 / (n - 1) needs two vertices a side; n² vertices must fit the index type.
  const int most = Mesh::_supports32BitIndices() ? 1024 : 256;
  Options clamped = options;
  clamped.Complexity = std::min(std::max(options.Complexity, 2), most);
  if (clamped.Complexity != options.Complexity) {
    logMessage("ProjectedGrid Complexity " + std::to_string(options.Complexity) + " used as " +
               std::to_string(clamped.Complexity) + ".");
  }
  return clamped;
}

void ProjectedGrid::setOptions(const Options& given) {
  const Options options = _clamped(given);
  mMeshOptions.Complexity = options.Complexity;
  mMeshOptions.Size = Size(0, 0);
  mMeshOptions.Strength = options.Strength;
  mHydrax->getMesh()->setOptions(mMeshOptions);
  mHydrax->_setStrength(options.Strength);
  if (!mCreated || options.Complexity == mOptions.Complexity) {
    mOptions = options;
    return;
  }
  remove();
  mOptions = options;
  create();
  if (mNormalMode == MaterialManager::NM_RTT && mNoise &&
      !mNoise->createGPUNormalMapResources(mHydrax->getGPUNormalMapManager())) {
    logMessage(mNoise->getName() + " doesn't support GPU Normal map generation.");
  }
  Mesh* mesh = mHydrax->getMesh();
  const std::string materialName = mesh->getMaterialName();
  mesh->remove();
  mesh->setOptions(mMeshOptions);
  mesh->setMaterialName(materialName);
  mesh->create();
  mForceOnce = true;
}

void ProjectedGrid::create() {
  logMessage("Creating " + mName + " module.");
  Module::create();
  const size_t count = static_cast<size_t>(mOptions.Complexity) * mOptions.Complexity;
  if (mNormalMode == MaterialManager::NM_VERTEX) {
    mGrid.assign(count, Ogre::Vector3::ZERO);
  } else if (mNormalMode == MaterialManager::NM_RTT) {
    mUVVertices.assign(count, Mesh::POS_UV_VERTEX{0, 0, 0, 0, 0});
  }
  _setDisplacementAmplitude(0);
  Ogre::SceneNode* root = mHydrax->getSceneManager()->getRootSceneNode();
  mTmpRndrngCamera = new Ogre::Camera("PG_TmpRndrngCamera", nullptr);
  mProjectingCamera = new Ogre::Camera("PG_ProjectingCamera", nullptr);
  mTmpRndrngNode = root->createChildSceneNode();
  mTmpRndrngNode->attachObject(mTmpRndrngCamera);
  mProjectingNode = root->createChildSceneNode();
  mProjectingNode->attachObject(mProjectingCamera);
  logMessage(mName + " created.");
}

void ProjectedGrid::remove() {
  if (!mCreated) return;
  Module::remove();
  mGrid.clear();
  mGrid.shrink_to_fit();
  mUVVertices.clear();
  mUVVertices.shrink_to_fit();
  mVerticesWritten = false;
  mReadBack.clear();
  mReadBack.shrink_to_fit();
  mRowDistances.clear();
  mStepDistances.clear();
  Ogre::SceneManager* manager = mHydrax->getSceneManager();
  mTmpRndrngNode->detachAllObjects();
  mProjectingNode->detachAllObjects();
  delete mTmpRndrngCamera;
  delete mProjectingCamera;
  manager->destroySceneNode(mTmpRndrngNode);
  manager->destroySceneNode(mProjectingNode);
  mTmpRndrngCamera = mProjectingCamera = nullptr;
  mTmpRndrngNode = mProjectingNode = nullptr;
  mLastPosition = Ogre::Vector3::ZERO;
  mLastPlacement = Ogre::Vector3::ZERO;
  mLastOrientation = Ogre::Quaternion::IDENTITY;
}

void ProjectedGrid::_setDisplacementAmplitude(const float& amplitude) {
  mUpperBoundPlane = Ogre::Plane(mNormal, mPos + amplitude * mNormal);
  mLowerBoundPlane = Ogre::Plane(mNormal, mPos - amplitude * mNormal);
}

bool ProjectedGrid::_choppy() const {
  return mNormalMode == MaterialManager::NM_VERTEX && mOptions.ChoppyWaves && mOptions.ChoppyStrength != 0;
}

void ProjectedGrid::update(const float& timeSinceLastFrame, const Ogre::Camera* camera) {
  if (!mCreated) return;
  Module::update(timeSinceLastFrame, camera);
  const Ogre::Vector3 p = camera->getDerivedPosition();
  const Ogre::Quaternion orientation = camera->getDerivedOrientation();
  const Ogre::Vector3 placement(p.x, mHydrax->getPosition().y, p.z);
  // A camera or option out of the finite numbers would project nowhere: the mesh keeps what it has.
  if (!finite(p) || !finite(orientation) || !finite(placement) || !std::isfinite(mOptions.Strength) ||
      !std::isfinite(mOptions.Elevation) || !std::isfinite(mOptions.ChoppyStrength) ||
      !std::isfinite(camera->getFOVy().valueRadians()) || !std::isfinite(camera->getAspectRatio())) {
    return;
  }
  const bool moved = p != mLastPosition || placement != mLastPlacement;
  if (moved || orientation != mLastOrientation || mOptions.ForceRecalculateGeometry || mForceOnce) {
    if (moved) {
      mHydrax->getMesh()->getSceneNode()->setPosition(placement);
      if (Ogre::SceneNode* planes = mHydrax->getRttManager()->getPlanesSceneNode()) planes->setPosition(placement);
      mHydrax->setSunPosition(mHydrax->getSunPosition());
    }
    mLastMinMax = _getMinMax(camera, &mRange);
    if (mLastMinMax) {
      mReprojections++;
      _renderGeometry(mRange, mProjectingCamera->getViewMatrix(), p);
      _upload(camera);
    }
    mForceOnce = false;
  } else if (mLastMinMax) {
    _refreshHeights(p);
    _upload(camera);
  }
  mLastPosition = p;
  mLastOrientation = orientation;
  mLastPlacement = placement;
}

void ProjectedGrid::_upload(const Ogre::Camera* camera) {
  if (!mGrid.empty()) _writeVertices(camera);
  if (!mUVVertices.empty()) mHydrax->getMesh()->updateGeometry(mOptions.Complexity * mOptions.Complexity, mUVVertices.data());
}

void ProjectedGrid::_refreshHeights(const Ogre::Vector3& p) {
  const float strength = mOptions.Strength, d = mBasePlane.d;
  // The grid keeps its projected x and z: the choppy displacement goes only to the mesh.
  for (Ogre::Vector3& v : mGrid) v.y = mNoise->getValue(v.x + p.x, v.z + p.z) * strength - d;
  for (Mesh::POS_UV_VERTEX& v : mUVVertices) v.y = mNoise->getValue(v.x + p.x, v.z + p.z) * strength - d;
  _smooth();
}

bool ProjectedGrid::_getMinMax(const Ogre::Camera* camera, Ogre::Matrix4* range) {
  _setDisplacementAmplitude(mOptions.Strength);

  mTmpRndrngNode->setOrientation(camera->getDerivedOrientation());
  mTmpRndrngNode->setPosition(0, camera->getDerivedPosition().y - mHydrax->getPosition().y, 0);
  mTmpRndrngCamera->setFrustumOffset(camera->getFrustumOffset());
  mTmpRndrngCamera->setAspectRatio(camera->getAspectRatio());
  mTmpRndrngCamera->setFOVy(camera->getFOVy());
  // An infinite far clip (0) stays infinite.
  mTmpRndrngCamera->setFarClipDistance(std::min(9999.0f, camera->getFarClipDistance()));
  mTmpRndrngCamera->setNearClipDistance(std::max(camera->getNearClipDistance(), 0.01f));
  mTmpRndrngCamera->setCustomProjectionMatrix(camera->isCustomProjectionMatrixEnabled(), camera->getProjectionMatrix());

  const Ogre::Matrix4 inverse =
      (mTmpRndrngCamera->getProjectionMatrixWithRSDepth() * Ogre::Matrix4(mTmpRndrngCamera->getViewMatrix())).inverse();
  Ogre::Vector3 frustum[8];
  for (int i = 0; i < 8; i++) {
    frustum[i] = inverse * Ogre::Vector3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : 0.0f);
  }

  std::vector<Ogre::Vector3> points;
  points.reserve(32);
  static const int kEdges[12][2] = {{0, 1}, {0, 2}, {2, 3}, {1, 3}, {0, 4}, {2, 6},
                                    {3, 7}, {1, 5}, {4, 6}, {4, 5}, {5, 7}, {6, 7}};
  for (const auto& edge : kEdges) {
    const Ogre::Vector3 start = frustum[edge[0]];
    Ogre::Vector3 direction = frustum[edge[1]] - start;
    const float length = direction.length();
    if (length > 0) direction /= length;
    for (const Ogre::Plane* plane : {&mUpperBoundPlane, &mLowerBoundPlane}) {
      const float denominator = plane->normal.dotProduct(direction);
      if (std::fabs(denominator) < FLT_EPSILON) continue;
      const float t = -(plane->normal.dotProduct(start) + plane->d) / denominator;
      if (t >= 0 && static_cast<double>(length) + 0.00001 > static_cast<double>(t)) {
        points.push_back(start + t * direction);
      }
    }
  }
  for (const Ogre::Vector3& corner : frustum) {
    if (mUpperBoundPlane.getDistance(corner) / mLowerBoundPlane.getDistance(corner) < 0) points.push_back(corner);
  }

  mProjectingNode->setOrientation(mTmpRndrngNode->_getDerivedOrientation());
  mProjectingNode->setPosition(mTmpRndrngNode->_getDerivedPosition());
  mProjectingCamera->setFrustumOffset(mTmpRndrngCamera->getFrustumOffset());
  mProjectingCamera->setAspectRatio(mTmpRndrngCamera->getAspectRatio());
  mProjectingCamera->setFarClipDistance(mTmpRndrngCamera->getFarClipDistance());
  mProjectingCamera->setFOVy(mTmpRndrngCamera->getFOVy());
  mProjectingCamera->setNearClipDistance(mTmpRndrngCamera->getNearClipDistance());
  mProjectingCamera->setCustomProjectionMatrix(mTmpRndrngCamera->isCustomProjectionMatrixEnabled(),
                                               mTmpRndrngCamera->getProjectionMatrix());

  const Ogre::Vector3& n = mBasePlane.normal;
  const float lift = mOptions.Strength + mOptions.Elevation;
  const float height = n.dotProduct(mProjectingCamera->getRealPosition()) + mBasePlane.d;
  if (height < lift) {
    const float by = height < 0 ? lift - 2 * height : lift - height;
    mProjectingNode->setPosition(mProjectingNode->_getDerivedPosition() + by * n);
  }

  const Ogre::Vector3 p = mTmpRndrngCamera->getDerivedPosition();
  const Ogre::Vector3 v = mTmpRndrngCamera->getDerivedDirection();
  Ogre::Vector3 aim;
  if (n.dotProduct(v) < 0 || n.dotProduct(p) < 0) {
    const float denominator = n.dotProduct(v);
    const float t =
        std::fabs(denominator) < FLT_EPSILON ? 0 : std::fabs((n.dotProduct(p) + mBasePlane.d) / denominator);
    aim = p + t * v;
  } else {
    Ogre::Vector3 mirrored = v - 2 * v.dotProduct(n) * n;
    mirrored.normalise();
    const float denominator = n.dotProduct(mirrored);
    const float t = std::fabs(denominator) < FLT_EPSILON ? 0 : -(n.dotProduct(p) + mBasePlane.d) / denominator;
    aim = p + t * mirrored;
  }
  Ogre::Vector3 ahead = p + 10 * v;
  ahead -= n * ahead.dotProduct(n);
  const float fade = std::fabs(n.dotProduct(v));
  aim = aim * fade + ahead * (1 - fade);
  mProjectingNode->setDirection(aim - mProjectingCamera->getRealPosition(), Ogre::Node::TS_PARENT,
                                Ogre::Vector3::NEGATIVE_UNIT_Z);

  if (points.empty()) return false;

  const Ogre::Matrix4& projection = mProjectingCamera->getProjectionMatrixWithRSDepth();
  const Ogre::Affine3& view = mProjectingCamera->getViewMatrix();
  float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  for (size_t i = 0; i < points.size(); i++) {
    const Ogre::Vector3 onPlane = points[i] - n * (n.dotProduct(points[i]) + mBasePlane.d);
    const Ogre::Vector3 screen = projection * (view * onPlane);
    if (i == 0) {
      xMin = xMax = screen.x;
      yMin = yMax = screen.y;
      continue;
    }
    xMin = std::min(xMin, screen.x);
    xMax = std::max(xMax, screen.x);
    yMin = std::min(yMin, screen.y);
    yMax = std::max(yMax, screen.y);
  }
  const Ogre::Matrix4 pack(xMax - xMin, 0, 0, xMin, 0, yMax - yMin, 0, yMin, 0, 0, 1, 0, 0, 0, 0, 1);
  *range = (projection * Ogre::Matrix4(view)).inverse() * pack;
  return true;
}

Ogre::Vector4 ProjectedGrid::_calculeWorldPosition(const Ogre::Vector2& uv, const Ogre::Matrix4& range,
                                                   const Ogre::Matrix4& view) {
  Ogre::Vector4 origin = range * Ogre::Vector4(uv.x, uv.y, -1, 1);
  Ogre::Vector4 end = range * Ogre::Vector4(uv.x, uv.y, 1, 1);
  origin /= origin.w;
  end /= end.w;
  Ogre::Vector3 direction = end.xyz() - origin.xyz();
  if (direction.length() > 0) direction.normalise();
  const Ogre::Vector3& n = mBasePlane.normal;
  const float denominator = n.dotProduct(direction);
  const float t = std::fabs(denominator) < FLT_EPSILON ? 0 : -(n.dotProduct(origin.xyz()) + mBasePlane.d) / denominator;
  const Ogre::Vector3 w = origin.xyz() + t * direction;
  const Ogre::Vector4 seen = view * Ogre::Vector4(w.x, w.y, w.z, 1);
  const float k = -seen.z / seen.w;
  return Ogre::Vector4(w.x, w.y, w.z, 1) / k;
}

bool ProjectedGrid::_renderGeometry(const Ogre::Matrix4& range, const Ogre::Matrix4& view, const Ogre::Vector3& p) {
  // The far edge is widened by a fifth of the grid on each side, so that waves there do not show
  // the grid's border.
  mCorners[0] = _calculeWorldPosition(Ogre::Vector2(0, 0), range, view);
  mCorners[1] = _calculeWorldPosition(Ogre::Vector2(1, 0), range, view);
  mCorners[2] = _calculeWorldPosition(Ogre::Vector2(-0.2f, 1), range, view);
  mCorners[3] = _calculeWorldPosition(Ogre::Vector2(1.2f, 1), range, view);

  if (!mGrid.empty()) layOut(mGrid, mOptions.Complexity, mCorners);
  if (!mUVVertices.empty()) layOut(mUVVertices, mOptions.Complexity, mCorners);
  if (mGrid.empty() && mUVVertices.empty()) return true;
  if (_choppy()) {
    _measureChoppyDistances();
  } else {
    // Spacings from an earlier projection no longer match the grid.
    mRowDistances.clear();
    mStepDistances.clear();
  }
  _refreshHeights(p);
  return true;
}

void ProjectedGrid::_smooth() {
  if (!mOptions.Smooth) return;
  if (!mGrid.empty()) smoothRows(mGrid, mOptions.Complexity);
  if (!mUVVertices.empty()) smoothRows(mUVVertices, mOptions.Complexity);
}

void ProjectedGrid::_writeVertices(const Ogre::Camera* camera) {
  const int n = mOptions.Complexity;
  const size_t count = static_cast<size_t>(n) * n;
  Mesh* mesh = mHydrax->getMesh();
  Ogre::HardwareVertexBufferSharedPtr& buffer = mesh->getHardwareVertexBuffer();
  if (!mesh->isCreated() || !buffer || buffer->getNumVertices() != count ||
      buffer->getVertexSize() != sizeof(Mesh::POS_NORM_UV_VERTEX) || mGrid.size() != count) {
    return;
  }
  const bool displace = _choppy() && _hasChoppyCopy();
  const float strength = mOptions.ChoppyStrength * (mHydrax->_isCurrentFrameUnderwater() ? -1.0f : 1.0f);
  Ogre::Vector2 dir(camera->getDerivedDirection().x, camera->getDerivedDirection().z);
  if (dir.length() > 0) dir.normalise();
  const float ax = std::fabs(dir.x), az = std::fabs(dir.y);

  // Every vertex is written, as the discarded buffer holds nothing: the border as projected, with
  // the blank normal the grid was laid out with. The spacings are read through locals, which the
  // stores into the buffer cannot alias.
  const Ogre::Vector3* grid = mGrid.data();
  const float* rowDistances = mRowDistances.data();
  const float* stepDistances = mStepDistances.data();
  auto* out = static_cast<Mesh::POS_NORM_UV_VERTEX*>(buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD));
  const auto border = [&](const int& k) { out[k] = blankVertex(grid[k]); };
  // One row's squared normal lengths, then the scales that make the normals unit.
  std::vector<float> scales(n);
  for (int c = 0; c < n; c++) border(c);
  for (int r = 1; r < n - 1; r++) {
    const int row = r * n;
    border(row);
    for (int c = 1; c < n - 1; c++) {
      const int k = row + c;
      const Ogre::Vector3 normal = (grid[k + n] - grid[k - n]).crossProduct(grid[k + 1] - grid[k - 1]);
      out[k] = Mesh::POS_NORM_UV_VERTEX{grid[k].x, grid[k].y, grid[k].z, normal.x, normal.y, normal.z, 0, 0};
      scales[c] = normal.squaredLength();
    }
    border(row + n - 1);
    if (!displace) continue;
    unitScales(scales.data() + 1, n - 2);
    const float d1 = rowDistances[r];
    for (int c = 1; c < n - 1; c++) {
      Mesh::POS_NORM_UV_VERTEX& v = out[row + c];
      const float d2 = stepDistances[row + c];
      v.x += (d1 * ax + d2 * az) * (v.nx * scales[c]) * strength;
      v.z += (d1 * az + d2 * ax) * (v.nz * scales[c]) * strength;
    }
  }
  for (size_t k = count - n; k < count; k++) border(static_cast<int>(k));
  buffer->unlock();
  mVerticesWritten = true;
}

const Mesh::POS_NORM_UV_VERTEX* ProjectedGrid::_getNormalVertices() const {
  if (mGrid.empty()) return nullptr;
  mReadBack.resize(mGrid.size());
  Ogre::HardwareVertexBufferSharedPtr& buffer = mHydrax->getMesh()->getHardwareVertexBuffer();
  if (mVerticesWritten && buffer && buffer->getNumVertices() == mGrid.size()) {
    buffer->readData(0, mReadBack.size() * sizeof(Mesh::POS_NORM_UV_VERTEX), mReadBack.data());
  } else {
    std::transform(mGrid.begin(), mGrid.end(), mReadBack.begin(), blankVertex);
  }
  return mReadBack.data();
}

void ProjectedGrid::_measureChoppyDistances() {
  const int n = mOptions.Complexity;
  mRowDistances.assign(n, 0);
  mStepDistances.assign(mGrid.size(), 0);
  for (int r = 1; r < n - 1; r++) {
    mRowDistances[r] = horizontalDistance(mGrid[r * n + 1], mGrid[(r + 1) * n + 1]);
    float* steps = &mStepDistances[static_cast<size_t>(r) * n];
    const Ogre::Vector3* row = &mGrid[static_cast<size_t>(r) * n];
    for (int c = 1; c < n - 1; c++) {
      const float dx = row[c].x - row[c + 1].x, dz = row[c].z - row[c + 1].z;
      steps[c] = dx * dx + dz * dz;
    }
    squareRoots(steps + 1, n - 2);
  }
}

float ProjectedGrid::getHeigth(const Ogre::Vector2& position) {
  return mNoise->getValue(position.x, position.y) * mOptions.Strength + mHydrax->getPosition().y;
}

void ProjectedGrid::saveCfg(std::string& data) {
  Module::saveCfg(data);
  data += CfgFileManager::_getCfgString("PG_ChoopyStrength", mOptions.ChoppyStrength) +
          CfgFileManager::_getCfgString("PG_ChoppyWaves", mOptions.ChoppyWaves) +
          CfgFileManager::_getCfgString("PG_Complexity", mOptions.Complexity) +
          CfgFileManager::_getCfgString("PG_Elevation", mOptions.Elevation) +
          CfgFileManager::_getCfgString("PG_ForceRecalculateGeometry", mOptions.ForceRecalculateGeometry) +
          CfgFileManager::_getCfgString("PG_Smooth", mOptions.Smooth) +
          CfgFileManager::_getCfgString("PG_Strength", mOptions.Strength) + "\n";
}

bool ProjectedGrid::loadCfg(Ogre::ConfigFile& file) {
  if (!Module::loadCfg(file)) return false;
  logMessage("\tReading options...");
  Options options;
  options.ChoppyStrength = CfgFileManager::_getFloatValue(file, "PG_ChoopyStrength");
  options.ChoppyWaves = CfgFileManager::_getBoolValue(file, "PG_ChoppyWaves");
  options.ForceRecalculateGeometry = CfgFileManager::_getBoolValue(file, "PG_ForceRecalculateGeometry");
  options.Smooth = CfgFileManager::_getBoolValue(file, "PG_Smooth");
  options.Elevation = CfgFileManager::_getFloatValue(file, "PG_Elevation");
  options.Strength = CfgFileManager::_getFloatValue(file, "PG_Strength");
  options.Complexity = CfgFileManager::_getIntValue(file, "PG_Complexity");
  setOptions(options);
  logMessage("\tOptions readed.");
  return true;
}

}  // namespace Module
}  // namespace Hydrax
