// The node body's construction, kit operations, force, node-update and buoyancy callbacks, fluid
// mode, scale, reset, debug lines and destruction (see KQ7Body.h).
#include "KQ7Body.h"

#include <algorithm>
#include <cmath>

#include "KQ7Entity.h"
#include "KQ7Node.h"
#include "KQ7PhysicMaterialID.h"
#include "KQ7PhysicWorld.h"
#include "KQ7Scene.h"
#include "KQ7Shape.h"
#include "KQ7Skeleton.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

// The owner is the node, not the SBody, as buildKitBody sets it. The cast holds only for kit
// bodies whose owner was set that way; a null body gives a null node.
SNode* NodeOfKitBody(const OgreNewt::Body* body) { return body ? static_cast<SNode*>(body->getOwner()) : nullptr; }

// The node must already belong to a scene with a physics world, because buildKitBody uses that
// world unchecked. The body starts frozen and with auto sleep on.
SBody::SBody(SNode* node, SShape* shape) : shape(shape), node(node), scene(node->GetParentScene()) {
  waitForUpdate();
  buildKitBody(false);
  NewtonBodySetFreezeState(newton(), 1);
  NewtonBodySetAutoSleep(newton(), 1);
}

// The order matters: the debug lines are detached through the node, which must still be alive if
// they are shown, and the up joint and the world's entries go while the kit body they refer to
// still exists. The shape is owned by the body and is deleted last, after the kit body built from
// its collision.
SBody::~SBody() {
  ShowDebug(false);
  ForgetVmObject(KQ7PHYSICBODY, this);
  waitForUpdate();
  upJoint.reset();
  if (SPhysicWorld* world = scene->GetPhysicsWorld()) {
    world->RemoveBodyPair(this);
    world->RemoveBodyContraint(this);
  }
  body.reset();
  delete shape;
}

const OgreNewt::World* SBody::kitWorld() const { return scene->GetPhysicsWorld()->GetPhysicWorld(); }

// Blocks until a running Newton update has finished, so that the caller does not change a body or
// the fields its callbacks read in the middle of a step. Without a physics world there is nothing
// to wait for, which lets the destructor run after the world is gone.
void SBody::waitForUpdate() const {
  if (scene->GetPhysicsWorld()) NewtonWaitForUpdateToFinish(kitWorld()->getNewtonWorld());
}

// Shared by the constructor and SetFluidState. Everything a kit body needs from the wrapper must
// be set here, or it is lost when the fluid mode changes and the body is built anew.
void SBody::buildKitBody(bool trigger) {
  body = std::make_unique<OgreNewt::Body>(kitWorld(), shape->GetOgreNewtCollisionPtr(), 0, trigger);
  body->setOwner(node);
  // A pending move would pull the new body away from the node's pose set on the next line.
  moving = false;
  body->setPositionOrientation(node->GetGlobalPosition(), node->GetGlobalOrientation(), -1);
  const Ogre::Vector3 centre = body->calculateOffset();
  NewtonBodySetCentreOfMass(newton(), centre.ptr());
  body->attachNode(node->GetOgreSceneNodePointer());
  const OgreNewt::MaterialID* group =
      material ? material->getOgreNewtMaterialID() : kitWorld()->getDefaultMaterialID();
  body->setMaterialGroupID(group);
  NewtonBodySetMaterialGroupID(newton(), group->getID());
  // Both callbacks capture this, so the kit body must not outlive the wrapper, and the wrapper
  // must stay at its address.
  body->setCustomForceAndTorqueCallback(
      [this](OgreNewt::Body* kit, float timestep, int thread) { BodyAddForceCallback(kit, timestep, thread); });
  body->setNodeUpdateNotify([this](OgreNewt::Body* kit) { BodyUpdateCallback(kit); });
}

std::string SBody::GetMaterialName() const { return material ? material->GetName() : "default"; }

// The mass is also kept in the wrapper: SetFluidState gives it to the rebuilt kit body, and
// BodyUpdateCallback uses zero to mean that the body does not drive its node.
void SBody::SetMass(const float& m) {
  mass = m;
  body->setMass(m);
}

