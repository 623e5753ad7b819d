// How a scene's fog and lights select the specialisation of the engine's fragment programs (see
// KQ7ProgramSpecialisation.h); called by the unified generator and by the scene before each frame.
#include "KQ7ProgramSpecialisation.h"

#include <algorithm>

namespace KQ7 {

namespace {

// The fog values reach the program as (density, start, end, 1 / (end - start)), the last 0 for an
// empty range, whatever the mode: the program's branches read the values, so the choice does too.
ProgramSpecialisation::Fog fogOf(float density, float start, float end) {
  if (density != 0.0f) return ProgramSpecialisation::FOG_EXP;
  return end > start ? ProgramSpecialisation::FOG_LINEAR : ProgramSpecialisation::FOG_OFF;
}

}  // namespace

ProgramSpecialisation ProgramSpecialisation::Of(Ogre::SceneManager* scene, const Ogre::Pass* pass) {
  ProgramSpecialisation made;
  if (pass && pass->getFogOverride()) {
    made.fog = fogOf(pass->getFogDensity(), pass->getFogStart(), pass->getFogEnd());
  } else {
    made.fog = fogOf(scene->getFogDensity(), scene->getFogStart(), scene->getFogEnd());
  }
  made.attenuatedLights = false;
  const Ogre::SceneManager::MovableObjectMap& lights = scene->getMovableObjects(Ogre::LightFactory::FACTORY_TYPE_NAME);
  // A light switched off lights no object (the environment keeps some so): only the others count.
  int shown = 0;
  for (const auto& entry : lights) {
    const Ogre::Light* light = static_cast<const Ogre::Light*>(entry.second);
    if (!light->getVisible()) continue;
    shown = std::min(shown + 1, 64);
    if (light->getAttenuationQuadric() > 0.0f) made.attenuatedLights = true;
  }
  made.lights = std::max(1, shown);
  return made;
}

std::string ProgramSpecialisation::Suffix(bool lit, int variantLights) const {
  static const char* const FOGS[] = {"", "/fog-off", "/fog-linear", "/fog-exp"};
  std::string suffix = FOGS[fog];
  if (!lit) return suffix;
  if (LightSlots(variantLights) != variantLights) suffix += "/lights" + std::to_string(LightSlots(variantLights));
  if (!attenuatedLights) suffix += "/unattenuated";
  return suffix;
}

}  // namespace KQ7
