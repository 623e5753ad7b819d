// The kit's support-mapped shapes, hulls, mass integrals and face walks (see kit_shapes.h).
#include "kit_shapes.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>

namespace OgreNewt {

// Turns second moments ∫ r rᵀ about the centroid, taken at unit density, into an inertia tensor:
// density * (trace * I - moments). A unit cube has 1/12 on the diagonal, so at mass 6 each
// diagonal entry is 6 * (3/12 - 1/12) = 1.
btMatrix3x3 MassProperties::inertia(btScalar mass) const {
  // An empty solid has no density, so it gets a zero tensor instead of a division by zero.
  if (volume <= 0) return btMatrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0);
  const btScalar density = mass / volume;
  const btScalar trace = moments[0][0] + moments[1][1] + moments[2][2];
  btMatrix3x3 out;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) out[i][j] = density * ((i == j ? trace : 0) - moments[i][j]);
  return out;
}

namespace detail {

// The bounds are computed from support queries, so the function and the stretch must be stored
// before recalcLocalAabb runs.
SupportShape::SupportShape(Support support, const btVector3& stretch) : support(std::move(support)), stretch(stretch) {
  m_shapeType = CUSTOM_CONVEX_SHAPE_TYPE;
  setMargin(kMargin);
  recalcLocalAabb();
}

// For a shape K scaled by a diagonal S, the farthest point along d is S * support(S * d). With a
// stretch of (2, 1, 1) the direction (1, 1, 0) is asked as (2, 1, 0). That is no longer a unit
// vector, so support functions must accept directions of any length.
btVector3 SupportShape::localGetSupportingVertexWithoutMargin(const btVector3& direction) const {
  return stretch * support(stretch * direction);
}

void SupportShape::batchedUnitVectorGetSupportingVertexWithoutMargin(const btVector3* vectors,
                                                                     btVector3* supportVertices,
                                                                     int numVectors) const {
  for (int i = 0; i < numVectors; i++) supportVertices[i] = localGetSupportingVertexWithoutMargin(vectors[i]);
}

// Bullet asks for this when a body is made of the shape alone; the kit sets every inertia itself.
void SupportShape::calculateLocalInertia(btScalar mass, btVector3& inertia) const {
  btVector3 lo, hi;
  getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 e = hi - lo;
  // The inertia of a solid box that fills the bounds, margin included.
  inertia = btVector3(e.y() * e.y() + e.z() * e.z(), e.x() * e.x() + e.z() * e.z(), e.x() * e.x() + e.y() * e.y()) *
            (mass / 12);
}

// Bullet's compound keeps only a raw pointer to a child, so the unique_ptr is stored here to keep
// it alive. The pointer is read before the move, which would leave child null.
void OwningCompound::add(const btTransform& transform, std::unique_ptr<btCollisionShape> child) {
  addChildShape(transform, child.get());
  owned.push_back(std::move(child));
}

// Drops points closer than tolerance to one already kept, then returns the corners of the hull of
// the rest. The first point of a cluster wins, so input order can change the result. The search is
// quadratic in the number of kept points.
std::vector<btVector3> hullVertices(const std::vector<btVector3>& points, btScalar tolerance) {
  std::vector<btVector3> kept;
  const btScalar limit = tolerance * tolerance;
  for (const btVector3& p : points) {
    const bool near = tolerance > 0 && std::any_of(kept.begin(), kept.end(), [&](const btVector3& k) {
                        return (k - p).length2() < limit;
                      });
    if (!near) kept.push_back(p);
  }
  // Fewer than four points enclose no volume, so they are returned as they are, without a hull.
  if (kept.size() < 4) return kept;
  btConvexHullComputer hull;
  // The stride is the size of btVector3, which carries a fourth, unused scalar. The two zeros ask
  // for no shrinking of the hull.
  hull.compute(&kept[0].x(), sizeof(btVector3), static_cast<int>(kept.size()), 0, 0);
  std::vector<btVector3> out;
  for (int i = 0; i < hull.vertices.size(); i++) out.push_back(hull.vertices[i]);
  return out;
}

std::unique_ptr<btConvexHullShape> hullShape(const std::vector<btVector3>& vertices) {
  auto shape = std::make_unique<btConvexHullShape>();
  // Passing false puts off the bounds update, which is then done once for all points.
  for (const btVector3& v : vertices) shape->addPoint(v, false);
  shape->recalcLocalAabb();
  shape->setMargin(kMargin);
  return shape;
}

namespace {

// The faces of the hull of the points, wound counter-clockwise seen from outside.
void hullFaces(const std::vector<btVector3>& points, const std::function<void(const Face&)>& visit) {
  if (points.size() < 4) return;
  btConvexHullComputer hull;
  hull.compute(&points[0].x(), sizeof(btVector3), static_cast<int>(points.size()), 0, 0);
  // The mean of the corners lies inside a solid hull and serves as the reference for telling
  // outward from inward.
  btVector3 middle(0, 0, 0);
  for (int i = 0; i < hull.vertices.size(); i++) middle += hull.vertices[i];
  if (hull.vertices.size() == 0) return;
  middle /= btScalar(hull.vertices.size());
  for (int f = 0; f < hull.faces.size(); f++) {
    Face face;
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* edge = first;
    // Walks the edge ring of one face. The size test ends the loop even if the ring never comes
    // back to its first edge, since a face cannot have more corners than the hull.
    do {
      face.push_back(hull.vertices[edge->getTargetVertex()]);
      edge = edge->getNextEdgeOfFace();
    } while (edge != first && face.size() <= static_cast<size_t>(hull.vertices.size()));
    if (face.size() < 3) continue;
    const btVector3 normal = (face[1] - face[0]).cross(face[2] - face[0]);
    // A normal that points toward the middle means clockwise winding, so the corners are reversed.
    // hullMass relies on this for the sign of its volumes.
    if (normal.dot(face[0] - middle) < 0) std::reverse(face.begin(), face.end());
    visit(face);
  }
}

// Surface points of a convex shape in every direction of a sphere's net, for its faces.
std::vector<btVector3> sampledSurface(const btConvexShape* shape) {
  std::vector<btVector3> points;
  const int rings = 16, segments = 32;
  for (int i = 0; i <= rings; i++) {
    const btScalar theta = SIMD_PI * i / rings;
    // At the two poles all segments fall on one direction, so a single point is taken there: 15 *
    // 32 + 2 = 482 in all. The poles lie on the X axis.
    for (int j = 0; j < (i == 0 || i == rings ? 1 : segments); j++) {
      const btScalar phi = SIMD_2_PI * j / segments;
      const btVector3 d(std::cos(theta), std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi));
      points.push_back(shape->localGetSupportingVertexWithoutMargin(d));
    }
  }
  return points;
}

class TriangleVisitor : public btTriangleCallback {
 public:
  // Both arguments are held by reference, so a visitor must not outlive the call that created it.
  TriangleVisitor(const btTransform& transform, const std::function<void(const Face&)>& visit)
      : transform(transform), visit(visit) {}
  void processTriangle(btVector3* triangle, int, int) override {
    visit(Face{transform(triangle[0]), transform(triangle[1]), transform(triangle[2])});
  }

