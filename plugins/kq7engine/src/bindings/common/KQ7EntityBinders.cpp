// The entity's animation and skeleton binders (see KQ7EntityBinders.h).
#include "KQ7EntityBinders.h"

#include <OgreEntity.h>
#include <OgreSkeletonInstance.h>

#include <string>
#include <vector>

#include "KQ7Anim.h"
#include "KQ7Binders.h"
#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"

namespace KQ7 {

namespace {

// An object for the animation under the owner's object, then for each of its tracks that has none.
// The binding marks keep an animation or track from getting a second object.
int bindAnimation(Mmachine* m, int32_t channel, SAnim* animation, SNode* owner) {
  const int k = createAnim(m, channel, animation, owner);
  ww->MMpull(m);
  if (k == -1) return -1;
  const std::vector<SAnimTrack*> tracks = animation->GetAnimationsTracks();
  for (SAnimTrack* track : tracks) {
    if (!track || track->GetZelmIndex() != -1) continue;
    const int bound = createAnimTrack(m, channel, track, animation);
    ww->MMpull(m);
    if (bound == -1) return -1;
  }
  return 0;
}

// The file name of the skeleton without folder and extension.
std::string stemOf(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

std::string skeletonNodeName(SEntity* entity, Ogre::SkeletonInstance* skeleton, bool shared) {
  std::string prefix = entity->GetName();
  if (shared) prefix = entity->GetParentSceneNode() ? entity->GetParentSceneNode()->GetName() : "scene";
  return prefix + "." + stemOf(skeleton->getName());
}

}  // namespace

int createEntinyAnimationsZelm(Mmachine* m, int32_t channel, SEntity* entity) {
  if (!entity) return 1;
  const SNode::AnimationMap animations = entity->GetAnimations();
  for (const auto& entry : animations) {
    SAnim* animation = entry.second;
    // Node animations are driven by their node's package, skeletal ones come with the skeleton and
    // sequences belong to the scene.
    if (!animation || animation->GetZelmIndex() != -1) continue;
    const SAnim::AnimType type = animation->GetType();
    if (type == SAnim::ANIM_NODE || type == SAnim::ANIM_SKELETON || type == SAnim::ANIM_SEQUENCE) continue;
    if (bindAnimation(m, channel, animation, entity)) return -1;
  }
  return 0;
}

int createSkeletonAnimations(Mmachine* m, SEntity* entity, bool shared, int32_t channel) {
  if (!entity) return 1;
  Ogre::Entity* ogreEntity = entity->getOgreEntityPointer();
  if (!ogreEntity || !ogreEntity->getSkeleton()) return 0;
  SScene* scene = entity->GetParentScene();
  const std::string name = skeletonNodeName(entity, ogreEntity->getSkeleton(), shared);
  if (shared && scene->NodeExist(name)) {
    scene->CreateSkeleton(name, entity, true)->ShareSkeleton(entity);
    return 0;
  }
  SSkeleton* skeleton = scene->CreateSkeleton(name, entity, shared);
  const SSkeleton::BoneMap bones = skeleton->GetBones();
  for (const auto& entry : bones) {
    const int k = createBone(m, channel, entry.second, scene, entity);
    ww->MMpull(m);
    if (k == -1) return -1;
  }
  // The skeleton's animations play on the entity: their objects hang under the entity's.
  const SNode::AnimationMap animations = skeleton->GetAnimations();
  for (const auto& entry : animations) {
    if (!entry.second || entry.second->GetZelmIndex() != -1) continue;
    if (bindAnimation(m, channel, entry.second, entity)) return -1;
  }
  return 0;
}

}  // namespace KQ7
