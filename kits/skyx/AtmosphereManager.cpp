// The atmosphere's options, written into the dome's fragment constants (see AtmosphereManager.h).
#include "AtmosphereManager.h"

#include <OgreTechnique.h>

#include "CallLog.h"
#include "SkyX.h"
#include "SunTransmittance.h"

namespace SkyX {

// Pushes a set of scattering options into the fragment constants of the dome material's first
// pass, along with a table of sunlight by height worked out from those options and the sun's
// direction. _update() stores the options and _apply() writes them all, ending with the table.
// _updateSunlight() rewrites just the table, and only for a sun that differs from the one in
// sunlightFor. Without a material nothing is written but the options stay stored, so _apply() has
// to run once the material exists.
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
  // The inverse fourth power makes short waves count for more: the default 0.57 red gives about
  // 9.5 and the 0.44 blue about 26.7. A wave length of zero would divide by zero here.
  params->setNamedConstant("invWaveLength4", Ogre::Vector3(1.0f / Ogre::Math::Pow(wave.x, 4),
                                                           1.0f / Ogre::Math::Pow(wave.y, 4),
                                                           1.0f / Ogre::Math::Pow(wave.z, 4)));
  params->setNamedConstant("phaseG", options.G);
  params->setNamedConstant("exposure", options.Exposure);
  // A count of zero or less becomes 1, and the program gets it as a float.
  params->setNamedConstant("samples", static_cast<float>(std::max(1, options.NumberOfSamples)));
  params->setNamedConstant("sunNodes", Ogre::Vector4(SunTransmittance::lowestRadius(options),
                                                     1.0f / SunTransmittance::nodeSpacing(options),
                                                     1.0f / SunTransmittance::scaleHeight(options), 0.0f));
  // The table depends on the options too, so it is written even for an unmoved sun, which
  // _updateSunlight() would skip.
  writeSunlight(skyx->getController()->getSunDirection().normalisedCopy());
}

void AtmosphereManager::_updateSunlight(const Ogre::Vector3& sun) {
  // The comparison is exact, so the slightest change rebuilds the table. The zero vector
  // sunlightFor starts with matches no unit direction, which makes the first call write.
  if (sun != sunlightFor) writeSunlight(sun);
}

void AtmosphereManager::writeSunlight(const Ogre::Vector3& sun) {
  const Ogre::MaterialPtr& material = skyx->getMeshManager()->getMaterial();
  if (!material) return;
  const std::array<Ogre::Vector3, SunTransmittance::NODES> nodes = SunTransmittance::table(options, sun);
  float packed[SunTransmittance::NODES * 4];
  for (int k = 0; k < SunTransmittance::NODES; k++) {
    // Each node fills four floats with the last one unused, so node 2 starts at packed[8].
    packed[k * 4] = nodes[k].x;
    packed[k * 4 + 1] = nodes[k].y;
    packed[k * 4 + 2] = nodes[k].z;
    packed[k * 4 + 3] = 0.0f;
  }
  material->getTechnique(0)->getPass(0)->getFragmentProgramParameters()->setNamedConstant(
      "sunLight", packed, SunTransmittance::NODES, 4);
  // Recorded only after a real write: a call that found no material leaves the old value, and the
  // next one tries again.
  sunlightFor = sun;
}

}  // namespace SkyX
