// The scene node's place in the graph (attach, detach, children), its animations and its body
// follow-up (see KQ7Node.h).
#include "KQ7Anim.h"
#include "KQ7AnimationKinds.h"
#include "KQ7Node.h"
#include "KQ7Physics.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"

namespace KQ7 {

void SNode::detachFromParentNode() {
  if (!parentNode) return;
  if (parentNode->nodeType == TYPE_BONE) static_cast<SBone*>(parentNode)->DetachFromBone(this);
  parentNode->RemoveChildNode(this);
  parentNode = nullptr;
}

void SNode::AttachToParent(SNode* parent) {
  if (parent == this || !parent) return;
  auto direct = children.find(parent->GetName());
  if (direct != children.end()) {
    direct->second->detachFromParentNode();
  } else {
    for (SNode* above = parent->parentNode; above; above = above->parentNode) {
      if (above == this) {
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    "Can not attach node named \"" + GetName() + "\" below one of its descendants",
                    "SNode::AttachToParent");
      }
    }
  }
  detachFromParentNode();
  parent->AddChildNode(this);
  parentNode = parent;
  // A node hung from a bone carries its object on the bone, at its scene node's local pose.
  if (parent->nodeType == TYPE_BONE) static_cast<SBone*>(parent)->AttachToBone(this);
  SetDirty(true);
  UpdateNodeBody(true);
}

void SNode::DetachFromParent() { detachFromParentNode(); }

void SNode::DetachAllChildren() {
  if (children.empty()) return;
  const NodeMap copy = children;
  for (const auto& entry : copy) entry.second->detachFromParentNode();
}

void SNode::AddChildNode(SNode* child) {
  if (!children.emplace(child->GetName(), child).second) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Can not add node named \"" + child->GetName() + "\", an element with the same name already exist!",
                "SNode::AddChildNode");
  }
  if (ogreNode && child->ogreNode && child->ogreNode->getParent() != ogreNode) ogreNode->addChild(child->ogreNode);
}

void SNode::RemoveChildNode(SNode* child) {
  auto it = children.find(child->GetName());
  if (it == children.end()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
                "Can not remove Node named \"" + child->GetName() + "\", element not found!", "SNode::RemoveChildNode");
  }
  if (ogreNode && child->ogreNode && child->ogreNode->getParent() == ogreNode) ogreNode->removeChild(child->ogreNode);
  children.erase(it);
}

void SNode::AddAnimation(SAnim* animation) {
  const std::string name = animation->GetName();
  if (animationsByName.count(name)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Can not add animation named \"" + name + "\", an element with the same name already exist!",
                "SNode::AddAnimation");
  }
  animationsByName[name] = animation;
  animationsByIndex.emplace(animation->GetIndex(), animation);
  scene->AddAnimation(animation);
}

SNodeAnimation* SNode::CreateNodeAnimation(const std::string& name, const float& length) {
  const unsigned short index = nextAnimationIndex++;
  auto* animation = new SNodeAnimation(scene, name, this, index, length);
  try {
    AddAnimation(animation);
  } catch (...) {
    // Refused by the node: it was never registered anywhere. Refused by the scene: the node holds
    // it and lets it go before it is deleted.
    if (GetAnimation(name) == animation) RemoveAnimation(name);
    delete animation;
    throw;
  }
  return animation;
}

SAnim* SNode::GetAnimation(const std::string& name) const {
  auto it = animationsByName.find(name);
  return it == animationsByName.end() ? nullptr : it->second;
}

SAnim* SNode::GetAnimation(unsigned short index) const {
  auto it = animationsByIndex.find(index);
  return it == animationsByIndex.end() ? nullptr : it->second;
}

void SNode::RemoveAnimation(const std::string& name) {
  auto it = animationsByName.find(name);
  if (it == animationsByName.end()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "Can not remove Animation named \"" + name + "\", element not found!",
                "SNode::RemoveAnimation");
  }
  const unsigned short index = it->second->GetIndex();
  animationsByName.erase(it);
  animationsByIndex.erase(index);
}

void SNode::RemoveAnimation(SAnim* animation) { RemoveAnimation(animation->GetName()); }

void SNode::DeleteAnimation(SAnim* animation) {
  auto it = animationsByName.find(animation->GetName());
  if (it == animationsByName.end() || it->second != animation) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Cannot destroy an animation that is not handled by this node",
                "SNode::DeleteAnimation");
  }
  // An animation the scene refused to register is the node's alone.
  if (scene->GetAnimationKeyed(animation) == animation) scene->RemoveAnimation(animation);
  RemoveAnimation(animation->GetName());
  delete animation;
}

bool SNode::IsAnimated() const {
  // A bone moves with its skeleton's animations.
  const SNode* owner = this;
  if (nodeType == TYPE_BONE) owner = static_cast<const SBone*>(this)->GetSkeleton();
  if (!owner) return false;
  const AnimationMap animations = owner->animationsByName;
  for (const auto& entry : animations) {
    if (entry.second->GetEnable()) return true;
  }
  return false;
}

void SNode::DeleteBody() {
  delete body;
  body = nullptr;
}

// Only a body reads the moved node at once (through its global transform, which brings the node up
// to date); a node without body is left dirty for the frame or the first query to update, so that a
// move costs no OGRE update of the node and its subtree on top of the frame's own.
void SNode::UpdateNodeBody(bool rescale) {
  if (body) followWithBody(rescale);
  for (const auto& entry : children) entry.second->UpdateNodeBody(rescale);
}

}  // namespace KQ7