// The inertia is given per unit of mass: (1, 2, 1) with a mass of 3 reaches the kit as (3, 6, 3).
// GetMassMatrix returns the multiplied values.
void SBody::SetMassMatrix(const float& m, const Ogre::Vector3& inertia) {
  mass = m;
  body->setMassMatrix(m, inertia * m);
}

void SBody::GetMassMatrix(float& m, Ogre::Vector3& inertia) const { body->getMassMatrix(m, inertia); }

void SBody::GetInvMass(float& m, Ogre::Vector3& inertia) const {
  float kitMass;
  Ogre::Vector3 kitInertia;
  body->getMassMatrix(kitMass, kitInertia);
  // A zero mass or inertia component gives 0 instead of a division by zero, the usual way to say
  // immovable; a mass of 4 gives 0.25.
  m = kitMass > 0 ? 1.0f / kitMass : 0.0f;
  inertia = Ogre::Vector3(kitInertia.x > 0 ? 1.0f / kitInertia.x : 0.0f, kitInertia.y > 0 ? 1.0f / kitInertia.y : 0.0f,
                          kitInertia.z > 0 ? 1.0f / kitInertia.z : 0.0f);
}

void SBody::SetMaterialID(SMaterialID* newMaterial) {
  material = newMaterial;
  if (!newMaterial) return;
  body->setMaterialGroupID(newMaterial->getOgreNewtMaterialID());
  NewtonBodySetMaterialGroupID(newton(), newMaterial->getID());
}

// Puts the kit body back in the world's default group, so that it no longer refers to the
// material's identifier.
void SBody::ForgetMaterial() {
  material = nullptr;
  body->setMaterialGroupID(kitWorld()->getDefaultMaterialID());
  NewtonBodySetMaterialGroupID(newton(), kitWorld()->getDefaultMaterialID()->getID());
}

void SBody::SetOmega(const Ogre::Vector3& omega) { NewtonBodySetOmega(newton(), omega.ptr()); }
Ogre::Vector3 SBody::GetOmega() const { return body->getOmega(); }
void SBody::SetVelocity(const Ogre::Vector3& velocity) { body->setVelocity(velocity); }
Ogre::Vector3 SBody::GetVelocity() const { return body->getVelocity(); }
void SBody::SetAngularDamping(const Ogre::Vector3& damping) { NewtonBodySetAngularDamping(newton(), damping.ptr()); }

Ogre::Vector3 SBody::GetAngularDamping() const {
  Ogre::Vector3 damping;
  NewtonBodyGetAngularDamping(newton(), damping.ptr());
  return damping;
}

void SBody::SetLinearDamping(const float& damping) { NewtonBodySetLinearDamping(newton(), damping); }
float SBody::GetLinearDamping() const { return NewtonBodyGetLinearDamping(newton()); }
void SBody::SetCenterOfMass(const Ogre::Vector3& centre) { NewtonBodySetCentreOfMass(newton(), centre.ptr()); }

Ogre::Vector3 SBody::GetCenterOfMass() const {
  Ogre::Vector3 centre;
  NewtonBodyGetCentreOfMass(newton(), centre.ptr());
  return centre;
}

void SBody::SetFreezeState(const bool& frozen) { NewtonBodySetFreezeState(newton(), frozen ? 1 : 0); }
bool SBody::GetFreezeState() const { return NewtonBodyGetFreezeState(newton()) != 0; }
bool SBody::GetSleepState() const { return NewtonBodyGetSleepState(newton()) != 0; }

void SBody::AddImpulse(const Ogre::Vector3& velocityChange, const Ogre::Vector3& point) {
  NewtonBodyAddImpulse(newton(), velocityChange.ptr(), point.ptr());
}

void SBody::SetPositionOrientation(const Ogre::Vector3& position, const Ogre::Quaternion& orientation) {
  // An outstanding MoveToPosition order is cancelled, otherwise the next force callback would drag
  // the body off the pose just set.
  moving = false;
  body->setPositionOrientation(position, orientation, -1);
}

