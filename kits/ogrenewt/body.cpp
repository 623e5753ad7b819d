// The kit body: its pose in the body frame over Bullet's centre-of-mass frame, mass and inertia from
// the collision, forces and impulses, sleep and freeze, scale, and the move and rotate forces.
#include "ogrenewt_body.h"

#include <OgreMatrix3.h>
#include <OgreNode.h>

#include <algorithm>
#include <cmath>

#include "kit_shapes.h"
#include "ogrenewt_material.h"
#include "ogrenewt_world.h"

namespace OgreNewt {

namespace {

// Keeps a rigid body whose pose callers give and read at the body's own origin, while Bullet
// simulates it about the centre of mass. bodyFrame and setBodyFrame convert between the two, and
// rebuildShape shifts the shape to match, so a change of centre or scale reads the frame first and
// restores it afterwards. applyMass decides between static and dynamic, and wake brings a resting
// body back. In a step, beginStep clears the forces and so has to run before runForceCallback adds
// new ones; notifyNode then carries the pose to the scene node.
btVector3 bt(const Ogre::Vector3& v) { return btVector3(v.x, v.y, v.z); }
Ogre::Vector3 ogre(const btVector3& v) { return Ogre::Vector3(v.x(), v.y(), v.z()); }
// Bullet's constructor takes w last and Ogre's takes it first, so the order differs between the
// two directions.
btQuaternion bt(const Ogre::Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Ogre::Quaternion ogre(const btQuaternion& q) { return Ogre::Quaternion(q.w(), q.x(), q.y(), q.z()); }

bool finite(const Ogre::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A zero, infinite or NaN quaternion has no direction to normalise and becomes the identity, so no
// bad rotation gets into a Bullet transform.
btQuaternion unitOrIdentity(const Ogre::Quaternion& q) {
  const btQuaternion out = bt(q);
  const btScalar length = out.length();
  return std::isfinite(length) && length > SIMD_EPSILON ? out / length : btQuaternion::getIdentity();
}

// Bullet keeps sleeping bodies below these speeds for two seconds (its own defaults stop slow ones).
constexpr btScalar kSleepSpeed = 0.05f;

}  // namespace

// A missing shape is replaced by a tiny box, so collision can be used without a null check. The
// body starts with mass 0 and is static until a mass is set.
Body::Body(const World* world, const CollisionPtr& shape, int type, bool isTrigger)
    : world(world),
      collision(shape ? shape : std::make_shared<CollisionPrimitives::Box>(world, Ogre::Vector3(0.0001f), 0)),
      trigger(isTrigger),
      typeNumber(type) {
  shapeInstance = collision->getNewtonCollision();
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapeInstance->shape.get(), btVector3(0, 0, 0));
  body = std::make_unique<btRigidBody>(info);
  body->setUserPointer(this);
  // Bullet still reports the overlaps of a trigger but pushes nothing apart.
  if (trigger) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  body->setSleepingThresholds(kSleepSpeed, kSleepSpeed);
  // Bullet gets no angular damping, because it knows only one value for all axes; beginStep
  // applies the damping per axis.
  body->setDamping(linearDamping, 0);
  rebuildShape();
  const_cast<World*>(world)->addBody(this);
  world->bullet()->addRigidBody(body.get());
  inWorld = true;
}

Body::~Body() {
  // After leaveWorld there is no world to sign off from.
  if (!world) return;
  if (inWorld) world->bullet()->removeRigidBody(body.get());
  const_cast<World*>(world)->removeBody(this);
}

// Cuts the tie to the world: afterwards the destructor and getNext no longer touch it.
void Body::leaveWorld() {
  if (inWorld) world->bullet()->removeRigidBody(body.get());
  inWorld = false;
  world = nullptr;
}

Body* Body::getNext() const { return world ? world->nextBody(this) : nullptr; }

// A static collision keeps the body static whatever its mass. A mass of 0 counts as static too,
// which keeps getInvMass from dividing by zero.
bool Body::isStatic() const { return mass <= 0 || collision->isStatic(); }

// With the centre of mass at (0, 1, 0) and an unturned Bullet body at (5, 3, 0), the body's origin
// is (5, 2, 0).
btTransform Body::bodyFrame() const {
  return body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -bt(centreOfMass));
}

void Body::setBodyFrame(const btTransform& frame) {
  const btTransform centre = frame * btTransform(btQuaternion::getIdentity(), bt(centreOfMass));
  body->setWorldTransform(centre);
  // The interpolation pose moves along, so that a placed body is not interpolated from where it
  // was.
  body->setInterpolationWorldTransform(centre);
  // Refreshes the bounds at once, so that queries made before the next step find the body at its
  // new place.
  if (inWorld) world->bullet()->updateSingleAabb(body.get());
}

// The Bullet shape seen from the centre of mass: the collision alone when it sits there unturned,
// otherwise inside a one-child compound. Pairs of the old shape are dropped before it goes.
void Body::rebuildShape() {
  const btTransform child = btTransform(btQuaternion::getIdentity(), -bt(centreOfMass)) * shapeInstance->placement;
  // Holds the old compound until the end of the function, because the Bullet body and the cached
  // pairs refer to it until they are changed below.
  std::unique_ptr<btCompoundShape> old = std::move(wrapper);
  const bool direct = child.getOrigin().isZero() && child.getBasis() == btMatrix3x3::getIdentity();
  if (direct) {
    body->setCollisionShape(shapeInstance->shape.get());
  } else {
    wrapper = std::make_unique<btCompoundShape>(false, 1);
    wrapper->addChildShape(child, shapeInstance->shape.get());
    body->setCollisionShape(wrapper.get());
  }
  if (inWorld && body->getBroadphaseHandle()) {
    world->bullet()->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(),
                                                                                      world->bullet()->getDispatcher());
    world->bullet()->updateSingleAabb(body.get());
  }
  // The thresholds come from the extent of the shape, so a new shape needs new ones.
  if (continuous) setContinuousCollision(true);
}

