// The scene's entity, skeleton and bone factories, cloning, deletion and material re-binding (see
// KQ7Scene.h, KQ7Entity.h and KQ7Skeleton.h).
#include "KQ7Entity.h"
#include "KQ7Exception.h"
#include "KQ7Lookups.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"

namespace KQ7 {

namespace {

// The shape factories ask for their group before anything else.
void requireGroup(const std::string& group, const char* shape, const char* source) {
  // Throws before createNode runs, so with both a missing group and a taken name the caller hears
  // about the group.
  if (checkGroupExists(group)) return;
  throw SExceptionItemIdentity(
      "No ressource group named \"" + group + "\" found, " + std::string(shape) + " creation aborted!", source,
      __FILE__, __LINE__, true);
}

}  // namespace

// The check in createNode comes before the mesh is touched, so a taken name throws without loading
// anything.
SEntity* SScene::CreateEntity(const std::string& group, const std::string& name, const std::string& meshName,
                              const bool& background) {
  return createNode<SEntity>(name, this, group, name, meshName, background);
}

SEntity* SScene::CreateEntity(const std::string& name, const int& prefabType) {
  return createNode<SEntity>(name, this, name, static_cast<SEntity::EntityPrefabType>(prefabType));
}

// The mesh pointer is moved on to the entity; the by-value parameter is empty afterwards.
SEntity* SScene::CreateEntity(const std::string& name, const std::string& group, Ogre::MeshPtr mesh) {
  return createNode<SEntity>(name, this, name, group, std::move(mesh));
}

// Builds a new entity from the source's group and mesh, then copies the settings below one by one.
// Whatever is not in this list is not carried over here, so a new entity property that clones
// should share needs its own line. `source` must not be null, as it is read even before the name
// is checked.
SEntity* SScene::CloneEntity(const std::string& name, SEntity* source) {
  SEntity* clone = createNode<SEntity>(name, this, name, source->GetGroupName(), source->GetMesh());
  // The clone becomes a sibling of the source, under the same parent, and receives the source's
  // own scale, position and orientation after that.
  clone->AttachToParent(source->GetParentSceneNode());
  clone->SetScale(source->GetScale());
  clone->SetPosition(source->GetPosition());
  clone->SetOrientation(source->GetOrientation());
  clone->SetCastShadows(source->GetCastShadows());
  clone->SetFlags(source->GetFlags());
  clone->SetRenderingDistance(source->GetRenderingDistance());
  clone->SetSceneNodeIsMouseClick(source->GetSceneNodeIsMouseClick());
  clone->SetSceneNodeIsMouseForeground(source->GetSceneNodeIsMouseForeground());
  clone->SetSceneNodeMouseFlags(source->GetSceneNodeMouseFlags());
  clone->SetVisibilityFlags(source->GetVisibilityFlags());
  clone->SetVisible(source->GetVisible(), true);
  return clone;
}

SEntity* SScene::CreatePlane(const std::string& group, const std::string& name, const SPoint<float>& size,
                             const SPoint<int>& segments, const SPoint<float>& tiling) {
  requireGroup(group, "plane", "SScene::CreatePlane");
  // The shape is chosen purely by the argument types after group and name: two points of floats
  // around one of ints make a plane, float-int-int a sphere, float-float-int a cone and three
  // floats an octahedron. Changing a parameter's type in one of these factories can silently
  // select another SEntity constructor.
  return createNode<SEntity>(name, this, group, name, size, segments, tiling);
}

SEntity* SScene::CreateSphere(const std::string& group, const std::string& name, const float& radius,
                              const int& rings, const int& segments) {
  requireGroup(group, "sphere", "SScene::CreateSphere");
  return createNode<SEntity>(name, this, group, name, radius, rings, segments);
}

SEntity* SScene::CreateCone(const std::string& group, const std::string& name, const float& radius,
                            const float& height, const int& segments) {
  requireGroup(group, "cone", "SScene::CreateCone");
  return createNode<SEntity>(name, this, group, name, radius, height, segments);
}

// The octahedron reports its missing group with the cone's text, as scripts have always seen it.
SEntity* SScene::CreateOctahedron(const std::string& group, const std::string& name, const float& a,
                                  const float& b, const float& c) {
  requireGroup(group, "cone", "SScene::CreateOctahedron");
  return createNode<SEntity>(name, this, group, name, a, b, c);
}

// These three follow deleteRegistered's rules, so the pointer is dangling once the call returns
// normally, except for the root node.
void SScene::DeleteEntity(SEntity* entity) { deleteRegistered(entity); }
void SScene::DeleteSkeleton(SSkeleton* skeleton) { deleteRegistered(skeleton); }
void SScene::DeleteBone(SBone* bone) { deleteRegistered(bone); }

// With `shared` set, a second call for the same name returns the first skeleton as it is: `entity`
// is ignored and Initialise is not run again. Without it, the second call throws for the taken
// name.
SSkeleton* SScene::CreateSkeleton(const std::string& name, SEntity* entity, const bool& shared) {
  // Entities sharing one skeleton file under one parent find the skeleton node made first; any
  // other node of the name is a taken name.
  if (shared) {
    SNode* existing = GetNode(name);
    // The type test is what makes the static_cast valid; a light or entity of this name falls
    // through to createNode, which throws.
    if (existing && existing->GetNodeType() == SNode::TYPE_SKELETON) return static_cast<SSkeleton*>(existing);
  }
  SSkeleton* skeleton = createNode<SSkeleton>(name, this, name, entity, shared);
  // Runs after createNode has registered the skeleton, so it can already be found by name during
  // initialisation.
  skeleton->Initialise();
  return skeleton;
}

SBone* SScene::CreateBone(const std::string& name, SSkeleton* skeleton, const unsigned short& index) {
  return createNode<SBone>(name, this, name, skeleton, index);
}

// Walks the live registry rather than a copy, so Reload must not add or remove nodes of this
// scene: that could invalidate the loop's iterator.
void SScene::ReloadEntities() {
  for (const auto& entry : nodes) {
    if (entry.second->GetNodeType() == SNode::TYPE_ENTITY) static_cast<SEntity*>(entry.second)->Reload();
  }
}

}  // namespace KQ7
