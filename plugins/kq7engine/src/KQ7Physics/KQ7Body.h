// The rigid body of a scene node (KQ7::SBody): its kit body over the node's shape, the forces and
// requests scripts queue for the next steps, the fluid mode, the debug lines and the copying of the
// simulated pose back to the node. The node's body factories make it; the node deletes it.
#pragma once

#include "KQ7Prerequisites.h"

#include <memory>
#include <string>

#include "OgreNewt.h"
#include "posted_records.h"

namespace KQ7 {

class SScene;
class SNode;
class SShape;
class SMaterialID;

// The node a kit body belongs to, or null.
SNode* NodeOfKitBody(const OgreNewt::Body* body);

// A live object: an impulse hit posted for it names it by its serial, so that a body deleted before
// the event is handled gets no callback.
class SBody : public zelm::LiveObject {
 public:
  // The body of the node, frozen and static (mass 0) at the node's pose; it owns the shape.
  SBody(SNode* node, SShape* shape);
  ~SBody() override;
  SBody(const SBody&) = delete;
  SBody& operator=(const SBody&) = delete;

  OgreNewt::Body* getOgreNewtBodyPointer() const { return body.get(); }
  SShape* GetShape() const { return shape; }
  SNode* GetParentNode() const { return node; }
  float GetMass() const { return mass; }

  void SetForce(const Ogre::Vector3& v) { force = v; }
  const Ogre::Vector3& GetForce() const { return force; }
  void SetTorque(const Ogre::Vector3& v) { torque = v; }
  const Ogre::Vector3& GetTorque() const { return torque; }
  void SetConstantForce(const Ogre::Vector3& v) { constantForce = v; }
  const Ogre::Vector3& GetConstantForce() const { return constantForce; }
  void AddConstantForce(const Ogre::Vector3& v) { constantForce += v; }
  void SetConstantTorque(const Ogre::Vector3& v) { constantTorque = v; }
  const Ogre::Vector3& GetConstantTorque() const { return constantTorque; }
  void AddConstantTorque(const Ogre::Vector3& v) { constantTorque += v; }
  void SetLocalForce(const Ogre::Vector3& v) { localForce = v; }
  const Ogre::Vector3& GetLocalForce() const { return localForce; }
  void SetGlobalForce(const Ogre::Vector3& v) { globalForce = v; }
  const Ogre::Vector3& GetGlobalForce() const { return globalForce; }
  void SetGlobalLocationForce(const Ogre::Vector3& v) { globalForcePoint = v; }
  const Ogre::Vector3& GetGlobalLocationForce() const { return globalForcePoint; }
  void SetLocalLocationForce(const Ogre::Vector3& v) { localForcePoint = v; }
  const Ogre::Vector3& GetLocalLocationForce() const { return localForcePoint; }

  void SetGravityEnable(bool on) { body->setGravityEnabled(on); }
  bool GetGravityEnable() const { return body->isGravityEnabled(); }
  int GetType() const { return body->getType(); }
  bool GetIgnoreCollision() const { return ignoreCollision; }
  bool GetSimulationState() const { return simulationEnabled; }
  bool GetFluidState() const { return fluid; }
  void SetFluidVolumeRatio(float ratio) { fluidVolumeRatio = ratio; }
  float GetFluidWaterToVolumeRatio() const { return fluidVolumeRatio; }
  void SetFluidViscosity(float viscosity) { fluidViscosity = viscosity; }
  float GetFluidViscosity() const { return fluidViscosity; }
  bool HasUpJoint() const { return static_cast<bool>(upJoint); }
  SMaterialID* GetMaterial() const { return material; }
  const OgreNewt::MaterialID* GetMaterialID() const { return body->getMaterialGroupID(); }
  std::string GetMaterialName() const;

