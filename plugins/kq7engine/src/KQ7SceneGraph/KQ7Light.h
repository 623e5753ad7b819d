// The light node (KQ7::SLight, node type 3) over its OGRE light; the scene's CreateLight makes it.
// Its colours, ranges and spots arrive with the engine's lighting natives: for now it keeps its
// OGRE light, its visibility and its shadow distances.
#pragma once

#include "KQ7Node.h"

namespace KQ7 {

class SLight : public SNode {
 public:
  SLight(SScene* scene, const std::string& name);
  ~SLight() override;

  Ogre::Light* GetOgreLight() const { return light; }
  // OGRE's light type: 0 point, 1 directional, 2 spot.
  int GetType() const { return static_cast<int>(light->getType()); }
  // Takes the scene's distance only while the light has no shadow far distance of its own.
  void UpdateShadowFarDistance(const float& distance);
  void UpdateShadowFarClipDistance(const float& distance);
  void SetShadowFarDistance(const float& distance);
  float GetShadowFarDistance() const { return ownShadowFarDistance; }
  using SNode::SetVisible;
  // The OGRE light alone; the node's SetVisible calls it.
  void SetVisible(const bool& visible) { light->setVisible(visible); }

 private:
  Ogre::Light* light;
  float ownShadowFarDistance = 0.0f;
};

}  // namespace KQ7