 private:
  const btTransform& transform;
  const std::function<void(const Face&)>& visit;
};

}  // namespace

// Visits faces in the space that transform leads to. Compounds recurse with the child transform
// applied first, concave shapes hand over their stored triangles, and convex shapes are reduced to
// points whose hull is walked. A null shape, or one of no such kind, yields nothing.
void forEachFace(const btCollisionShape* shape, const btTransform& transform,
                 const std::function<void(const Face&)>& visit) {
  if (!shape) return;
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); i++)
      forEachFace(compound->getChildShape(i), transform * compound->getChildTransform(i), visit);
    return;
  }
  if (shape->isConcave()) {
    TriangleVisitor visitor(transform, visit);
    // Bounds this large keep any triangle from being culled.
    const btVector3 big(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    static_cast<const btConcaveShape*>(shape)->processAllTriangles(&visitor, -big, big);
    return;
  }
  if (!shape->isConvex()) return;
  std::vector<btVector3> points;
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    // The three low bits of i pick the signs: i = 5, binary 101, gives +x, -y, +z.
    for (int i = 0; i < 8; i++) points.emplace_back(i & 1 ? h.x() : -h.x(), i & 2 ? h.y() : -h.y(), i & 4 ? h.z() : -h.z());
  } else if (shape->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE) {
    const auto* hull = static_cast<const btConvexHullShape*>(shape);
    for (int i = 0; i < hull->getNumPoints(); i++) points.push_back(hull->getScaledPoint(i));
  } else {
    points = sampledSurface(static_cast<const btConvexShape*>(shape));
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
      for (btVector3& p : points) p = p.normalized() * static_cast<const btSphereShape*>(shape)->getRadius();
  }
  // The points are moved before the hull is built, so the winding is settled in the final space.
  for (btVector3& p : points) p = transform(p);
  hullFaces(points, visit);
}

