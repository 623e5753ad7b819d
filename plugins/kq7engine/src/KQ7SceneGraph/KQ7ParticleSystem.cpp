// The particle-system node's speed, emission and pause (see KQ7ParticleSystem.h).
#include "KQ7ParticleSystem.h"

#include "KQ7Scene.h"

namespace KQ7 {

SParticleSystem::SParticleSystem(SScene* scene, const std::string& name, const std::string& particleTemplate)
    : SNode(scene, name, TYPE_PARTICLE),
      system(scene->GetOgreScenePointer()->createParticleSystem(name, particleTemplate)),
      particleTemplate(particleTemplate) {
  GetOgreSceneNodePointer()->attachObject(system);
  if (Ogre::ParticleSystem* source = Ogre::ParticleSystemManager::getSingleton().getTemplate(particleTemplate)) {
    system->setMaterialName(source->getMaterialName(), source->getResourceGroupName());
  }
  SetMovableObject(system);
  speed = system->getSpeedFactor();
}

SParticleSystem::~SParticleSystem() {
  system->detachFromParent();
  GetParentScene()->GetOgreScenePointer()->destroyMovableObject(system);
  SetMovableObject(nullptr);
}

void SParticleSystem::SetSpeed(const float& newSpeed) {
  speed = newSpeed;
  if (enabled && !paused) system->setSpeedFactor(speed);
}

void SParticleSystem::SetEnable(const bool& enable) {
  const unsigned short emitters = system->getNumEmitters();
  if (enable) {
    paused = false;
    system->setSpeedFactor(speed);
    system->setEmitting(true);
    for (unsigned short i = 0; i < emitters; i++) system->getEmitter(i)->setEnabled(true);
  } else {
    system->setEmitting(false);
  }
  enabled = enable;
}

// A second pause keeps the speed of the first: copying the frozen speed would freeze it for good.
void SParticleSystem::SetPaused(const bool& pause) {
  if (pause == paused) return;
  if (pause) {
    speed = system->getSpeedFactor();
    system->setSpeedFactor(0.0f);
  } else if (enabled) {
    system->setSpeedFactor(speed);
  }
  paused = pause;
}

void SParticleSystem::ClearParticleTemplates() { Ogre::ParticleSystemManager::getSingleton().removeAllTemplates(true); }

void SParticleSystem::SetScale(Ogre::Vector3 scale) {
  if (system->getKeepParticlesInLocalSpace()) GetOgreSceneNodePointer()->setScale(scale);
}

}  // namespace KQ7
