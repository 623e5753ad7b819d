// The plain OGRE peers' minimal resolver of generated techniques: a material asked for in the
// run-time shader scheme gets its technique from OGRE's shader generator.
#pragma once

#include <OgreMaterialManager.h>
#include <OgreRTShaderSystem.h>
#include <OgreTechnique.h>

struct Resolver : Ogre::MaterialManager::Listener {
  Ogre::Technique* handleSchemeNotFound(unsigned short, const Ogre::String& scheme, Ogre::Material* material,
                                        unsigned short, const Ogre::Renderable*) override {
    auto& generator = Ogre::RTShader::ShaderGenerator::getSingleton();
    if (!generator.createShaderBasedTechnique(*material, Ogre::MaterialManager::DEFAULT_SCHEME_NAME, scheme)) {
      return nullptr;
    }
    generator.validateMaterial(scheme, material->getName(), material->getGroup());
    for (Ogre::Technique* t : material->getTechniques()) {
      if (t->getSchemeName() == scheme) return t;
    }
    return nullptr;
  }
};
