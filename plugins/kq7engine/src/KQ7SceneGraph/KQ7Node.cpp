// The scene node's construction, destruction, transforms, visibility, relative queries and
// bounding boxes (see KQ7Node.h).
#include "KQ7Node.h"
#include "KQ7Skeleton.h"

#include <stdexcept>

#include "KQ7Anim.h"
#include "KQ7Light.h"
#include "KQ7Physics.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// A light's OGRE node faces the other way: its orientations are turned half about Y.
const Ogre::Quaternion LIGHT_TURN(0, 0, 1, 0);

// Components too close to zero become a tiny positive number, a tiny negative one included. A zero
// scale on a parent would make the global setters of its children return without effect, since
// they divide by it.
Ogre::Vector3 clampScale(Ogre::Vector3 s) {
  if (std::fabs(s.x) < 1e-6f) s.x = 1e-6f;
  if (std::fabs(s.y) < 1e-6f) s.y = 1e-5f;
  if (std::fabs(s.z) < 1e-6f) s.z = 1e-6f;
  return s;
}

// The test is for exact zero, the one divisor the callers must avoid; a tiny scale left by
// clampScale passes.
bool hasZero(const Ogre::Vector3& v) { return v.x == 0 || v.y == 0 || v.z == 0; }

// GetSonsBoundingBox and GetSonsWorldBoundingBox rely on this exception: they catch it and count
// the node's own size as zero.
[[noreturn]] void noBoundingBox(const char* operation) {
  throw std::logic_error(std::string("SNode::") + operation + " : This SNode object do not manage any bounding box!");
}

// Being declared noreturn lets the getters below that return a value consist of this call alone.
[[noreturn]] void notManaged(const char* operation, const char* what) {
  OGRE_EXCEPT(Ogre::Exception::ERR_NOT_IMPLEMENTED, std::string("This SNode object do not manage ") + what + "!",
              std::string("SNode::") + operation);
}

}  // namespace

SNode::SNode(SScene* scene, const std::string& name, bool isRoot) : SData(name), scene(scene), nodeType(TYPE_NODE) {
  build(isRoot);
}

SNode::SNode(SScene* scene, const std::string& name, NodeType type) : SData(name), scene(scene), nodeType(type) {
  // A skeleton skips build, so this constructor gives it no OGRE node and no place under the root.
  if (type != TYPE_SKELETON) build(false);
}

void SNode::build(bool isRoot) {
  Ogre::SceneManager* manager = scene->GetOgreScenePointer();
  // OGRE throws when the scene manager already has a scene node of this name, so names must be
  // unique within a scene. The binding set next leads from an OGRE node back to its SNode.
  ogreNode = isRoot ? manager->getRootSceneNode() : manager->createSceneNode(GetName());
  ogreNode->getUserObjectBindings().setUserAny("SNode", Ogre::Any(this));
  SNode* root = isRoot ? nullptr : scene->GetRootNode();
  if (!root) return;
  // A new node has no parent, children or body: it goes under the root without the checks and the
  // update a move in the graph needs. It stays dirty, so its first query brings it up to date.
  root->AddChildNode(this);
  parentNode = root;
}

bool SNode::isSceneRoot() const { return scene->GetRootNode() == this; }