// Bullet sorts a body into its static or moving lists and collision groups when it is added, so a
// change between the two takes effect fully only after removing and adding it again.
void Body::reinsert() {
  if (!inWorld) return;
  world->bullet()->removeRigidBody(body.get());
  world->bullet()->addRigidBody(body.get());
}

void Body::applyMass() {
  // Read before setMassProps, which changes Bullet's static flag.
  const bool wasStatic = body->isStaticObject();
  const bool nowStatic = isStatic();
  if (nowStatic) {
    body->setMassProps(0, btVector3(0, 0, 0));
  } else {
    body->setMassProps(mass, inertia);
  }
  body->updateInertiaTensor();
  if (wasStatic != nowStatic) reinsert();
  if (wasStatic && !nowStatic) wake();
}

// A negative, infinite or NaN mass counts as 0 and makes the body static.
void Body::setMass(float value) {
  mass = std::isfinite(value) && value > 0 ? value : 0;
  derivedInertia = true;
  const btMatrix3x3 basis = shapeInstance->placement.getBasis();
  // Turns the shape's inertia into the body's axes as R I Rᵀ. Only the diagonal is kept, as Bullet
  // stores three moments.
  const btMatrix3x3 inBody = basis * shapeInstance->mass.inertia(mass) * basis.transpose();
  inertia = btVector3(inBody[0][0], inBody[1][1], inBody[2][2]);
  applyMass();
}

void Body::setMassMatrix(float value, const Ogre::Vector3& given) {
  mass = std::isfinite(value) && value > 0 ? value : 0;
  // Marks the inertia as given, so that setScale does not replace it with one derived from the
  // shape.
  derivedInertia = false;
  // Non-finite moments become 0, which Bullet treats as no rotation about that axis.
  inertia = finite(given) ? btVector3(std::fabs(given.x), std::fabs(given.y), std::fabs(given.z)) : btVector3(0, 0, 0);
  applyMass();
}

void Body::getMassMatrix(float& outMass, Ogre::Vector3& outInertia) const {
  outMass = mass;
  outInertia = ogre(inertia);
}

float Body::getInvMass() const { return isStatic() ? 0.0f : 1.0f / mass; }

void Body::attachNode(Ogre::Node* attached) { node = attached; }

