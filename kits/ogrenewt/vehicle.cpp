// The kit's raycast vehicle (see ogrenewt_vehicle.h) on Bullet's: the tyres' Newton units become
// Bullet's per-unit-mass values and impulses before each step, and their nodes follow them after
// each update.
#include <algorithm>
#include <cmath>

#include <OgreNode.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "ogrenewt_body.h"
#include "ogrenewt_vehicle.h"
#include "ogrenewt_world.h"

namespace OgreNewt {

namespace {

btVector3 bt(const Ogre::Vector3& v) { return btVector3(v.x, v.y, v.z); }
Ogre::Vector3 ogre(const btVector3& v) { return Ogre::Vector3(v.x(), v.y(), v.z()); }
Ogre::Quaternion ogre(const btQuaternion& q) { return Ogre::Quaternion(q.w(), q.x(), q.y(), q.z()); }

// A length, radius, spring or damper: what is not a finite number, or is negative, counts as 0.
float measure(float value) { return std::isfinite(value) && value > 0 ? value : 0.0f; }

// A node without parent stands in the world's frame (OGRE's derived setters leave it alone).
void place(Ogre::Node* node, const Ogre::Vector3& position, const Ogre::Quaternion& orientation) {
  if (node->getParent()) {
    node->_setDerivedPosition(position);
    node->_setDerivedOrientation(orientation);
    return;
  }
  node->setPosition(position);
  node->setOrientation(orientation);
}

const btVector3 kDown(0, -1, 0);
const btVector3 kAxle(0, 0, 1);

}  // namespace

namespace detail {

// Finds the ground under a tyre: the nearest body that responds to contacts, never the chassis
// (the tyres hang from points inside it).
class TyreRaycaster : public btVehicleRaycaster {
 public:
  TyreRaycaster(btCollisionWorld* world, const btCollisionObject* chassis) : world(world), chassis(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    if (!(from.distance2(to) > SIMD_EPSILON)) return nullptr;
    struct Closest : btCollisionWorld::ClosestRayResultCallback {
      Closest(const btVector3& from, const btVector3& to, const btCollisionObject* skip)
          : ClosestRayResultCallback(from, to), skip(skip) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != skip && object->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
      }
      const btCollisionObject* skip;
    } closest(from, to, chassis);
    world->rayTest(from, to, closest);
    if (!closest.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(closest.m_collisionObject);
    if (!body) return nullptr;
    result.m_hitPointInWorld = closest.m_hitPointWorld;
    result.m_hitNormalInWorld = closest.m_hitNormalWorld.normalized();
    result.m_distFraction = closest.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }

 private:
  btCollisionWorld* world;
  const btCollisionObject* chassis;
};

// Bullet's vehicle, which leaves a static or sleeping chassis alone (Bullet's would divide by its
// mass, or pile impulses on a body that does not move) and measures the tyres' turn rates.
class KitRaycastVehicle : public btRaycastVehicle {
 public:
  KitRaycastVehicle(Vehicle* owner, btRigidBody* chassis, btVehicleRaycaster* raycaster)
      : btRaycastVehicle(btVehicleTuning(), chassis, raycaster), owner(owner) {}

  void updateAction(btCollisionWorld*, btScalar step) override {
    btRigidBody* chassis = getRigidBody();
    if (chassis->getInvMass() <= 0 || !chassis->isActive() || step <= 0) return;
    btScalar before[Vehicle::MAX_TIRES];
    const int count = getNumWheels();
    for (int i = 0; i < count; i++) before[i] = m_wheelInfo[i].m_rotation;
    updateVehicle(step);
    for (int i = 0; i < count; i++) owner->tyres[i].omega = (m_wheelInfo[i].m_rotation - before[i]) / step;
  }