// The order matters. Whatever refers to this node from outside lets go first (tyre, trackers,
// crowd, static geometry), then the graph links and animations are undone, and the OGRE node is
// destroyed after that, because the earlier steps may still need it.
SNode::~SNode() {
  ForgetVmObject(KQ7OBJTYPE, this);
  // A vehicle would go on moving its tyre's OGRE node, which goes below.
  if (SPhysicWorld* world = scene->GetPhysicsWorld()) world->RemoveTireNode(this);
  // The node it faces forgets it, and the nodes that keep facing it let it go.
  if (autoTrackingTarget) autoTrackingTarget->trackers.erase(this);
  if (!trackers.empty()) {
    // The walk goes over a copy because ForgetAutoTrackingTarget erases the tracker from this
    // node's own set, which would invalidate the iterator of a loop over the set itself.
    const std::unordered_set<SNode*> facing = trackers;
    for (SNode* tracker : facing) tracker->ForgetAutoTrackingTarget();
  }
  if (SRecastCrowdManager* crowd = scene->GetRecastCrowdManager()) {
    // Both character roles leave through RemoveCharacter and the cylinder obstacle through
    // RemoveObstacle; for other values of crowdType the crowd is not called.
    if (crowdType == SRecastCrowdManager::RECAST_STEERED_CHARACTER || crowdType == SRecastCrowdManager::RECAST_CHARACTER) {
      crowd->RemoveCharacter(this);
    } else if (crowdType == SRecastCrowdManager::RECAST_CYLINDER_OBSTACLE) {
      crowd->RemoveObstacle(this);
    }
  }
  if (staticGeometry) SetAsStaticGeometry(false);
  DetachFromParent();
  DetachAllChildren();
  if (!animationsByName.empty()) {
    // A copy is walked here too, so the loop holds whatever DeleteAnimation does to the map.
    const AnimationMap animations = animationsByName;
    for (const auto& entry : animations) DeleteAnimation(entry.second);
  }
  if (ogreNode) {
    autoTrackingTarget = nullptr;
    ogreNode->setAutoTracking(false, nullptr, Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::ZERO);
    // Only the scene's root node outlives its node; the others take their binding with them.
    if (isSceneRoot()) {
      ogreNode->getUserObjectBindings().eraseUserAny("SNode");
    } else {
      scene->GetOgreScenePointer()->destroySceneNode(ogreNode);
    }
  }
  // A body left on its node would stay in the physics world with nothing to follow.
  DeleteBody();
}

// Counts the children of the OGRE node, not the entries of `children`, and returns the number in
// 16 bits.
unsigned short SNode::GetNumChildren() {
  return ogreNode ? static_cast<unsigned short>(ogreNode->numChildren()) : 0;
}

// These four are the defaults for nodes without the feature: they throw. Types that have a meaning
// for them override them, as the light and the line entity do.
void SNode::SetCastShadows(bool) { notManaged("SetCastShadows", "Shadow Casting"); }
bool SNode::GetCastShadows() { notManaged("GetCastShadows", "Shadow Casting"); }
void SNode::SetRenderingDistance(float) { notManaged("SetRenderingDistance", "Rendering distance"); }
float SNode::GetRenderingDistance() { notManaged("GetRenderingDistance", "Rendering distance"); }

Ogre::Vector3 SNode::GetBoundingBoxSize(bool withChildren) {
  // A plain node has no extent of its own, so asking for it alone is an error, while asking with
  // children gives the largest sizes found below it.
  if (!withChildren) noBoundingBox("GetBoundingBoxSize");
  return GetSonsBoundingBox();
}

Ogre::Vector3 SNode::GetBoundingBoxCenter(bool) { noBoundingBox("GetBoundingBoxCenter"); }

Ogre::Vector3 SNode::GetWorldBoundingBoxSize(bool withChildren) {
  if (!withChildren) noBoundingBox("GetWorldBoundingBoxSize");
  return GetSonsWorldBoundingBox();
}

Ogre::Vector3 SNode::GetWorldBoundingBoxCenter(bool) { noBoundingBox("GetWorldBoundingBoxCenter"); }

Ogre::Matrix4 SNode::GetTransformationMatrix() {
  return ogreNode ? Ogre::Matrix4(ogreNode->_getFullTransform()) : Ogre::Matrix4::IDENTITY;
}

Ogre::Vector3 SNode::GetPosition() { return ogreNode ? ogreNode->getPosition() : Ogre::Vector3::ZERO; }

