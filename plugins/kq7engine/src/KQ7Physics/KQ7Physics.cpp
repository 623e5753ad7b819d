// The physics world's step and the bodies' poses (see KQ7Physics.h).
#include "KQ7Physics.h"

#include "KQ7Node.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

void SPhysicWorld::UpdatePhysic(const float&) {}
void SPhysicWorld::DeletePhysicMaterialID(SMaterialID* material) { delete material; }
void SPhysicWorld::DeletePhysicMaterialPair(SMaterialPair* pair) { delete pair; }
void SPhysicWorld::RemovePhysicContraint(SPhysicContraint* constraint) { delete constraint; }

SMaterialID::SMaterialID(SPhysicWorld* world) : world(world) {}
// Each destructor here calls ForgetVmObject with the type constant of its own class, so the
// VM-side entry is dropped while the object's address still belongs to it.
SMaterialID::~SMaterialID() { ForgetVmObject(KQ7PHYSICSMATERIALTYPE, this); }
SMaterialPair::~SMaterialPair() { ForgetVmObject(KQ7PHYSICSMATERIALPAIR, this); }
SPhysicContraint::~SPhysicContraint() { ForgetVmObject(KQ7PHYSICCONTRAINT, this); }

SBody::SBody(SNode* node, SShape* shape) : node(node), shape(shape) {
  if (node) UpdatePositionOrientation();
  // The pose taken from the node just above has already raised the counter to 1. Zeroing it
  // afterwards leaves only later pose changes counted, and gives a body without a node the same
  // start.
  poseUpdates = 0;
}

SBody::~SBody() {
  ForgetVmObject(KQ7PHYSICBODY, this);
  // The body owns its shape, so one shape must not be given to two bodies.
  delete shape;
}

// Needs a node: the constructor checks for null before calling this, and other callers must do the
// same.
void SBody::UpdatePositionOrientation() {
  UpdatePositionOrientation(node->GetGlobalPosition(), node->GetGlobalOrientation());
}

void SBody::UpdatePositionOrientation(const Ogre::Vector3& newPosition, const Ogre::Quaternion& newOrientation) {
  position = newPosition;
  orientation = newOrientation;
  poseUpdates++;
}

void SBody::Reset() {
  node->ResetToInitialPRS();
  velocity = Ogre::Vector3::ZERO;
  omega = Ogre::Vector3::ZERO;
}

}  // namespace KQ7
