// The joints' common part: bodies, collision state, stiffness and the kit joint's deletion (see
// KQ7PhysicContraint.h).
#include "KQ7PhysicContraint.h"

#include <algorithm>

#include "KQ7Body.h"
#include "KQ7PhysicWorld.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"
#include "OgreNewt.h"

namespace KQ7 {

// The script object lets go before the kit joint is deleted. The scene must still be there, as
// DropKitJoint reads it.
SPhysicContraint::~SPhysicContraint() {
  ForgetVmObject(KQ7PHYSICCONTRAINT, this);
  DropKitJoint();
}

void SPhysicContraint::DropKitJoint() {
  if (!joint) return;
  // A running step may still be using the joint, so its end is awaited. A joint made without a
  // scene has no world to wait for.
  if (scene && scene->GetPhysicsWorld()) NewtonWaitForUpdateToFinish(scene->GetPhysicsWorld()->GetPhysicWorld()->getNewtonWorld());
  joint.reset();
}

OgreNewt::Body* SPhysicContraint::SonKitBody() const { return son ? son->getOgreNewtBodyPointer() : nullptr; }

OgreNewt::Body* SPhysicContraint::ParentKitBody() const { return parent ? parent->getOgreNewtBodyPointer() : nullptr; }

void SPhysicContraint::SetCollisionState(bool state) {
  if (joint) joint->setCollisionState(state ? 1 : 0);
}

bool SPhysicContraint::GetCollisionState() const { return joint && joint->getCollisionState() == 1; }

void SPhysicContraint::SetStiffness(float stiffness) {
  // Held to 0..1: 1.5 becomes 1 and -0.2 becomes 0.
  stiffness = std::min(1.0f, std::max(0.0f, stiffness));
  if (joint) joint->setStiffness(stiffness);
}

float SPhysicContraint::GetStiffness() const { return joint ? joint->getStiffness() : 0.0f; }

}  // namespace KQ7