void SNode::SetPosition(Ogre::Vector3 position) {
  if (isSceneRoot() || !ogreNode) return;
  // A camera sent to exactly the origin ends up at (0, 0, 0.15), and GetPosition then returns
  // that. The comparison is exact, and SetGlobalPosition has no such step.
  if (nodeType == TYPE_CAMERA && position == Ogre::Vector3::ZERO) position = Ogre::Vector3(0, 0, 0.15f);
  if (SBone* bone = parentBone()) {
    if (!movableObject) return;
    hangFromBone(bone, [&] { ogreNode->setPosition(position); });
  } else {
    ogreNode->setPosition(position);
  }
  // The flag is set before the body and the crowd object are updated, so a global query made on
  // the way recomputes the transform instead of returning the old one.
  SetDirty(true);
  UpdateNodeBody(false);
  UpdateRecastObject(true, true);
}

Ogre::Quaternion SNode::GetOrientation() {
  if (!ogreNode) return Ogre::Quaternion::IDENTITY;
  // The half turn is put on when an orientation is set and again when it is read. Two of them make
  // a full turn: the identity is stored as (0, 0, 1, 0) and read back as (-1, 0, 0, 0), the same
  // rotation with the opposite sign. Compare rotations, not components.
  return isLight() ? ogreNode->getOrientation() * LIGHT_TURN : ogreNode->getOrientation();
}

void SNode::SetOrientation(Ogre::Quaternion orientation) {
  if (isSceneRoot() || !ogreNode) return;
  const Ogre::Quaternion own = isLight() ? orientation * LIGHT_TURN : orientation;
  if (SBone* bone = parentBone()) {
    if (!movableObject) return;
    hangFromBone(bone, [&] { ogreNode->setOrientation(own); });
  } else {
    ogreNode->setOrientation(own);
  }
  SetDirty(true);
  UpdateNodeBody(false);
}

void SNode::AddOrientation(Ogre::Quaternion orientation) {
  // A zero quaternion has no direction to normalise and is ignored. The new turn is multiplied on
  // the right, so it acts in the node's own axes, and going through GetOrientation and
  // SetOrientation keeps a light's half turn right.
  if (orientation.Norm() == 0) return;
  orientation.normalise();
  SetOrientation(GetOrientation() * orientation);
}

Ogre::Vector3 SNode::GetScale() { return ogreNode ? ogreNode->getScale() : Ogre::Vector3::UNIT_SCALE; }

void SNode::SetScale(Ogre::Vector3 scale) {
  if (isSceneRoot() || !ogreNode) return;
  ogreNode->setScale(clampScale(scale));
  SetDirty(true);
  // The scale setters pass true to UpdateNodeBody where plain moves and turns pass false.
  UpdateNodeBody(true);
  UpdateRecastObject(true, true);
}

// The cast relies on nodeType alone: a node of TYPE_BONE must really be an SBone.
SBone* SNode::parentBone() const {
  return parentNode && parentNode->nodeType == TYPE_BONE ? static_cast<SBone*>(parentNode) : nullptr;
}

// Under a bone the node's scene node holds the offset its object hangs from the bone with: the
// object comes off the bone, the offset changes and the object goes back at the new offset.
void SNode::hangFromBone(SBone* bone, const std::function<void()>& setOffset) {
  bone->DetachFromBone(this);
  setOffset();
  bone->AttachToBone(this);
}

void SNode::bringUpToDate() {
  if (!ogreNode || !dirty) return;
  // The first flag leaves the children out: SetDirty marked them too, and each is updated at its
  // own query. The second makes OGRE recompute from the parent even if it has noticed no change.
  ogreNode->_update(false, true);
  dirty = false;
}

