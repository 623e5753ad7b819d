// The read-only tree under a script compositor (see KQ7Compositor.h): a wrapper per technique, per
// target pass and per pass, named by position, and the engine material of a render-quad pass.
#include <OgreMaterial.h>
#include <OgreTechnique.h>

#include "KQ7Compositor.h"
#include "KQ7Material.h"

namespace KQ7 {

SCompositorTechnique::SCompositorTechnique(SCompositor* parent, Ogre::CompositionTechnique* technique, unsigned index)
    : SData(std::to_string(index)), parent(parent), technique(technique) {
  for (Ogre::CompositionTargetPass* target : technique->getTargetPasses()) {
    targets.Add(new SCompositorTarget(this, target, targets.Count()));
  }
}

SCompositorTarget::SCompositorTarget(SCompositorTechnique* parent, Ogre::CompositionTargetPass* target, unsigned index)
    : SData(std::to_string(index)), parent(parent), target(target) {
  for (Ogre::CompositionPass* pass : target->getPasses()) passes.Add(new SCompositorPass(this, pass, passes.Count()));
}

SCompositorPass::SCompositorPass(SCompositorTarget* parent, Ogre::CompositionPass* pass, unsigned index)
    : SData(std::to_string(index)), parent(parent), pass(pass) {}

SMaterial* SCompositorPass::GetMaterial() const {
  if (pass->getType() != Ogre::CompositionPass::PT_RENDERQUAD) return nullptr;
  const Ogre::MaterialPtr& material = pass->getMaterial();
  if (!material) return nullptr;
  material->load();
  if (material->getNumSupportedTechniques() == 0) return nullptr;
  const Ogre::Any& binding = material->getSupportedTechnique(0)->getUserObjectBindings().getUserAny("STechnique");
  // Something else stored under the engine's key is not an engine technique.
  STechnique* const* technique = Ogre::any_cast<STechnique*>(&binding);
  return technique && *technique ? (*technique)->GetParentMaterial() : nullptr;
}

}  // namespace KQ7
