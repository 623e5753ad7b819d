// The atmosphere's options, written into the dome's fragment constants (see AtmosphereManager.h).
#include "AtmosphereManager.h"

#include <OgreTechnique.h>

#include "CallLog.h"
#include "SkyX.h"

namespace SkyX {

void AtmosphereManager::_update(const Options& next, const bool& forceToUpdateAll) {
  CallLog::call("AtmosphereManager::_update", next.InnerRadius, next.OuterRadius, next.HeightPosition,
                next.RayleighMultiplier, next.MieMultiplier, next.SunIntensity, next.WaveLength.x, next.WaveLength.y,
                next.WaveLength.z, next.G, next.Exposure, next.NumberOfSamples, forceToUpdateAll ? "true" : "false");
  options = next;
  _apply();
}

void AtmosphereManager::_apply() {
  const Ogre::MaterialPtr& material = skyx->getMeshManager()->getMaterial();
  if (!material) return;
  Ogre::GpuProgramParametersSharedPtr params = material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
  params->setNamedConstant("innerRadius", options.InnerRadius);
  params->setNamedConstant("outerRadius", options.OuterRadius);
  params->setNamedConstant("heightPosition", options.HeightPosition);
  params->setNamedConstant("rayleighMultiplier", options.RayleighMultiplier);
  params->setNamedConstant("mieMultiplier", options.MieMultiplier);
  params->setNamedConstant("sunIntensity", options.SunIntensity);
  const Ogre::Vector3& wave = options.WaveLength;
  params->setNamedConstant("invWaveLength4", Ogre::Vector3(1.0f / Ogre::Math::Pow(wave.x, 4),
                                                           1.0f / Ogre::Math::Pow(wave.y, 4),
                                                           1.0f / Ogre::Math::Pow(wave.z, 4)));
  params->setNamedConstant("phaseG", options.G);
  params->setNamedConstant("exposure", options.Exposure);
  params->setNamedConstant("samples", static_cast<float>(std::max(1, options.NumberOfSamples)));
}

}  // namespace SkyX
