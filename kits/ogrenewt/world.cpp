// The kit world's stepping: fixed steps with the time left carried, each step's forces, trigger
// volumes, material values and contact callbacks between Bullet's collision detection and solver.
#include <algorithm>
#include <cmath>

#include "kit_world.h"
#include "ogrenewt_body.h"
#include "ogrenewt_debugger.h"
#include "ogrenewt_joint.h"
#include "ogrenewt_material.h"

namespace OgreNewt {

namespace detail {

KitDispatcher::KitDispatcher(World* world, btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration), world(world) {
  setNearCallback(&KitDispatcher::nearCallback);
}

// Asked for every overlapping pair at every step: the pair's collidable switch and its callback's
// answer hold for this step only; a refused pair loses the contacts it had.
void KitDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  World* world = static_cast<KitDispatcher&>(dispatcher).world;
  Body* body0 = kitBody(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
  Body* body1 = kitBody(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
  bool collide = true;
  if (body0 && body1) {
    const MaterialValues& values = world->material(body0->getMaterialGroup(), body1->getMaterialGroup());
    collide = values.collidable;
    if (collide && values.callback)
      world->shielded([&] { collide = values.callback->onAABBOverlap(body0, body1, 0) != 0; });
  }
  if (collide) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  if (pair.m_algorithm) {
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); i++) manifolds[i]->clearManifold();
  }
}

}  // namespace detail

namespace {

std::pair<int, int> key(int group0, int group1) { return {std::min(group0, group1), std::max(group0, group1)}; }

// Softness s leaves 1 - s of a contact's penetration to be removed in one step.
btScalar errorReduction(float softness) { return std::clamp(1.0f - softness, 0.05f, 1.0f); }

btVector3 pointVelocity(const btRigidBody* body, const btVector3& point) {
  return body->getLinearVelocity() + body->getAngularVelocity().cross(point - body->getCenterOfMassPosition());
}

}  // namespace

