// The line-entity node (KQ7::SLineEntity, node type 10): one line renderable on the node's OGRE
// scene node. The scene's CreateLineEntity makes it; the line natives edit and draw its points.
#pragma once

#include "KQ7Lines.h"
#include "KQ7Node.h"

namespace KQ7 {

class SLineEntity : public SNode {
 public:
  // White lines, dashed or not, drawn over everything when `noDepth`.
  SLineEntity(SScene* scene, const std::string& name, const bool& dashed, const bool& noDepth);
  ~SLineEntity() override;

  SLines* GetSLines() const { return lines; }
  // Lines cast no shadow.
  void SetCastShadows(bool) override {}
  bool GetCastShadows() override { return false; }
  void SetRenderingDistance(float distance) override { lines->setRenderingDistance(distance); }
  float GetRenderingDistance() override { return lines->getRenderingDistance(); }
  // The lines have no extent of their own: only the children's box counts.
  Ogre::Vector3 GetBoundingBoxSize(bool children) override;
  Ogre::Vector3 GetBoundingBoxCenter(bool) override { return Ogre::Vector3::ZERO; }
  Ogre::Vector3 GetWorldBoundingBoxSize(bool children) override;
  Ogre::Vector3 GetWorldBoundingBoxCenter(bool) override { return Ogre::Vector3::ZERO; }

 private:
  SLines* lines;
};

}  // namespace KQ7
