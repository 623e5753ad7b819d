// The update time of N one-metre boxes of 1 kg dropped in a grid onto a static floor, of a chain
// of hinged bodies, and of raycast cars driving on a floor, on the kit (gravity from each body's force callback) and on plain Bullet
// (its own gravity), with the same shapes, fixed step and step cap; rounds alternate between the two. Run by bench/run; --smoke
// runs one small round of each.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <OgreNode.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "OgreNewt.h"

namespace {

// One update of 1/60 s at 120 steps per second is two fixed steps, just what kCap allows. If
// kFrame grows or kRate rises without kCap, Bullet drops the simulated time above the cap, and the
// figure then covers less motion.
constexpr float kRate = 120.0f;
constexpr int kCap = 2;
constexpr float kFrame = 1.0f / 60.0f;

// Fills rows of the smallest square that holds n, centred with an integer half. For n = 100 the
// side is 10, so box 0 stands at x = z = 1.5 * (0 - 5) = -7.5 and box 99 at 1.5 * (9 - 5) = 6. The
// 1.5 m pitch leaves 0.5 m between boxes, so they start without touching.
Ogre::Vector3 gridPlace(int i, int n) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  return Ogre::Vector3(1.5f * (i % side - side / 2), 2.0f, 1.5f * (i / side - side / 2));
}

// Covers the grid of gridPlace with a margin: n = 100 gives 1.5 * 10 + 10 = 25 m, so the floor
// ends at 12.5 while the outermost box ends at 8.
float floorSize(int n) { return 1.5f * std::ceil(std::sqrt(static_cast<float>(n))) + 10; }

using Clock = std::chrono::steady_clock;

// Milliseconds per update on the kit.
double kitRun(int n, int updates) {
  OgreNewt::World world(kRate, kCap, "bench");
  world.setUpdateFPS(kRate, kCap);
  // The same scene as Bullet's defaults make it: ten solver iterations, no bounce, friction 0.5.
  world.setSolverModel(1);
  // No body here is given a material, so the default pair 0, 0 governs every contact in this
  // world.
  NewtonMaterialSetDefaultElasticity(world.getNewtonWorld(), 0, 0, 0);
  NewtonMaterialSetDefaultFriction(world.getNewtonWorld(), 0, 0, 0.5f, 0.5f);
  // The kit's box takes full edge lengths where Bullet's takes half extents. The floor is 1 m
  // thick and centred at y = -0.5, which puts its top at 0; it gets no mass and so stays static.
  OgreNewt::Body floor(&world, std::make_shared<OgreNewt::CollisionPrimitives::Box>(
                                   &world, Ogre::Vector3(floorSize(n), 1, floorSize(n)), 0));
  floor.setPositionOrientation(Ogre::Vector3(0, -0.5f, 0), Ogre::Quaternion::IDENTITY);
  // One shape serves all the boxes, as boxShape does in bulletRun.
  auto box = std::make_shared<OgreNewt::CollisionPrimitives::Box>(&world, Ogre::Vector3(1), 0);
  std::vector<std::unique_ptr<OgreNewt::Body>> bodies;
  for (int i = 0; i < n; i++) {
    bodies.push_back(std::make_unique<OgreNewt::Body>(&world, box));
    bodies.back()->setPositionOrientation(gridPlace(i, n), Ogre::Quaternion::IDENTITY);
    bodies.back()->setMass(1);
    // The force is scaled by the mass read at each call, so the acceleration is 9.81 m/s² for any
    // mass. This world is given no other gravity: without the callback the boxes would hang at
    // their start height.
    bodies.back()->setCustomForceAndTorqueCallback(
        [](OgreNewt::Body* b, float, int) { b->addForce(Ogre::Vector3(0, -9.81f, 0) * b->getMass()); });
  }
  // Only the updates are timed, not the building of the scene. The boxes fall 1.5 m in about 0.55
  // s, some 33 updates, so even the 60 updates of a smoke run include the landing; the result is a
  // mean over falling, impact and rest.
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < updates; i++) world.update(kFrame);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / updates;
}

