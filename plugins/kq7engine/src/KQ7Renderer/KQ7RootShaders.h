// The material-manager listener that hands OGRE a technique for a scheme a material lacks
// (KQ7::ShaderGeneratorTechniqueResolverListener); the root installs it with the shader system.
#pragma once

#include "KQ7Prerequisites.h"

namespace KQ7 {

class ShaderGeneratorTechniqueResolverListener : public Ogre::MaterialManager::Listener {
 public:
  ~ShaderGeneratorTechniqueResolverListener() override = default;
  Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                        Ogre::Material* material, unsigned short lodIndex,
                                        const Ogre::Renderable* renderable) override;
  bool afterIlluminationPassesCreated(Ogre::Technique* technique) override;
  bool beforeIlluminationPassesCleared(Ogre::Technique* technique) override;
};

}  // namespace KQ7
