// The vehicle's operations on its kit vehicle and its rebuild (see KQ7VehicleContraint.h).
#include "KQ7VehicleContraint.h"

#include "KQ7Node.h"
#include "OgreNewt.h"

namespace KQ7 {

SVehicleContraint::SVehicleContraint(SScene* scene, SBody* chassis) : SPhysicContraint(scene, chassis, nullptr, VEHICLE) {
  UpdateJoint();
}

OgreNewt::Vehicle* SVehicleContraint::vehicle() const { return Kit<OgreNewt::Vehicle>(); }

void SVehicleContraint::SetSonBody(SBody* body) {
  son = body;
  UpdateJoint();
}

// A friction or mass of 0 or less would leave the tyre without grip or weight; NaN passes on. A
// node of another scene is no tyre: only this scene's nodes let their tyre go before they do.
void SVehicleContraint::AddTire(SNode* node, float mass, float radius, float width, float friction,
                                float suspensionLength, float spring, float damper, bool steer, bool drive) {
  if (!joint || !node || !node->GetOgreSceneNodePointer() || node->GetParentScene() != scene) return;
  if (friction <= 0) friction = 0.01f;
  if (mass <= 0) mass = 0.001f;
  vehicle()->AddSingleSuspensionTire(node->GetOgreSceneNodePointer(), mass, radius, width, friction, suspensionLength,
                                     spring, damper, steer, drive);
}

void SVehicleContraint::RemoveTire(SNode* node) {
  if (joint && node) vehicle()->removeTire(node->GetOgreSceneNodePointer());
}

float SVehicleContraint::GetSpeed() const { return joint ? vehicle()->getSpeed() : 0.0f; }

void SVehicleContraint::SetSteerAngle(Ogre::Radian angle) {
  if (joint) vehicle()->setSteerAngle(angle);
}

void SVehicleContraint::SetDrivingTorque(Ogre::Radian torque) {
  if (joint) vehicle()->setDrivingTorque(torque);
}

void SVehicleContraint::SetBrake(float brake) {
  if (joint) vehicle()->setBrake(brake);
}

bool SVehicleContraint::GetVehicleOnAir() const { return !joint || vehicle()->getVehicleOnAir(); }

bool SVehicleContraint::GetTireOnAir(SNode* node) const {
  return !joint || !node || vehicle()->getTireOnAir(node->GetOgreSceneNodePointer());
}

float SVehicleContraint::GetTireAngularVelocity(SNode* node) const {
  return joint && node ? vehicle()->getTireAngularVelocity(node->GetOgreSceneNodePointer()) : 0.0f;
}

void SVehicleContraint::UpdateJoint() {
  DropKitJoint();
  if (!son) return;
  joint.reset(new OgreNewt::Vehicle(SonKitBody()));
}

}  // namespace KQ7
