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

// NaN and infinity both fail, and one bad component is enough.
bool finite(const Ogre::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const Ogre::Quaternion& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// The height difference is left out, so waves do not alter the spacings that the choppy
// displacement scales by.
float horizontalDistance(const Ogre::Vector3& a, const Ogre::Vector3& b) {
  return Ogre::Vector2(a.x - b.x, a.z - b.z).length();
}

// The five-point filter, in place: left and previous-row values are already smoothed.
template <typename Vertex>
void smoothRows(std::vector<Vertex>& v, const int& n) {
  // The border is left out because its vertices lack a neighbour; with fewer than three vertices a
  // side nothing is filtered.
  for (int i = 1; i < n - 1; i++) {
    for (int j = 1; j < n - 1; j++) {
      const int k = i * n + j;
      // The order of the loops is part of the result. A lone spike of 5 on flat water first raises
      // the vertex before it and the one in the previous row to 1, then becomes (5 + 1 + 1) / 5 =
      // 1.4, where a filter into a second array would give 1.
      v[k].y = 0.2f * (v[k].y + v[k + 1].y + v[k - 1].y + v[k + n].y + v[k - n].y);
    }
  }
}

// The square roots of `count` values in place, four at a time with SSE (rounded as std::sqrt
// rounds): the horizontal spacings of a row.
void squareRoots(float* values, const int& count) {
  int c = 0;
#if defined(__SSE2__)
  // The unaligned load and store let the caller start at any element, as layOut does with the
  // second of a row.
  for (; c + 4 <= count; c += 4) _mm_storeu_ps(values + c, _mm_sqrt_ps(_mm_loadu_ps(values + c)));
#endif
  for (; c < count; c++) values[c] = std::sqrt(values[c]);
}

// The choppy displacement of one inner row: the spacings within it, the spacing to the next row,
// the camera's horizontal direction and the signed strength.
struct ChoppyRow {
  // Borrowed, and indexed by the vertex's place in the whole grid, not by its column.
  const float* steps;
  // d1 holds for the whole row. ax and az are absolute values, so the sideways direction comes
  // from the normal and from the sign of strength alone.
  float d1, ax, az, strength;
};

// The inner vertices of one row of the grid, written to `out`: the position, the unnormalised
// normal across its four neighbours and, given `choppy`, the position moved sideways along the
// unit normal. Four vertices at a time with SSE, each product, sum, root and quotient rounded as
// the single-value ones are (SSE has no fused multiply-add), so both paths write the same bits.
void writeInnerRow(const Ogre::Vector3* grid, const int& n, const int& row, const ChoppyRow* choppy,
                   Mesh::POS_NORM_UV_VERTEX* out) {
  // Columns 0 and n - 1 have no neighbour on one side and are left to the caller. So are the first
  // and last rows, for which k - n or k + n would fall outside the grid.
  int c = 1;
#if defined(__SSE2__)
  // Four consecutive positions, x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3, as x, y and z lanes.
  struct Lanes {
    __m128 x, y, z;
  };
  // Reads exactly twelve floats, so Vector3 must be three packed floats and four vertices must
  // exist from the given one on.
  const auto lanes = [](const Ogre::Vector3* at) {
    const float* p = &at->x;
    const __m128 m0 = _mm_loadu_ps(p), m1 = _mm_loadu_ps(p + 4), m2 = _mm_loadu_ps(p + 8);
    // The inner shuffle yields x2 y1 x3 z2; the outer takes elements 0 and 3 of m0, which are x0
    // and x1, and elements 0 and 2 of that, giving x0 x1 x2 x3.
    const __m128 x = _mm_shuffle_ps(m0, _mm_shuffle_ps(m1, m2, _MM_SHUFFLE(0, 1, 0, 2)), _MM_SHUFFLE(2, 0, 3, 0));
    const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(m0, m1, _MM_SHUFFLE(0, 0, 0, 1)),
                                    _mm_shuffle_ps(m1, m2, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(m0, m1, _MM_SHUFFLE(1, 1, 2, 2)), m2, _MM_SHUFFLE(3, 0, 2, 0));
    return Lanes{x, y, z};
  };
  const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
  // The bound keeps the block, and the load shifted one to the right, within the row. With n =
  // 256, columns 1 to 252 go through here in 63 blocks and the loop below takes 253 and 254.
  for (; c + 4 <= n - 1; c += 4) {
    const int k = row + c;
    const Lanes at = lanes(grid + k), up = lanes(grid + k + n), down = lanes(grid + k - n);
    const Lanes right = lanes(grid + k + 1), left = lanes(grid + k - 1);
    const __m128 ax = _mm_sub_ps(up.x, down.x), ay = _mm_sub_ps(up.y, down.y), az = _mm_sub_ps(up.z, down.z);
    const __m128 bx = _mm_sub_ps(right.x, left.x), by = _mm_sub_ps(right.y, left.y), bz = _mm_sub_ps(right.z, left.z);
    // The cross product of the step across rows and the step along the row. With rows running to
    // -z and columns to +x, a = (0, 0, -2) and b = (2, 0, 0) give (0, -4, 0), which points down
    // like the blank vertex's normal.
    __m128 nx = _mm_sub_ps(_mm_mul_ps(ay, bz), _mm_mul_ps(az, by));
    __m128 ny = _mm_sub_ps(_mm_mul_ps(az, bx), _mm_mul_ps(ax, bz));
    __m128 nz = _mm_sub_ps(_mm_mul_ps(ax, by), _mm_mul_ps(ay, bx));
    __m128 x = at.x, y = at.y, z = at.z;
    if (choppy) {
      const __m128 squares = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz));
      const __m128 positive = _mm_cmpgt_ps(squares, zero);
      // The quotient is computed in all four lanes and is infinite where the normal has no length;
      // the mask then replaces it with 1, so the zero normal moves nothing and no NaN arises.
      const __m128 scale =
          _mm_or_ps(_mm_and_ps(positive, _mm_div_ps(one, _mm_sqrt_ps(squares))), _mm_andnot_ps(positive, one));
      const __m128 d2 = _mm_loadu_ps(choppy->steps + k);
      const __m128 dirX = _mm_set1_ps(choppy->ax), dirZ = _mm_set1_ps(choppy->az);
      const __m128 strength = _mm_set1_ps(choppy->strength);
      // The spacings are mixed by the camera's heading. Looking along z, with ax = 0 and az = 1,
      // the shift in x scales with the spacing within the row and the shift in z with the spacing
      // between rows.
      const __m128 alongX = _mm_add_ps(_mm_set1_ps(choppy->d1 * choppy->ax), _mm_mul_ps(d2, dirZ));
      const __m128 alongZ = _mm_add_ps(_mm_set1_ps(choppy->d1 * choppy->az), _mm_mul_ps(d2, dirX));
      // The grouping repeats the one in the single-value loop. Floating-point products depend on
      // their order, so regrouping one path would make vertices differ between the block and the
      // remainder.
      x = _mm_add_ps(x, _mm_mul_ps(_mm_mul_ps(alongX, _mm_mul_ps(nx, scale)), strength));
      z = _mm_add_ps(z, _mm_mul_ps(_mm_mul_ps(alongZ, _mm_mul_ps(nz, scale)), strength));
    }
    // Back to vertices: x y z nx, then ny nz and the two blank texture coordinates.
    __m128 tail0 = ny, tail1 = nz, tail2 = zero, tail3 = zero;
    // After the two transpositions x, y, z and nx hold the first halves of vertices 0 to 3, and
    // tail0 to tail3 the second halves, hence the alternating stores below.
    _MM_TRANSPOSE4_PS(x, y, z, nx);
    _MM_TRANSPOSE4_PS(tail0, tail1, tail2, tail3);
    // The stores treat the vertex as eight packed floats, four vertices filling offsets 0 to 31; a
    // changed vertex layout needs new offsets here.
    float* o = &out[k].x;
    _mm_storeu_ps(o, x);
    _mm_storeu_ps(o + 4, tail0);
    _mm_storeu_ps(o + 8, y);
    _mm_storeu_ps(o + 12, tail1);
    _mm_storeu_ps(o + 16, z);
    _mm_storeu_ps(o + 20, tail2);
    _mm_storeu_ps(o + 24, nx);
    _mm_storeu_ps(o + 28, tail3);
  }
