// The sky kit's atmosphere (SkyX::AtmosphereManager): the scattering options the dome's fragment
// program integrates and the sunlight's transmittance by height, handed to the dome material's
// constants.
#pragma once

#include <OgreVector.h>

namespace SkyX {

class SkyX;

class AtmosphereManager {
 public:
  struct Options {
    // Radii of the planet and of the atmosphere's outer shell.
    float InnerRadius = 9.77501f;
    float OuterRadius = 10.2963f;
    // The observer's height within the shell, 0 at the ground and 1 at the outer radius.
    float HeightPosition = 0.01f;
    float RayleighMultiplier = 0.0022f;
    float MieMultiplier = 0.000675f;
    float SunIntensity = 30.0f;
    // Red, green and blue wave lengths in micrometres.
    Ogre::Vector3 WaveLength{0.57f, 0.54f, 0.44f};
    // Mie phase function asymmetry; negative values scatter forward toward the sun.
    float G = -0.991f;
    float Exposure = 2.0f;
    int NumberOfSamples = 4;
  };

  explicit AtmosphereManager(SkyX* skyx) : skyx(skyx) {}

  // Stores the options and writes them into the dome material, every value every time (so the
  // flag that asks for all of them changes nothing here).
  void _update(const Options& options, const bool& forceToUpdateAll = false);
  // Writes the stored options into the dome material, when it exists.
  void _apply();
  // Writes the sunlight's transmittance by height for the sun along `sun` into the dome
  // material, when the sun has moved since it was last written.
  void _updateSunlight(const Ogre::Vector3& sun);
  const Options& getOptions() const { return options; }

 private:
  void writeSunlight(const Ogre::Vector3& sun);

  SkyX* skyx;
  Options options;
  Ogre::Vector3 sunlightFor = Ogre::Vector3::ZERO;
};

}  // namespace SkyX
