// The node's body factories, one per shape kind, and the body's follow-up from the node, the
// node's from the body and the reset (see KQ7Node.h). The bodies and shapes are the physics
// world's (KQ7Physics.h).
#include "KQ7Entity.h"
#include "KQ7Node.h"
#include "KQ7Physics.h"
#include "KQ7Skeleton.h"
#include "KQ7ZELM.h"

namespace KQ7 {

namespace {

// A NaN is no zero: only values equal to 0 refuse a shape.
bool anyZero(const Ogre::Vector3& v) { return v.x == 0 || v.y == 0 || v.z == 0; }

// The entity of a node whose mesh has a triangle list to build a hull or tree from, else null.
SEntity* meshSource(SNode* node) {
  if (node->GetNodeType() != SNode::TYPE_ENTITY) return nullptr;
  auto* entity = static_cast<SEntity*>(node);
  if (!entity->getOgreEntityPointer()) return nullptr;
  for (const Ogre::SubMesh* sub : entity->getOgreEntityPointer()->getMesh()->getSubMeshes()) {
    if (sub->operationType == Ogre::RenderOperation::OT_TRIANGLE_LIST) return entity;
  }
  return nullptr;
}

}  // namespace

bool SNode::mayTakeBody() {
  if (!body) return true;
  ww->MMechostr(16, "SNode: %s already has a body\n", GetName().c_str());
  return false;
}

SBody* SNode::attachBody(SShape* shape) {
  body = new SBody(this, shape);
  StoreInitialPRS();
  body->SetScale(GetGlobalScale());
  return body;
}

SBody* SNode::CreateBoxBody(Ogre::Vector3 size, Ogre::Vector3 offset, Ogre::Quaternion orientation) {
  if (anyZero(size) || !mayTakeBody()) return nullptr;
  return attachBody(new SShapeBox(GetName() + "body_box", this, size, offset, orientation));
}

SBody* SNode::CreateConeBody(float radius, float height, Ogre::Vector3 offset, Ogre::Quaternion orientation) {
  if (radius == 0 || height == 0 || !mayTakeBody()) return nullptr;
  return attachBody(new SShapeCone(GetName() + "body_cone", this, radius, height, offset, orientation));
}

SBody* SNode::CreateEllipsoidBody(Ogre::Vector3 radii, Ogre::Vector3 offset, Ogre::Quaternion orientation) {
  if (anyZero(radii) || !mayTakeBody()) return nullptr;
  return attachBody(new SShapeEllipsoid(GetName() + "body_ellipsoid", this, radii, offset, orientation));
}

SBody* SNode::CreateCapsuleBody(float radius, float height, Ogre::Vector3 offset, Ogre::Quaternion orientation) {
  if (radius == 0 || height == 0 || !mayTakeBody()) return nullptr;
  return attachBody(new SShapeCapsule(GetName() + "body_capsule", this, radius, height, offset, orientation));
}

SBody* SNode::CreateCylinderBody(float radius, float height, Ogre::Vector3 offset, Ogre::Quaternion orientation) {
  if (radius == 0 || height == 0 || !mayTakeBody()) return nullptr;
  return attachBody(new SShapeCylinder(GetName() + "body_cylinder", this, radius, height, offset, orientation));
}

SBody* SNode::CreateChamferCylinderBody(float radius, float height, Ogre::Vector3 offset,
                                        Ogre::Quaternion orientation) {
  if (radius == 0 || height == 0 || !mayTakeBody()) return nullptr;
  return attachBody(
      new SShapeChamferCylinder(GetName() + "body_chamfercylinder", this, radius, height, offset, orientation));
}

SBody* SNode::CreatePyramidBody(Ogre::Vector3 size, Ogre::Vector3 offset, Ogre::Quaternion orientation) {
  if (anyZero(size) || !mayTakeBody()) return nullptr;
  return attachBody(new SShapePyramid(GetName() + "body_pyramid", this, size, offset, orientation));
}

SBody* SNode::CreateConvexHullBody(float tolerance) {
  SEntity* entity = meshSource(this);
  if (!entity || anyZero(GetBoundingBoxSize(false)) || !mayTakeBody()) return nullptr;
  return attachBody(new SShapeConvexHull(GetName() + "body_convex", entity, tolerance));
}

// The concave hull's shape carries the convex hull's suffix, as scripts have always found it.
SBody* SNode::CreateConcaveHullBody(float tolerance) {
  SEntity* entity = meshSource(this);
  if (!entity || anyZero(GetBoundingBoxSize(false)) || !mayTakeBody()) return nullptr;
  return attachBody(new SShapeConcaveHull(GetName() + "body_convex", entity, tolerance));
}

SBody* SNode::CreateTreeBody(bool optimise) {
  SEntity* entity = meshSource(this);
  if (!entity || !mayTakeBody()) return nullptr;
  return attachBody(new SShapeTree(GetName() + "body_tree", entity, optimise));
}

void SNode::followWithBody(bool rescale) {
  if (nodeType == TYPE_BONE && ogreNode) {
    body->UpdatePositionOrientation(GetGlobalPosition(), GetGlobalOrientation());
    if (rescale) body->SetScale(GetGlobalScale());
    if (IsAnimated()) {
      body->SetVelocity(Ogre::Vector3::ZERO);
      body->SetOmega(Ogre::Vector3::ZERO);
    }
    return;
  }
  body->UpdatePositionOrientation();
  if (rescale) body->SetScale(GetGlobalScale());
}

void SNode::UpdateNodeFromBody() {
  // A body with mass moves its node and the subtree below from the physics world's callback.
  if (body && body->GetMass() > 0) return;
  if (body) followWithBody(false);
  if (nodeType == TYPE_ENTITY) {
    if (SSkeleton* skeleton = static_cast<SEntity*>(this)->GetSkeleton()) {
      for (const auto& entry : skeleton->GetRootBones()) entry.second->UpdateNodeFromBody();
    }
  }
  const NodeMap copy = children;
  for (const auto& entry : copy) entry.second->UpdateNodeFromBody();
}

void SNode::ResetNode() {
  if (body) {
    body->Reset();
    return;
  }
  if (nodeType == TYPE_ENTITY) {
    if (SSkeleton* skeleton = static_cast<SEntity*>(this)->GetSkeleton()) {
      for (const auto& entry : skeleton->GetRootBones()) entry.second->ResetNode();
    }
  }
  const NodeMap copy = children;
  for (const auto& entry : copy) entry.second->ResetNode();
}

}  // namespace KQ7