// The node's pose through the node, which brings OGRE's derived pose up to date first: a child of a
// node just moved still holds its old derived pose.
void SBody::UpdatePositionOrientation() {
  moving = false;
  body->setPositionOrientation(node->GetGlobalPosition(), node->GetGlobalOrientation(), -1);
}

void SBody::UpdatePositionOrientation(const Ogre::Vector3& position, const Ogre::Quaternion& orientation) {
  moving = false;
  body->updatePositionOrientation(position, orientation, -1);
}

// Writes straight to Newton and, unlike the setters above, leaves a pending move in force.
void SBody::SetMatrix(const Ogre::Vector3& position, const Ogre::Quaternion& orientation) {
  float matrix[16];
  OgreNewt::Converters::QuatPosToMatrix(orientation, position, matrix);
  NewtonBodySetMatrix(newton(), matrix);
}

void SBody::UpdateMatrix() { SetMatrix(node->GetGlobalPosition(), node->GetGlobalOrientation()); }

void SBody::SetUpJoint(const Ogre::Vector3& up) {
  // The old joint is released before the new one is made; assigning alone would construct the
  // second while the first still held the body.
  upJoint.reset();
  upJoint = std::make_unique<OgreNewt::UpVector>(body.get(), up);
}

void SBody::RemoveUpJoint() { upJoint.reset(); }

// The scale is remembered even without a shape. The collision's own offset grows with it,
// component by component: an offset of (0, 1, 0) at scale (2, 2, 2) becomes (0, 2, 0).
void SBody::SetScale(const Ogre::Vector3& newScale) {
  scale = newScale;
  if (!shape) return;
  const Ogre::Quaternion& rotation = shape->GetBaseRotation();
  Ogre::Vector3 offset = shape->GetComputedOffset() * newScale;
  body->setScale(rotation * (shape->GetBaseScale() * newScale), rotation, offset);
}

void SBody::SetAutoSleep(const bool& on) {
  waitForUpdate();
  NewtonBodySetAutoSleep(newton(), on ? 1 : 0);
}

bool SBody::GetAutoSleep() const { return NewtonBodyGetAutoSleep(newton()) != 0; }

void SBody::EnableSimulation(const bool& on) {
  waitForUpdate();
  simulationEnabled = on;
  body->enableSimulation(on);
}

void SBody::SetContinuousCollisionMode(const bool& on) {
  waitForUpdate();
  NewtonBodySetContinuousCollisionMode(newton(), on ? 1 : 0);
}

bool SBody::GetContinuousCollisionMode() const { return NewtonBodyGetContinuousCollisionMode(newton()) != 0; }

void SBody::SetIgnoreCollision(const bool& on) {
  waitForUpdate();
  ignoreCollision = on;
}

void SBody::SetType(const int& type) {
  waitForUpdate();
  body->setType(type);
}

void SBody::GetPositionOrientation(Ogre::Vector3& position, Ogre::Quaternion& orientation) const {
  waitForUpdate();
  body->getPositionOrientation(position, orientation);
}

Ogre::Vector3 SBody::GetPosition() const {
  Ogre::Vector3 position;
  Ogre::Quaternion orientation;
  GetPositionOrientation(position, orientation);
  return position;
}

Ogre::Quaternion SBody::GetOrientation() const {
  Ogre::Vector3 position;
  Ogre::Quaternion orientation;
  GetPositionOrientation(position, orientation);
  return orientation;
}

// Only records the order; the force callback carries it out during the steps. The wait keeps that
// callback from seeing a new target with an old gain. BodyUpdateCallback clears the order, so a
// caller that wants the body to keep heading for the target has to ask again.
void SBody::MoveToPosition(const Ogre::Vector3& target, const float& gain) {
  waitForUpdate();
  targetPosition = target;
  moveGain = gain;
  moving = true;
}

void SBody::RotateToOrientation(const Ogre::Quaternion& target, const float& gain) {
  waitForUpdate();
  targetOrientation = target;
  rotateGain = gain;
  rotating = true;
}