#endif
  // Takes what the blocks of four left over, or the whole row where SSE is not available.
  for (; c < n - 1; c++) {
    const int k = row + c;
    const Ogre::Vector3 normal = (grid[k + n] - grid[k - n]).crossProduct(grid[k + 1] - grid[k - 1]);
    Mesh::POS_NORM_UV_VERTEX v{grid[k].x, grid[k].y, grid[k].z, normal.x, normal.y, normal.z, 0, 0};
    if (choppy) {
      // What Ogre's normalise() multiplies by, 1 where the normal has no length.
      const float length = std::sqrt(normal.squaredLength());
      const float scale = length > 0 ? 1.0f / length : 1.0f;
      const float d2 = choppy->steps[k];
      // The unit normal's components are at most 1 in size, so the shift stays within the mixed
      // spacing times the strength. The stored normal itself keeps its length.
      v.x += (choppy->d1 * choppy->ax + d2 * choppy->az) * (normal.x * scale) * choppy->strength;
      v.z += (choppy->d1 * choppy->az + d2 * choppy->ax) * (normal.z * scale) * choppy->strength;
    }
    // The vertex is completed in a local first, so the mapped vertex buffer is written once and
    // not read back.
    out[k] = v;
  }
}

// A grid vertex as the mesh takes it where no normal is formed: the border, and the whole grid
// before its first frame.
Mesh::POS_NORM_UV_VERTEX blankVertex(const Ogre::Vector3& v) { return Mesh::POS_NORM_UV_VERTEX{v.x, v.y, v.z, 0, -1, 0, 0, 0}; }

