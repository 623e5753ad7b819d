// The particle-system node (KQ7::SParticleSystem, node type 6) over an OGRE particle system made
// from a named template; the scene's CreateParticleSystem makes it and the particle natives drive
// its speed, emission and pause.
#pragma once

#include "KQ7Node.h"

namespace KQ7 {

class SParticleSystem : public SNode {
 public:
  // OGRE throws for a template it does not know.
  SParticleSystem(SScene* scene, const std::string& name, const std::string& particleTemplate);
  ~SParticleSystem() override;

  Ogre::ParticleSystem* GetOgreParticleSystem() const { return system; }
  std::string GetParticleTemplateName() const { return particleTemplate; }
  // The speed the system runs at while enabled and not paused.
  void SetSpeed(const float& speed);
  float GetSpeed() const { return speed; }
  // Enabling emits again and unpauses; disabling stops emission only, the live particles move on.
  void SetEnable(const bool& enable);
  bool GetEnable() const { return enabled; }
  // Paused, the particles stand still; the speed is kept for the resumption.
  void SetPaused(const bool& pause);
  bool GetPaused() const { return paused; }
  void ClearParticles() { system->clear(); }
  static void ClearParticleTemplates();

  void SetRenderingDistance(float distance) override { system->setRenderingDistance(distance); }
  float GetRenderingDistance() override { return system->getRenderingDistance(); }
  // Particles kept in world space do not scale with the node.
  void SetScale(Ogre::Vector3 scale) override;

 private:
  Ogre::ParticleSystem* system;
  std::string particleTemplate;
  float speed;
  bool enabled = true;
  bool paused = false;
};

}  // namespace KQ7
