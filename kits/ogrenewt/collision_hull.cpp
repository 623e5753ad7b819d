// The collisions made from points and meshes: convex hulls, the pyramid, HACD's decomposition of a
// concave mesh into hulls, and static triangle trees.
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <HACD/hacdHACD.h>

#include <algorithm>
#include <cmath>

#include "kit_shapes.h"
#include "ogrenewt_collision.h"

namespace OgreNewt {
namespace CollisionPrimitives {

namespace {

std::vector<btVector3> scaledPoints(const std::vector<btVector3>& points, const btVector3& scale) {
  std::vector<btVector3> out;
  out.reserve(points.size());
  for (const btVector3& p : points) out.push_back(p * scale);
  return out;
}

// A point with even one NaN or infinite coordinate is dropped whole, since it would spoil the
// hull.
std::vector<btVector3> finitePoints(const std::vector<Ogre::Vector3>& points) {
  std::vector<btVector3> out;
  for (const Ogre::Vector3& p : points)
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) out.emplace_back(p.x, p.y, p.z);
  return out;
}

// The base lies at -y and the apex at +y, so the origin is at half height and not at the centre of
// mass: for a height of 2 the centroid sits at -0.5.
std::vector<Ogre::Vector3> pyramidPoints(const Ogre::Vector3& size) {
  const float x = std::max(size.x, 0.0001f) / 2, y = std::max(size.y, 0.0001f) / 2, z = std::max(size.z, 0.0001f) / 2;
  return {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}, {0, y, 0}};
}

}  // namespace

// The reduced points are stored unscaled, and both shape and mass start from them, so a scaled
// instance does not repeat the reduction or pick different vertices.
ConvexHull::ConvexHull(const World* world, const std::vector<Ogre::Vector3>& source, int,
                       const Ogre::Quaternion& orient, const Ogre::Vector3& pos, float tolerance)
    : Collision(world, orient, pos), points(detail::hullVertices(finitePoints(source), std::max(tolerance, 0.0f))) {
  finish();
}

std::unique_ptr<btCollisionShape> ConvexHull::build(const btVector3& scale) const {
  return detail::hullShape(scaledPoints(points, scale));
}

MassProperties ConvexHull::massProperties(const btVector3& scale) const {
  return detail::hullMass(scaledPoints(points, scale));
}

// The tolerance is capped at a quarter of the longer base side, so a pyramid with a 1 m base uses
// at most 0.25 however large the request.
Pyramid::Pyramid(const World* world, const Ogre::Vector3& size, int id, const Ogre::Quaternion& orient,
                 const Ogre::Vector3& pos, float tolerance)
    : ConvexHull(world, pyramidPoints(size), id, orient, pos, std::min(tolerance, std::max(size.x, size.z) / 4)) {}

ConcaveHull::ConcaveHull(const World* world, const TriangleMesh& mesh, int, float tolerance)
    : Collision(world, Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO) {
  // The parts must exist before finish, which builds the shape and mass from them.
  decompose(mesh, tolerance);
  finish();
}

void ConcaveHull::decompose(const TriangleMesh& mesh, float tolerance) {
  std::vector<HACD::Vec3<HACD::Real>> points;
  std::vector<HACD::Vec3<long>> triangles;
  for (const btVector3& v : mesh.vertices) points.emplace_back(v.x(), v.y(), v.z());
  // An incomplete triple at the end of the index list is ignored.
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const int a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    const int n = static_cast<int>(points.size());
    // Triangles with an index out of range or a repeated corner are left out before HACD uses the
    // indices to reach into the point array.
    if (a >= 0 && b >= 0 && c >= 0 && a < n && b < n && c < n && a != b && b != c && a != c)
      triangles.emplace_back(a, b, c);
  }
  if (!triangles.empty()) {
    HACD::HACD hacd;
    // HACD works on these arrays through pointers, so both vectors have to stay alive and
    // unresized until Compute has returned.
    hacd.SetPoints(points.data());
    hacd.SetNPoints(points.size());
    hacd.SetTriangles(triangles.data());
    hacd.SetNTriangles(triangles.size());
    hacd.SetCompacityWeight(0.1);
    hacd.SetVolumeWeight(0.0);
    // One cluster is the minimum, not the target; the concavity limit below decides how far the
    // merging goes. A tolerance that is zero, negative or not finite is replaced by 0.01.
    hacd.SetNClusters(1);
    hacd.SetNVerticesPerCH(100);
    hacd.SetConcavity(std::isfinite(tolerance) && tolerance > 0 ? tolerance : 0.01);
    hacd.SetAddExtraDistPoints(true);
    hacd.SetAddNeighboursDistPoints(false);
    hacd.SetAddFacesPoints(true);
    if (hacd.Compute()) {
      for (size_t c = 0; c < hacd.GetNClusters(); c++) {
        // GetCH writes into buffers owned by the caller, so they are sized from the cluster's own
        // counts first. Fewer than four points cannot enclose a volume.
        std::vector<HACD::Vec3<HACD::Real>> hullPoints(hacd.GetNPointsCH(c));
        std::vector<HACD::Vec3<long>> hullTriangles(hacd.GetNTrianglesCH(c));
        if (hullPoints.size() < 4 || !hacd.GetCH(c, hullPoints.data(), hullTriangles.data())) continue;
        std::vector<btVector3> part;
        for (const auto& p : hullPoints)
          part.emplace_back(static_cast<btScalar>(p.X()), static_cast<btScalar>(p.Y()), static_cast<btScalar>(p.Z()));
        part = detail::hullVertices(part, 0);
        // The count is tested again because the hull reduction may have left too few vertices.
        if (part.size() >= 4) parts.push_back(std::move(part));
      }
    }
  }
  // A mesh HACD cannot split keeps its whole hull.
  if (parts.empty()) {
    // This uses all the vertices, even when no triangle was valid. If no hull comes out of them,
    // the list stays empty and build returns a compound without children.
    std::vector<btVector3> whole = detail::hullVertices(mesh.vertices, 0);
    if (!whole.empty()) parts.push_back(std::move(whole));
  }
}