MassProperties hullMass(const std::vector<btVector3>& points) {
  // Tetrahedra from a point inside to every face triangle: volume, first and second moments.
  btVector3 origin(0, 0, 0);
  for (const btVector3& p : points) origin += p;
  MassProperties out;
  if (points.empty()) return out;
  // Comes after the empty check, which guards this division.
  origin /= btScalar(points.size());
  btScalar volume = 0;
  btVector3 first(0, 0, 0);
  btMatrix3x3 second(0, 0, 0, 0, 0, 0, 0, 0, 0);
  hullFaces(points, [&](const Face& face) {
    // Splits a face of n corners into n - 2 triangles that share corner 0, which is valid because
    // hull faces are convex.
    for (size_t k = 1; k + 1 < face.size(); k++) {
      const btVector3 a = face[0] - origin, b = face[k] - origin, c = face[k + 1] - origin;
      // A sixth of the triple product, positive for outward faces seen from an inside origin. The
      // three unit axes give 1/6.
      const btScalar v = a.dot(b.cross(c)) / 6;
      volume += v;
      // The centroid of a tetrahedron is the mean of its four corners, and the one at the origin
      // adds nothing.
      first += v * (a + b + c) / 4;
      // ∫ r rᵀ over a tetrahedron with a vertex at the origin: v/20 (Σ pᵢ pᵢᵀ + (Σ pᵢ)(Σ pᵢ)ᵀ).
      const btVector3 s = a + b + c;
      for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
          second[i][j] += v / 20 * (a[i] * a[j] + b[i] * b[j] + c[i] * c[j] + s[i] * s[j]);
    }
  });
  // Flat or degenerate input has no usable volume, so the default properties are returned before
  // the division below.
  if (volume <= SIMD_EPSILON) return out;
  const btVector3 centre = first / volume;
  out.volume = volume;
  out.centroid = origin + centre;
  // Moves the second moments from the origin to the centroid by the parallel axis rule, as
  // inertia() and combine() expect.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) out.moments[i][j] = second[i][j] - volume * centre[i] * centre[j];
  return out;
}

// The solid is the profile, a radius as a function of x, turned about the X axis between x0 and
// x1.
MassProperties revolutionMass(const std::function<btScalar(btScalar)>& profile, btScalar x0, btScalar x1) {
  // Midpoint rule over thin discs: V = ∫ π f², ∫ x² dV = ∫ π f² x², ∫ y² dV = ∫ π f⁴ / 4.
  const int steps = 4096;
  // Sums run in double because 4096 small additions would lose digits in single precision.
  const double dx = (double(x1) - x0) / steps;
  double volume = 0, xFirst = 0, xSecond = 0, radial = 0;
  for (int i = 0; i < steps; i++) {
    // Sampling at mid-slice means the profile is not asked for its value at the very ends.
    const double x = x0 + (i + 0.5) * dx;
    const double f = profile(static_cast<btScalar>(x));
    const double disc = M_PI * f * f * dx;
    volume += disc;
    xFirst += disc * x;
    xSecond += disc * x * x;
    radial += disc * f * f / 4;
  }
  MassProperties out;
  if (volume <= 0) return out;
  const double cx = xFirst / volume;
  out.volume = static_cast<btScalar>(volume);
  out.centroid = btVector3(static_cast<btScalar>(cx), 0, 0);
  // Only the x moment needs shifting, as the centroid lies on the axis, and symmetry makes the
  // mixed terms zero. A cylinder of radius 1 and length 2 has volume 2π and a radial moment of
  // π/2.
  out.moments = btMatrix3x3(static_cast<btScalar>(xSecond - volume * cx * cx), 0, 0, 0, static_cast<btScalar>(radial), 0,
                            0, 0, static_cast<btScalar>(radial));
  return out;
}

// Lengths scale by the stretch and volume by its product, and a second moment takes two lengths
// and one volume. A stretch of (2, 1, 1) doubles the volume and the yy moment but multiplies xx by
// 8. Factors are expected to be positive.
MassProperties scaled(const MassProperties& part, const btVector3& stretch) {
  const btScalar det = stretch.x() * stretch.y() * stretch.z();
  MassProperties out;
  out.volume = part.volume * det;
  out.centroid = part.centroid * stretch;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) out.moments[i][j] = part.moments[i][j] * stretch[i] * stretch[j] * det;
  return out;
}

// Volume is carried over unchanged, so the transform must be rigid. Moments are about the
// centroid, so translation does not touch them and rotation acts as R M Rᵀ.
MassProperties transformed(const MassProperties& part, const btTransform& transform) {
  MassProperties out = part;
  out.centroid = transform(part.centroid);
  const btMatrix3x3& r = transform.getBasis();
  out.moments = r * part.moments * r.transpose();
  return out;
}

// Needs two passes, because the common centroid must be known before any part's moments can be
// shifted to it. Two unit volumes at x = -1 and x = 1 centre on 0, and each adds 1 to xx on top of
// its own moment. Overlapping parts are counted twice.
MassProperties combine(const std::vector<MassProperties>& parts) {
  MassProperties out;
  btVector3 first(0, 0, 0);
  for (const MassProperties& p : parts) {
    out.volume += p.volume;
    first += p.centroid * p.volume;
  }
  // No parts, or parts without volume, give default properties rather than a division by zero.
  if (out.volume <= 0) return MassProperties{};
  out.centroid = first / out.volume;
  for (const MassProperties& p : parts) {
    const btVector3 d = p.centroid - out.centroid;
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) out.moments[i][j] += p.moments[i][j] + p.volume * d[i] * d[j];
  }
  return out;
}

}  // namespace detail
}  // namespace OgreNewt
