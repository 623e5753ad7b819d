// The G-buffer technique of a scene material, made when OGRE's G-buffer pass asks for it: a copy of
// the solid, transparent or alpha-rejection G-buffer material chosen from the material's own best
// technique. Runs inside OGRE's frame, so nothing may leave it.
#include <OgreLogManager.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include "KQ7Material.h"
#include "KQ7SsaoHandler.h"

namespace KQ7 {

namespace {

const std::string SCHEME = "KQ7/Internal/Ssao/GBuffer/NormalPosition";

enum class GBufferKind { SOLID, TRANSPARENT, ALPHA_REJECTION };

// A material that a widget shows its pixels through. The generated technique that OGRE draws
// carries no engine binding, so the first wrapped technique of the material answers; a binding of
// another type, or to a wrapper that is gone, is none.
bool isWidgetMaterial(Ogre::Material* material) {
  for (Ogre::Technique* candidate : material->getTechniques()) {
    STechnique* technique = TechniqueWrapperOf(candidate);
    if (technique && technique->GetParentMaterial()) return technique->GetParentMaterial()->GetAssociatedWidget();
  }
  return false;
}

}  // namespace

Ogre::Technique* SSsaoHandler::handleSchemeNotFound(unsigned short, const Ogre::String& activeScheme,
                                                    Ogre::Material* material, unsigned short,
                                                    const Ogre::Renderable*) {
  // OGRE hands over its own active scheme name, which the switch to the viewport's scheme below
  // overwrites: the G-buffer scheme is kept apart to be restored.
  const std::string schemeName = activeScheme;
  try {
    for (Ogre::Technique* technique : material->getTechniques()) {
      if (technique->getSchemeName() == schemeName) return technique;
    }
    materialManager->setActiveScheme(viewportScheme);
    Ogre::Technique* best = material->getBestTechnique(0, nullptr);
    materialManager->setActiveScheme(schemeName);
    Ogre::Technique* source = best;
    for (Ogre::Technique* technique : material->getSupportedTechniques()) {
      if (technique->getSchemeName() == "SSAO") source = technique;
    }
    const bool widget = isWidgetMaterial(material);
    Ogre::Pass* first = material->getNumTechniques() > 0 ? material->getTechnique(0)->getPass(0) : nullptr;
    const bool points = first && !first->getPolygonModeOverrideable() && first->getPolygonMode() == Ogre::PM_POINTS;
    const float pointSize = points ? first->getPointSize() : 1.0f;

    Ogre::Technique* made = material->createTechnique();
    if (schemeName != SCHEME) return made;
    GBufferKind kind = GBufferKind::SOLID;
    Ogre::TexturePtr texture;
    Ogre::Pass* candidate = nullptr;
    if (source && !widget &&
        (!material->getReceiveShadows() || (source->isTransparent() && (!source->isDepthWriteEnabled() || !source->isDepthCheckEnabled())) ||
         (source->getNumPasses() > 0 && !source->getPass(0)->getColourWriteEnabled()))) {
      kind = GBufferKind::TRANSPARENT;
    } else if (source) {
      for (Ogre::Pass* pass : source->getPasses()) {
        if (!pass || pass->getIlluminationStage() == Ogre::IS_DECAL) continue;
        if (!widget && pass->getAlphaRejectValue() <= 120) continue;
        bool found = false;
        for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates()) {
          const Ogre::TexturePtr& unitTexture = unit->_getTexturePtr();
          if (unitTexture && unitTexture->hasAlpha() && unitTexture->getTextureType() == Ogre::TEX_TYPE_2D) {
            texture = unitTexture;
            candidate = pass;
            found = true;
          }
        }
        if (found && pass->getIlluminationStage() == Ogre::IS_AMBIENT) break;
      }
      if (candidate) kind = GBufferKind::ALPHA_REJECTION;
    }
    const Ogre::MaterialPtr& copied = kind == GBufferKind::SOLID         ? gbufferSolid
                                      : kind == GBufferKind::TRANSPARENT ? gbufferTransparent
                                                                         : gbufferAlphaRejection;
    Ogre::Technique* model = copied ? copied->getTechnique(0) : nullptr;
    if (!model || (kind == GBufferKind::ALPHA_REJECTION && !model->getPass(0))) {
      Ogre::LogManager::getSingleton().logMessage("SSAO G-buffer material missing for " + material->getName(),
                                                  Ogre::LML_WARNING);
      return made;
    }
    made->setSchemeName(SCHEME);
    *made = *model;
    if (kind == GBufferKind::ALPHA_REJECTION) {
      made->setName("KQ7/Internal/Ssao/GBuffer/NormalPosition/AlphaRejection");
      *made->getPass(0) = *model->getPass(0);
      made->getPass(0)->setCullingMode(candidate->getCullingMode());
      made->getPass(0)->getTextureUnitState(0)->setTexture(texture);
    }
    if (made->getNumPasses() > 0) {
      made->getPass(0)->setPolygonMode(points ? Ogre::PM_POINTS : Ogre::PM_SOLID);
      if (points) made->getPass(0)->setPointSize(pointSize);
    }
    return made;
  } catch (const Ogre::Exception& e) {
    Ogre::LogManager::getSingleton().logMessage("SSAO G-buffer technique not made: " + e.getDescription(),
                                                Ogre::LML_WARNING);
    return nullptr;
  }
}

}  // namespace KQ7