std::unique_ptr<btCollisionShape> ConcaveHull::build(const btVector3& scale) const {
  auto compound = std::make_unique<detail::OwningCompound>();
  // The points of every part are still in the mesh's own frame, so each child sits at the identity
  // transform and takes the scale through its points.
  for (const auto& part : parts) compound->add(btTransform::getIdentity(), detail::hullShape(scaledPoints(part, scale)));
  return compound;
}

MassProperties ConcaveHull::massProperties(const btVector3& scale) const {
  std::vector<MassProperties> masses;
  for (const auto& part : parts) masses.push_back(detail::hullMass(scaledPoints(part, scale)));
  return detail::combine(masses);
}

TreeCollision::TreeCollision(const World* world, const TriangleMesh& source, bool, int, FaceWinding winding)
    : Collision(world, Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO) {
  // The tree has to be made before finish, because build only wraps it.
  setMesh(source, winding);
  finish();
}

TreeCollision::~TreeCollision() = default;

void TreeCollision::setMesh(TriangleMesh source, FaceWinding winding) {
  mesh.vertices = std::move(source.vertices);
  const int n = static_cast<int>(mesh.vertices.size());
  for (size_t i = 0; i + 2 < source.indices.size(); i += 3) {
    int a = source.indices[i], b = source.indices[i + 1], c = source.indices[i + 2];
    // A bad index drops just its own triangle. Triangles with repeated corners are kept here,
    // unlike in the concave hull.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    // Exchanging two corners turns the face over: 0, 1, 2 becomes 0, 2, 1 and the normal points
    // the other way.
    if (winding == FW_REVERSE) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
  }
  // Bullet needs one triangle at least: an empty tree is a speck far below everything.
  if (mesh.indices.empty()) {
    mesh.vertices = {btVector3(0, -1e6f, 0), btVector3(1e-4f, -1e6f, 0), btVector3(0, -1e6f, 1e-4f)};
    mesh.indices = {0, 1, 2};
  }
  // Bullet stores pointers into the mesh vectors instead of copying them, so the vectors must not
  // change after this, and the arrays must outlive the tree. The vertex stride is the full
  // btVector3, which holds four floats. Reading vertex 0 is valid because at least one triangle
  // exists by now.
  arrays = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(mesh.indices.size() / 3), mesh.indices.data(), 3 * static_cast<int>(sizeof(int)),
      static_cast<int>(mesh.vertices.size()), mesh.vertices[0].m_floats, static_cast<int>(sizeof(btVector3)));
  tree = std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true);
  tree->setMargin(detail::kMargin);
}

// Every instance shares the one tree and adds only its scale, so large meshes are not copied. The
// shape holds a plain pointer, and this collision must outlive it.
std::unique_ptr<btCollisionShape> TreeCollision::build(const btVector3& scale) const {
  return std::make_unique<btScaledBvhTriangleMeshShape>(tree.get(), scale);
}

// A triangle surface is not treated as a solid, so the default properties are returned whatever
// the scale.
MassProperties TreeCollision::massProperties(const btVector3&) const { return MassProperties{}; }

}  // namespace CollisionPrimitives
}  // namespace OgreNewt