// Gives the parent's world transform, brought up to date first. Without an OGRE parent it returns
// false and leaves the outputs unset, and the callers then use the wanted global value as the
// local one.
bool SNode::parentFrame(Ogre::Vector3& position, Ogre::Quaternion& orientation, Ogre::Vector3& scale) {
  Ogre::Node* ogreParent = ogreNode->getParent();
  if (!ogreParent) return false;
  if (parentNode) parentNode->bringUpToDate();
  position = ogreParent->_getDerivedPosition();
  orientation = ogreParent->_getDerivedOrientation();
  scale = ogreParent->_getDerivedScale();
  return true;
}

Ogre::Vector3 SNode::GetGlobalPosition() {
  if (!ogreNode) return Ogre::Vector3::ZERO;
  bringUpToDate();
  return ogreNode->_getDerivedPosition();
}

void SNode::SetGlobalPosition(Ogre::Vector3 position, bool updateBody, bool updateObstacle, bool updateCharacter) {
  if (isSceneRoot() || !ogreNode) return;
  if (SBone* bone = parentBone()) {
    // The offset is taken against the bone, which is what the object hangs from.
    if (!movableObject) return;
    const Ogre::Vector3 boneScale = bone->GetGlobalScale();
    if (hasZero(boneScale)) return;
    // The bone's transform is undone in reverse: its position is subtracted, its turn inverted,
    // and its scale divided out last.
    const Ogre::Vector3 offset =
        (bone->GetGlobalOrientation().Inverse() * (position - bone->GetGlobalPosition())) / boneScale;
    hangFromBone(bone, [&] { ogreNode->setPosition(offset); });
    followMove(updateBody, updateObstacle, updateCharacter);
    return;
  }
  Ogre::Vector3 parentPosition, parentScale;
  Ogre::Quaternion parentOrientation;
  Ogre::Vector3 local = position;
  if (parentFrame(parentPosition, parentOrientation, parentScale)) {
    // With a zero in the parent's scale no local position can be computed, so the node stays where
    // it is and nothing is marked dirty. Otherwise, under an unturned parent at (10, 0, 0) with
    // scale 2, the wanted (14, 0, 0) becomes the local (2, 0, 0).
    if (hasZero(parentScale)) return;
    local = (parentOrientation.Inverse() * (position - parentPosition)) / parentScale;
  }
  ogreNode->setPosition(local);
  followMove(updateBody, updateObstacle, updateCharacter);
}

// After a global move or turn: the node is dirty, and its body and crowd role follow as asked.
void SNode::followMove(bool updateBody, bool updateObstacle, bool updateCharacter) {
  SetDirty(true);
  if (updateBody) UpdateNodeBody(false);
  UpdateRecastObject(updateObstacle, updateCharacter);
}

Ogre::Quaternion SNode::GetGlobalOrientation() {
  if (!ogreNode) return Ogre::Quaternion::IDENTITY;
  bringUpToDate();
  const Ogre::Quaternion derived = ogreNode->_getDerivedOrientation();
  return isLight() ? derived * LIGHT_TURN : derived;
}

void SNode::SetGlobalOrientation(Ogre::Quaternion orientation, bool updateBody, bool updateObstacle,
                                 bool updateCharacter) {
  if (isSceneRoot() || !ogreNode) return;
  Ogre::Vector3 parentPosition, parentScale;
  Ogre::Quaternion parentOrientation;
  Ogre::Quaternion local = orientation;
  SBone* bone = parentBone();
  if (bone) {
    if (!movableObject) return;
    local = bone->GetGlobalOrientation().Inverse() * orientation;
  } else if (parentFrame(parentPosition, parentOrientation, parentScale)) {
    // The parent's orientation is the raw OGRE one, so if the parent is a light its half turn is
    // included and cancels out.
    local = parentOrientation.Inverse() * orientation;
  }
  // The light's turn comes last and on the right, after the parent's part is gone, to match
  // GetGlobalOrientation, which multiplies it on the right of the derived orientation.
  const Ogre::Quaternion own = isLight() ? local * LIGHT_TURN : local;
  if (bone) {
    hangFromBone(bone, [&] { ogreNode->setOrientation(own); });
  } else {
    ogreNode->setOrientation(own);
  }
  followMove(updateBody, updateObstacle, updateCharacter);
}