// A non-finite position drops the whole call, while a bad orientation only falls back to the
// identity.
void Body::setPositionOrientation(const Ogre::Vector3& position, const Ogre::Quaternion& orientation, int) {
  if (!finite(position)) return;
  setBodyFrame(btTransform(unitOrIdentity(orientation), bt(position)));
  wake();
}

void Body::setPositionOrientationFromNode(int threadIndex) {
  if (node) setPositionOrientation(node->_getDerivedPosition(), node->_getDerivedOrientation(), threadIndex);
}

void Body::updatePositionOrientation(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                     int threadIndex) {
  setPositionOrientation(position, orientation, threadIndex);
}

void Body::getPositionOrientation(Ogre::Vector3& position, Ogre::Quaternion& orientation) const {
  const btTransform frame = bodyFrame();
  position = ogre(frame.getOrigin());
  orientation = ogre(frame.getRotation());
}

void Body::getVisualPositionOrientation(Ogre::Vector3& position, Ogre::Quaternion& orientation) const {
  getPositionOrientation(position, orientation);
}

Ogre::Vector3 Body::calculateOffset() const { return ogre(shapeInstance->placement(shapeInstance->mass.centroid)); }

void Body::setVelocity(const Ogre::Vector3& velocity) {
  if (!finite(velocity)) return;
  // A sleeping body would hold the new velocity without moving.
  wake();
  body->setLinearVelocity(bt(velocity));
}

Ogre::Vector3 Body::getVelocity() const { return ogre(body->getLinearVelocity()); }

void Body::setOmega(const Ogre::Vector3& omega) {
  if (!finite(omega)) return;
  wake();
  body->setAngularVelocity(bt(omega));
}

Ogre::Vector3 Body::getOmega() const { return ogre(body->getAngularVelocity()); }

Ogre::Vector3 Body::getForce() const { return ogre(body->getTotalForce()); }

Ogre::Vector3 Body::getForceAcceleration() const { return getForce() * getInvMass(); }

void Body::setLinearDamping(float damping) {
  // A non-finite value means no damping here, whereas setAngularDamping keeps the old values.
  linearDamping = std::isfinite(damping) ? std::clamp(damping, 0.0f, 1.0f) : 0.0f;
  body->setDamping(linearDamping, 0);
}

void Body::setAngularDamping(const Ogre::Vector3& damping) {
  if (!finite(damping)) return;
  angularDamping = Ogre::Vector3(std::clamp(damping.x, 0.0f, 1.0f), std::clamp(damping.y, 0.0f, 1.0f),
                                 std::clamp(damping.z, 0.0f, 1.0f));
}

void Body::setCenterOfMass(const Ogre::Vector3& centre) {
  if (!finite(centre)) return;
  // Taken with the old centre and restored after the change, so the body stays where it is and
  // only its centre of mass moves.
  const btTransform frame = bodyFrame();
  centreOfMass = centre;
  rebuildShape();
  setBodyFrame(frame);
}

void Body::setMaterialGroupID(const MaterialID* material) {
  materialID = material;
  group = material ? material->getID() : 0;
}

// The group number alone: a material of another number is no longer the body's.
void Body::setMaterialGroup(int id) {
  group = id;
  if (materialID && materialID->getID() != id) materialID = nullptr;
}

// Takes the body out of the Bullet world or puts it back. It stays in the kit's own world
// meanwhile, so getNext still works.
void Body::enableSimulation(bool enabled) {
  if (enabled == simulated) return;
  simulated = enabled;
  if (enabled && !inWorld && world) {
    world->bullet()->addRigidBody(body.get());
    inWorld = true;
    wake();
  } else if (!enabled && inWorld) {
    world->bullet()->removeRigidBody(body.get());
    inWorld = false;
  }
}

// The force lasts until the next beginStep clears it, and it does not wake a sleeping body.
void Body::addForce(const Ogre::Vector3& force) {
  if (finite(force)) body->applyCentralForce(bt(force));
}

void Body::addTorque(const Ogre::Vector3& torque) {
  if (finite(torque)) body->applyTorque(bt(torque));
}