// Milliseconds per update on plain Bullet.
double bulletRun(int n, int updates) {
  // The world keeps pointers to these four objects, so they are declared before it and destroyed
  // after it.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Bullet takes half extents: floorSize(n) / 2 by 0.5 here is the same floor as the kit's
  // floorSize(n) by 1.
  btBoxShape floorShape(btVector3(floorSize(n) / 2, 0.5f, floorSize(n) / 2));
  // Mass 0 makes a Bullet body static. With no motion state, the pose is set on the body itself.
  btRigidBody floor(0, nullptr, &floorShape);
  floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addRigidBody(&floor);
  btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
  btVector3 inertia;
  // Bullet does not work out inertia from the mass by itself; left at zero, the boxes could not be
  // turned by their contacts.
  boxShape.calculateLocalInertia(1, inertia);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < n; i++) {
    bodies.push_back(std::make_unique<btRigidBody>(1, nullptr, &boxShape, inertia));
    const Ogre::Vector3 p = gridPlace(i, n);
    bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    world.addRigidBody(bodies.back().get());
  }
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < updates; i++) world.stepSimulation(kFrame, kCap, 1 / kRate);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / updates;
  // The bodies are destroyed before the world, being declared after it, and the world's destructor
  // walks the objects it still holds. They must therefore be taken out first, the floor included.
  for (auto& body : bodies) world.removeRigidBody(body.get());
  world.removeRigidBody(&floor);
  return ms;
}

// A chain of n bodies of 1 kg, 0.5 m apart along X, hinged about Z to each other and its first to
// the world, falling as a pendulum from the horizontal.
constexpr float kLink = 0.5f;

// Body i sits at 0.5 * (i + 1) and its hinge half a link before it: body 0 at 0.5 with its hinge
// at 0.25, body 1 at 1.0 with its hinge at 0.75. The links are 0.4 m long, which leaves 0.1 m
// between neighbours. There is no floor, so the joints make up most of the scene.
double kitChain(int n, int updates) {
  OgreNewt::World world(kRate, kCap, "bench");
  world.setUpdateFPS(kRate, kCap);
  world.setSolverModel(1);
  auto link = std::make_shared<OgreNewt::CollisionPrimitives::Box>(&world, Ogre::Vector3(0.4f, 0.1f, 0.1f), 0);
  std::vector<std::unique_ptr<OgreNewt::Body>> bodies;
  std::vector<std::unique_ptr<OgreNewt::Hinge>> hinges;
  for (int i = 0; i < n; i++) {
    bodies.push_back(std::make_unique<OgreNewt::Body>(&world, link));
    bodies.back()->setPositionOrientation(Ogre::Vector3(kLink * (i + 1), 0, 0), Ogre::Quaternion::IDENTITY);
    bodies.back()->setMass(1);
    bodies.back()->setCustomForceAndTorqueCallback(
        [](OgreNewt::Body* b, float, int) { b->addForce(Ogre::Vector3(0, -9.81f, 0) * b->getMass()); });
    // A null parent ties the first hinge to the world. The bodies are held by pointer, so the raw
    // pointers given to earlier hinges stay valid when the vector grows.
    hinges.push_back(std::make_unique<OgreNewt::Hinge>(bodies.back().get(), i ? bodies[i - 1].get() : nullptr,
                                                       Ogre::Vector3(kLink * (i + 0.5f), 0, 0), Ogre::Vector3::UNIT_Z));
  }
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < updates; i++) world.update(kFrame);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / updates;
  // Joints go while their bodies and world still exist. The time is already taken, so this does
  // not count.
  hinges.clear();
  return ms;
}

// The chain of kitChain built from Bullet's constraints: pivots are given in each body's own frame
// rather than in world coordinates.
double bulletChain(int n, int updates) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));
  btBoxShape linkShape(btVector3(0.2f, 0.05f, 0.05f));
  btVector3 inertia;
  linkShape.calculateLocalInertia(1, inertia);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btHingeConstraint>> hinges;
  const btVector3 pin(0, 0, 1);
  for (int i = 0; i < n; i++) {
    bodies.push_back(std::make_unique<btRigidBody>(1, nullptr, &linkShape, inertia));
    bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(kLink * (i + 1), 0, 0)));
    world.addRigidBody(bodies.back().get());
    // The pivot lies 0.25 m before a link's centre and 0.25 m after the previous one's. For link 1
    // both sides give x = 0.75 (1.0 - 0.25 and 0.5 + 0.25), so the chain starts with its joints
    // closed.
    const btVector3 half(-kLink / 2, 0, 0);
    if (i) {
      hinges.push_back(std::make_unique<btHingeConstraint>(*bodies[i - 1], *bodies[i], -half, half, pin, pin));
    } else {
      // The one-body hinge takes its world anchor from the body's present pose, here x = 0.25, so
      // the transform has to be set before this line.
      hinges.push_back(std::make_unique<btHingeConstraint>(*bodies[i], half, pin));
    }
    // The flag turns off collision between the two hinged bodies, so neighbours do not push
    // against their own joint.
    world.addConstraint(hinges.back().get(), true);
  }
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < updates; i++) world.stepSimulation(kFrame, kCap, 1 / kRate);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / updates;
  // Constraints come out before bodies, since a Bullet body must have no constraint left on it
  // when it is destroyed.
  for (auto& hinge : hinges) world.removeConstraint(hinge.get());
  for (auto& body : bodies) world.removeRigidBody(body.get());
  return ms;
}