Ogre::Vector3 SNode::GetGlobalScale() {
  if (!ogreNode) return Ogre::Vector3::UNIT_SCALE;
  bringUpToDate();
  return ogreNode->_getDerivedScale();
}

void SNode::SetGlobalScale(Ogre::Vector3 scale, bool updateBody) {
  if (isSceneRoot() || !ogreNode) return;
  Ogre::Vector3 parentPosition, parentScale;
  Ogre::Quaternion parentOrientation;
  // The clamp applies to the wanted global scale, before the division: a global 4 under a parent
  // of 2 gives a local 2, while an x of 0 under a parent of 10 gives 1e-6 / 10 = 1e-7.
  Ogre::Vector3 local = clampScale(scale);
  if (parentFrame(parentPosition, parentOrientation, parentScale)) {
    if (hasZero(parentScale)) return;
    local = local / parentScale;
  }
  ogreNode->setScale(local);
  SetDirty(true);
  if (updateBody) UpdateNodeBody(true);
  UpdateRecastObject(true, true);
}

void SNode::StoreInitialPRS() {
  if (!ogreNode) return;
  // The values are OGRE's raw ones, so a light's half turn is stored and later put back as it is.
  // ResetToInitialPRS reads these fields; the GetInitial getters read the initial state kept by
  // the OGRE node.
  initialPosition = ogreNode->getPosition();
  initialOrientation = ogreNode->getOrientation();
  initialScale = ogreNode->getScale();
}

void SNode::ResetToInitialPRS() {
  if (!ogreNode) return;
  ogreNode->setPosition(initialPosition);
  ogreNode->setOrientation(initialOrientation);
  ogreNode->setScale(initialScale);
  UpdateNodeBody(true);
  UpdateRecastObject(true, true);
}

void SNode::ResetToInitialOrientation() {
  if (!ogreNode) return;
  // This sets the identity on the OGRE node; the orientation kept by StoreInitialPRS plays no
  // part.
  ogreNode->resetOrientation();
  SetDirty(true);
}

void SNode::ResetOrientation() { ResetToInitialOrientation(); }

Ogre::Vector3 SNode::GetInitialPosition() { return ogreNode ? ogreNode->getInitialPosition() : Ogre::Vector3::ZERO; }
Ogre::Quaternion SNode::GetInitialOrientation() {
  return ogreNode ? ogreNode->getInitialOrientation() : Ogre::Quaternion::IDENTITY;
}
Ogre::Vector3 SNode::GetInitialScale() { return ogreNode ? ogreNode->getInitialScale() : Ogre::Vector3::UNIT_SCALE; }

void SNode::ResetToInitialPosition() {
  OGRE_EXCEPT(Ogre::Exception::ERR_NOT_IMPLEMENTED, "Not implemented in Ogre 1.6!", "SNode::ResetToInitialPosition");
}

void SNode::ResetToInitialScale() {
  OGRE_EXCEPT(Ogre::Exception::ERR_NOT_IMPLEMENTED, "Not implemented in Ogre 1.6!", "SNode::ResetToInitialScale");
}

// The moves below touch the scene root too: they are relative, so the root may be moved as a whole.
#define KQ7_NODE_MOVE(call)    \
  if (!ogreNode) return;       \
  ogreNode->call;              \
  SetDirty(true);              \
  UpdateNodeBody(false)

