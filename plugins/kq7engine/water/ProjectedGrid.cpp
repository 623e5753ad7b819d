// The projected grid: the projector that frames the visible water slab, the grid laid through
// it, and the per-frame heights, smoothing, normals and choppy displacement.
#include "ProjectedGrid.h"

#include <OgreSceneManager.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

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

float horizontalDistance(const Mesh::POS_NORM_UV_VERTEX& a, const Mesh::POS_NORM_UV_VERTEX& b) {
  return Ogre::Vector2(a.x - b.x, a.z - b.z).length();
}

Ogre::Vector3 position(const Mesh::POS_NORM_UV_VERTEX& v) { return Ogre::Vector3(v.x, v.y, v.z); }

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
      mLastPlacement(Ogre::Vector3::ZERO), mLastMinMax(false), mForceOnce(false), mReprojections(0), mHydrax(hydrax) {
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
    Mesh::POS_NORM_UV_VERTEX blank = {0, 0, 0, 0, -1, 0, 0, 0};
    mVertices.assign(count, blank);
    mChoppyVertices.assign(count, Mesh::POS_NORM_UV_VERTEX{0, 0, 0, 0, 0, 0, 0, 0});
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
  mVertices.clear();
  mVertices.shrink_to_fit();
  mUVVertices.clear();
  mUVVertices.shrink_to_fit();
  mChoppyVertices.clear();
  mChoppyVertices.shrink_to_fit();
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
      _renderGeometry(camera, mRange, mProjectingCamera->getViewMatrix(), p);
      _upload();
    }
    mForceOnce = false;
  } else if (mLastMinMax) {
    _refreshHeights(camera, p);
    _upload();
  }
  mLastPosition = p;
  mLastOrientation = orientation;
  mLastPlacement = placement;
}

void ProjectedGrid::_upload() {
  const int count = mOptions.Complexity * mOptions.Complexity;
  if (!mVertices.empty()) mHydrax->getMesh()->updateGeometry(count, mVertices.data());
  if (!mUVVertices.empty()) mHydrax->getMesh()->updateGeometry(count, mUVVertices.data());
}