// n cars of 100 kg (2 × 0.5 × 1 m) in a row 3 m apart on a floor, each on four tyres of 0.3 m with
// 0.5 m of suspension (10,000 N/m, 500 N·s/m), its rear tyres driven with 30 N·m.
constexpr float kCarGap = 3.0f, kTouching = 1.05f;
// Mounting points relative to the chassis centre, at the height of its underside. The sign of x
// parts the undriven pair (x > 0) from the driven one (x < 0), and bulletCars also uses the index
// as the wheel number, so a new order must keep to both uses.
const Ogre::Vector3 kCorners[4] = {{0.8f, -0.25f, 0.5f}, {0.8f, -0.25f, -0.5f}, {-0.8f, -0.25f, 0.5f}, {-0.8f, -0.25f, -0.5f}};

// Ogre::Node is abstract; supplying the two child factories gives a bare node that needs no scene
// manager to hold a tyre's pose.
struct TyreNode : Ogre::Node {
  Ogre::Node* createChildImpl() override { return new TyreNode; }
  Ogre::Node* createChildImpl(const Ogre::String&) override { return new TyreNode; }
};

double kitCars(int n, int updates) {
  OgreNewt::World world(kRate, kCap, "bench");
  world.setUpdateFPS(kRate, kCap);
  world.setSolverModel(1);
  OgreNewt::Body floor(&world, std::make_shared<OgreNewt::CollisionPrimitives::Box>(
                                   &world, Ogre::Vector3(kCarGap * n + 20, 1, 200), 0));
  floor.setPositionOrientation(Ogre::Vector3(0, -0.5f, 0), Ogre::Quaternion::IDENTITY);
  auto box = std::make_shared<OgreNewt::CollisionPrimitives::Box>(&world, Ogre::Vector3(2, 0.5f, 1), 0);
  std::vector<std::unique_ptr<OgreNewt::Body>> bodies;
  std::vector<std::unique_ptr<TyreNode>> nodes;
  std::vector<std::unique_ptr<OgreNewt::Vehicle>> cars;
  for (int i = 0; i < n; i++) {
    // The start height of 1.05 puts the mounting points at 0.8, which is 0.5 m of suspension plus
    // the 0.3 m tyre radius, so the tyres just reach the floor. The row runs along Z: two cars
    // stand at z = -3 and 0.
    const Ogre::Vector3 place(0, kTouching, kCarGap * (i - n / 2));
    bodies.push_back(std::make_unique<OgreNewt::Body>(&world, box));
    bodies.back()->setPositionOrientation(place, Ogre::Quaternion::IDENTITY);
    bodies.back()->setMass(100);
    bodies.back()->setCustomForceAndTorqueCallback(
        [](OgreNewt::Body* b, float, int) { b->addForce(Ogre::Vector3(0, -9.81f, 0) * b->getMass()); });
    cars.push_back(std::make_unique<OgreNewt::Vehicle>(bodies.back().get()));
    for (const Ogre::Vector3& corner : kCorners) {
      nodes.push_back(std::make_unique<TyreNode>());
      nodes.back()->setPosition(place + corner);
      cars.back()->AddSingleSuspensionTire(nodes.back().get(), 10, 0.3f, 0.2f, 1, 0.5f, 10000, 500, corner.x > 0,
                                           corner.x < 0);
    }
    // The Radian only carries the number: this is a torque of 30 N·m, not an angle.
    cars.back()->setDrivingTorque(Ogre::Radian(30));
  }
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < updates; i++) world.update(kFrame);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / updates;
  // The cars were given raw pointers to the bodies and tyre nodes, so they go first.
  cars.clear();
  return ms;
}

