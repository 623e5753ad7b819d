// The line-entity node (KQ7::SLineEntity, type 10) and the particle-system node
// (KQ7::SParticleSystem, type 6), made by the scene's factories. Their drawing arrives with the
// engine's line and particle natives: for now they are placed nodes that keep their arguments.
#pragma once

#include "KQ7Node.h"

namespace KQ7 {

class SLineEntity : public SNode {
 public:
  SLineEntity(SScene* scene, const std::string& name, const bool& first, const bool& second)
      : SNode(scene, name, TYPE_LINE_ENTITY), first(first), second(second) {}
  bool GetFirstFlag() const { return first; }
  bool GetSecondFlag() const { return second; }

 private:
  bool first;
  bool second;
};

class SParticleSystem : public SNode {
 public:
  SParticleSystem(SScene* scene, const std::string& name, const std::string& particleTemplate)
      : SNode(scene, name, TYPE_PARTICLE), particleTemplate(particleTemplate) {}
  const std::string& GetTemplateName() const { return particleTemplate; }

 private:
  std::string particleTemplate;
};

}  // namespace KQ7