// Newton calls this in each step of the body. The accumulators force, torque, localForce and
// globalForce are spent once and then zeroed, while constantForce and constantTorque stay: (0, 10,
// 0) put in force before two steps acts in the first only, in constantForce it acts in both.
void SBody::BodyAddForceCallback(OgreNewt::Body* kit, float timestep, int) {
  float m;
  Ogre::Vector3 inertia;
  kit->getMassMatrix(m, inertia);
  const NewtonBody* handle = kit->getNewtonBody();
  if (!buoyancyActive && kit->isGravityEnabled() && node && node->GetParentScene() && m != 0) {
    // Gravity is an acceleration and has to become a force: a mass of 2 under (0, -9.8, 0) gets
    // (0, -19.6, 0).
    const Ogre::Vector3 weight = scene->GetPhysicsWorld()->GetPhysicGravity() * m;
    NewtonBodyAddForce(handle, weight.ptr());
  }
  // Most bodies of a scene carry none of the forces below: a zero one adds nothing, and it is not
  // handed to the kit, which would pay for each of them on every body of every step.
  const auto none = [](const Ogre::Vector3& v) { return v == Ogre::Vector3::ZERO; };
  if (!none(force)) NewtonBodyAddForce(handle, force.ptr());
  force = Ogre::Vector3::ZERO;
  if (!none(constantTorque)) NewtonBodyAddTorque(handle, constantTorque.ptr());
  if (!none(torque)) NewtonBodyAddTorque(handle, torque.ptr());
  torque = Ogre::Vector3::ZERO;
  if (!none(localForce)) kit->addLocalForce(localForce, localForcePoint);
  localForce = Ogre::Vector3::ZERO;
  localForcePoint = Ogre::Vector3::ZERO;
  if (!none(constantForce)) NewtonBodyAddForce(handle, constantForce.ptr());
  if (!none(globalForce)) kit->addGlobalForce(globalForce, globalForcePoint);
  globalForce = Ogre::Vector3::ZERO;
  globalForcePoint = Ogre::Vector3::ZERO;
  // A frozen body with a move or rotate order is thawed before the order is applied below.
  if (NewtonBodyGetFreezeState(handle)) {
    const bool pushed = kit->getVelocity().length() > 0 && kit->getOmega().length() > 0 &&
                        kit->getForce().length() > 0 && kit->getForceAcceleration().length() > 0;
    if (moving || rotating || pushed) NewtonBodySetFreezeState(handle, 0);
  }
  if (moving) kit->MoveToPosition(targetPosition, moveGain, timestep);
  if (rotating) kit->RotateToOrientation(targetOrientation, rotateGain, timestep);
}

// Carries the simulated pose to the node after the kit has moved the body, then brings the bodies
// of root bones and child nodes along, since their parent has moved.
void SBody::BodyUpdateCallback(OgreNewt::Body* kit) {
  if (!node) {
    moving = rotating = false;
    return;
  }
  // A body without mass is placed by its node, so its pose is not copied back.
  if (mass != 0) {
    Ogre::Vector3 position;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    kit->getVisualPositionOrientation(position, orientation);
    node->SetGlobalPosition(position, false, false, false);
    node->SetGlobalOrientation(orientation, false, true, false);
  }
  if (node->GetNodeType() == SNode::TYPE_ENTITY) {
    if (SSkeleton* skeleton = static_cast<SEntity*>(node)->GetSkeleton()) {
      for (const auto& entry : skeleton->GetRootBones()) entry.second->UpdateNodeFromBody();
    }
  }
  // The map is copied, so a change to the node's children during the calls does not invalidate the
  // loop.
  const SNode::NodeMap children = node->GetChildrenNodes();
  for (const auto& entry : children) entry.second->UpdateNodeFromBody();
  moving = rotating = false;
}