void Body::addGlobalForce(const Ogre::Vector3& force, const Ogre::Vector3& point) {
  if (!finite(force) || !finite(point)) return;
  body->applyCentralForce(bt(force));
  // The lever runs from the centre of mass, not from the body's origin. A force of (0, 0, 10) one
  // unit along x gives the torque (0, -10, 0).
  body->applyTorque((bt(point) - body->getCenterOfMassPosition()).cross(bt(force)));
}

void Body::addLocalForce(const Ogre::Vector3& force, const Ogre::Vector3& point) {
  const btTransform frame = bodyFrame();
  // The force is only turned into world axes, while the point is turned and moved.
  addGlobalForce(ogre(frame.getBasis() * bt(force)), ogre(frame(bt(point))));
}

void Body::addImpulse(const Ogre::Vector3& delta, const Ogre::Vector3& point) {
  if (isStatic() || !finite(delta) || !finite(point)) return;
  // The impulse J at r that changes the point's velocity by Δv: Δv = (E/m - [r]× I⁻¹ [r]×) J.
  const btVector3 r = bt(point) - body->getCenterOfMassPosition();
  // Multiplying by this matrix is the cross product with r.
  const btMatrix3x3 skew(0, -r.z(), r.y(), r.z(), 0, -r.x(), -r.y(), r.x(), 0);
  // At the centre of mass r is zero and only E/m is left: for mass 2 and a change of 3 the impulse
  // is 6. Farther out part of the impulse goes into spin.
  btMatrix3x3 k = skew * body->getInvInertiaTensorWorld() * skew;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) k[i][j] = (i == j ? body->getInvMass() : 0) - k[i][j];
  // A matrix this close to singular has no usable inverse, so the impulse is dropped.
  if (std::fabs(k.determinant()) < SIMD_EPSILON * SIMD_EPSILON) return;
  wake();
  body->applyImpulse(k.inverse() * bt(delta), r);
}

void Body::setScale(const Ogre::Vector3& scale, const Ogre::Quaternion& orientation, Ogre::Vector3& offset) {
  if (!finite(scale) || !finite(offset) || (scaled && scale == givenScale)) return;
  scaled = true;
  givenScale = scale;
  const btTransform frame = bodyFrame();
  // Keeps the previous scaled shape alive until rebuildShape has moved the Bullet body off it.
  std::unique_ptr<NewtonCollision> old = std::move(ownInstance);
  ownInstance = collision->instance(bt(scale), btTransform(unitOrIdentity(orientation), bt(offset)));
  shapeInstance = ownInstance.get();
  rebuildShape();
  setBodyFrame(frame);
  // An inertia derived from the shape has to follow the new size; one given through setMassMatrix
  // stays.
  if (derivedInertia && mass > 0) setMass(mass);
}

void Body::MoveToPosition(const Ogre::Vector3& target, const float& gain, float timestep) {
  if (!finite(target) || !std::isfinite(gain)) return;
  const float inv = timestep > 0 ? 1.0f / timestep : 1.0f;
  const btVector3 p = bodyFrame().getOrigin();
  // The force that reaches the wanted velocity in one step. With mass 2, gain 0.5, a step of 0.1
  // and the target 1 away from rest, the velocity is 5 and the force 100, which covers half the
  // distance.
  const btVector3 force = mass * inv * (gain * inv * (bt(target) - p) - body->getLinearVelocity());
  body->applyCentralForce(force);
  wake();
}

void Body::RotateToOrientation(const Ogre::Quaternion& target, const float& gain, float timestep) {
  if (!std::isfinite(gain)) return;
  const float inv = timestep > 0 ? 1.0f / timestep : 1.0f;
  const btTransform frame = bodyFrame();
  // The turn in world axes that leads from the present orientation to the target.
  const Ogre::Quaternion delta = target * ogre(frame.getRotation()).Inverse();
  Ogre::Matrix3 rotation;
  delta.ToRotationMatrix(rotation);
  Ogre::Radian yaw, pitch, roll;
  rotation.ToEulerAnglesYXZ(yaw, pitch, roll);
  const btVector3 omega = body->getAngularVelocity();
  // Pitch is the angle about x, yaw about y and roll about z, hence this order. The gain scales
  // the spin correction too, unlike in MoveToPosition, where it scales only the distance.
  const btVector3 d(pitch.valueRadians() * inv - omega.x(), yaw.valueRadians() * inv - omega.y(),
                    roll.valueRadians() * inv - omega.z());
  const btMatrix3x3& r = frame.getBasis();
  const btVector3 local = r.transpose() * d;
  // The moments hold along the body's axes, so the vector is turned into them, multiplied and
  // turned back.
  const btVector3 torque = gain * inv * (r * (inertia * local));
  // A body already at its target is not woken, so it can fall asleep.
  if (torque.fuzzyZero() || !std::isfinite(torque.length2())) return;
  body->applyTorque(torque);
  wake();
}

