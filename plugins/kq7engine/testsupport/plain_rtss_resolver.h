// The plain OGRE programs' resolver of generated techniques (the engine's benchmarks' peers and the
// tests' plain frames): the run-time shader system builds the shader-based technique of any
// material a viewport asks for in its scheme, from the material's default technique.
#pragma once

#include <Ogre.h>
#include <OgreRTShaderSystem.h>

struct PlainRtssResolver : Ogre::MaterialManager::Listener {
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