void ProjectedGrid::_refreshHeights(const Ogre::Camera* camera, const Ogre::Vector3& p) {
  const float strength = mOptions.Strength, d = mBasePlane.d;
  if (!mVertices.empty()) {
    // The choppy displacement moved only x and z: those come back from the copy, y is new and the
    // normals are formed again.
    const bool restore = _choppy() && _hasChoppyCopy();
    for (size_t k = 0; k < mVertices.size(); k++) {
      Mesh::POS_NORM_UV_VERTEX& v = mVertices[k];
      if (restore) {
        v.x = mChoppyVertices[k].x;
        v.z = mChoppyVertices[k].z;
      }
      v.y = mNoise->getValue(v.x + p.x, v.z + p.z) * strength - d;
    }
  } else {
    for (Mesh::POS_UV_VERTEX& v : mUVVertices) v.y = mNoise->getValue(v.x + p.x, v.z + p.z) * strength - d;
  }
  _smooth();
  _calculeNormals();
  _performChoppyWaves(camera);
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

bool ProjectedGrid::_renderGeometry(const Ogre::Camera* camera, const Ogre::Matrix4& range, const Ogre::Matrix4& view,
                                    const Ogre::Vector3& p) {
  // The far edge is widened by a fifth of the grid on each side, so that waves there do not show
  // the grid's border.
  mCorners[0] = _calculeWorldPosition(Ogre::Vector2(0, 0), range, view);
  mCorners[1] = _calculeWorldPosition(Ogre::Vector2(1, 0), range, view);
  mCorners[2] = _calculeWorldPosition(Ogre::Vector2(-0.2f, 1), range, view);
  mCorners[3] = _calculeWorldPosition(Ogre::Vector2(1.2f, 1), range, view);

  const int n = mOptions.Complexity;
  const float step = 1.0f / static_cast<float>(n - 1);
  const float strength = mOptions.Strength, d = mBasePlane.d;
  for (int i = 0; i < n; i++) {
    const float v = static_cast<float>(i) * step;
    for (int j = 0; j < n; j++) {
      const float u = static_cast<float>(j) * step;
      const Ogre::Vector4 a = mCorners[0] * (1 - u) + mCorners[1] * u;
      const Ogre::Vector4 b = mCorners[2] * (1 - u) + mCorners[3] * u;
      const Ogre::Vector4 q = a * (1 - v) + b * v;
      const float x = q.x / q.w, z = q.z / q.w;
      const float y = mNoise->getValue(x + p.x, z + p.z) * strength - d;
      const size_t k = static_cast<size_t>(i) * n + j;
      if (!mVertices.empty()) {
        mVertices[k].x = x;
        mVertices[k].y = y;
        mVertices[k].z = z;
      } else if (!mUVVertices.empty()) {
        mUVVertices[k].x = x;
        mUVVertices[k].y = y;
        mUVVertices[k].z = z;
      }
    }
  }
  if (mVertices.empty() && mUVVertices.empty()) return true;
  if (_choppy()) {
    mChoppyVertices = mVertices;
    _measureChoppyDistances();
  } else {
    // A copy from an earlier projection no longer matches the grid.
    mRowDistances.clear();
    mStepDistances.clear();
  }
  _smooth();
  _calculeNormals();
  _performChoppyWaves(camera);
  return true;
}

void ProjectedGrid::_smooth() {
  if (!mOptions.Smooth) return;
  if (!mVertices.empty()) smoothRows(mVertices, mOptions.Complexity);
  if (!mUVVertices.empty()) smoothRows(mUVVertices, mOptions.Complexity);
}

void ProjectedGrid::_calculeNormals() {
  if (mVertices.empty()) return;
  const int n = mOptions.Complexity;
  for (int i = 1; i < n - 1; i++) {
    for (int j = 1; j < n - 1; j++) {
      const int k = i * n + j;
      const Ogre::Vector3 normal = (position(mVertices[k + n]) - position(mVertices[k - n]))
                                       .crossProduct(position(mVertices[k + 1]) - position(mVertices[k - 1]));
      mVertices[k].nx = normal.x;
      mVertices[k].ny = normal.y;
      mVertices[k].nz = normal.z;
    }
  }
}

void ProjectedGrid::_performChoppyWaves(const Ogre::Camera* camera) {
  if (!_choppy() || !_hasChoppyCopy()) return;
  const float s = mHydrax->_isCurrentFrameUnderwater() ? -1.0f : 1.0f;
  const float strength = mOptions.ChoppyStrength * s;
  Ogre::Vector2 dir(camera->getDerivedDirection().x, camera->getDerivedDirection().z);
  if (dir.length() > 0) dir.normalise();
  const float ax = std::fabs(dir.x), az = std::fabs(dir.y);
  const int n = mOptions.Complexity;
  for (int r = 1; r < n - 1; r++) {
    const float d1 = mRowDistances[r];
    for (int c = 1; c < n - 1; c++) {
      const int k = r * n + c;
      const float d2 = mStepDistances[k];
      Ogre::Vector3 m(mVertices[k].nx, mVertices[k].ny, mVertices[k].nz);
      if (m.length() > 0) m.normalise();
      mVertices[k].x = mChoppyVertices[k].x + (d1 * ax + d2 * az) * m.x * strength;
      mVertices[k].z = mChoppyVertices[k].z + (d1 * az + d2 * ax) * m.z * strength;
    }
  }
}

void ProjectedGrid::_measureChoppyDistances() {
  const int n = mOptions.Complexity;
  mRowDistances.assign(n, 0);
  mStepDistances.assign(mChoppyVertices.size(), 0);
  for (int r = 1; r < n - 1; r++) {
    mRowDistances[r] = horizontalDistance(mChoppyVertices[r * n + 1], mChoppyVertices[(r + 1) * n + 1]);
    for (int c = 1; c < n - 1; c++) {
      const int k = r * n + c;
      mStepDistances[k] = horizontalDistance(mChoppyVertices[k], mChoppyVertices[k + 1]);
    }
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