// The macro contains a return and several statements, so it fits only as the body of a void
// method. The space is cast straight to OGRE's enum, so the values of NodeTransformSpace must stay
// equal to OGRE's.
void SNode::Pitch(float radians, NodeTransformSpace space) {
  KQ7_NODE_MOVE(pitch(Ogre::Radian(radians), static_cast<Ogre::Node::TransformSpace>(space)));
}
void SNode::Yaw(float radians, NodeTransformSpace space) {
  KQ7_NODE_MOVE(yaw(Ogre::Radian(radians), static_cast<Ogre::Node::TransformSpace>(space)));
}
void SNode::Roll(float radians, NodeTransformSpace space) {
  KQ7_NODE_MOVE(roll(Ogre::Radian(radians), static_cast<Ogre::Node::TransformSpace>(space)));
}
void SNode::Rotate(Ogre::Vector3 axis, float radians, NodeTransformSpace space) {
  KQ7_NODE_MOVE(rotate(axis, Ogre::Radian(radians), static_cast<Ogre::Node::TransformSpace>(space)));
}
// A ready quaternion is applied in the node's local axes; this overload offers no choice of space.
void SNode::Rotate(Ogre::Quaternion rotation) { KQ7_NODE_MOVE(rotate(rotation, Ogre::Node::TS_LOCAL)); }
void SNode::Translate(Ogre::Vector3 offset, NodeTransformSpace space) {
  KQ7_NODE_MOVE(translate(offset, static_cast<Ogre::Node::TransformSpace>(space)));
}
void SNode::SetDirection(Ogre::Vector3 direction, NodeTransformSpace space, Ogre::Vector3 localDirection) {
  KQ7_NODE_MOVE(setDirection(direction, static_cast<Ogre::Node::TransformSpace>(space), localDirection));
}
void SNode::LookAt(Ogre::Vector3 target, NodeTransformSpace space, Ogre::Vector3 localDirection) {
  KQ7_NODE_MOVE(lookAt(target, static_cast<Ogre::Node::TransformSpace>(space), localDirection));
}
#undef KQ7_NODE_MOVE

void SNode::SetInheritOrientation(bool inherit) {
  if (ogreNode) ogreNode->setInheritOrientation(inherit);
}

bool SNode::GetInheritOrientation() { return ogreNode ? ogreNode->getInheritOrientation() : true; }

void SNode::SetShowBoundingBox(bool show) {
  if (ogreNode) ogreNode->showBoundingBox(show);
}

bool SNode::GetShowBoundingBox() const { return ogreNode && ogreNode->getShowBoundingBox(); }

void SNode::SetDirty(bool value) {
  dirty = value;
  if (!value) return;
  // A child's world transform depends on all its ancestors, so setting the flag marks the whole
  // subtree. Clearing it concerns this node alone: its children may still be out of date.
  for (const auto& entry : children) entry.second->SetDirty(true);
}

void SNode::SetVisible(bool value, bool cascade) {
  visible = value;
  Ogre::StaticGeometry* geometry = nullptr;
  // The nearest static geometry, on this node or an ancestor, wins. It is switched as a whole, so
  // everything built into it appears or disappears together, and the OGRE node is then left alone.
  for (SNode* node = this; node && !geometry; node = node->parentNode) geometry = node->staticGeometry;
  staticVisibility = value;
  if (geometry) {
    geometry->setVisible(value);
  } else if (ogreNode) {
    // OGRE's own cascade is off because the loop below does that work, and so each child also gets
    // its `visible` flag, its static geometry and its light handled.
    ogreNode->setVisible(value, false);
  }
  if (isLight()) static_cast<SLight*>(this)->SetVisible(value);
  if (!cascade) return;
  for (const auto& entry : children) entry.second->SetVisible(value, cascade);
}

// Target and tracker know each other through `trackers`, which lets the destructor of either undo
// the link. The old target is released first, so switching targets leaves no stale entry. The two
// vectors are ignored: the node turns its negative Z axis to the target's origin.
void SNode::SetAutoTracking(bool enable, SNode* target, Ogre::Vector3, Ogre::Vector3) {
  if (autoTrackingTarget) autoTrackingTarget->trackers.erase(this);
  autoTrackingTarget = target;
  if (target) target->trackers.insert(this);
  if (!ogreNode) return;
  ogreNode->setAutoTracking(enable, target ? target->ogreNode : nullptr, Ogre::Vector3::NEGATIVE_UNIT_Z,
                            Ogre::Vector3::ZERO);
  SetDirty(true);
}

