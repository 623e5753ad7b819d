// The engine's sub-render-state factories (see KQ7RTShaderExtensions.h).
#include "KQ7RTShaderExtensions.h"

#include <RTShaderSystem/OgreShaderFFPRenderState.h>

namespace KQ7 {

const Ogre::String FFPClipPLaneFactory::Type = "KQ7_ClipPlane";
const Ogre::String AdvancedCookTorranceLightingFactory::Type = "KQ7_AdvancedCookTorranceLighting";

Ogre::RTShader::SubRenderState* FFPClipPLaneFactory::createInstanceImpl() {
  return OGRE_NEW SPassThroughSubRenderState(Type, Ogre::RTShader::FFP_TRANSFORM + 1);
}

Ogre::RTShader::SubRenderState* AdvancedCookTorranceLightingFactory::createInstanceImpl() {
  return OGRE_NEW SPassThroughSubRenderState(Type, Ogre::RTShader::FFP_LIGHTING);
}

}  // namespace KQ7