  void SetMass(const float& m);
  void SetMassMatrix(const float& m, const Ogre::Vector3& inertia);
  void GetMassMatrix(float& m, Ogre::Vector3& inertia) const;
  void GetInvMass(float& m, Ogre::Vector3& inertia) const;
  void SetMaterialID(SMaterialID* newMaterial);
  // The material was deleted: the body goes back to the world's default group.
  void ForgetMaterial();
  void SetOmega(const Ogre::Vector3& omega);
  Ogre::Vector3 GetOmega() const;
  void SetVelocity(const Ogre::Vector3& velocity);
  Ogre::Vector3 GetVelocity() const;
  void SetAngularDamping(const Ogre::Vector3& damping);
  Ogre::Vector3 GetAngularDamping() const;
  void SetLinearDamping(const float& damping);
  float GetLinearDamping() const;
  void SetCenterOfMass(const Ogre::Vector3& centre);
  Ogre::Vector3 GetCenterOfMass() const;
  Ogre::Vector3 CalculateBodyOffset() const { return body->calculateOffset(); }
  void SetFreezeState(const bool& frozen);
  bool GetFreezeState() const;
  bool GetSleepState() const;
  void AddImpulse(const Ogre::Vector3& velocityChange, const Ogre::Vector3& point);
  void SetPositionOrientation(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
  void UpdatePositionOrientation();
  void UpdatePositionOrientation(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
  void SetMatrix(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
  void UpdateMatrix();
  void SetUpJoint(const Ogre::Vector3& up);
  void RemoveUpJoint();
  void SetScale(const Ogre::Vector3& scale);
  // The last scale given.
  const Ogre::Vector3& GetScale() const { return scale; }
  void ShowDebug(bool show);
  Ogre::ManualObject* GetDebugLines() const { return debugLines; }
  void Reset();
  void SetFluidState(bool on);

  void SetAutoSleep(const bool& on);
  bool GetAutoSleep() const;
  void EnableSimulation(const bool& on);
  void SetContinuousCollisionMode(const bool& on);
  bool GetContinuousCollisionMode() const;
  void SetIgnoreCollision(const bool& on);
  void SetType(const int& type);
  void GetPositionOrientation(Ogre::Vector3& position, Ogre::Quaternion& orientation) const;
  // The kit body's current position and orientation.
  Ogre::Vector3 GetPosition() const;
  Ogre::Quaternion GetOrientation() const;
  void MoveToPosition(const Ogre::Vector3& target, const float& gain);
  void RotateToOrientation(const Ogre::Quaternion& target, const float& gain);
  bool IsMoving() const { return moving; }
  bool IsRotating() const { return rotating; }

  void BodyAddForceCallback(OgreNewt::Body* kitBody, float timestep, int threadIndex);
  void BodyUpdateCallback(OgreNewt::Body* kitBody);
  void BuoyancyForce(OgreNewt::Body* visitor);
  static void newtonPerPoly(void* user, int vertexCount, const float* vertices, int faceId);

 private:
  // The kit body of the shape (a trigger volume when fluid) at the node's pose, with its callbacks.
  void buildKitBody(bool trigger);
  void waitForUpdate() const;
  const NewtonBody* newton() const { return body->getNewtonBody(); }
  const OgreNewt::World* kitWorld() const;

  std::unique_ptr<OgreNewt::Body> body;
  SShape* shape;
  SNode* node;
  SScene* scene;
  Ogre::ManualObject* debugLines = nullptr;
  bool ignoreCollision = false;
  bool buoyancyActive = false;
  float mass = 0;
  Ogre::Vector3 force = Ogre::Vector3::ZERO;
  Ogre::Vector3 torque = Ogre::Vector3::ZERO;
  Ogre::Vector3 constantForce = Ogre::Vector3::ZERO;
  Ogre::Vector3 constantTorque = Ogre::Vector3::ZERO;
  Ogre::Vector3 localForce = Ogre::Vector3::ZERO;
  Ogre::Vector3 globalForce = Ogre::Vector3::ZERO;
  Ogre::Vector3 globalForcePoint = Ogre::Vector3::ZERO;
  Ogre::Vector3 localForcePoint = Ogre::Vector3::ZERO;
  Ogre::Vector3 targetPosition = Ogre::Vector3::ZERO;
  Ogre::Quaternion targetOrientation = Ogre::Quaternion::IDENTITY;
  float moveGain = 0.3f;
  float rotateGain = 0.3f;
  float fluidVolumeRatio = 0.9f;
  float fluidViscosity = 0.99f;
  bool fluid = false;
  bool moving = false;
  bool rotating = false;
  SMaterialID* material = nullptr;
  bool simulationEnabled = true;
  std::unique_ptr<OgreNewt::UpVector> upJoint;
  Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
};

}  // namespace KQ7