void SNode::ForgetAutoTrackingTarget() {
  if (autoTrackingTarget) autoTrackingTarget->trackers.erase(this);
  autoTrackingTarget = nullptr;
  if (ogreNode) ogreNode->setAutoTracking(false, nullptr, Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::ZERO);
}

Ogre::Vector3 SNode::GetDirection(bool derived, Ogre::Vector3 direction) {
  if (!ogreNode) return direction;
  return (derived ? ogreNode->_getDerivedOrientation() : ogreNode->getOrientation()) * direction;
}

Ogre::Vector3 SNode::GetPositionFromNode(SNode* other) {
  if (dirty && ogreNode) {
    // The OGRE children are refreshed as well, but their own dirty flags stay set; they merely
    // recompute at their next query.
    ogreNode->_update(true, true);
    dirty = false;
  }
  const Ogre::Matrix4 t = GetTransformationMatrix();
  const Ogre::Matrix4 m = other->GetTransformationMatrix().inverse();
  // The fourth column of the transform is the node's world position, which the inverse of the
  // other node's transform takes into that node's space. Seen from an unturned node at (2, 0, 0)
  // with scale 2, a node at (5, 0, 0) is at (1.5, 0, 0).
  const Ogre::Vector4 column(t[0][3], t[1][3], t[2][3], t[3][3]);
  const Ogre::Vector4 r = m * column;
  return Ogre::Vector3(r.x, r.y, r.z);
}

Ogre::Quaternion SNode::GetOrientationFromNode(SNode* other) {
  if (dirty && ogreNode) {
    ogreNode->_update(true, true);
    dirty = false;
  }
  const Ogre::Matrix4 relative = other->GetTransformationMatrix().inverse() * GetTransformationMatrix();
  Ogre::Matrix3 upper;
  // The 3x3 part leaves the translation out: two nodes of unit scale with the same orientation
  // give the identity wherever they stand.
  relative.extract3x3Matrix(upper);
  return Ogre::Quaternion(upper);
}

Ogre::Vector3 SNode::GetScaleFromNode(SNode* other) {
  const Ogre::Vector3 otherScale = other->GetGlobalScale();
  // A zero would be a divisor below, so the answer is then unit scale; otherwise a global 6
  // against a global 2 gives 3.
  if (hasZero(otherScale)) return Ogre::Vector3::UNIT_SCALE;
  return GetGlobalScale() / otherScale;
}

Ogre::Vector3 SNode::GetSonsBoundingBox() {
  Ogre::Vector3 size = Ogre::Vector3::ZERO;
  try {
    // The argument must be false: with true, GetBoundingBoxSize would call this method again
    // without end.
    const Ogre::Vector3 own = GetBoundingBoxSize(false);
    size = own;
  } catch (const std::exception&) {
  }
  // makeCeil keeps the larger value on each axis, so (2, 1, 0) and (1, 3, 1) give (2, 3, 1). This
  // is not the box around all the children: where they stand does not count.
  for (const auto& entry : children) size.makeCeil(entry.second->GetSonsBoundingBox());
  return size;
}

Ogre::Vector3 SNode::GetSonsWorldBoundingBox() {
  Ogre::Vector3 size = Ogre::Vector3::ZERO;
  try {
    // As in GetSonsBoundingBox, a node that throws for its own size counts as zero, and its
    // children still count.
    const Ogre::Vector3 own = GetWorldBoundingBoxSize(false);
    size = own;
  } catch (const std::exception&) {
  }
  for (const auto& entry : children) size.makeCeil(entry.second->GetSonsWorldBoundingBox());
  return size;
}

}  // namespace KQ7
