// One cloud layer of the sky kit (SkyX::CloudLayer): a band of the dome drawn after the atmosphere,
// blended, its two octaves of tileable noise scrolled along the wind. The cloud manager makes and
// removes layers; the engine's layered clouds keep their options.
#pragma once

#include <string>

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgreVector.h>

namespace SkyX {

class SkyX;

class CloudLayer {
 public:
  struct Options {
    // Height of the layer over the observer, in the kit's units.
    float Height = 100.0f;
    // Noise tiles per unit of the layer's plane.
    float Scale = 0.001f;
    // The direction the pattern drifts along: x along the world's x, y along its z.
    Ogre::Vector2 WindDirection{1.0f, 1.0f};
    // Noise tiles per second of the sky's time.
    float TimeMultiplier = 0.125f;
    // Height of the view ray (0 to 1) under which the layer fades out toward the horizon.
    float DistanceAttenuation = 0.05f;
    // The contrast of the noise: 0 gives flat, smooth cover, 2 sharp broken clouds.
    float DetailAttenuation = 1.0f;
    // Thickness: how quickly the cover turns opaque.
    float HeightVolume = 0.25f;
    // How much the side away from the sun darkens.
    float VolumetricDisplacement = 0.01f;
  };

  CloudLayer(SkyX* skyx, const Options& options, const std::string& name);
  ~CloudLayer();

  Options& getOptions() { return options; }
  // Writes the options into the layer's program.
  void _updatePassParameters();
  // Moves the pattern on by the seconds times the sky's and the layer's time multipliers and
  // writes the sun's direction and colour.
  void _update(const float& seconds);
  const Ogre::Vector2& getOffset() const { return offset; }
  Ogre::Entity* getEntity() const { return entity; }

 private:
  SkyX* skyx;
  Options options;
  Ogre::Vector2 offset{0.0f, 0.0f};
  Ogre::MaterialPtr material;
  Ogre::Entity* entity = nullptr;
};

}  // namespace SkyX