// The x, z and w of each column's blend of two corners, apart so that four columns are blended
// at a time; padded to a multiple of four columns.
struct EdgeColumns {
  std::vector<float> x, z, w;

  EdgeColumns(const Ogre::Vector4& a, const Ogre::Vector4& b, const int& n, const float& step)
      : x(padded(n)), z(padded(n)), w(padded(n), 1.0f) {
    for (int j = 0; j < n; j++) {
      const float u = static_cast<float>(j) * step;
      // The corners come divided by their depth, so this linear blend has to cover w as well. The
      // blended y is dropped, since heights come from the noise.
      const Ogre::Vector4 e = a * (1 - u) + b * u;
      x[j] = e.x;
      z[j] = e.z;
      w[j] = e.w;
    }
  }
  // Adds 3 and clears the two lowest bits: 5 becomes 8 and 256 stays 256.
  static size_t padded(const int& n) { return (static_cast<size_t>(n) + 3) & ~static_cast<size_t>(3); }
};

// One row's x and z between the near and far edges at v: (near (1 - v) + far v) / its w, as the
// single-value products, sums and quotients round (SSE has no fused multiply-add).
void blendRow(const EdgeColumns& nearEdge, const EdgeColumns& farEdge, const float& v, const int& n, float* x,
              float* z) {
  const float keep = 1 - v;
  int j = 0;
#if defined(__SSE2__)
  const __m128 k = _mm_set1_ps(keep), t = _mm_set1_ps(v);
  const auto blend = [&](const std::vector<float>& a, const std::vector<float>& b, const int& at) {
    return _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&a[at]), k), _mm_mul_ps(_mm_loadu_ps(&b[at]), t));
  };
  for (; j + 4 <= n; j += 4) {
    // Dividing by the blended w undoes the depth division of the corners. With a near depth of 10
    // and a far one of 1000, the middle row has w = (0.1 + 0.001) / 2 = 0.0505 and lies at depth 1
    // / 0.0505, about 20 instead of 505, which packs the rows densely near the camera.
    const __m128 w = blend(nearEdge.w, farEdge.w, j);
    _mm_storeu_ps(x + j, _mm_div_ps(blend(nearEdge.x, farEdge.x, j), w));
    _mm_storeu_ps(z + j, _mm_div_ps(blend(nearEdge.z, farEdge.z, j), w));
  }
#endif
  for (; j < n; j++) {
    const float w = nearEdge.w[j] * keep + farEdge.w[j] * v;
    x[j] = (nearEdge.x[j] * keep + farEdge.x[j] * v) / w;
    z[j] = (nearEdge.z[j] * keep + farEdge.z[j] * v) / w;
  }
}

// The x and z of every vertex, between the four corners: a column blends its corners the same
// way in every row. Given `steps`, each inner vertex of an inner row also gets its horizontal
// distance to its right-hand neighbour there, which the choppy waves scale by.
template <typename Vertex>
void layOut(std::vector<Vertex>& vertices, const int& n, const Ogre::Vector4* corners, float* steps) {
  // The last index has to land on the far corner, hence n - 1. With n = 1 this would divide by
  // zero, which the lower limit in _clamped rules out.
  const float step = 1.0f / static_cast<float>(n - 1);
  // The corners are expected as near left, near right, far left, far right in terms of the grid's
  // u and v, the order in which _renderGeometry stores them.
  const EdgeColumns nearEdge(corners[0], corners[1], n, step), farEdge(corners[2], corners[3], n, step);
  std::vector<float> x(EdgeColumns::padded(n)), z(EdgeColumns::padded(n));
  for (int i = 0; i < n; i++) {
    blendRow(nearEdge, farEdge, static_cast<float>(i) * step, n, x.data(), z.data());
    Vertex* row = &vertices[static_cast<size_t>(i) * n];
    for (int j = 0; j < n; j++) {
      row[j].x = x[j];
      row[j].z = z[j];
    }
    // The first and last rows are not displaced and need no spacings.
    if (!steps || i == 0 || i == n - 1) continue;
    float* spacing = steps + static_cast<size_t>(i) * n;
    for (int c = 1; c < n - 1; c++) {
      // The last inner column measures to the border column. Squares are stored first so that
      // their roots can be taken four at a time.
      const float dx = x[c] - x[c + 1], dz = z[c] - z[c + 1];
      spacing[c] = dx * dx + dz * dz;
    }
    squareRoots(spacing + 1, n - 2);
  }
}

}  // namespace

