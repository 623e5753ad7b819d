// Material groups and pairs over the world's table, and the contact joint and contacts a pair's
// callback reads during a step.
#include "ogrenewt_material.h"

#include <cmath>

#include "kit_world.h"
#include "ogrenewt_body.h"
#include "ogrenewt_world.h"

namespace OgreNewt {

namespace {

// Groups and pairs are thin handles over the world's material table: a group takes an id from the
// world and gives it back, and a pair keeps two ids and writes its settings under them. A contact
// joint wraps one Bullet manifold and hands out Contacts, each a manifold, a point index and a
// step length. Callers walk the points with getNext until a Contact comes back empty, and an empty
// Contact reads as zeros.
Ogre::Vector3 ogre(const btVector3& v) { return Ogre::Vector3(v.x(), v.y(), v.z()); }

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

MaterialID::MaterialID(const World* world) : world(world), id(const_cast<World*>(world)->newMaterialGroup()) {}

MaterialID::~MaterialID() {
  // Id 0 is the group a pair falls back to for a null MaterialID, so it is not handed back.
  if (id != 0) const_cast<World*>(world)->dropMaterialGroup(id);
}

MaterialPair::MaterialPair(const World* world, const MaterialID* mat1, const MaterialID* mat2)
    : world(world), id0(mat1 ? mat1->getID() : 0), id1(mat2 ? mat2->getID() : 0) {
  const_cast<World*>(world)->material(id0, id1);
}

MaterialPair::~MaterialPair() {
  // The callback is withdrawn by its pointer, not by the pair's ids; it is the last one given
  // through this pair.
  if (callback) const_cast<World*>(world)->clearContactCallback(callback);
}

void MaterialPair::setContactCallback(ContactCallback* contactCallback) {
  callback = contactCallback;
  const_cast<World*>(world)->material(id0, id1).callback = contactCallback;
}

void MaterialPair::setDefaultElasticity(float elasticity) {
  NewtonMaterialSetDefaultElasticity(world->getNewtonWorld(), id0, id1, elasticity);
}

void MaterialPair::setDefaultFriction(float staticFriction, float kineticFriction) {
  NewtonMaterialSetDefaultFriction(world->getNewtonWorld(), id0, id1, staticFriction, kineticFriction);
}

void MaterialPair::setDefaultSoftness(float softness) {
  NewtonMaterialSetDefaultSoftness(world->getNewtonWorld(), id0, id1, softness);
}

void MaterialPair::setDefaultSurfaceThickness(float thickness) {
  NewtonMaterialSetSurfaceThickness(world->getNewtonWorld(), id0, id1, thickness);
}

void MaterialPair::setDefaultCollidable(int state) {
  NewtonMaterialSetDefaultCollidable(world->getNewtonWorld(), id0, id1, state);
}

Contact::Contact(const btPersistentManifold* manifold, int point, float timestep) {
  // An index outside the manifold's points leaves the Contact empty, which ends a getNext walk:
  // with 4 points, index 4 is the first empty one.
  if (manifold && point >= 0 && point < manifold->getNumContacts()) material = NewtonMaterial{manifold, point, timestep};
}

Contact Contact::getNext() const {
  return material.manifold ? Contact(material.manifold, material.point + 1, material.timestep) : Contact();
}

void Contact::getForce(Ogre::Vector3& force) const {
  force = Ogre::Vector3::ZERO;
  // Written as a negated comparison so that a NaN step length is refused along with zero and
  // negative ones.
  if (!material.manifold || !(material.timestep > 0)) return;
  const btManifoldPoint& point = material.manifold->getContactPoint(material.point);
  // These are the impulses the solver last stored in the point, so a read before a step's solve
  // sees the earlier result. The normal points from body 1 toward body 0, which makes the sum the
  // push on body 0. An impulse of 0.5 over 1/120 s gives a force of 60.
  const btVector3 impulse = point.m_normalWorldOnB * point.m_appliedImpulse +
                            point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                            point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
  force = ogre(impulse / material.timestep);
}

void Contact::getPositionAndNormal(Ogre::Vector3& position, Ogre::Vector3& normal, const Body* body) const {
  position = normal = Ogre::Vector3::ZERO;
  if (!material.manifold) return;
  const btManifoldPoint& point = material.manifold->getContactPoint(material.point);
  position = ogre((point.getPositionWorldOnA() + point.getPositionWorldOnB()) / 2);
  // The normal is turned to point toward the body asked about; a null body gets the one toward
  // body 0.
  const bool second = body && body == detail::kitBody(material.manifold->getBody1());
  normal = ogre(second ? -point.m_normalWorldOnB : point.m_normalWorldOnB);
}

float Contact::getNormalSpeed() const {
  if (!material.manifold) return 0;
  const btManifoldPoint& point = material.manifold->getContactPoint(material.point);
  const auto* a = btRigidBody::upcast(material.manifold->getBody0());
  const auto* b = btRigidBody::upcast(material.manifold->getBody1());
  if (!a || !b) return 0;
  // Bullet takes the offset from the centre of mass in world axes and adds the spin's share to the
  // linear velocity.
  const btVector3 va = a->getVelocityInLocalPoint(point.getPositionWorldOnA() - a->getCenterOfMassPosition());
  const btVector3 vb = b->getVelocityInLocalPoint(point.getPositionWorldOnB() - b->getCenterOfMassPosition());
  // The sign makes approach positive: body 0 falling at 3 onto a resting floor, normal (0, 1, 0),
  // gives 3, and a separating pair gives a negative speed.
  return finiteOr(-(va - vb).dot(point.m_normalWorldOnB), 0);
}

Body* ContactJoint::getBody0() const { return detail::kitBody(manifold->getBody0()); }

Body* ContactJoint::getBody1() const { return detail::kitBody(manifold->getBody1()); }

Contact ContactJoint::getFirstContact() const { return Contact(manifold, 0, timestep); }

int ContactJoint::getContactCount() const { return manifold->getNumContacts(); }

// A contact joint's handle is its manifold, which lives while the two bodies' boxes overlap.
NewtonJoint* ContactJoint::getNewtonJoint() const {
  return reinterpret_cast<NewtonJoint*>(const_cast<btPersistentManifold*>(manifold));
}

}  // namespace OgreNewt
