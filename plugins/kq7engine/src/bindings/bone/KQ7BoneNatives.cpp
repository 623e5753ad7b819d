// The bone package "KQ7Bone.pkg": the bones of an entity's skeleton and a bone's local
// orientation, its table and its loader, called once by the plugin entry among the binding
// loaders (see KQ7BoneNatives.h).
#include <cmath>
#include <vector>

#include "KQ7AnimNatives.h"
#include "KQ7BoneNatives.h"
#include "KQ7Entity.h"
#include "KQ7NodeCall.h"
#include "KQ7Skeleton.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Null covers both a value that is no entity and an entity without a skeleton, so the natives
// answer NIL alike for the two.
SSkeleton* skeletonArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  SEntity* entity = nodeOfType<SEntity>(m, value, SNode::TYPE_ENTITY, native);
  return entity ? entity->GetSkeleton() : nullptr;
}

// The names that key the map are dropped; the list follows the map's iteration order.
int leaveBones(Mmachine* m, const SSkeleton::BoneMap& bones) {
  std::vector<SBone*> listed;
  for (const auto& entry : bones) listed.push_back(entry.second);
  return leaveObjectList(m, 1, KQ7OBJTYPE, listed);
}

int KQ7BoneListFromMesh(Mmachine* m) {
  SSkeleton* skeleton = skeletonArg(m, ww->MMget(m, 0));
  return skeleton ? leaveBones(m, skeleton->GetBones()) : leaveResult(m, 1, NIL);
}

int KQ7GetRootBonesFromMesh(Mmachine* m) {
  SSkeleton* skeleton = skeletonArg(m, ww->MMget(m, 0));
  return skeleton ? leaveBones(m, skeleton->GetRootBones()) : leaveResult(m, 1, NIL);
}

int KQ7GetRootBoneFromMesh(Mmachine* m) {
  SSkeleton* skeleton = skeletonArg(m, ww->MMget(m, 0));
  if (!skeleton) return leaveResult(m, 1, NIL);
  // Kept in a local so that empty() and begin() look at the same map. With several roots, the
  // first in iteration order is answered.
  const SSkeleton::BoneMap roots = skeleton->GetRootBones();
  return leaveResult(m, 1, roots.empty() ? NIL : objectValueOf(m, KQ7OBJTYPE, roots.begin()->second));
}

// A world orientation of four zeros has no direction: it converts the identity.
int KQ7GetBoneLocalOrientation(Mmachine* m) {
  Ogre::Quaternion world;
  const bool given = readQuaternion(m, ww->MMget(m, 0), world);
  SBone* bone = nodeOfType<SBone>(m, ww->MMget(m, 1), SNode::TYPE_BONE);
  if (!given || !bone) return leaveResult(m, 2, NIL);
  // Dividing by the length makes a unit rotation: (0, 0, 0, 2) has length 2 and becomes (0, 0, 0,
  // 1). A NaN length also fails the test below and takes the identity.
  const float norm = std::sqrt(world.w * world.w + world.x * world.x + world.y * world.y + world.z * world.z);
  world = norm > 0 ? Ogre::Quaternion(world.w / norm, world.x / norm, world.y / norm, world.z / norm)
                   : Ogre::Quaternion::IDENTITY;
  Ogre::Quaternion local;
  // `local` is handed to the script only if the conversion went through; an exception answers NIL.
  if (!engineCall(16, EXCEPTION_LINE, [&] { local = bone->ConvertWorldToLocalOrientation(world); })) {
    return leaveResult(m, 2, NIL);
  }
  return leaveQuaternion(m, 2, local);
}

}  // namespace

// Each row's count must equal the number its native passes to the leave functions. The three
// listing natives take the entity, the last one a bone and its rotation.
const NativeDefinition natKQ7Bone[] = {
    {"KQ7BoneListFromMesh", 1, "fun [KQ7_OBJECT] [KQ7_OBJECT r1]", NATIVE_FUNCTION(KQ7BoneListFromMesh)},
    {"KQ7GetRootBoneFromMesh", 1, "fun [KQ7_OBJECT] KQ7_OBJECT", NATIVE_FUNCTION(KQ7GetRootBoneFromMesh)},
    {"KQ7GetRootBonesFromMesh", 1, "fun [KQ7_OBJECT] [KQ7_OBJECT r1]", NATIVE_FUNCTION(KQ7GetRootBonesFromMesh)},
    {"KQ7GetBoneLocalOrientation", 2, "fun [KQ7_OBJECT [F F F F]] [F F F F]",
     NATIVE_FUNCTION(KQ7GetBoneLocalOrientation)},
};
// Taken here, where the array's size is known.
const size_t natKQ7BoneCount = sizeof(natKQ7Bone) / sizeof(natKQ7Bone[0]);

int ZELMloadBone(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Bone.pkg", static_cast<int32_t>(natKQ7BoneCount), natKQ7Bone);
}

// Nothing is held between load and free.
int ZELMfreeBone() { return 0; }

}  // namespace KQ7
