// The material pair's kit values and its contact callback: which bodies collide, and the overlap
// and contact records it leaves the physics world (see KQ7PhysicMaterialPair.h).
#include "KQ7PhysicMaterialPair.h"

#include "KQ7Body.h"
#include "KQ7Node.h"
#include "KQ7PhysicMaterialID.h"
#include "KQ7PhysicWorld.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

SMaterialPair::SMaterialPair(SScene* scene, SMaterialID* first, SMaterialID* second)
    : pair(std::make_unique<OgreNewt::MaterialPair>(scene->GetPhysicsWorld()->GetPhysicWorld(),
                                                    first->getOgreNewtMaterialID(), second->getOgreNewtMaterialID())),
      first(first),
      second(second),
      scene(scene) {
  SetDefaultSurfaceThickness(0.001f);
  SetDefaultElasticity(0.4f);
  SetDefaultSoftness(0.1f);
  SetDefaultFriction(0.9f, 0.5f);
  SetDefaultCollidable(true);
  pair->setContactCallback(this);
}

SMaterialPair::~SMaterialPair() {
  ForgetVmObject(KQ7PHYSICSMATERIALPAIR, this);
  pair.reset();
}

int SMaterialPair::getID1() const { return first->getID(); }
int SMaterialPair::getID2() const { return second->getID(); }

const NewtonWorld* SMaterialPair::newtonWorld() const {
  return scene->GetPhysicsWorld()->GetPhysicWorld()->getNewtonWorld();
}

void SMaterialPair::SetDefaultSurfaceThickness(const float& thickness) {
  NewtonMaterialSetSurfaceThickness(newtonWorld(), getID1(), getID2(), thickness);
}

void SMaterialPair::SetDefaultElasticity(const float& elasticity) {
  NewtonMaterialSetDefaultElasticity(newtonWorld(), getID1(), getID2(), elasticity);
}

void SMaterialPair::SetDefaultSoftness(const float& softness) {
  NewtonMaterialSetDefaultSoftness(newtonWorld(), getID1(), getID2(), softness);
}

void SMaterialPair::SetDefaultFriction(const float& staticFriction, const float& kineticFriction) {
  NewtonMaterialSetDefaultFriction(newtonWorld(), getID1(), getID2(), staticFriction == 0 ? 0.01f : staticFriction,
                                   kineticFriction == 0 ? 0.01f : kineticFriction);
}

void SMaterialPair::SetDefaultCollidable(const bool& collidable) {
  NewtonMaterialSetDefaultCollidable(newtonWorld(), getID1(), getID2(), collidable ? 1 : 0);
}

int SMaterialPair::onAABBOverlap(OgreNewt::Body* body0, OgreNewt::Body* body1, int) {
  SNode* node0 = NodeOfKitBody(body0);
  SNode* node1 = NodeOfKitBody(body1);
  if (!node0 || !node1) return 1;
  SBody* b0 = node0->GetBody();
  SBody* b1 = node1->GetBody();
  if (b0 && b0->GetIgnoreCollision()) return 0;
  if (b1) return b1->GetIgnoreCollision() ? 0 : 1;
  return 1;
}

void SMaterialPair::contactsProcess(OgreNewt::ContactJoint& joint, float, int) {
  const NewtonJoint* handle = joint.getNewtonJoint();
  // The kit keeps the points of bodies still some way apart; only a touch, as the step's test of
  // pairs that came apart counts it, makes records: else a pair about to touch starts twice, and
  // the point of a bounce that already parted the bodies replaces the record of the impact.
  if (!NewtonJointIsActive(handle)) return;
  const NewtonBody* n0 = NewtonJointGetBody0(handle);
  const NewtonBody* n1 = NewtonJointGetBody1(handle);
  SNode* node0 = n0 ? NodeOfKitBody(n0->kit) : nullptr;
  SNode* node1 = n1 ? NodeOfKitBody(n1->kit) : nullptr;
  if (!node0 || !node1) return;
  SBody* b0 = node0->GetBody();
  SBody* b1 = node1->GetBody();
  if (!b0 || !b1) return;
  SPhysicWorld* world = node0->GetParentScene()->GetPhysicsWorld();
  // The registry's bound keeps a new pair out of it, and with it that pair's overlaps; contacts are
  // recorded for every pair all the same.
  const bool starts = overlapStartedActivated && !world->GetBodyPairExist(b0, b1);
  if (starts && world->GetBodyPairSize() >= world->GetMaxBodyPair()) {
    world->NoteBodyPairRefused();
  } else if (starts) {
    auto* record = new MCOLL;
    record->scene = node0->GetParentScene();
    record->pair = this;
    record->firstNode = node0->GetName();
    record->secondNode = node1->GetName();
    world->AddBodyPair(b0, b1);
    world->AddContactOverlapStart(b0, b1, record);
  }
  if (!contactActivated) return;
  // Of the joint's first three contacts the world keeps the record of the last one only, each
  // replacing the one before: that one alone is made.
  OgreNewt::Contact last;
  int walked = 0;
  for (OgreNewt::Contact contact = joint.getFirstContact(); contact && walked < 3; contact = contact.getNext()) {
    last = contact;
    walked++;
  }
  if (!last) return;
  MCOLL record;
  record.scene = node0->GetParentScene();
  record.pair = this;
  record.firstNode = node0->GetName();
  record.secondNode = node1->GetName();
  NewtonMaterialGetContactPositionAndNormal(last.getMaterial(), n0, record.position.ptr(), record.normal.ptr());
  last.getForce(record.force);
  record.normalSpeed = NewtonMaterialGetContactNormalSpeed(last.getMaterial());
  world->SetContactActivated(b0, b1, record);
}

}  // namespace KQ7
