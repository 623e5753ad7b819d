// The particle-system node's speed, emission and pause (see KQ7ParticleSystem.h).
#include "KQ7ParticleSystem.h"

#include "KQ7Root.h"
#include "KQ7Scene.h"

namespace KQ7 {

namespace {

// A material OGRE made empty under a name it could not find: no script, one bare pass.
bool isBlank(const Ogre::Material& material) {
  if (!material.getOrigin().empty() || material.getNumTechniques() != 1) return false;
  const Ogre::Technique* technique = material.getTechnique(0);
  if (technique->getNumPasses() != 1) return false;
  const Ogre::Pass* pass = technique->getPass(0);
  return !pass->hasVertexProgram() && !pass->hasFragmentProgram() && pass->getNumTextureUnitStates() == 0;
}

// OGRE loads a system's material in its template's group only, and where that group lacks it
// (OGRE's own defaults, "BaseWhiteNoLighting" and the like, sit in its internal group) its script
// compiler leaves a blank lit material of that name there, which draws black without lights. That
// blank becomes a copy of OGRE's default; a material a script of the group defined stays.
void adoptDefaultMaterial(const Ogre::ParticleSystem& source) {
  const std::string& name = source.getMaterialName();
  const std::string& group = source.getResourceGroupName();
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  Ogre::MaterialPtr standard = materials.getByName(name, Ogre::RGN_INTERNAL);
  if (!standard || group == Ogre::RGN_INTERNAL) return;
  Ogre::MaterialPtr own = materials.getByName(name, group);
  if (!own || !isBlank(*own)) return;
  SRoot::getSingleton().RemoveGeneratedMaterial(own.get());
  standard->copyDetailsTo(own);
}

}  // namespace

SParticleSystem::SParticleSystem(SScene* scene, const std::string& name, const std::string& particleTemplate)
    : SNode(scene, name, TYPE_PARTICLE),
      system(scene->GetOgreScenePointer()->createParticleSystem(name, particleTemplate)),
      particleTemplate(particleTemplate) {
  GetOgreSceneNodePointer()->attachObject(system);
  if (Ogre::ParticleSystem* source = Ogre::ParticleSystemManager::getSingleton().getTemplate(particleTemplate)) {
    adoptDefaultMaterial(*source);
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
