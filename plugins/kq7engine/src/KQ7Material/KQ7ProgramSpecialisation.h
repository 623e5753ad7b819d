// What a scene draws the engine's fragment programs with, fixed when they compile: the fog formula
// its fog values select, how many lights an object of it can have and whether any is attenuated. The unified generator writes
// and names a program per specialisation; the scene re-selects its passes' programs when it changes.
#pragma once

#include <Ogre.h>

#include <string>

namespace KQ7 {

struct ProgramSpecialisation {
  // FOG_ANY leaves the choice to the fog values at each pixel; the others are the branch those
  // values take: density 0 with an empty range (no fog), density 0 (linear), else exponential.
  enum Fog { FOG_ANY, FOG_OFF, FOG_LINEAR, FOG_EXP };
  Fog fog = FOG_ANY;
  // Only lights with a quadratic attenuation take the range, attenuation and spot arithmetic.
  bool attenuatedLights = true;
  // An object has no more lights than its scene has switched on: the light loop need not run past
  // them (at least one, 0 for the variant's own count).
  int lights = 0;

  // The scene's fog (or the pass's own, when it overrides it) and the scene's lights; a null pass
  // reads the scene's fog.
  static ProgramSpecialisation Of(Ogre::SceneManager* scene, const Ogre::Pass* pass);
  // The light slots of a program of a variant with `variantLights` of them.
  int LightSlots(int variantLights) const { return lights > 0 && lights < variantLights ? lights : variantLights; }
  // Appended to the variant's name for the program of this specialisation, empty for the general
  // one; a variant without lighting takes only the fog's part.
  std::string Suffix(bool lit, int variantLights) const;

  bool operator==(const ProgramSpecialisation& other) const {
    return fog == other.fog && attenuatedLights == other.attenuatedLights && lights == other.lights;
  }
  bool operator!=(const ProgramSpecialisation& other) const { return !(*this == other); }
};

}  // namespace KQ7
