// The Newton calls on worlds, bodies, contact joints and materials, over the kit's objects. A null
// handle does nothing and answers zero.
#include <algorithm>
#include <cmath>

#include "Newton.h"
#include "kit_world.h"
#include "ogrenewt_body.h"
#include "ogrenewt_material.h"
#include "ogrenewt_tools.h"
#include "ogrenewt_world.h"

using OgreNewt::Body;

namespace {

// The calls turn a C handle into a kit object, check the pointers they would use and forward to a
// Body, to the world's material table or to a Contact. A NewtonBody leads to its Body through its
// field, while a NewtonJoint is a Bullet manifold under another type. A body's contact joints are
// walked with the First and Next calls over the dispatcher's manifold list. Vectors cross the
// boundary as three floats through vec and put, and poses as float matrices through Converters.
Body* kit(const NewtonBody* body) { return body ? body->kit : nullptr; }

Ogre::Vector3 vec(const float* v) { return Ogre::Vector3(v[0], v[1], v[2]); }

void put(const Ogre::Vector3& v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Undoes the cast made by contactJointAfter and ContactJoint::getNewtonJoint, so the three have to
// agree on the type. Null stays null, which NewtonJointIsActive relies on.
const btPersistentManifold* manifoldOf(const NewtonJoint* joint) {
  return reinterpret_cast<const btPersistentManifold*>(joint);
}

// The contact manifolds of a body, in the dispatcher's order, from the one after `after`.
NewtonJoint* contactJointAfter(const Body* body, const btPersistentManifold* after) {
  if (!body || !body->getWorld()) return nullptr;
  btDispatcher* dispatcher = body->getWorld()->bullet()->getDispatcher();
  // Bullet fills a released manifold's slot with the last one in the list, so a walk is complete
  // only while no manifold is released between its calls.
  const int count = dispatcher->getNumManifolds();
  int i = 0;
  if (after) {
    while (i < count && dispatcher->getManifoldByIndexInternal(i) != after) i++;
    // Steps past the manifold found: with `after` at index 2 the search resumes at 3. If `after`
    // is no longer listed, i is already at count and the walk ends with null.
    i++;
  }
  for (; i < count; i++) {
    btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
    // The body may be on either side of the manifold. One without any contact point is returned
    // too, so a caller who wants touching bodies also asks NewtonJointIsActive.
    if (manifold->getBody0() == body->rigid() || manifold->getBody1() == body->rigid())
      return reinterpret_cast<NewtonJoint*>(manifold);
  }
  return nullptr;
}

// Gives the address of the table's own entry, so the setters below change the pair in place; null
// only for a null world.
OgreNewt::MaterialValues* pairValues(const NewtonWorld* world, int id0, int id1) {
  return world ? &world->kit->material(id0, id1) : nullptr;
}

}  // namespace

extern "C" {

void NewtonInvalidateCache(NewtonWorld* world) {
  if (world) world->kit->invalidateCache();
}

// Every callback runs on the updating thread: no step is ever running when another call comes.
void NewtonWaitForUpdateToFinish(const NewtonWorld*) {}

void NewtonWorldForEachBodyInAABBDo(const NewtonWorld* world, const float* p0, const float* p1,
                                    NewtonBodyIterator callback, void* userData) {
  if (!world || !p0 || !p1 || !callback) return;
  // The corners may come in any order: x values of 3 and -1 become a low of -1 and a high of 3.
  const btVector3 lo(std::min(p0[0], p1[0]), std::min(p0[1], p1[1]), std::min(p0[2], p1[2]));
  const btVector3 hi(std::max(p0[0], p1[0]), std::max(p0[1], p1[1]), std::max(p0[2], p1[2]));
  // The loop runs over a local vector, so a callback that changes the world's own list does not
  // upset it; the bodies still to be visited have to stay alive.
  const std::vector<Body*> bodies = world->kit->bodies();
  for (Body* body : bodies) {
    btVector3 min, max;
    // The box is computed from the present transform instead of being read from the broadphase,
    // whose stored box can lag behind a moved body.
    body->rigid()->getCollisionShape()->getAabb(body->rigid()->getWorldTransform(), min, max);
    // Only boxes are compared, and boxes that just touch count, so the callback can receive a body
    // whose shape lies outside the region.
    if (TestAabbAgainstAabb2(lo, hi, min, max)) callback(body->getNewtonBody(), userData);
  }
}

// The answer is the Body itself, not the Any kept by Body::setUserData. A reader has to cast it
// back to Body* before going on to a derived class.
void* NewtonBodyGetUserData(const NewtonBody* body) { return kit(body); }

NewtonWorld* NewtonBodyGetWorld(const NewtonBody* body) {
  return kit(body) && kit(body)->getWorld() ? kit(body)->getWorld()->getNewtonWorld() : nullptr;
}

void NewtonBodySetFreezeState(const NewtonBody* body, int state) {
  if (kit(body)) kit(body)->setFrozen(state != 0);
}

int NewtonBodyGetFreezeState(const NewtonBody* body) { return kit(body) && kit(body)->isFrozen() ? 1 : 0; }

void NewtonBodySetAutoSleep(const NewtonBody* body, int state) {
  if (kit(body)) kit(body)->setAutoSleep(state != 0);
}

int NewtonBodyGetAutoSleep(const NewtonBody* body) { return kit(body) && kit(body)->getAutoSleep() ? 1 : 0; }

// Sleep and freeze share one state here: a sleep state of 0 also undoes a freeze, and the getters
// always agree.
void NewtonBodySetSleepState(const NewtonBody* body, int state) { NewtonBodySetFreezeState(body, state); }

int NewtonBodyGetSleepState(const NewtonBody* body) { return NewtonBodyGetFreezeState(body); }

void NewtonBodySetCentreOfMass(const NewtonBody* body, const float* com) {
  if (kit(body) && com) kit(body)->setCenterOfMass(vec(com));
}

void NewtonBodyGetCentreOfMass(const NewtonBody* body, float* com) {
  if (kit(body) && com) put(kit(body)->getCenterOfMass(), com);
}

void NewtonBodySetMaterialGroupID(const NewtonBody* body, int id) {
  if (kit(body)) kit(body)->setMaterialGroup(id);
}

int NewtonBodyGetMaterialGroupID(const NewtonBody* body) { return kit(body) ? kit(body)->getMaterialGroup() : 0; }

void NewtonBodySetOmega(const NewtonBody* body, const float* omega) {
  if (kit(body) && omega) kit(body)->setOmega(vec(omega));
}

void NewtonBodyGetOmega(const NewtonBody* body, float* omega) {
  if (kit(body) && omega) put(kit(body)->getOmega(), omega);
}

void NewtonBodySetVelocity(const NewtonBody* body, const float* velocity) {
  if (kit(body) && velocity) kit(body)->setVelocity(vec(velocity));
}

void NewtonBodyGetVelocity(const NewtonBody* body, float* velocity) {
  if (kit(body) && velocity) put(kit(body)->getVelocity(), velocity);
}

void NewtonBodyAddForce(const NewtonBody* body, const float* force) {
  if (kit(body) && force) kit(body)->addForce(vec(force));
}

void NewtonBodyAddTorque(const NewtonBody* body, const float* torque) {
  if (kit(body) && torque) kit(body)->addTorque(vec(torque));
}

void NewtonBodyAddImpulse(const NewtonBody* body, const float* pointDeltaVeloc, const float* pointPosit) {
  if (kit(body) && pointDeltaVeloc && pointPosit) kit(body)->addImpulse(vec(pointDeltaVeloc), vec(pointPosit));
}

void NewtonBodySetMatrix(const NewtonBody* body, const float* matrix) {
  if (!kit(body) || !matrix) return;
  Ogre::Quaternion orientation;
  Ogre::Vector3 position;
  // The converter puts orientation first while the Body calls put position first, so the order
  // changes between these two lines.
  OgreNewt::Converters::MatrixToQuatPos(matrix, orientation, position);
  kit(body)->setPositionOrientation(position, orientation);
}

void NewtonBodyGetMatrix(const NewtonBody* body, float* matrix) {
  if (!kit(body) || !matrix) return;
  Ogre::Quaternion orientation;
  Ogre::Vector3 position;
  kit(body)->getPositionOrientation(position, orientation);
  OgreNewt::Converters::QuatPosToMatrix(orientation, position, matrix);
}

void NewtonBodyGetMassMatrix(const NewtonBody* body, float* mass, float* Ixx, float* Iyy, float* Izz) {
  // A null body yields zeros here, whereas the getters that fill a vector or matrix leave the
  // caller's buffer untouched. Each output may be null on its own.
  float m = 0;
  Ogre::Vector3 inertia = Ogre::Vector3::ZERO;
  if (kit(body)) kit(body)->getMassMatrix(m, inertia);
  if (mass) *mass = m;
  if (Ixx) *Ixx = inertia.x;
  if (Iyy) *Iyy = inertia.y;
  if (Izz) *Izz = inertia.z;
}

void NewtonBodySetLinearDamping(const NewtonBody* body, float damping) {
  if (kit(body)) kit(body)->setLinearDamping(damping);
}

float NewtonBodyGetLinearDamping(const NewtonBody* body) { return kit(body) ? kit(body)->getLinearDamping() : 0; }

void NewtonBodySetAngularDamping(const NewtonBody* body, const float* damping) {
  if (kit(body) && damping) kit(body)->setAngularDamping(vec(damping));
}

void NewtonBodyGetAngularDamping(const NewtonBody* body, float* damping) {
  if (kit(body) && damping) put(kit(body)->getAngularDamping(), damping);
}

void NewtonBodySetContinuousCollisionMode(const NewtonBody* body, unsigned state) {
  if (kit(body)) kit(body)->setContinuousCollision(state != 0);
}

int NewtonBodyGetContinuousCollisionMode(const NewtonBody* body) {
  return kit(body) && kit(body)->getContinuousCollision() ? 1 : 0;
}

NewtonCollision* NewtonBodyGetCollision(const NewtonBody* body) {
  // The instance belongs to the body or its collision, not to the caller. Body::setScale can
  // replace it, so the handle should be fetched again after a scale.
  return kit(body) ? const_cast<NewtonCollision*>(kit(body)->getNewtonCollision()) : nullptr;
}

NewtonJoint* NewtonBodyGetFirstContactJoint(const NewtonBody* body) { return contactJointAfter(kit(body), nullptr); }

NewtonJoint* NewtonBodyGetNextContactJoint(const NewtonBody* body, const NewtonJoint* contactJoint) {
  // A null joint has to end the walk here, because contactJointAfter takes a null `after` as a
  // request for the first joint.
  return contactJoint ? contactJointAfter(kit(body), manifoldOf(contactJoint)) : nullptr;
}

// Active while a point of the joint penetrates or lies closer than 5 mm.
int NewtonJointIsActive(const NewtonJoint* joint) {
  const btPersistentManifold* manifold = manifoldOf(joint);
  if (!manifold) return 0;
  // Penetration shows as a negative distance, so one comparison covers both cases: -0.002 and
  // 0.004 count, 0.006 does not. A manifold without points is inactive.
  for (int i = 0; i < manifold->getNumContacts(); i++)
    if (manifold->getContactPoint(i).getDistance() < 0.005f) return 1;
  return 0;
}

// Which body is 0 and which is 1 is Bullet's choice, so a caller walking one body's joints has to
// compare both to find the other.
NewtonBody* NewtonJointGetBody0(const NewtonJoint* joint) {
  Body* body = joint ? OgreNewt::detail::kitBody(manifoldOf(joint)->getBody0()) : nullptr;
  return body ? body->getNewtonBody() : nullptr;
}

NewtonBody* NewtonJointGetBody1(const NewtonJoint* joint) {
  Body* body = joint ? OgreNewt::detail::kitBody(manifoldOf(joint)->getBody1()) : nullptr;
  return body ? body->getNewtonBody() : nullptr;
}

void NewtonMaterialSetSurfaceThickness(const NewtonWorld* world, int id0, int id1, float thickness) {
  // A NaN or infinite value leaves the earlier setting in place; a negative one is stored as 0.
  if (auto* values = pairValues(world, id0, id1); values && std::isfinite(thickness))
    values->thickness = std::max(thickness, 0.0f);
}

void NewtonMaterialSetDefaultElasticity(const NewtonWorld* world, int id0, int id1, float elasticCoef) {
  // The finite test comes first because clamping would let a NaN through. After it, 1.5 is stored
  // as 1 and -0.2 as 0.
  if (auto* values = pairValues(world, id0, id1); values && std::isfinite(elasticCoef))
    values->elasticity = std::clamp(elasticCoef, 0.0f, 1.0f);
}

void NewtonMaterialSetDefaultSoftness(const NewtonWorld* world, int id0, int id1, float softnessCoef) {
  if (auto* values = pairValues(world, id0, id1); values && std::isfinite(softnessCoef))
    values->softness = std::clamp(softnessCoef, 0.0f, 1.0f);
}

void NewtonMaterialSetDefaultFriction(const NewtonWorld* world, int id0, int id1, float staticFriction,
                                      float kineticFriction) {
  auto* values = pairValues(world, id0, id1);
  // Both coefficients are checked before either is written, so one bad value leaves the whole pair
  // as it was. Neither has an upper limit, and kinetic friction may exceed static.
  if (!values || !std::isfinite(staticFriction) || !std::isfinite(kineticFriction)) return;
  values->staticFriction = std::max(staticFriction, 0.0f);
  values->kineticFriction = std::max(kineticFriction, 0.0f);
}

void NewtonMaterialSetDefaultCollidable(const NewtonWorld* world, int id0, int id1, int state) {
  if (auto* values = pairValues(world, id0, id1)) values->collidable = state != 0;
}

void NewtonMaterialGetContactPositionAndNormal(const NewtonMaterial* material, const NewtonBody* body, float* position,
                                               float* normal) {
  if (!material || !position || !normal) return;
  Ogre::Vector3 p, n;
  // The Contact constructor checks the point index again, so a handle whose point is out of range
  // gives a zero position and normal.
  OgreNewt::Contact(material->manifold, material->point, material->timestep).getPositionAndNormal(p, n, kit(body));
  put(p, position);
  put(n, normal);
}

float NewtonMaterialGetContactNormalSpeed(const NewtonMaterial* material) {
  return material ? OgreNewt::Contact(material->manifold, material->point, material->timestep).getNormalSpeed() : 0;
}
}