 private:
  Vehicle* owner;
};

}  // namespace detail

Vehicle::Vehicle(const Body* chassis) : Joint(chassis, nullptr) {
  raycaster = std::make_unique<detail::TyreRaycaster>(kitWorld()->bullet(), &sonRigid());
  vehicle = std::make_unique<detail::KitRaycastVehicle>(this, &sonRigid(), raycaster.get());
  vehicle->setCoordinateSystem(2, 1, 0);
  kitWorld()->bullet()->addAction(vehicle.get());
  enlist();
}

Vehicle::~Vehicle() { kitWorld()->bullet()->removeAction(vehicle.get()); }

void Vehicle::AddSingleSuspensionTire(Ogre::Node* node, float mass, float radius, float width, float friction,
                                      float suspensionLength, float spring, float damper, bool steer, bool drive) {
  if (!node || getTireCount() >= MAX_TIRES) return;
  const btTransform& chassis = sonRigid().getCenterOfMassTransform();
  const btVector3 hardPoint = chassis.invXform(bt(node->_getDerivedPosition()));
  btRaycastVehicle::btVehicleTuning tuning;
  btWheelInfo& wheel = vehicle->addWheel(hardPoint, kDown, kAxle, measure(suspensionLength), measure(radius), tuning, steer);
  // Newton's suspension force has no cap and no travel stop; side impulses act at the contact.
  wheel.m_maxSuspensionForce = BT_LARGE_FLOAT;
  wheel.m_maxSuspensionTravelCm = BT_LARGE_FLOAT;
  wheel.m_rollInfluence = 1;
  // Bullet leaves the ray's record unset until the first step, which a static chassis never takes:
  // the tyre hangs at its rest length until then.
  wheel.m_raycastInfo.m_suspensionLength = wheel.getSuspensionRestLength();
  wheel.m_raycastInfo.m_isInContact = false;
  wheel.m_frictionSlip = std::isfinite(friction) ? friction : 0.0f;
  const Ogre::Quaternion mount = ogre(chassis.getRotation()).Inverse() * node->_getDerivedOrientation();
  tyres.push_back({node, mass, measure(radius), width, steer, drive, measure(spring), measure(damper), mount});
}

int Vehicle::find(const Ogre::Node* node) const {
  for (size_t i = 0; i < tyres.size(); i++)
    if (tyres[i].node == node) return static_cast<int>(i);
  return -1;
}

// Bullet's wheels and ours stay in the same order.
bool Vehicle::removeTire(const Ogre::Node* node) {
  const int index = find(node);
  if (index < 0) return false;
  for (int i = index; i + 1 < vehicle->getNumWheels(); i++) vehicle->m_wheelInfo[i] = vehicle->m_wheelInfo[i + 1];
  vehicle->m_wheelInfo.pop_back();
  tyres.erase(tyres.begin() + index);
  return true;
}

float Vehicle::getSpeed() const {
  const btRigidBody& chassis = sonRigid();
  return 3.6f * chassis.getLinearVelocity().dot(chassis.getCenterOfMassTransform().getBasis().getColumn(0));
}

void Vehicle::setSteerAngle(Ogre::Radian angle) { steerAngle = angle.valueRadians(); }

void Vehicle::setDrivingTorque(Ogre::Radian value) { torque = value.valueRadians(); }

void Vehicle::setBrake(float value) { brake = value; }

bool Vehicle::getVehicleOnAir() const {
  for (int i = 0; i < vehicle->getNumWheels(); i++)
    if (vehicle->m_wheelInfo[i].m_raycastInfo.m_isInContact) return false;
  return true;
}

bool Vehicle::getTireOnAir(const Ogre::Node* node) const {
  const int index = find(node);
  return index < 0 || !vehicle->m_wheelInfo[index].m_raycastInfo.m_isInContact;
}

float Vehicle::getTireAngularVelocity(const Ogre::Node* node) const {
  const int index = find(node);
  return index < 0 ? 0.0f : tyres[index].omega;
}

// Bullet's suspension works per unit of chassis mass, its engine force is a force and its brake an
// impulse per step: the mass is read at every step so that a change of it is followed.
void Vehicle::beforeStep(float timestep) {
  btRigidBody& chassis = sonRigid();
  if (chassis.getInvMass() <= 0) return;
  const float perMass = chassis.getInvMass();
  bool pushed = false;
  for (int i = 0; i < getTireCount(); i++) {
    const Tyre& tyre = tyres[i];
    btWheelInfo& wheel = vehicle->m_wheelInfo[i];
    wheel.m_suspensionStiffness = tyre.spring * perMass;
    wheel.m_wheelsDampingCompression = tyre.damper * perMass;
    wheel.m_wheelsDampingRelaxation = tyre.damper * perMass;
    wheel.m_steering = tyre.steer && std::isfinite(steerAngle) ? steerAngle : 0.0f;
    const bool rolls = tyre.radius > 0;
    wheel.m_engineForce = tyre.drive && rolls && std::isfinite(torque) ? torque / tyre.radius : 0.0f;
    wheel.m_brake = rolls && brake > 0 && std::isfinite(brake) ? brake / tyre.radius * timestep : 0.0f;
    pushed = pushed || wheel.m_engineForce != 0 || wheel.m_steering != 0;
  }
  if (pushed) chassis.activate();
}

void Vehicle::afterUpdate() {
  const btTransform& chassis = sonRigid().getCenterOfMassTransform();
  const Ogre::Quaternion turned = ogre(chassis.getRotation());
  for (int i = 0; i < getTireCount(); i++) {
    const btWheelInfo& wheel = vehicle->m_wheelInfo[i];
    const btVector3 centre =
        chassis(wheel.m_chassisConnectionPointCS + wheel.m_wheelDirectionCS * wheel.m_raycastInfo.m_suspensionLength);
    // Steered about the chassis's up, rolling forward about its -Z.
    const Ogre::Quaternion pose = turned * Ogre::Quaternion(Ogre::Radian(wheel.m_steering), Ogre::Vector3::UNIT_Y) *
                                  Ogre::Quaternion(Ogre::Radian(-wheel.m_rotation), Ogre::Vector3::UNIT_Z) *
                                  tyres[i].mount;
    place(tyres[i].node, ogre(centre), pose);
  }
}

}  // namespace OgreNewt