// Called for each body found inside this one while it is a fluid. The fluid's surface is a plane
// at the top of its bounding box, and the visitor is pushed according to its volume, mass and the
// fluid's ratio and viscosity.
void SBody::BuoyancyForce(OgreNewt::Body* visitor) {
  const NewtonBody* guest = visitor->getNewtonBody();
  float m, ixx, iyy, izz;
  NewtonBodyGetMassMatrix(guest, &m, &ixx, &iyy, &izz);
  // Written as a negation so that a NaN mass is turned away along with zero and negative ones.
  if (!visitor->isGravityEnabled() || !(m > 0)) return;
  Ogre::Vector3 g = Ogre::Vector3::ZERO;
  if (body->isGravityEnabled() && node && node->GetParentScene()) g = scene->GetPhysicsWorld()->GetPhysicGravity();
  float fluidMatrix[16];
  NewtonBodyGetMatrix(newton(), fluidMatrix);
  Ogre::Vector3 p0, p1;
  NewtonCollisionCalculateAABB(NewtonBodyGetCollision(newton()), fluidMatrix, p0.ptr(), p1.ptr());
  const Ogre::Vector3 n = node->GetGlobalOrientation() * Ogre::Vector3::UNIT_Y;
  // The plane is the normal and its distance term. For an upright fluid whose box reaches up to y
  // = 5 it is (0, 1, 0, -5).
  const float plane[4] = {n.x, n.y, n.z, -(p1.x * n.x * n.x + p1.y * n.y * n.y + p1.z * n.z * n.z)};
  const NewtonCollision* collision = NewtonBodyGetCollision(guest);
  float matrix[16];
  NewtonBodyGetMatrix(guest, matrix);
  Ogre::Vector3 centre, position;
  Ogre::Quaternion orientation;
  NewtonBodyGetCentreOfMass(guest, centre.ptr());
  OgreNewt::Converters::MatrixToQuatPos(matrix, orientation, position);
  // The centre of mass is local to the visitor, so it is turned and moved into world space.
  const Ogre::Vector3 origin = position + orientation * centre;
  const float volume = NewtonConvexCollisionCalculateVolume(collision);
  if (!(volume > 0)) return;
  // A ratio of 1 divides by zero below and one above 1 makes the density negative.
  const float r = std::min(std::max(fluidVolumeRatio, 0.01f), 0.99f);
  const float rho = m / volume;
  // The first term reduces to 100 / r and caps the density, while r * rho is its floor. With m =
  // 2, volume = 4 and r = 0.5, rho is 0.5 and the terms are 200, 1 and 0.25, so the density is 1.
  const float density = std::max(std::min(m / ((0.01f * m / volume) * (r * volume)), rho / (1 - r)), r * rho);
  Ogre::Vector3 accel, alpha;
  NewtonConvexCollisionCalculateBuoyancyAcceleration(collision, matrix, origin.ptr(), g.ptr(), plane, density,
                                                     fluidViscosity, accel.ptr(), alpha.ptr());
  if (accel == Ogre::Vector3::ZERO && alpha == Ogre::Vector3::ZERO) {
    buoyancyActive = false;
    return;
  }
  Ogre::Vector3 omega, velocity;
  NewtonBodyGetOmega(guest, omega.ptr());
  NewtonBodyGetVelocity(guest, velocity.ptr());
  // The viscosity is a plain factor on the speeds at each call: 0.9 turns a speed of 10 into 9,
  // and 1 leaves it unchanged.
  omega *= fluidViscosity;
  velocity *= fluidViscosity;
  NewtonBodySetOmega(guest, omega.ptr());
  NewtonBodySetVelocity(guest, velocity.ptr());
  NewtonBodyAddForce(guest, accel.ptr());
  NewtonBodyAddTorque(guest, alpha.ptr());
  buoyancyActive = true;
}

// Whether a kit body is a trigger is fixed when it is constructed, so a change of mode needs a new
// one. What must survive is read from the old body first, and the joints are released before it
// goes and rebuilt only once the new body has its mass, centre and scale.
void SBody::SetFluidState(bool on) {
  if (on == fluid) return;
  fluid = on;
  waitForUpdate();
  upJoint.reset();
  const bool autoSleep = GetAutoSleep();
  const Ogre::Vector3 centre = GetCenterOfMass();
  SPhysicWorld* world = scene->GetPhysicsWorld();
  if (world) world->ReleaseBodyContraint(this);
  // Freed explicitly, because the assignment in buildKitBody would otherwise construct the new
  // body while the old one still existed.
  body.reset();
  buildKitBody(on);
  body->setMass(mass);
  NewtonBodySetAutoSleep(newton(), autoSleep ? 1 : 0);
  NewtonBodySetCentreOfMass(newton(), centre.ptr());
  SetScale(node->GetGlobalScale());
  if (world) world->RebuildBodyContraint(this);
  if (on) body->setTriggerInsideCallback([this](OgreNewt::Body* visitor) { BuoyancyForce(visitor); });
}