// The constructor passes this on in the mesh options, so the mesh's vertex format has to agree
// with the array that create() fills for the mode.
int _PG_getVertexTypeFromNormalMode(const MaterialManager::NormalMode& normalMode) {
  return normalMode == MaterialManager::NM_VERTEX ? 1 : 3;
}

std::string _PG_getNormalModeString(const MaterialManager::NormalMode& normalMode) {
  return normalMode == MaterialManager::NM_VERTEX ? "Vertex" : "Rtt";
}

// Stores state without building anything: cameras and nodes stay null and the grids empty until
// create(). The position and orientation kept from the last frame start at zero and identity.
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
  // Reaches for the mesh through hydrax, so that object must already have one. The module is not
  // created yet, so no rebuild follows.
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

// Options that leave the complexity alone take effect in place. Another complexity on a created
// module changes the size of every array and of the mesh buffer, so module and mesh are both torn
// down and built again.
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
  // Has to precede create(), which sizes the grid from it.
  mOptions = options;
  create();
  // A noise that cannot supply its GPU resources is logged and the rebuild goes on.
  if (mNormalMode == MaterialManager::NM_RTT && mNoise &&
      !mNoise->createGPUNormalMapResources(mHydrax->getGPUNormalMapManager())) {
    logMessage(mNoise->getName() + " doesn't support GPU Normal map generation.");
  }
  Mesh* mesh = mHydrax->getMesh();
  // Taken by copy before the mesh is removed, so the rebuilt mesh gets the same material whatever
  // remove() does with the name.
  const std::string materialName = mesh->getMaterialName();
  mesh->remove();
  mesh->setOptions(mMeshOptions);
  mesh->setMaterialName(materialName);
  mesh->create();
  // The new grid is all zeros. Without this a camera resting at the values that remove() reset
  // would count as unmoved, and the grid would get heights without being projected.
  mForceOnce = true;
}

void ProjectedGrid::create() {
  logMessage("Creating " + mName + " module.");
  Module::create();
  const size_t count = static_cast<size_t>(mOptions.Complexity) * mOptions.Complexity;
  // At most one of the two arrays is filled. The other methods test which one is empty instead of
  // asking for the mode again.
  if (mNormalMode == MaterialManager::NM_VERTEX) {
    mGrid.assign(count, Ogre::Vector3::ZERO);
  } else if (mNormalMode == MaterialManager::NM_RTT) {
    mUVVertices.assign(count, Mesh::POS_UV_VERTEX{0, 0, 0, 0, 0});
  }
  _setDisplacementAmplitude(0);
  Ogre::SceneNode* root = mHydrax->getSceneManager()->getRootSceneNode();
  // The cameras have no scene manager, so they belong to this module and remove() deletes them.
  // The nodes belong to the scene manager and hang from the root, which makes their own placement
  // the derived one.
  mTmpRndrngCamera = new Ogre::Camera("PG_TmpRndrngCamera", nullptr);
  mProjectingCamera = new Ogre::Camera("PG_ProjectingCamera", nullptr);
  mTmpRndrngNode = root->createChildSceneNode();
  mTmpRndrngNode->attachObject(mTmpRndrngCamera);
  mProjectingNode = root->createChildSceneNode();
  mProjectingNode->attachObject(mProjectingCamera);
  logMessage(mName + " created.");
}