void Body::wake() {
  if (body->isStaticObject()) return;
  // Forced, because setActivationState does not leave DISABLE_DEACTIVATION once it is set.
  body->forceActivationState(autoSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  body->setDeactivationTime(0);
}

void Body::setFrozen(bool frozen) {
  if (!frozen) {
    wake();
  } else if (!body->isStaticObject()) {
    body->forceActivationState(ISLAND_SLEEPING);
  }
  // Bullet does not put static bodies to sleep, so for them freezing is only this flag, which
  // isFrozen reads back.
  frozenStatic = frozen && body->isStaticObject();
}

bool Body::isFrozen() const {
  return body->isStaticObject() ? frozenStatic : body->getActivationState() == ISLAND_SLEEPING;
}

void Body::setAutoSleep(bool on) {
  autoSleep = on;
  const int state = body->getActivationState();
  // A sleeping body is left asleep; the next wake gives it the state that never sleeps.
  if (!on && state != ISLAND_SLEEPING) body->forceActivationState(DISABLE_DEACTIVATION);
  if (on && state == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
}

// Bullet moves a fast body back to the first thing its path meets when it moves more than half its
// smallest extent in one step.
void Body::setContinuousCollision(bool on) {
  continuous = on;
  if (!on) {
    // A threshold of 0 switches the continuous test off in Bullet.
    body->setCcdMotionThreshold(0);
    body->setCcdSweptSphereRadius(0);
    return;
  }
  btVector3 lo, hi;
  body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 extent = hi - lo;
  // A shape with extents 2, 1 and 4 gets the threshold 0.5 and the sphere radius 0.25.
  const btScalar smallest = extent[extent.minAxis()];
  body->setCcdMotionThreshold(smallest / 2);
  body->setCcdSweptSphereRadius(smallest / 4);
}

void Body::beginStep(btScalar timestep) {
  body->clearForces();
  if (body->isStaticObject() || !body->isActive()) return;
  if (angularDamping == Ogre::Vector3::ZERO) return;
  // The powers are recomputed only when the step or the damping changes.
  if (timestep != dampedStep || angularDamping != dampedBy) {
    dampedStep = timestep;
    dampedBy = angularDamping;
    // The damping is the share of spin lost per unit of time, whatever the step: at 0.5 and 1/60
    // the factor is about 0.9885, which halves the spin after 60 steps. A damping of 1 stops that
    // axis at once.
    for (int i = 0; i < 3; i++) damping[i] = std::pow(1.0f - angularDamping[i], timestep);
  }
  const btMatrix3x3& r = body->getWorldTransform().getBasis();
  // Damping is per body axis, so the spin is turned into the body's axes, scaled and turned back.
  body->setAngularVelocity(r * (damping * (r.transpose() * body->getAngularVelocity())));
}

void Body::runForceCallback(btScalar timestep) {
  if (forceCallback) forceCallback(this, timestep, 0);
}

void Body::runTriggerCallback(Body* visitor) {
  if (triggerCallback) triggerCallback(visitor);
}

void Body::notifyNode() {
  if (!node) return;
  // A set callback takes over completely, and the node is then not moved here.
  if (nodeNotify) {
    nodeNotify(this);
    return;
  }
  Ogre::Vector3 position;
  Ogre::Quaternion orientation;
  getVisualPositionOrientation(position, orientation);
  // The pose is in world space, so the derived setters are used; Ogre converts it to the space of
  // the node's parent.
  node->_setDerivedPosition(position);
  node->_setDerivedOrientation(orientation);
}

}  // namespace OgreNewt