World::World(float desiredFps, int maxUpdatesPerFrame, std::string name)
    : name(std::move(name)),
      configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<detail::KitDispatcher>(this, configuration.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      dynamics(std::make_unique<detail::KitDynamicsWorld>(this, dispatcher.get(), broadphase.get(), solver.get(),
                                                          configuration.get())),
      defaultMaterial(std::make_unique<MaterialID>(this, 0)),
      debugger(std::make_unique<Debugger>(this)) {
  dynamics->setGravity(btVector3(0, 0, 0));
  btContactSolverInfo& info = dynamics->getSolverInfo();
  // Penetration is always recovered apart from the velocities, so that it never adds bounce.
  info.m_splitImpulse = true;
  info.m_splitImpulsePenetrationThreshold = BT_LARGE_FLOAT;
  // The solver stops once its impulses change by nothing worth counting: resting piles converge in
  // a few of their iterations.
  info.m_leastSquaresResidualThreshold = 1e-9f;
  // Contacts start from the whole impulse of the last step, so that stacks rest without creeping.
  info.m_warmstartingFactor = 1;
  setSolverModel(0);
  setUpdateFPS(desiredFps, maxUpdatesPerFrame);
}

World::~World() {
  debugger.reset();
  for (Body* body : bodyList) body->leaveWorld();
}

void World::setUpdateFPS(float desiredFps, int maxUpdatesPerFrame) {
  rate = std::isfinite(desiredFps) && desiredFps >= 1.0f ? std::min(desiredFps, 10000.0f) : 60.0f;
  maxUpdates = std::max(maxUpdatesPerFrame, 1);
}

void World::setPreListener(const std::string& listenerName, void* user, Listener listener) {
  if (listener)
    preListeners[listenerName] = {user, listener};
  else
    preListeners.erase(listenerName);
}

void World::setpostListener(const std::string& listenerName, void* user, Listener listener) {
  if (listener)
    postListeners[listenerName] = {user, listener};
  else
    postListeners.erase(listenerName);
}

void World::runListeners(const std::map<std::string, std::pair<void*, Listener>>& listeners, float timestep) const {
  for (const auto& entry : listeners) entry.second.second(&handle, entry.second.first, timestep);
}

void World::setSolverModel(int model) {
  solverModel = model;
  dynamics->getSolverInfo().m_numIterations = model <= 0 ? 20 : model == 1 ? 10 : std::min(model, 100);
}

int World::getPlatformArchitecture(std::string& description) const {
  description = "Bullet sequential impulse solver, one thread";
  return 0;
}

void World::update(float dt) {
  if (std::isfinite(dt) && dt > 0) {
    const double h = 1.0f / rate;
    carried += dt;
    const long steps = static_cast<long>(carried / h);
    carried -= steps * h;
    // A frame longer than the cap loses the rest: the simulation runs slow rather than catch up.
    const long run = std::min<long>(steps, maxUpdates);
    for (long i = 0; i < run; i++) step(static_cast<btScalar>(h));
  }
  // By index: a callback may remove bodies.
  for (size_t i = 0; i < bodyList.size(); i++) bodyList[i]->notifyNode();
  for (size_t i = 0; i < jointList.size(); i++) jointList[i]->afterUpdate();
}

void World::step(btScalar timestep) {
  runListeners(preListeners, timestep);
  for (Body* body : bodyList) body->beginStep(timestep);
  for (Joint* joint : jointList) joint->beforeStep(timestep);
  dynamics->stepSimulation(timestep, 0, timestep);
  if (pending) {
    std::exception_ptr error = pending;
    pending = nullptr;
    std::rethrow_exception(error);
  }
  runListeners(postListeners, timestep);
}

void World::beforeSolver(btScalar timestep) {
  for (size_t i = 0; i < bodyList.size(); i++) shielded([&] { bodyList[i]->runForceCallback(timestep); });
  const int count = dispatcher->getNumManifolds();
  // Trigger volumes: once per step for each body that overlaps them.
  std::vector<std::pair<Body*, Body*>> visited;
  for (int i = 0; i < count; i++) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
    Body* a = detail::kitBody(manifold->getBody0());
    Body* b = detail::kitBody(manifold->getBody1());
    if (!a || !b || a->isTrigger() == b->isTrigger()) continue;
    Body* fluid = a->isTrigger() ? a : b;
    Body* visitor = a->isTrigger() ? b : a;
    bool inside = false;
    for (int k = 0; k < manifold->getNumContacts(); k++) inside = inside || manifold->getContactPoint(k).getDistance() <= 0;
    const std::pair<Body*, Body*> pair{fluid, visitor};
    if (!inside || !fluid->hasTriggerCallback() || std::find(visited.begin(), visited.end(), pair) != visited.end())
      continue;
    visited.push_back(pair);
    shielded([&] { fluid->runTriggerCallback(visitor); });
  }
  // Each point takes its pair's elasticity, friction (kinetic once it slides) and softness.
  for (int i = 0; i < count; i++) {
    btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
    const auto* a = btRigidBody::upcast(manifold->getBody0());
    const auto* b = btRigidBody::upcast(manifold->getBody1());
    Body* kitA = detail::kitBody(a);
    Body* kitB = detail::kitBody(b);
    if (!kitA || !kitB) continue;
    const MaterialValues& values = material(kitA->getMaterialGroup(), kitB->getMaterialGroup());
    // A sleeping pair is not solved this step; it keeps its points, and still touches.
    for (int k = 0; (a->isActive() || b->isActive()) && k < manifold->getNumContacts(); k++) {
      btManifoldPoint& point = manifold->getContactPoint(k);
      btVector3 relative = pointVelocity(a, point.getPositionWorldOnA()) - pointVelocity(b, point.getPositionWorldOnB());
      relative -= point.m_normalWorldOnB * relative.dot(point.m_normalWorldOnB);
      point.m_combinedRestitution = values.elasticity;
      point.m_combinedFriction = relative.length() > 0.01f ? values.kineticFriction : values.staticFriction;
      point.m_contactERP = errorReduction(values.softness);
      point.m_contactPointFlags |= BT_CONTACT_FLAG_HAS_CONTACT_ERP;
    }
    if (values.callback && manifold->getNumContacts() > 0) {
      ContactJoint joint(manifold, timestep);
      shielded([&] { values.callback->contactsProcess(joint, timestep, 0); });
    }
  }
}

void World::invalidateCache() {
  btBroadphasePairArray& pairs = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); i++) broadphase->getOverlappingPairCache()->cleanOverlappingPair(pairs[i], dispatcher.get());
}

btDiscreteDynamicsWorld* World::bullet() const { return dynamics.get(); }

MaterialValues& World::material(int group0, int group1) {
  auto found = materials.find(key(group0, group1));
  if (found != materials.end()) return found->second;
  return materials[key(group0, group1)];
}

const MaterialValues& World::material(int group0, int group1) const {
  auto found = materials.find(key(group0, group1));
  return found != materials.end() ? found->second : defaults;
}

void World::dropMaterialGroup(int group) {
  for (auto it = materials.begin(); it != materials.end();)
    it = it->first.first == group || it->first.second == group ? materials.erase(it) : std::next(it);
}

void World::clearContactCallback(const ContactCallback* callback) {
  for (auto& entry : materials)
    if (entry.second.callback == callback) entry.second.callback = nullptr;
}

void World::addBody(Body* body) { bodyList.push_back(body); }

void World::removeBody(Body* body) { bodyList.erase(std::remove(bodyList.begin(), bodyList.end(), body), bodyList.end()); }

void World::removeJoint(Joint* joint) const {
  jointList.erase(std::remove(jointList.begin(), jointList.end(), joint), jointList.end());
}

Body* World::getFirstBody() const { return bodyList.empty() ? nullptr : bodyList.front(); }

Body* World::nextBody(const Body* body) const {
  auto found = std::find(bodyList.begin(), bodyList.end(), body);
  return found == bodyList.end() || std::next(found) == bodyList.end() ? nullptr : *std::next(found);
}

}  // namespace OgreNewt
