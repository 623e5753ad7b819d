// The bone node: transforms applied to the OGRE bone as its new rest pose, its world placement
// through the node that carries the entity, and objects attached to the bone (see KQ7Skeleton.h).
// Without skeleton or OGRE entity every operation does nothing or answers its neutral value.
#include "KQ7Skeleton.h"

#include "KQ7Entity.h"

namespace KQ7 {

namespace {

// Looks the OGRE bone up afresh for its operations and reads or changes it there. Local edits go
// through restPoseEdit, which stores the result as the bone's initial state. The global accessors
// combine the bone's transform within the skeleton with that of the scene node found by carrier,
// and the global setters undo that combination before they edit. Attaching moves an OGRE object
// from its present parent to a tag point on the bone. UnsetSkeleton cuts the links on which these
// operations depend.
Ogre::Node::TransformSpace ogreSpace(SNode::NodeTransformSpace space) {
  switch (space) {
    case SNode::PARENT_TS:
      return Ogre::Node::TS_PARENT;
    // A bone's parents are bones and not scene nodes, so for OGRE the world of a bone is the
    // skeleton's own space. The carrier's position and orientation play no part in it.
    case SNode::WORLD_TS:
      return Ogre::Node::TS_WORLD;
    default:
      return Ogre::Node::TS_LOCAL;
  }
}

}  // namespace

// The OGRE entity is read once, here, and not looked up again later. Inside the initialisers the
// name skeleton means the parameter, so they do not depend on the order in which the members are
// declared.
SBone::SBone(SScene* scene, const std::string& name, SSkeleton* skeleton, unsigned short index)
    : SNode(scene, name, TYPE_BONE),
      skeleton(skeleton),
      ogreEntity(skeleton && skeleton->GetParentEntity() ? skeleton->GetParentEntity()->getOgreEntityPointer() : nullptr),
      index(index) {}

// The skeleton is told while the link still stands. After UnsetSkeleton the link is null and no
// call is made.
SBone::~SBone() {
  if (skeleton) skeleton->_OnBoneDeletion(this);
  UnsetSkeleton();
}

// Both pointers go together. From then on GetOgreBonePointer and carrier return null, which is
// what the other methods test.
void SBone::UnsetSkeleton() {
  skeleton = nullptr;
  ogreEntity = nullptr;
}

// The bone is fetched by index on each call, so no pointer to it is kept that could go stale. An
// index beyond the instance's bones, such as 5 in a skeleton of 5, gives null.
Ogre::Bone* SBone::GetOgreBonePointer() const {
  if (!skeleton || !ogreEntity || !ogreEntity->getSkeleton()) return nullptr;
  Ogre::SkeletonInstance* instance = ogreEntity->getSkeleton();
  return index < instance->getNumBones() ? instance->getBone(index) : nullptr;
}

// Runs an edit on the bone and makes the outcome its rest pose. The bone is released from manual
// control at the end whatever its state was before, so animation drives it again.
template <typename Edit>
void SBone::restPoseEdit(Edit edit, bool updateBody) {
  Ogre::Bone* bone = GetOgreBonePointer();
  if (!bone) return;
  bone->setManuallyControlled(true);
  edit(bone);
  // OGRE resets animated bones to their initial state before it applies animations, so without
  // this line the edit would be lost at the next update. The call captures the whole local
  // transform, position, orientation and scale, and not just the part that was edited.
  bone->setInitialState();
  bone->setManuallyControlled(false);
  if (updateBody) UpdateNodeBody(false);
}

// Null when the entity hangs on no scene node. The forced update brings the node's derived
// transform up to date without visiting its children, so global reads and writes see a move made
// earlier in the same frame.
Ogre::SceneNode* SBone::carrier() const {
  Ogre::SceneNode* node = ogreEntity ? ogreEntity->getParentSceneNode() : nullptr;
  if (node) node->_update(false, true);
  return node;
}

unsigned short SBone::GetNumChildren() {
  Ogre::Bone* bone = GetOgreBonePointer();
  return bone ? static_cast<unsigned short>(bone->numChildren()) : 0;
}

// The matrix places the bone within the skeleton; the carrier's transform is not included.
Ogre::Matrix4 SBone::GetTransformationMatrix() {
  Ogre::Bone* bone = GetOgreBonePointer();
  return bone ? Ogre::Matrix4(bone->_getFullTransform()) : Ogre::Matrix4::IDENTITY;
}

Ogre::Vector3 SBone::GetPosition() {
  Ogre::Bone* bone = GetOgreBonePointer();
  return bone ? bone->getPosition() : Ogre::Vector3::ZERO;
}

Ogre::Quaternion SBone::GetOrientation() {
  Ogre::Bone* bone = GetOgreBonePointer();
  return bone ? bone->getOrientation() : Ogre::Quaternion::IDENTITY;
}

Ogre::Vector3 SBone::GetScale() {
  Ogre::Bone* bone = GetOgreBonePointer();
  return bone ? bone->getScale() : Ogre::Vector3::UNIT_SCALE;
}

Ogre::Vector3 SBone::GetInitialPosition() {
  Ogre::Bone* bone = GetOgreBonePointer();
  return bone ? bone->getInitialPosition() : Ogre::Vector3::ZERO;
}

Ogre::Quaternion SBone::GetInitialOrientation() {
  Ogre::Bone* bone = GetOgreBonePointer();
  return bone ? bone->getInitialOrientation() : Ogre::Quaternion::IDENTITY;
}

Ogre::Vector3 SBone::GetInitialScale() {
  Ogre::Bone* bone = GetOgreBonePointer();
  return bone ? bone->getInitialScale() : Ogre::Vector3::ZERO;
}

bool SBone::GetInheritOrientation() {
  Ogre::Bone* bone = GetOgreBonePointer();
  return bone && bone->getInheritOrientation();
}

// Inheritance is no part of the initial state, so this needs no rest pose edit.
void SBone::SetInheritOrientation(bool inherit) {
  if (Ogre::Bone* bone = GetOgreBonePointer()) bone->setInheritOrientation(inherit);
}

void SBone::SetPosition(Ogre::Vector3 position) {
  restPoseEdit([&](Ogre::Bone* bone) { bone->setPosition(position); });
}

void SBone::SetOrientation(Ogre::Quaternion orientation) {
  // OGRE's Norm is the sum of squares, hence the root: (2, 0, 0, 0) has norm 4 and length 2 and
  // becomes (1, 0, 0, 0). The test that follows avoids a division by zero.
  const Ogre::Real length = std::sqrt(orientation.Norm());
  if (length > 0) orientation = orientation * (1.0f / length);
  restPoseEdit([&](Ogre::Bone* bone) { bone->setOrientation(orientation); });
}

void SBone::AddOrientation(Ogre::Quaternion orientation) {
  // SetOrientation would do nothing without a bone, but the body update at the end would still
  // run.
  if (!GetOgreBonePointer()) return;
  const Ogre::Real length = std::sqrt(orientation.Norm());
  if (length > 0) orientation = orientation * (1.0f / length);
  // Multiplying on the right applies the added turn in the bone's own axes.
  SetOrientation(GetOrientation() * orientation);
  UpdateNodeBody(false);
}

void SBone::SetScale(Ogre::Vector3 scale) {
  restPoseEdit([&](Ogre::Bone* bone) { bone->setScale(scale); });
}

// Turns from the present orientation, and since the result becomes the rest pose, repeated calls
// add up. Yaw, Roll, Rotate and Translate work the same way.
void SBone::Pitch(float radians, NodeTransformSpace space) {
  restPoseEdit([&](Ogre::Bone* bone) { bone->pitch(Ogre::Radian(radians), ogreSpace(space)); });
}

void SBone::Yaw(float radians, NodeTransformSpace space) {
  restPoseEdit([&](Ogre::Bone* bone) { bone->yaw(Ogre::Radian(radians), ogreSpace(space)); });
}

void SBone::Roll(float radians, NodeTransformSpace space) {
  restPoseEdit([&](Ogre::Bone* bone) { bone->roll(Ogre::Radian(radians), ogreSpace(space)); });
}

// The axis should have unit length, as OGRE builds the quaternion from angle and axis on that
// assumption.
void SBone::Rotate(Ogre::Vector3 axis, float radians, NodeTransformSpace space) {
  restPoseEdit([&](Ogre::Bone* bone) { bone->rotate(Ogre::Quaternion(Ogre::Radian(radians), axis), ogreSpace(space)); });
}

void SBone::Translate(Ogre::Vector3 offset, NodeTransformSpace space) {
  restPoseEdit([&](Ogre::Bone* bone) { bone->translate(offset, ogreSpace(space)); });
}

// OGRE's resetOrientation sets the identity, and the edit stores it as the new rest orientation.
// The stored initial orientation is not read.
void SBone::ResetToInitialOrientation() {
  restPoseEdit([](Ogre::Bone* bone) { bone->resetOrientation(); });
}

// Sets the identity in the current pose only. The rest pose keeps its orientation, which returns
// when OGRE next resets the bone.
void SBone::ResetOrientation() {
  if (Ogre::Bone* bone = GetOgreBonePointer()) bone->resetOrientation();
}

Ogre::Vector3 SBone::GetGlobalPosition() {
  Ogre::Bone* bone = GetOgreBonePointer();
  Ogre::SceneNode* node = carrier();
  if (!bone || !node) return Ogre::Vector3::ZERO;
  // Scale, then turn, then shift: for an unrotated carrier at (10, 0, 0) with scale 2, a bone at
  // (0, 3, 0) in the skeleton is at (10, 6, 0) in the world.
  return node->_getDerivedPosition() +
         node->_getDerivedOrientation() * (node->_getDerivedScale() * bone->_getDerivedPosition());
}

Ogre::Quaternion SBone::GetGlobalOrientation() {
  Ogre::Bone* bone = GetOgreBonePointer();
  Ogre::SceneNode* node = carrier();
  if (!bone || !node) return Ogre::Quaternion::IDENTITY;
  return node->_getDerivedOrientation() * bone->_getDerivedOrientation();
}

Ogre::Vector3 SBone::GetGlobalScale() {
  Ogre::Bone* bone = GetOgreBonePointer();
  Ogre::SceneNode* node = carrier();
  if (!bone || !node) return Ogre::Vector3::UNIT_SCALE;
  // The length of each matrix column is the carrier's scale along that axis. Lengths carry no
  // sign, so a mirrored axis reads as positive.
  const Ogre::Affine3& full = node->_getFullTransform();
  const Ogre::Vector3 columns(Ogre::Vector3(full[0][0], full[1][0], full[2][0]).length(),
                              Ogre::Vector3(full[0][1], full[1][1], full[2][1]).length(),
                              Ogre::Vector3(full[0][2], full[1][2], full[2][2]).length());
  return columns * bone->_getDerivedScale();
}

// Reverses GetGlobalPosition step by step and edits the rest pose with the result. The two unnamed
// flags are ignored.
void SBone::SetGlobalPosition(Ogre::Vector3 position, bool updateBody, bool, bool) {
  Ogre::Bone* bone = GetOgreBonePointer();
  Ogre::SceneNode* node = carrier();
  if (!bone || !node) return;
  Ogre::Vector3 scale = node->_getDerivedScale();
  // With a carrier scaled to zero on all three axes the division below would have no finite
  // result.
  if (scale == Ogre::Vector3::ZERO) scale = Ogre::Vector3(1e-6f);
  const Ogre::Vector3 local = node->_getDerivedOrientation().Inverse() * ((position - node->_getDerivedPosition()) / scale);
  restPoseEdit(
      [&](Ogre::Bone* b) {
        // OGRE converts a derived position through the parent. A root bone has none, and its own
        // position already is the one within the skeleton, so it is set directly.
        if (b->getParent()) {
          b->_setDerivedPosition(local);
        } else {
          b->setPosition(local);
        }
      },
      updateBody);
}

void SBone::SetGlobalOrientation(Ogre::Quaternion orientation, bool updateBody, bool, bool) {
  Ogre::Bone* bone = GetOgreBonePointer();
  Ogre::SceneNode* node = carrier();
  if (!bone || !node) return;
  // Takes the carrier's turn off from the left, the reverse of the product in
  // GetGlobalOrientation.
  const Ogre::Quaternion local = node->_getDerivedOrientation().Inverse() * orientation;
  restPoseEdit(
      [&](Ogre::Bone* b) {
        if (b->getParent()) {
          b->_setDerivedOrientation(local);
        } else {
          b->setOrientation(local);
        }
      },
      updateBody);
}

void SBone::SetGlobalScale(Ogre::Vector3 scale, bool updateBody) {
  Ogre::Bone* bone = GetOgreBonePointer();
  Ogre::SceneNode* node = carrier();
  if (!bone || !node) return;
  // Takes out the carrier's scale and then the parent bone's: for a wanted 12, a carrier of 2 and
  // a parent of 3 leave 2 for the bone itself.
  Ogre::Vector3 local = scale / node->_getDerivedScale();
  if (Ogre::Node* parent = bone->getParent()) local /= parent->_getDerivedScale();
  restPoseEdit([&](Ogre::Bone* b) { b->setScale(local); }, updateBody);
}

void SBone::StoreInitialPRS() {
  Ogre::Bone* bone = GetOgreBonePointer();
  if (!bone) return;
  bone->setManuallyControlled(true);
  bone->setInitialState();
  bone->setManuallyControlled(false);
  // Position and orientation are stored within the skeleton but scale in the world.
  // ResetToInitialPRS reads them back in the same mix, so the two methods must change together.
  SetStoredInitialPRS(bone->_getDerivedPosition(), bone->_getDerivedOrientation(), GetGlobalScale());
}

void SBone::ResetToInitialPRS() {
  Ogre::Bone* bone = GetOgreBonePointer();
  if (!bone) return;
  bone->setManuallyControlled(true);
  if (bone->getParent()) {
    bone->_setDerivedPosition(GetStoredInitialPosition());
    bone->_setDerivedOrientation(GetStoredInitialOrientation());
  } else {
    bone->setPosition(GetStoredInitialPosition());
    bone->setOrientation(GetStoredInitialOrientation());
  }
  bone->setInitialState();
  bone->setManuallyControlled(false);
  // SetGlobalScale makes a rest pose edit of its own, and passing true leaves the body update to
  // this last step, when position and orientation are already back.
  SetGlobalScale(GetStoredInitialScale(), true);
}

void SBone::AttachToBone(SNode* node) {
  Ogre::Bone* bone = GetOgreBonePointer();
  Ogre::MovableObject* object = node ? node->GetMovableObjectPointer() : nullptr;
  if (!bone || !object) return;
  // OGRE refuses to attach an object that still has a parent.
  if (object->isAttached()) object->detachFromParent();
  Ogre::SceneNode* own = node->GetOgreSceneNodePointer();
  // The node's own position and orientation become the offset from the bone; its scale is not
  // passed on. A bone was found above, so ogreEntity cannot be null here.
  ogreEntity->attachObjectToBone(bone->getName(), object, own ? own->getOrientation() : Ogre::Quaternion::IDENTITY,
                                 own ? own->getPosition() : Ogre::Vector3::ZERO);
}

void SBone::DetachFromBone(SNode* node) {
  Ogre::MovableObject* object = node ? node->GetMovableObjectPointer() : nullptr;
  // An object that is not on a tag point is left where it is.
  if (!ogreEntity || !object || !object->isParentTagPoint()) return;
  ogreEntity->detachObjectFromBone(object);
  // Gives the object back to its node's scene node, which AttachToBone took it from.
  if (Ogre::SceneNode* own = node->GetOgreSceneNodePointer()) own->attachObject(object);
}

void SBone::AttachToBone(Ogre::MovableObject* object) {
  Ogre::Bone* bone = GetOgreBonePointer();
  if (!bone || !object) return;
  if (object->isAttached()) object->detachFromParent();
  ogreEntity->attachObjectToBone(bone->getName(), object);
}

// Unlike the overload for nodes, this leaves the object without a parent, and the caller has to
// attach it again if it is to be shown.
void SBone::DetachFromBone(Ogre::MovableObject* object) {
  if (ogreEntity && object && object->isParentTagPoint()) ogreEntity->detachObjectFromBone(object);
}

// World means the skeleton's space here too: the carrier's orientation has to be removed
// beforehand by the caller.
Ogre::Quaternion SBone::ConvertWorldToLocalOrientation(Ogre::Quaternion orientation) {
  Ogre::Bone* bone = GetOgreBonePointer();
  return bone ? bone->convertWorldToLocalOrientation(orientation) : Ogre::Quaternion::IDENTITY;
}

}  // namespace KQ7