// The cars of kitCars as Bullet raycast vehicles: a tyre is a ray cast from the chassis, not a
// body, and one raycaster serves all the cars.
double bulletCars(int n, int updates) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.getSolverInfo().m_numIterations = 10;
  btBoxShape floorShape(btVector3((kCarGap * n + 20) / 2, 0.5f, 100));
  btRigidBody floor(0, nullptr, &floorShape);
  floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addRigidBody(&floor);
  btBoxShape chassisShape(btVector3(1, 0.25f, 0.5f));
  btVector3 inertia;
  chassisShape.calculateLocalInertia(100, inertia);
  btDefaultVehicleRaycaster raycaster(&world);
  btRaycastVehicle::btVehicleTuning tuning;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btRaycastVehicle>> cars;
  for (int i = 0; i < n; i++) {
    bodies.push_back(std::make_unique<btRigidBody>(100, nullptr, &chassisShape, inertia));
    bodies.back()->setWorldTransform(
        btTransform(btQuaternion::getIdentity(), btVector3(0, kTouching, kCarGap * (i - n / 2))));
    world.addRigidBody(bodies.back().get());
    cars.push_back(std::make_unique<btRaycastVehicle>(tuning, bodies.back().get(), &raycaster));
    // Right is Z, up is Y and forward is X, matching kCorners, whose driven pair lies at negative
    // x.
    cars.back()->setCoordinateSystem(2, 1, 0);
    world.addAction(cars.back().get());
    for (int k = 0; k < 4; k++) {
      const Ogre::Vector3& c = kCorners[k];
      btWheelInfo& wheel = cars.back()->addWheel(btVector3(c.x, c.y, c.z), btVector3(0, -1, 0), btVector3(0, 0, 1),
                                                 0.5f, 0.3f, tuning, c.x > 0);
      // Bullet multiplies these by the chassis mass: 100 * 100 kg is the kit's 10,000 N/m, and 5 *
      // 100 kg its 500 N·s/m.
      wheel.m_suspensionStiffness = 100;
      wheel.m_wheelsDampingCompression = wheel.m_wheelsDampingRelaxation = 5;
      wheel.m_frictionSlip = 1;
      wheel.m_maxSuspensionForce = BT_LARGE_FLOAT;
      // The kit's 30 N·m on a 0.3 m tyre is 100 N at the rim. The wheel keeps the force until it
      // is changed, so setting it once drives the whole run.
      if (c.x < 0) cars.back()->applyEngineForce(100, k);
    }
  }
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < updates; i++) world.stepSimulation(kFrame, kCap, 1 / kRate);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / updates;
  for (auto& car : cars) world.removeAction(car.get());
  for (auto& body : bodies) world.removeRigidBody(body.get());
  world.removeRigidBody(&floor);
  return ms;
}

// Sorts its own copy, so the caller's order stays. It needs at least one value; an even count
// gives the upper of the middle two, while main's 1 or 3 rounds have a true middle.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  const std::vector<int> counts = smoke ? std::vector<int>{100} : std::vector<int>{100, 1000, 3000};
  // 600 updates are 10 simulated seconds, 60 are one.
  const int updates = smoke ? 60 : 600;
  const int rounds = smoke ? 1 : 3;
  for (int n : counts) {
    std::vector<double> kit, bullet;
    for (int r = 0; r < rounds; r++) {
      kit.push_back(kitRun(n, updates));
      bullet.push_back(bulletRun(n, updates));
    }
    std::printf("kit update, %d boxes %.3f ms\n", n, median(kit));
    std::printf("bullet update, %d boxes %.3f ms\n", n, median(bullet));
  }
  const int links = smoke ? 10 : 100;
  std::vector<double> kit, bullet;
  for (int r = 0; r < rounds; r++) {
    kit.push_back(kitChain(links, updates));
    bullet.push_back(bulletChain(links, updates));
  }
  std::printf("kit update, chain of %d hinges %.3f ms\n", links, median(kit));
  std::printf("bullet update, chain of %d hinges %.3f ms\n", links, median(bullet));
  const int carCount = smoke ? 2 : 20;
  // The vectors still hold the chain's times, which would otherwise enter the cars' medians.
  kit.clear();
  bullet.clear();
  for (int r = 0; r < rounds; r++) {
    kit.push_back(kitCars(carCount, updates));
    bullet.push_back(bulletCars(carCount, updates));
  }
  std::printf("kit update, %d vehicles %.3f ms\n", carCount, median(kit));
  std::printf("bullet update, %d vehicles %.3f ms\n", carCount, median(bullet));
  return 0;
}