// Returns the node to its initial pose, stops the body, and then resets root bones and child nodes
// in the same way. Constant forces are cleared too, since they would set the body moving again at
// the next step.
void SBody::Reset() {
  moving = rotating = false;
  if (!node) return;
  node->ResetToInitialPRS();
  SetVelocity(Ogre::Vector3::ZERO);
  SetOmega(Ogre::Vector3::ZERO);
  torque = force = constantForce = constantTorque = globalForce = Ogre::Vector3::ZERO;
  if (node->GetNodeType() == SNode::TYPE_ENTITY) {
    if (SSkeleton* skeleton = static_cast<SEntity*>(node)->GetSkeleton()) {
      for (const auto& entry : skeleton->GetRootBones()) entry.second->ResetNode();
    }
  }
  const SNode::NodeMap children = node->GetChildrenNodes();
  for (const auto& entry : children) entry.second->ResetNode();
}

// The pointer debugLines doubles as the shown state, so asking for the current state does nothing.
void SBody::ShowDebug(bool show) {
  if (show == (debugLines != nullptr)) return;
  Ogre::SceneManager* manager = scene->GetOgreScenePointer();
  const bool bone = node->GetNodeType() == SNode::TYPE_BONE;
  if (!show) {
    // Bones attach objects through their own calls, so the lines must leave by the same route they
    // came.
    if (bone) {
      static_cast<SBone*>(node)->DetachFromBone(debugLines);
    } else if (debugLines->isAttached()) {
      debugLines->detachFromParent();
    }
    if (manager) manager->destroyManualObject(debugLines);
    debugLines = nullptr;
    return;
  }
  if (!manager) return;
  OgreNewt::Debugger::ensureMaterial();
  // OGRE refuses a second manual object of the same name in a scene manager, so the node's name
  // has to be unique among the bodies shown.
  debugLines = manager->createManualObject("KQ7BODY_" + node->GetName());
  if (bone) {
    static_cast<SBone*>(node)->AttachToBone(debugLines);
  } else {
    node->GetOgreSceneNodePointer()->attachObject(debugLines);
  }
  debugLines->begin("newtondebug", Ogre::RenderOperation::OT_LINE_LIST,
                    Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
  debugLines->colour(Ogre::ColourValue::White);
  // The identity matrix yields the polygons in the body's own space; the node or bone the lines
  // hang on supplies position and rotation.
  float identity[16];
  OgreNewt::Converters::QuatPosToMatrix(Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO, identity);
  NewtonCollisionForEachPolygonDo(NewtonBodyGetCollision(newton()), identity, &SBody::newtonPerPoly, debugLines);
  debugLines->end();
  debugLines->setCastShadows(false);
}

// Called by Newton for each polygon, with the vertices packed as three floats each. It draws the
// closed outline as separate segments: four vertices give 3-0, 0-1, 1-2 and 2-3, eight positions
// in all.
void SBody::newtonPerPoly(void* user, int vertexCount, const float* vertices, int) {
  auto* lines = static_cast<Ogre::ManualObject*>(user);
  if (vertexCount < 2) return;
  Ogre::Vector3 k = Ogre::Vector3::UNIT_SCALE;
  // The collision is already scaled and the parent would scale the lines again, so its scale is
  // divided out: at scale 2, a vertex at 4 is stored as 2 and appears at 4.
  if (Ogre::Node* parent = lines->getParentNode()) k = Ogre::Vector3::UNIT_SCALE / parent->_getDerivedScale();
  auto vertex = [&](int i) { return Ogre::Vector3(vertices + 3 * i) * k; };
  for (int i = 0; i < vertexCount; i++) {
    lines->position(vertex(i == 0 ? vertexCount - 1 : i - 1));
    lines->position(vertex(i));
  }
}

}  // namespace KQ7
