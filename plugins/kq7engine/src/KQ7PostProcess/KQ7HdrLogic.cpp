// The listener-per-instance logic and the HDR listener (see KQ7HdrLogic.h): the Gaussian bloom
// kernel, its set-up on the two bloom passes and the tone-mapping amounts before each final pass.
#include "KQ7HdrLogic.h"

#include <OgreLogManager.h>
#include <OgreMaterial.h>
#include <OgreMath.h>
#include <OgreTechnique.h>

#include "KQ7HdrHandler.h"

namespace KQ7 {

namespace {

// Gives each compositor instance a listener that feeds the HDR shaders. The kernel is computed
// once, when the instance is created, from the width of its bloom texture; it is uploaded when
// OGRE sets up the two bloom materials, while the shared amounts are uploaded again before each
// tone-mapping pass. Passes are told apart by the identifiers below, which must agree with the
// pass table in KQ7HdrHandler.cpp. Standard exceptions in the two material callbacks end in a
// single log warning and do not unwind through OGRE's frame.
const Ogre::uint32 BLOOM_HORIZONTAL = 701;
const Ogre::uint32 BLOOM_VERTICAL = 700;
const Ogre::uint32 TONE_MAPPING = 1000;
// Must match the full texture name in the definition; otherwise no width is found and the kernel
// stays zero.
const char* const BLOOM_TEXTURE = "KQ7/Internal/Hdr/Input/Texture/bloom0";

// Pass 0 of technique 0 when the material has both and its pass a fragment program.
Ogre::Pass* firstPass(const Ogre::MaterialPtr& material) {
  if (!material || material->getNumTechniques() == 0) return nullptr;
  Ogre::Technique* technique = material->getTechnique(0);
  if (technique->getNumPasses() == 0) return nullptr;
  Ogre::Pass* pass = technique->getPass(0);
  return pass->hasFragmentProgram() ? pass : nullptr;
}

}  // namespace

int SHdrLogic::alive = 0;

// The map owns the listeners. If it still has an entry under the same instance address, the old
// listener is detached and deleted before the entry is overwritten, so it does not leak.
void SCompositorListenerFactoryLogic::compositorInstanceCreated(Ogre::CompositorInstance* instance) {
  Ogre::CompositorInstance::Listener* listener = createListener(instance);
  instance->addListener(listener);
  auto found = listeners.find(instance);
  if (found != listeners.end()) {
    instance->removeListener(found->second);
    delete found->second;
  }
  listeners[instance] = listener;
}

// An instance without an entry is ignored. The listener is detached before it is deleted, so the
// instance keeps no dangling pointer.
void SCompositorListenerFactoryLogic::compositorInstanceDestroyed(Ogre::CompositorInstance* instance) {
  auto found = listeners.find(instance);
  if (found == listeners.end()) return;
  instance->removeListener(found->second);
  delete found->second;
  listeners.erase(found);
}

// Deletes the listeners left over without detaching them, so their instances must not be used for
// rendering afterwards.
SCompositorListenerFactoryLogic::~SCompositorListenerFactoryLogic() {
  for (auto& entry : listeners) delete entry.second;
}

Ogre::CompositorInstance::Listener* SCompositorListenerFactoryLogic::GetListener(
    Ogre::CompositorInstance* instance) const {
  auto found = listeners.find(instance);
  return found == listeners.end() ? nullptr : found->second;
}

// The kernel has to be filled here, before the listener is attached, because the set-up callback
// only uploads it.
Ogre::CompositorInstance::Listener* SHdrLogic::createListener(Ogre::CompositorInstance* instance) {
  auto* listener = new SHdrListener;
  listener->notifyCompositor(instance);
  return listener;
}

// Each sample takes four floats: sample 0 is the centre, 1 to 7 lie on the positive side and 8 to
// 14 mirror them. With a width of 128 a texel is 1/128, so sample 3 sits at +3/128 = 0.0234 and
// sample 10 at -0.0234. The centre weighs about 0.080 and samples 1 and 8 about 0.098.
void SHdrListener::notifyCompositor(Ogre::CompositorInstance* instance) {
  for (Ogre::CompositionTechnique::TextureDefinition* definition : instance->getTechnique()->getTextureDefinitions()) {
    if (definition->name == BLOOM_TEXTURE) bloomSize = static_cast<int>(definition->width);
  }
  if (bloomSize <= 0) return;
  const float texel = 1.0f / static_cast<float>(bloomSize);
  const float centre = Ogre::Math::gaussianDistribution(0, 0, 5.0f);
  for (int c = 0; c < 3; c++) sampleWeights[c] = centre;
  sampleWeights[3] = 1;
  // The side samples weigh a quarter more than the density, so that the bloom spreads.
  for (int i = 1; i <= 7; i++) {
    const float weight = 1.25f * Ogre::Math::gaussianDistribution(static_cast<float>(i), 0, 5.0f);
    for (int side : {i, i + 7}) {
      const float sign = side == i ? 1.0f : -1.0f;
      for (int c = 0; c < 3; c++) sampleWeights[side * 4 + c] = weight;
      sampleWeights[side * 4 + 3] = 1;
      // Horizontal offsets use the first float of the four and vertical ones the second; the rest
      // stay zero, so each pass blurs along one axis.
      horizontalOffsets[side * 4] = sign * static_cast<float>(i) * texel;
      verticalOffsets[side * 4 + 1] = sign * static_cast<float>(i) * texel;
    }
  }
}

// Both callbacks share the flag, so after the first warning a different error is not logged
// either.
void SHdrListener::warnOnce(const std::string& text) {
  if (!warned) Ogre::LogManager::getSingleton().logMessage("HDR listener: " + text, Ogre::LML_WARNING);
  warned = true;
}

void SHdrListener::notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& material) {
  if (passId != BLOOM_HORIZONTAL && passId != BLOOM_VERTICAL) return;
  try {
    material->load();
    Ogre::Pass* pass = firstPass(material);
    if (!pass) return;
    Ogre::GpuProgramParametersSharedPtr parameters = pass->getFragmentProgramParameters();
    // Uploads 15 groups of four floats, the full length of each array.
    parameters->setNamedConstant("sampleOffsets", passId == BLOOM_HORIZONTAL ? horizontalOffsets : verticalOffsets,
                                 SAMPLES, 4);
    parameters->setNamedConstant("sampleWeights", sampleWeights, SAMPLES, 4);
  } catch (const std::exception& e) {
    warnOnce(e.what());
  }
}

// Runs for each rendering of the pass, which is how changed amounts reach the shader.
void SHdrListener::notifyMaterialRender(Ogre::uint32 passId, Ogre::MaterialPtr& material) {
  if (passId != TONE_MAPPING) return;
  try {
    if (!material || material->getNumSupportedTechniques() == 0) return;
    Ogre::Pass* pass = firstPass(material);
    if (!pass) return;
    Ogre::GpuProgramParametersSharedPtr parameters = pass->getFragmentProgramParameters();
    if (!parameters) return;
    const std::pair<const char*, float> values[] = {{"blurAmount", SHdrHandler::mBlurAmount},
                                                    {"effectAmount", SHdrHandler::mEffectAmount},
                                                    {"gamma", SHdrHandler::mGamma}};
    for (const auto& value : values) {
      // The false makes a missing constant return null instead of throwing, so a program that
      // lacks one of the three still gets the others.
      if (parameters->_findNamedConstantDefinition(value.first, false)) {
        parameters->setNamedConstant(value.first, value.second);
      }
    }
  } catch (const std::exception& e) {
    warnOnce(e.what());
  }
}

}  // namespace KQ7
