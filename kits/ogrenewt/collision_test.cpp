// Collisions against their geometry: ray casts onto every primitive under scales, the inertia of
// boxes, cylinders and hulls, hulls resting on their lowest vertex, HACD's parts of an L, trees.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "kit_test_scene.h"

namespace OgreNewt {
namespace {

using testing::Scene;
using CollisionPrimitives::Box;
using CollisionPrimitives::ChamferCylinder;
using CollisionPrimitives::Capsule;
using CollisionPrimitives::Cone;
using CollisionPrimitives::ConcaveHull;
using CollisionPrimitives::ConvexHull;
using CollisionPrimitives::Cylinder;
using CollisionPrimitives::Ellipsoid;
using CollisionPrimitives::Pyramid;
using CollisionPrimitives::TreeCollision;
using CollisionPrimitives::TriangleMesh;

// The distance from the X axis, along which the cone, capsule and cylinders lie.
float across(const Ogre::Vector3& p) { return std::sqrt(p.y * p.y + p.z * p.z); }

// Each primitive with the test of a point being inside it, in its own unscaled frame.
struct Primitive {
  std::string name;
  // Takes the world because the ray test builds a new scene, and so a new shape, for each
  // primitive and scale.
  std::function<CollisionPtr(const World*)> make;
  std::function<bool(const Ogre::Vector3&)> inside;
};

std::vector<Primitive> primitives() {
  // The sizes in each inside test repeat those given to the constructor beside it and must change
  // with them. The cone's tip is at x = 0.6 and its base at x = -0.6, where the allowed radius
  // reaches the full 0.5.
  return {
      {"box", [](const World* w) { return std::make_shared<Box>(w, Ogre::Vector3(1, 0.6f, 0.8f), 0); },
       [](const Ogre::Vector3& p) { return std::fabs(p.x) <= 0.5f && std::fabs(p.y) <= 0.3f && std::fabs(p.z) <= 0.4f; }},
      {"ellipsoid", [](const World* w) { return std::make_shared<Ellipsoid>(w, Ogre::Vector3(0.5f, 0.7f, 0.9f), 0); },
       [](const Ogre::Vector3& p) { return p.length() <= 0.5f; }},
      {"cone", [](const World* w) { return std::make_shared<Cone>(w, 0.5f, 1.2f, 0); },
       [](const Ogre::Vector3& p) { return std::fabs(p.x) <= 0.6f && across(p) <= 0.5f * (0.6f - p.x) / 1.2f; }},
      {"capsule", [](const World* w) { return std::make_shared<Capsule>(w, 0.3f, 1.4f, 0); },
       [](const Ogre::Vector3& p) {
         // The capsule's 1.4 includes its round ends: 0.7 - 0.3 leaves a straight part up to x =
         // 0.4. Beyond it the distance to that end's centre counts, against 0.3² = 0.09.
         const float beyond = std::max(std::fabs(p.x) - 0.4f, 0.0f);
         return beyond * beyond + across(p) * across(p) <= 0.09f;
       }},
      {"cylinder", [](const World* w) { return std::make_shared<Cylinder>(w, 0.4f, 1.0f, 0); },
       [](const Ogre::Vector3& p) { return std::fabs(p.x) <= 0.5f && across(p) <= 0.4f; }},
      {"chamfer cylinder", [](const World* w) { return std::make_shared<ChamferCylinder>(w, 0.5f, 0.3f, 0); },
       [](const Ogre::Vector3& p) {
         // The rim is rounded by half the height, 0.15, about a circle of radius 0.5 - 0.15 =
         // 0.35, and 0.0225 is 0.15².
         const float out = std::max(across(p) - 0.35f, 0.0f);
         return p.x * p.x + out * out <= 0.0225f;
       }},
      {"pyramid", [](const World* w) { return std::make_shared<Pyramid>(w, Ogre::Vector3(1, 0.8f, 0.6f), 0); },
       [](const Ogre::Vector3& p) {
         if (p.y < -0.4f || p.y > 0.4f) return false;
         // The section shrinks linearly from the whole base at y = -0.4 to nothing at the tip. At
         // y = 0 it is half, so x may reach 0.25.
         const float shrink = (0.4f - p.y) / 0.8f;
         return std::fabs(p.x) <= 0.5f * shrink && std::fabs(p.z) <= 0.3f * shrink;
       }},
  };
}

// How far the surface lies from the centre along the unit direction, by bisection of the inside test.
float radial(const Primitive& primitive, const Ogre::Vector3& scale, const Ogre::Vector3& direction) {
  // A negative scale counts by its size alone: under (-1, 2, 1) the cone is still expected to
  // point toward positive X.
  const Ogre::Vector3 s(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
  // Throughout the search, in stays inside the shape and out stays outside. This needs the centre
  // to be inside, a single crossing along the direction, and 10 to lie beyond every scaled shape.
  float in = 0, out = 10;
  for (int i = 0; i < 60; i++) {
    // The trial point is divided by the scale to reach the unscaled frame. With Y doubled, a point
    // at y = 0.6 is tested at 0.3, the box's face, so the scaled surface is found at 0.6.
    const float t = (in + out) / 2;
    (primitive.inside(direction * t / s) ? in : out) = t;
  }
  return in;
}

TEST(CollisionTest, RaysFindEveryPrimitivesSurfaceUnderEveryScale) {
  const std::vector<Ogre::Vector3> directions = {
      Ogre::Vector3::UNIT_X, Ogre::Vector3::NEGATIVE_UNIT_X, Ogre::Vector3::UNIT_Y,  Ogre::Vector3::NEGATIVE_UNIT_Y,
      Ogre::Vector3::UNIT_Z, Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3(1, 1, 1), Ogre::Vector3(-1, 1, 1),
      Ogre::Vector3(1, -1, 1), Ogre::Vector3(1, 1, -1)};
  for (const Ogre::Vector3& scale : {Ogre::Vector3(1, 1, 1), Ogre::Vector3(1, 2, 1), Ogre::Vector3(-1, 2, 1)}) {
    for (const Primitive& primitive : primitives()) {
      Scene scene;
      // Away from the origin, so that a hit reported in the body's own coordinates would not pass.
      const Ogre::Vector3 centre(3, 4, 5);
      Body* body = scene.add(primitive.make(&scene.world), 0, centre);
      Ogre::Vector3 offset = Ogre::Vector3::ZERO;
      body->setScale(scale, Ogre::Quaternion::IDENTITY, offset);
      for (Ogre::Vector3 d : directions) {
        d.normalise();
        // The ray ends at the centre and so crosses the surface just once. The far side is never
        // reached, which is why one hit is expected.
        const Ogre::Vector3 start = centre + d * 10;
        BasicRaycast ray(&scene.world, start, centre, true);
        ASSERT_EQ(ray.getHitCount(), 1) << primitive.name << " scale " << scale << " from " << d;
        const BasicRaycastInfo hit = ray.getFirstHit();
        EXPECT_EQ(hit.mBody, body);
        // The hit's distance is a fraction of the ray's length: a surface 0.5 from the centre on a
        // ray of 10 gives 0.95.
        const Ogre::Vector3 point = start + (centre - start) * hit.mDistance;
        // The distance from the surface across it: the margin outside a slanted face is longer along the ray.
        const Ogre::Vector3 surface = centre + d * radial(primitive, scale, d);
        EXPECT_NEAR((point - surface).dotProduct(hit.mNormal), 0, 0.002f)
            << primitive.name << " scale " << scale << " from " << d;
        EXPECT_NEAR((point - surface).length(), 0, 0.005f) << primitive.name << " scale " << scale << " from " << d;
        // The normal must face back toward the ray's start, whichever side the ray comes from.
        EXPECT_GT(hit.mNormal.dotProduct(d), 0.0f) << primitive.name << " from " << d;
      }
    }
  }
}

TEST(CollisionTest, RayHitsAreSortedAndMissTriggers) {
  Scene scene;
  // The farther box is added first, so hits returned in the order of creation would fail the test.
  Body* far = scene.box(Ogre::Vector3(1), 0, Ogre::Vector3(10, 0, 0));
  Body* near = scene.box(Ogre::Vector3(1), 0, Ogre::Vector3(4, 0, 0));
  // The trigger stands nearest to the ray's start. If it counted, there would be three hits and it
  // would be the first.
  scene.add(std::make_shared<Box>(&scene.world, Ogre::Vector3(1), 0), 0, Ogre::Vector3(2, 0, 0),
            Ogre::Quaternion::IDENTITY, true);
  BasicRaycast ray(&scene.world, Ogre::Vector3::ZERO, Ogre::Vector3(20, 0, 0), true);
  ASSERT_EQ(ray.getHitCount(), 2);
  EXPECT_EQ(ray.getInfoAt(0).mBody, near);
  // The near box's face is at 4 - 0.5 = 3.5 along a ray of 20, a fraction of 0.175.
  EXPECT_NEAR(ray.getInfoAt(0).mDistance, 3.5f / 20, 1e-4f);
  EXPECT_LT(ray.getInfoAt(0).mNormal.distance(Ogre::Vector3::NEGATIVE_UNIT_X), 1e-3f);
  EXPECT_EQ(ray.getInfoAt(1).mBody, far);
  // An index past the last hit gives an entry with no body, as does the first hit of a ray that
  // meets nothing.
  EXPECT_EQ(ray.getInfoAt(2).mBody, nullptr);
  EXPECT_EQ(BasicRaycast(&scene.world, Ogre::Vector3(0, 5, 0), Ogre::Vector3(20, 5, 0), true).getFirstHit().mBody,
            nullptr);
}

// The body stays in the scene, so repeated calls pile bodies up at the origin. That does no harm
// as long as the scene is not stepped.
Ogre::Vector3 inertiaOf(Scene& scene, const CollisionPtr& collision, float mass) {
  Body* body = scene.add(collision, mass, Ogre::Vector3::ZERO);
  float m;
  Ogre::Vector3 inertia;
  body->getMassMatrix(m, inertia);
  return inertia;
}

TEST(CollisionTest, InertiaComesFromTheGeometry) {
  Scene scene;
  const Ogre::Vector3 box = inertiaOf(scene, std::make_shared<Box>(&scene.world, Ogre::Vector3(1, 2, 3), 0), 2);
  // Each axis takes m / 12 times the sum of the squares of the other two sides: about X that is 2
  // / 12 · (2² + 3²) = 13 / 6.
  EXPECT_LT(box.distance(Ogre::Vector3(13.0f / 6, 10.0f / 6, 5.0f / 6)), 1e-3f);
  const Ogre::Vector3 cylinder = inertiaOf(scene, std::make_shared<Cylinder>(&scene.world, 0.5f, 2, 0), 1);
  // About its own axis a cylinder has m r² / 2 = 0.125. About the other two it has m r² / 4 + m h²
  // / 12, about 0.396.
  EXPECT_NEAR(cylinder.x, 0.125f, 1e-3f);
  EXPECT_NEAR(cylinder.y, 0.25f / 4 + 4.0f / 12, 1e-3f);
  EXPECT_NEAR(cylinder.z, 0.25f / 4 + 4.0f / 12, 1e-3f);
  const std::vector<Ogre::Vector3> octahedron = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const Ogre::Vector3 hull = inertiaOf(scene, std::make_shared<ConvexHull>(&scene.world, octahedron, 0), 1);
  // A solid octahedron with its vertices at distance a from the centre has m a² / 5 about each
  // axis, here 0.2.
  for (int axis = 0; axis < 3; axis++) EXPECT_NEAR(hull[axis], 0.2f, 0.004f) << "axis " << axis;
  // The volume and centroid of a cone: a third of its cylinder, a quarter of the height from the base.
  Body* cone = scene.add(std::make_shared<Cone>(&scene.world, 0.5f, 1.2f, 0), 1, Ogre::Vector3::ZERO);
  EXPECT_NEAR(NewtonConvexCollisionCalculateVolume(NewtonBodyGetCollision(cone->getNewtonBody())),
              Ogre::Math::PI * 0.25f * 1.2f / 3, 1e-4f);
  // The base is at x = -0.6, and a quarter of the height of 1.2 above it is x = -0.3.
  EXPECT_NEAR(cone->calculateOffset().x, -0.3f, 1e-4f);
}

TEST(CollisionTest, AHullRestsOnItsLowestVertex) {
  Scene scene;
  scene.floor();
  // The last point lies inside the hull of the others and must not change how the body rests.
  const std::vector<Ogre::Vector3> points = {{-0.4f, -0.3f, -0.2f}, {0.5f, -0.35f, 0.1f}, {0.1f, -0.25f, 0.45f},
                                             {0.0f, 0.6f, 0.0f},    {-0.3f, 0.2f, 0.4f},  {0.3f, 0.1f, -0.4f},
                                             {0.05f, 0.0f, 0.0f}};
  Body* hull = scene.add(std::make_shared<ConvexHull>(&scene.world, points, 0, Ogre::Quaternion::IDENTITY,
                                                      Ogre::Vector3::ZERO, 0.01f),
                         1, Ogre::Vector3(0, 1, 0));
  scene.run(300);
  // Starts far above anything real, so the check also fails if no face is visited at all.
  float lowest = 1e9f;
  float matrix[16];
  NewtonBodyGetMatrix(hull->getNewtonBody(), matrix);
  // The callback is a plain function pointer and cannot capture, so the running minimum travels
  // through the user pointer. Each face holds three floats a vertex, y being the second, and the
  // body's matrix puts them in world space.
  NewtonCollisionForEachPolygonDo(
      NewtonBodyGetCollision(hull->getNewtonBody()), matrix,
      [](void* user, int count, const float* face, int) {
        for (int i = 0; i < count; i++) *static_cast<float*>(user) = std::min(*static_cast<float*>(user), face[3 * i + 1]);
      },
      &lowest);
  EXPECT_NEAR(lowest, 0.0f, 0.005f);
}

// An L of two arms of 2 × 0.5, its inner corner at (0.5, 0.5), 1 deep.
TriangleMesh lShape() {
  // Counter-clockwise seen from positive Z. Vertices 0 to 5 form the front cap, and i + 6 is the
  // one straight behind i.
  const float outline[6][2] = {{0, 0}, {2, 0}, {2, 0.5f}, {0.5f, 0.5f}, {0.5f, 2}, {0, 2}};
  TriangleMesh mesh;
  for (float z : {0.5f, -0.5f})
    for (const auto& p : outline) mesh.vertices.emplace_back(p[0], p[1], z);
  // Fans from the inner corner cover the caps; each outline edge gives a side of two triangles.
  for (int i : {4, 5, 0, 1}) {
    const int next = i == 5 ? 0 : i + 1;
    mesh.indices.insert(mesh.indices.end(), {3, i, next, 9, next + 6, i + 6});
  }
  for (int i = 0; i < 6; i++) {
    const int next = (i + 1) % 6;
    mesh.indices.insert(mesh.indices.end(), {i, i + 6, next + 6, i, next + 6, next});
  }
  return mesh;
}

TEST(CollisionTest, ABallFallsIntoTheInnerCornerOfADecomposedL) {
  Scene scene;
  auto l = std::make_shared<ConcaveHull>(&scene.world, lShape(), 0, 0.01f);
  // A single convex hull would fill the inner corner and hold the ball above it.
  EXPECT_GE(l->partCount(), 2u);
  // Turned an eighth, the L is a valley whose floor is its inner corner, at (0, √2 / 2).
  const Ogre::Quaternion eighth(Ogre::Degree(45), Ogre::Vector3::UNIT_Z);
  scene.add(l, 0, Ogre::Vector3::ZERO, eighth);
  // Dropped 0.15 to the side of the valley's lowest line, so the ball has to find its way down a
  // slope to reach the corner.
  Body* ball = scene.ball(0.02f, 0.1f, Ogre::Vector3(0.15f, 1.5f, 0));
  scene.run(600);
  // Touching both arms, the ball's centre is its radius from each: 0.5 + 0.02 = 0.52 in the L's
  // own frame, turned with it.
  const Ogre::Vector3 corner = eighth * Ogre::Vector3(0.52f, 0.52f, 0);
  EXPECT_LT(Scene::position(ball).distance(corner), 0.01f) << Scene::position(ball);
}

TEST(CollisionTest, ATreeFloorHoldsABallAndStaysStatic) {
  Scene scene;
  TriangleMesh quad;
  quad.vertices = {btVector3(-5, 0, -5), btVector3(5, 0, -5), btVector3(5, 0, 5), btVector3(-5, 0, 5)};
  // Wound so that the triangles' normals point up, toward the ball.
  quad.indices = {0, 2, 1, 0, 3, 2};
  // A mass of 5 is asked for on purpose: the checks below expect the tree to ignore it, with no
  // inverse mass and no movement.
  Body* tree = scene.add(std::make_shared<TreeCollision>(&scene.world, quad, true, 0), 5, Ogre::Vector3::ZERO);
  Body* ball = scene.ball(0.25f, 1, Ogre::Vector3(0, 1, 0));
  scene.run(180);
  EXPECT_NEAR(Scene::position(ball).y, 0.25f, 0.005f);
  EXPECT_EQ(Scene::position(tree), Ogre::Vector3::ZERO);
  EXPECT_EQ(tree->getInvMass(), 0.0f);
}

TEST(CollisionTest, PointDistancesAndBoxes) {
  Scene scene;
  // The box spans x = 0 to 2, which gives the nearest point, the bounds and the volume of 8
  // expected below.
  Body* body = scene.box(Ogre::Vector3(2, 2, 2), 1, Ogre::Vector3(1, 0, 0));
  float matrix[16], contact[3], normal[3];
  NewtonBodyGetMatrix(body->getNewtonBody(), matrix);
  const float outside[3] = {5, 0, 0}, inside[3] = {1, 0, 0};
  const NewtonCollision* collision = NewtonBodyGetCollision(body->getNewtonBody());
  // The result must be 1 before contact and normal are read, since they have no initial values.
  ASSERT_EQ(NewtonCollisionPointDistance(scene.world.getNewtonWorld(), outside, collision, matrix, contact, normal, 0), 1);
  EXPECT_NEAR(contact[0], 2, 0.002f);
  EXPECT_NEAR(normal[0], 1, 1e-3f);
  // A point within the shape has no distance to report and gives 0.
  EXPECT_EQ(NewtonCollisionPointDistance(scene.world.getNewtonWorld(), inside, collision, matrix, contact, normal, 0), 0);
  float lo[3], hi[3];
  NewtonCollisionCalculateAABB(collision, matrix, lo, hi);
  EXPECT_NEAR(lo[0], 0, 0.002f);
  EXPECT_NEAR(hi[0], 2, 0.002f);
  EXPECT_NEAR(NewtonConvexCollisionCalculateVolume(collision), 8, 1e-4f);
}

}  // namespace
}  // namespace OgreNewt