void ProjectedGrid::remove() {
  // Makes a second call harmless, such as the destructor's after an explicit remove().
  if (!mCreated) return;
  Module::remove();
  mGrid.clear();
  // clear() alone keeps the memory reserved; the grid can be a million vertices.
  mGrid.shrink_to_fit();
  mUVVertices.clear();
  mUVVertices.shrink_to_fit();
  // From here on _getNormalVertices answers from the grid until a frame has been written again.
  mVerticesWritten = false;
  mReadBack.clear();
  mReadBack.shrink_to_fit();
  mRowDistances.clear();
  mStepDistances.clear();
  Ogre::SceneManager* manager = mHydrax->getSceneManager();
  // The cameras are detached before they are deleted, so the nodes do not hold dangling pointers
  // when the scene manager destroys them.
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

// Spans the slab between wave crests and troughs: with an upward normal, mPos at zero and an
// amplitude of 2, the planes lie at y = 2 and y = -2.
void ProjectedGrid::_setDisplacementAmplitude(const float& amplitude) {
  mUpperBoundPlane = Ogre::Plane(mNormal, mPos + amplitude * mNormal);
  mLowerBoundPlane = Ogre::Plane(mNormal, mPos - amplitude * mNormal);
}

// A strength of zero counts as off, which spares measuring spacings that would be multiplied by
// nothing.
bool ProjectedGrid::_choppy() const {
  return mNormalMode == MaterialManager::NM_VERTEX && mOptions.ChoppyWaves && mOptions.ChoppyStrength != 0;
}

// A moved camera or a forced frame projects the grid anew; a still one keeps x and z and gets new
// heights. Both paths end in _upload, unless the last projection found no water in view.
void ProjectedGrid::update(const float& timeSinceLastFrame, const Ogre::Camera* camera) {
  if (!mCreated) return;
  Module::update(timeSinceLastFrame, camera);
  const Ogre::Vector3 p = camera->getDerivedPosition();
  const Ogre::Quaternion orientation = camera->getDerivedOrientation();
  // The mesh follows the camera horizontally and stays at the water's height, so grid coordinates
  // are relative to the camera in x and z.
  const Ogre::Vector3 placement(p.x, mHydrax->getPosition().y, p.z);
  // A camera or option out of the finite numbers would project nowhere: the mesh keeps what it has.
  if (!finite(p) || !finite(orientation) || !finite(placement) || !std::isfinite(mOptions.Strength) ||
      !std::isfinite(mOptions.Elevation) || !std::isfinite(mOptions.ChoppyStrength) ||
      !std::isfinite(camera->getFOVy().valueRadians()) || !std::isfinite(camera->getAspectRatio())) {
    return;
  }
  const bool moved = p != mLastPosition || placement != mLastPlacement;
  // The comparisons are exact, so the slightest motion reprojects. Field of view and aspect ratio
  // are not among them: a change in those alone takes effect at the next projection.
  if (moved || orientation != mLastOrientation || mOptions.ForceRecalculateGeometry || mForceOnce) {
    if (moved) {
      mHydrax->getMesh()->getSceneNode()->setPosition(placement);
      if (Ogre::SceneNode* planes = mHydrax->getRttManager()->getPlanesSceneNode()) planes->setPosition(placement);
      mHydrax->setSunPosition(mHydrax->getSunPosition());
    }
    // The answer is kept for later frames, so that a still camera without water in view skips the
    // noise and the upload altogether.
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
  // Reached just for accepted frames. After a refused one the next good camera is compared with
  // the last good one.
  mLastPosition = p;
  mLastOrientation = orientation;
  mLastPlacement = placement;
}

// The vertex-normal grid goes straight into the locked buffer, where normals are formed on the
// way; the other format is handed to the mesh as it stands.
void ProjectedGrid::_upload(const Ogre::Camera* camera) {
  if (!mGrid.empty()) _writeVertices(camera);
  if (!mUVVertices.empty()) mHydrax->getMesh()->updateGeometry(mOptions.Complexity * mOptions.Complexity, mUVVertices.data());
}

void ProjectedGrid::_refreshHeights(const Ogre::Vector3& p) {
  const float strength = mOptions.Strength, d = mBasePlane.d;
  // The grid keeps its projected x and z: the choppy displacement goes only to the mesh.
  for (Ogre::Vector3& v : mGrid) v.y = mNoise->getValue(v.x + p.x, v.z + p.z) * strength - d;
  for (Mesh::POS_UV_VERTEX& v : mUVVertices) v.y = mNoise->getValue(v.x + p.x, v.z + p.z) * strength - d;
  // Runs after all heights are in, since the filter reads neighbours ahead. Heights are taken
  // fresh from the noise each time, so smoothing does not build up over frames.
  _smooth();
}

// Finds where the view frustum meets the wave slab, sets up a projector that looks down on the
// plane, and measures the found points on its screen. The range written maps u and v from 0 to 1
// over that rectangle back to the world. False means no water in view, and range is then left as
// it was.
bool ProjectedGrid::_getMinMax(const Ogre::Camera* camera, Ogre::Matrix4* range) {
  _setDisplacementAmplitude(mOptions.Strength);

  mTmpRndrngNode->setOrientation(camera->getDerivedOrientation());
  // The camera is placed at x = z = 0 and at its height above the water, matching the mesh node
  // that update() puts below it.
  mTmpRndrngNode->setPosition(0, camera->getDerivedPosition().y - mHydrax->getPosition().y, 0);
  mTmpRndrngCamera->setFrustumOffset(camera->getFrustumOffset());
  mTmpRndrngCamera->setAspectRatio(camera->getAspectRatio());
  mTmpRndrngCamera->setFOVy(camera->getFOVy());
  // An infinite far clip (0) stays infinite.
  mTmpRndrngCamera->setFarClipDistance(std::min(9999.0f, camera->getFarClipDistance()));
  // A near distance of zero would make the projection matrix degenerate, and it is inverted below.
  mTmpRndrngCamera->setNearClipDistance(std::max(camera->getNearClipDistance(), 0.01f));
  mTmpRndrngCamera->setCustomProjectionMatrix(camera->isCustomProjectionMatrixEnabled(), camera->getProjectionMatrix());

  const Ogre::Matrix4 inverse =
      (mTmpRndrngCamera->getProjectionMatrixWithRSDepth() * Ogre::Matrix4(mTmpRndrngCamera->getViewMatrix())).inverse();
  Ogre::Vector3 frustum[8];
  for (int i = 0; i < 8; i++) {
    // The bits of i choose the corner: bit 0 the side, bit 1 bottom or top, bit 2 the depth.
    // Corner 5 is (1, -1, 1). Each pair in kEdges differs in one bit, which makes it an edge of
    // the box.
    frustum[i] = inverse * Ogre::Vector3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : 0.0f);
  }

  std::vector<Ogre::Vector3> points;
  // Twelve edges with two planes each and eight corners give at most 24 + 8 = 32 points.
  points.reserve(32);
  static const int kEdges[12][2] = {{0, 1}, {0, 2}, {2, 3}, {1, 3}, {0, 4}, {2, 6},
                                    {3, 7}, {1, 5}, {4, 6}, {4, 5}, {5, 7}, {6, 7}};
  for (const auto& edge : kEdges) {
    const Ogre::Vector3 start = frustum[edge[0]];
    Ogre::Vector3 direction = frustum[edge[1]] - start;
    const float length = direction.length();
    // A collapsed edge keeps a zero direction, and the test for a parallel plane then skips it.
    if (length > 0) direction /= length;
    for (const Ogre::Plane* plane : {&mUpperBoundPlane, &mLowerBoundPlane}) {
      const float denominator = plane->normal.dotProduct(direction);
      if (std::fabs(denominator) < FLT_EPSILON) continue;
      const float t = -(plane->normal.dotProduct(start) + plane->d) / denominator;
      // The direction has unit length, so t is a distance along the edge. The small allowance
      // keeps a hit at the far end that rounding pushed just past it.
      if (t >= 0 && static_cast<double>(length) + 0.00001 > static_cast<double>(t)) {
        points.push_back(start + t * direction);
      }
    }
  }
  for (const Ogre::Vector3& corner : frustum) {
    // Distances of opposite sign mean the corner lies inside the slab. When the camera is among
    // the waves such corners belong to the visible volume although no edge crosses a plane there.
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
  // The projector must stand above the highest wave to see the plane. With a lift of 12, a height
  // of 5 is raised to 12; a height of -4 is raised by 12 + 8 = 20 to 16, its mirror image of 4
  // plus the lift.
  if (height < lift) {
    const float by = height < 0 ? lift - 2 * height : lift - height;
    mProjectingNode->setPosition(mProjectingNode->_getDerivedPosition() + by * n);
  }

  const Ogre::Vector3 p = mTmpRndrngCamera->getDerivedPosition();
  const Ogre::Vector3 v = mTmpRndrngCamera->getDerivedDirection();
  Ogre::Vector3 aim;
  // A camera that looks down or is below the plane aims where its line of sight crosses the water.
  // The absolute value of t keeps the aim ahead of a camera that looks down from underneath.
  if (n.dotProduct(v) < 0 || n.dotProduct(p) < 0) {
    const float denominator = n.dotProduct(v);
    const float t =
        std::fabs(denominator) < FLT_EPSILON ? 0 : std::fabs((n.dotProduct(p) + mBasePlane.d) / denominator);
    aim = p + t * v;
  } else {
    // Looking up from above the water, the line of sight is reflected to get a hit ahead: (0, 0.6,
    // -0.8) becomes (0, -0.6, -0.8), which from a height of 12 meets the plane y = 0 after 20
    // units at z = -16.
    Ogre::Vector3 mirrored = v - 2 * v.dotProduct(n) * n;
    mirrored.normalise();
    const float denominator = n.dotProduct(mirrored);
    const float t = std::fabs(denominator) < FLT_EPSILON ? 0 : -(n.dotProduct(p) + mBasePlane.d) / denominator;
    aim = p + t * mirrored;
  }
  // A second aim point 10 units ahead, flattened onto the plane through the origin; it stays near
  // when the line of sight runs almost level.
  Ogre::Vector3 ahead = p + 10 * v;
  ahead -= n * ahead.dotProduct(n);
  // 1 when looking straight down or up, 0 when level. At n.v = -0.01 and a height of 10 the hit is
  // 1000 units away but weighs 0.01, so the aim stays bounded. A parallel view, whose t was set to
  // 0, gives its aim next to no weight.
  const float fade = std::fabs(n.dotProduct(v));
  aim = aim * fade + ahead * (1 - fade);
  // Uses the projector's position after the lift above, so the order of the two steps matters.
  mProjectingNode->setDirection(aim - mProjectingCamera->getRealPosition(), Ogre::Node::TS_PARENT,
                                Ogre::Vector3::NEGATIVE_UNIT_Z);

  if (points.empty()) return false;

  const Ogre::Matrix4& projection = mProjectingCamera->getProjectionMatrixWithRSDepth();
  const Ogre::Affine3& view = mProjectingCamera->getViewMatrix();
  float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  for (size_t i = 0; i < points.size(); i++) {
    // The points are dropped onto the base plane because the grid is laid out there, before
    // heights are added.
    const Ogre::Vector3 onPlane = points[i] - n * (n.dotProduct(points[i]) + mBasePlane.d);
    const Ogre::Vector3 screen = projection * (view * onPlane);
    // The first point sets all four limits; starting from the zeros would stretch the rectangle to
    // the screen's centre.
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
  // Scales and shifts u and v into the measured rectangle and leaves depth and w alone. With x
  // from -0.5 to 0.75, u = 0.2 becomes 0.2 * 1.25 - 0.5 = -0.25.
  const Ogre::Matrix4 pack(xMax - xMin, 0, 0, xMin, 0, yMax - yMin, 0, yMin, 0, 0, 1, 0, 0, 0, 0, 1);
  *range = (projection * Ogre::Matrix4(view)).inverse() * pack;
  return true;
}

// Turns a grid corner into a ray through the projector's range and intersects it with the base
// plane. The point is returned divided by its depth, which is what lets the edges and rows be
// blended linearly.
Ogre::Vector4 ProjectedGrid::_calculeWorldPosition(const Ogre::Vector2& uv, const Ogre::Matrix4& range,
                                                   const Ogre::Matrix4& view) {
  Ogre::Vector4 origin = range * Ogre::Vector4(uv.x, uv.y, -1, 1);
  Ogre::Vector4 end = range * Ogre::Vector4(uv.x, uv.y, 1, 1);
  // The range matrix includes a perspective, so its results are points only after division by w.
  origin /= origin.w;
  end /= end.w;
  Ogre::Vector3 direction = end.xyz() - origin.xyz();
  if (direction.length() > 0) direction.normalise();
  const Ogre::Vector3& n = mBasePlane.normal;
  const float denominator = n.dotProduct(direction);
  // A ray parallel to the plane has no crossing and answers its own starting point.
  const float t = std::fabs(denominator) < FLT_EPSILON ? 0 : -(n.dotProduct(origin.xyz()) + mBasePlane.d) / denominator;
  const Ogre::Vector3 w = origin.xyz() + t * direction;
  const Ogre::Vector4 seen = view * Ogre::Vector4(w.x, w.y, w.z, 1);
  // The view looks along -z, so this is the distance in front of the projector. At k = 10 the
  // returned w is 0.1.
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

  if (mGrid.empty() && mUVVertices.empty()) return true;
  // Spacings from an earlier projection no longer match the grid: a projection without choppy
  // waves leaves none, one with them measures every inner vertex again (the border's stay 0).
  const bool choppy = _choppy() && !mGrid.empty();
  if (!choppy) {
    mRowDistances.clear();
    mStepDistances.clear();
  } else if (mStepDistances.size() != mGrid.size()) {
    mStepDistances.assign(mGrid.size(), 0);
  }
  if (!mGrid.empty()) layOut(mGrid, mOptions.Complexity, mCorners, choppy ? mStepDistances.data() : nullptr);
  if (!mUVVertices.empty()) layOut(mUVVertices, mOptions.Complexity, mCorners, nullptr);
  // Needs the x and z that layOut has just written, as the heights below do.
  if (choppy) _measureRowDistances();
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
  // The loop below writes one vertex per grid point into the locked memory, so a buffer of another
  // size or format would be overrun or garbled. Such a frame is skipped and the mesh keeps what it
  // has.
  if (!mesh->isCreated() || !buffer || buffer->getNumVertices() != count ||
      buffer->getVertexSize() != sizeof(Mesh::POS_NORM_UV_VERTEX) || mGrid.size() != count) {
    return;
  }
  // Wanting choppy waves is not enough: the spacings are filled by a projection, and the option
  // can be switched on between two of them.
  const bool displace = _choppy() && _hasChoppyCopy();
  // The sideways shift is reversed while the camera is under water.
  const float strength = mOptions.ChoppyStrength * (mHydrax->_isCurrentFrameUnderwater() ? -1.0f : 1.0f);
  Ogre::Vector2 dir(camera->getDerivedDirection().x, camera->getDerivedDirection().z);
  // A view straight down has no heading; both weights then stay 0 and nothing is displaced in that
  // frame.
  if (dir.length() > 0) dir.normalise();
  const float ax = std::fabs(dir.x), az = std::fabs(dir.y);

  // Every vertex is written, as the discarded buffer holds nothing: the border as projected, with
  // the blank normal the grid was laid out with.
  const Ogre::Vector3* grid = mGrid.data();
  auto* out = static_cast<Mesh::POS_NORM_UV_VERTEX*>(buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD));
  const auto border = [&](const int& k) { out[k] = blankVertex(grid[k]); };
  for (int c = 0; c < n; c++) border(c);
  for (int r = 1; r < n - 1; r++) {
    const int row = r * n;
    border(row);
    // The row's distance is looked up just when displacing, because the array is empty otherwise.
    const ChoppyRow choppy{mStepDistances.data(), displace ? mRowDistances[r] : 0, ax, az, strength};
    writeInnerRow(grid, n, row, displace ? &choppy : nullptr, out);
    border(row + n - 1);
  }
  for (size_t k = count - n; k < count; k++) border(static_cast<int>(k));
  buffer->unlock();
  // From now on the buffer holds real normals and can be read back.
  mVerticesWritten = true;
}

// The pointer leads into a member array, so it is good until the next call or remove(). It is null
// when the grid has no vertex normals; before the first written frame the grid is answered with
// blank ones.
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

void ProjectedGrid::_measureRowDistances() {
  const int n = mOptions.Complexity;
  mRowDistances.assign(n, 0);
  for (int r = 1; r < n - 1; r++) {
    // The second column stands for the whole row, and the last inner row measures to the border.
    // The entries of rows 0 and n - 1 stay zero.
    mRowDistances[r] = horizontalDistance(mGrid[r * n + 1], mGrid[(r + 1) * n + 1]);
  }
}

// Takes a world position and answers the noise's own height there, before any smoothing or
// sideways displacement. Noise 0.5 at strength 10 over water at height 100 gives 105.
float ProjectedGrid::getHeigth(const Ogre::Vector2& position) {
  return mNoise->getValue(position.x, position.y) * mOptions.Strength + mHydrax->getPosition().y;
}

void ProjectedGrid::saveCfg(std::string& data) {
  Module::saveCfg(data);
  // The key names have to stay the same as in loadCfg, spelling included, or saved values would
  // not be found again.
  data += CfgFileManager::_getCfgString("PG_ChoopyStrength", mOptions.ChoppyStrength) +
          CfgFileManager::_getCfgString("PG_ChoppyWaves", mOptions.ChoppyWaves) +
          CfgFileManager::_getCfgString("PG_Complexity", mOptions.Complexity) +
          CfgFileManager::_getCfgString("PG_Elevation", mOptions.Elevation) +
          CfgFileManager::_getCfgString("PG_ForceRecalculateGeometry", mOptions.ForceRecalculateGeometry) +
          CfgFileManager::_getCfgString("PG_Smooth", mOptions.Smooth) +
          CfgFileManager::_getCfgString("PG_Strength", mOptions.Strength) + "\n";
}

bool ProjectedGrid::loadCfg(Ogre::ConfigFile& file) {
  // A section that the base class refuses leaves the options as they were.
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
  // Goes through the setter so that the complexity is brought into range, a 0 becoming 2, and a
  // created module is rebuilt if its size changed.
  setOptions(options);
  logMessage("\tOptions readed.");
  return true;
}

}  // namespace Module
}  // namespace Hydrax
