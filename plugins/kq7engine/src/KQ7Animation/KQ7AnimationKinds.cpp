// Where each animation kind finds its OGRE animation and state, the tracks it makes, the node
// tracks' key editing and the pose weights (see KQ7AnimationKinds.h).
#include "KQ7AnimationKinds.h"

#include <map>

#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"

namespace KQ7 {

namespace {

// Binds each animation kind to OGRE objects. A node animation creates its animation, state and
// tracks in the scene manager and takes them down again, tracks first, then state, then animation.
// The model kinds create nothing in OGRE: they look up an animation by index in the skeleton
// instance or mesh, wrap the tracks found there and fetch the entity's state by name when asked. A
// missing entity, skeleton or index shows up as a null OGRE animation, which constructors must
// test before making tracks, since the track constructors dereference it.
Ogre::Entity* ogreEntityOf(SNode* entity) {
  return entity ? static_cast<SEntity*>(entity)->getOgreEntityPointer() : nullptr;
}

// Overload resolution picks this one for a skeleton although it is a node too; the SNode version
// would cast it to an entity. Null when the skeleton has no parent entity.
Ogre::Entity* ogreEntityOf(SSkeleton* skeleton) {
  return skeleton && skeleton->GetParentEntity() ? skeleton->GetParentEntity()->getOgreEntityPointer() : nullptr;
}

Ogre::Animation* meshAnimation(SNode* entity, unsigned short index) {
  Ogre::Entity* ogre = ogreEntityOf(entity);
  // OGRE expects an index below the count: with two animations, index 2 gives null here and does
  // not reach getAnimation.
  if (!ogre || index >= ogre->getMesh()->getNumAnimations()) return nullptr;
  return ogre->getMesh()->getAnimation(index);
}

Ogre::Animation* skeletonAnimation(SSkeleton* skeleton, unsigned short index) {
  Ogre::SkeletonInstance* instance = skeleton ? skeleton->GetOgreSkeletonPointer() : nullptr;
  return instance && index < instance->getNumAnimations() ? instance->getAnimation(index) : nullptr;
}

// The OGRE animation of the track's parent while the scene manager still holds it.
Ogre::Animation* liveNodeAnimation(SAnim* parent) {
  if (!parent || !parent->GetParentScene() || !parent->GetOgreAnimationPointer()) return nullptr;
  Ogre::SceneManager* manager = parent->GetParentScene()->GetOgreScenePointer();
  // Asked first because getAnimation throws for an unknown name.
  if (!manager->hasAnimation(parent->GetName())) return nullptr;
  Ogre::Animation* animation = manager->getAnimation(parent->GetName());
  // The name alone is not enough: another animation may have been created under it after the
  // track's own was destroyed, and its tracks must be left alone.
  return animation == parent->GetOgreAnimationPointer() ? animation : nullptr;
}

}  // namespace

SNodeAnimation::SNodeAnimation(SScene* scene, const std::string& name, SNode* node, const unsigned short& index,
                               const float& length)
    : SAnim(scene, name, node, index, ANIM_NODE) {
  Ogre::SceneManager* manager = scene->GetOgreScenePointer();
  // The animation has to come before the state, because OGRE looks up the animation by name when
  // it creates the state.
  SetOgreAnimation(manager->createAnimation(name, length));
  state = manager->createAnimationState(name);
}

SNodeAnimation::~SNodeAnimation() {
  // The tracks take their OGRE tracks out of the OGRE animation while it exists.
  for (SAnimTrack* track : GetAnimationsTracks()) DeleteAnimationTrack(track);
  Ogre::SceneManager* manager = GetParentScene()->GetOgreScenePointer();
  // The scene manager may have dropped its states and animations already, so both are asked for by
  // name before they are destroyed; OGRE throws when told to destroy an animation it does not
  // hold.
  if (state && manager->hasAnimationState(GetName())) manager->destroyAnimationState(GetName());
  state = nullptr;
  if (GetOgreAnimationPointer() && manager->hasAnimation(GetName())) manager->destroyAnimation(GetName());
}

SAnimTrack* SNodeAnimation::CreateAnimationTrackImpl(const std::string& name) {
  Ogre::Animation* animation = GetOgreAnimationPointer();
  // With handles 0, 1 and 3 taken, the search stops at 2.
  unsigned short handle = 0;
  while (animation->hasNodeTrack(handle)) handle++;
  return new SNodeAnimationTrack(name, this, handle);
}

SModelAnimation::SModelAnimation(SScene* scene, const std::string& name, SNode* owner, unsigned short index,
                                 AnimType type, Ogre::Entity* entity)
    : SAnim(scene, name, owner, index, type), ogreEntity(entity) {}

// Looked up once per call in the entity's own map: the frame step asks for it several times per
// animation and frame.
Ogre::AnimationState* SModelAnimation::_GetOgreAnimationState() {
  const Ogre::AnimationStateSet* states = ogreEntity ? ogreEntity->getAllAnimationStates() : nullptr;
  if (!states) return nullptr;
  const Ogre::AnimationStateMap& map = states->getAnimationStates();
  // Searching the map gives null for a missing name, where OGRE's own lookup by name would throw.
  auto it = map.find(GetName());
  return it == map.end() ? nullptr : it->second;
}

template <typename Track>
void SModelAnimation::addVertexTracks(const char* suffix) {
  Ogre::Animation* animation = GetOgreAnimationPointer();
  if (!animation) return;
  const std::map<unsigned short, Ogre::VertexAnimationTrack*> tracks = animation->_getVertexTrackList();
  for (const auto& entry : tracks) {
    // For an animation named walk, the suffix .vertexTrack_ and handle 2, the track is named
    // walk.vertexTrack_2.
    AddAnimationTrack(new Track(GetName() + suffix + std::to_string(entry.first), this, entry.first));
  }
}

SSkeletonAnimation::SSkeletonAnimation(SScene* scene, const std::string& name, SSkeleton* skeleton,
                                       const unsigned short& index)
    : SModelAnimation(scene, name, skeleton, index, ANIM_SKELETON, ogreEntityOf(skeleton)) {
  Ogre::Animation* animation = skeletonAnimation(skeleton, index);
  SetOgreAnimation(animation);
  if (!animation) return;
  const std::map<unsigned short, Ogre::NodeAnimationTrack*> tracks = animation->_getNodeTrackList();
  for (const auto& entry : tracks) {
    AddAnimationTrack(
        new SSkeletonAnimationTrack(name + ".skeletonTrack_" + std::to_string(entry.first), this, entry.first));
  }
}

SVertexAnimation::SVertexAnimation(SScene* scene, const std::string& name, SNode* entity, const unsigned short& index)
    : SModelAnimation(scene, name, entity, index, ANIM_VERTEX, ogreEntityOf(entity)) {
  SetOgreAnimation(meshAnimation(entity, index));
  // Must follow SetOgreAnimation, from whose pointer the track list is read.
  addVertexTracks<SVertexAnimationTrack>(".vertexTrack_");
}

SPoseAnimation::SPoseAnimation(SScene* scene, const std::string& name, SNode* entity, const unsigned short& index,
                               const unsigned short& poseIndex)
    : SModelAnimation(scene, name, entity, index, ANIM_POSE, ogreEntityOf(entity)), poseIndex(poseIndex) {
  SetOgreAnimation(meshAnimation(entity, index));
  addVertexTracks<SPoseAnimationTrack>(".poseTrack_");
}

// Writes the weight into the pose references of the mesh's key frames and not into the animation
// state, so it reaches whatever else plays the same mesh animation.
void SPoseAnimation::SetWeight(float weight) {
  if (Ogre::Animation* animation = GetOgreAnimationPointer()) {
    const std::map<unsigned short, Ogre::VertexAnimationTrack*> tracks = animation->_getVertexTrackList();
    unsigned short counted = 0;
    for (const auto& entry : tracks) {
      Ogre::VertexAnimationTrack* track = entry.second;
      // Only a pose track's key frames hold pose references; a track without any has nothing to weigh.
      if (track->getAnimationType() == Ogre::VAT_POSE && track->getNumKeyFrames() > 0) {
        // Tracks are matched to poses by their place in the list, not by handle: with poseIndex 4
        // and handles 0, 1 and 3, the poses written are 4, 5 and 6.
        track->getVertexPoseKeyFrame(0)->updatePoseReference(static_cast<unsigned short>(poseIndex + counted), weight);
      }
      // Skipped tracks count too; otherwise the tracks after them would be given the wrong pose.
      counted++;
    }
  }
  // Kept even when there is no OGRE animation, so GetWeight returns the last value set.
  poseWeight = weight;
  // The state's own time and weight have not changed, so OGRE would not see a reason to work out
  // the vertices again; marking the set dirty makes it do so.
  if (Ogre::AnimationState* state = _GetOgreAnimationState()) state->getParent()->_notifyDirty();
}

SNodeAnimationTrack::SNodeAnimationTrack(const std::string& name, SNodeAnimation* animation, unsigned short handle)
    : SAnimTrack(name, animation, TRACK_NODE), handle(handle) {
  // Without a parent node the OGRE track is created with no target node.
  SNode* node = animation->GetParentNode();
  SetOgreAnimationTrack(animation->GetOgreAnimationPointer()->createNodeTrack(
      handle, node ? node->GetOgreSceneNodePointer() : nullptr));
}

SNodeAnimationTrack::~SNodeAnimationTrack() {
  // Reaches OGRE through the parent animation, so the parent must delete its tracks before it goes
  // away itself. If the OGRE animation is gone, its tracks went with it and nothing is left to do.
  if (Ogre::Animation* animation = liveNodeAnimation(GetParentAnimation())) {
    if (animation->hasNodeTrack(handle)) animation->destroyNodeTrack(handle);
  }
}

void SNodeAnimationTrack::CreateKey(float time, Ogre::Vector3 position, Ogre::Quaternion orientation,
                                    Ogre::Vector3 scale) {
  if (Ogre::TransformKeyFrame* key = nodeTrack()->createNodeKeyFrame(time)) {
    key->setTranslate(position);
    key->setRotation(orientation);
    key->setScale(scale);
  }
}

void SNodeAnimationTrack::SetKeyTransform(unsigned int index, Ogre::Vector3 position, Ogre::Quaternion orientation,
                                          Ogre::Vector3 scale) {
  // An index past the last key is ignored.
  if (index >= GetNumKeyFrames()) return;
  if (Ogre::TransformKeyFrame* key = nodeTrack()->getNodeKeyFrame(static_cast<unsigned short>(index))) {
    key->setTranslate(position);
    key->setScale(scale);
    key->setRotation(orientation);
  }
}

void SNodeAnimationTrack::GetKeyTransform(unsigned int index, Ogre::Vector3& position, Ogre::Quaternion& orientation,
                                          Ogre::Vector3& scale) {
  // Runs first so that an index past the last key returns with whatever the base leaves in the
  // references.
  SAnimTrack::GetKeyTransform(index, position, orientation, scale);
  if (index >= GetNumKeyFrames()) return;
  if (Ogre::TransformKeyFrame* key = nodeTrack()->getNodeKeyFrame(static_cast<unsigned short>(index))) {
    position = key->getTranslate();
    orientation = key->getRotation();
    scale = key->getScale();
  }
}

void SNodeAnimationTrack::RemoveAllKeyFrames() { nodeTrack()->removeAllKeyFrames(); }

SSkeletonAnimationTrack::SSkeletonAnimationTrack(const std::string& name, SAnim* animation, unsigned short handle)
    : SAnimTrack(name, animation, TRACK_NODE) {
  // OGRE throws for a handle it does not know; the skeleton animation takes its handles from this
  // same animation's track list.
  SetOgreAnimationTrack(animation->GetOgreAnimationPointer()->getNodeTrack(handle));
}

SVertexAnimationTrack::SVertexAnimationTrack(const std::string& name, SAnim* animation, unsigned short handle)
    : SAnimTrack(name, animation, TRACK_VERTEX) {
  SetOgreAnimationTrack(animation->GetOgreAnimationPointer()->getVertexTrack(handle));
}

SPoseAnimationTrack::SPoseAnimationTrack(const std::string& name, SAnim* animation, unsigned short handle)
    : SAnimTrack(name, animation, TRACK_POSE) {
  // OGRE keeps pose tracks among the vertex tracks, so the lookup is the same as for morphs and
  // TRACK_POSE is what tells them apart.
  SetOgreAnimationTrack(animation->GetOgreAnimationPointer()->getVertexTrack(handle));
}

}  // namespace KQ7
