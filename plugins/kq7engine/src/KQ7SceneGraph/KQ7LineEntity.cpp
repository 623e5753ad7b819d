// The line-entity node's renderable and boxes (see KQ7LineEntity.h).
#include "KQ7LineEntity.h"

namespace KQ7 {

SLineEntity::SLineEntity(SScene* scene, const std::string& name, const bool& dashed, const bool& noDepth)
    : SNode(scene, name, TYPE_LINE_ENTITY), lines(new SLines(Ogre::ColourValue::White, dashed, noDepth)) {
  SetMovableObject(lines);
  GetOgreSceneNodePointer()->attachObject(lines);
}

SLineEntity::~SLineEntity() {
  DetachFromParent();
  // The renderable leaves the OGRE node before it is deleted, so that node is not left with a
  // pointer to freed memory.
  lines->detachFromParent();
  delete lines;
  SetMovableObject(nullptr);
}

// GetSonsBoundingBox calls this again with false for the node's own share, gets zero and so does
// not recurse.
Ogre::Vector3 SLineEntity::GetBoundingBoxSize(bool children) {
  return children ? GetSonsBoundingBox() : Ogre::Vector3::ZERO;
}

Ogre::Vector3 SLineEntity::GetWorldBoundingBoxSize(bool children) {
  return children ? GetSonsWorldBoundingBox() : Ogre::Vector3::ZERO;
}

}  // namespace KQ7
