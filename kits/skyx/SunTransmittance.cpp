// The sunlight's transmittance by height within the atmosphere (see SunTransmittance.h).
#include "SunTransmittance.h"

#include <algorithm>
#include <cmath>

namespace SkyX {

namespace {

// Distance along the unit ray from height r straight up to where it leaves the sphere of radius
// outer (the point inside it).
float exitDistance(float r, float rayUp, float outer) {
  const float b = r * rayUp;
  const float c = r * r - outer * outer;
  return -b + std::sqrt(std::max(b * b - c, 0.0f));
}

bool shadowed(float r, float rayUp, float inner) {
  const float b = r * rayUp;
  const float c = r * r - inner * inner;
  return b < 0.0f && b * b - c > 0.0f;
}

}  // namespace

float SunTransmittance::scaleHeight(const AtmosphereManager::Options& options) {
  return 0.25f * (options.OuterRadius - options.InnerRadius);
}

float SunTransmittance::lowestRadius(const AtmosphereManager::Options& options) {
  return options.InnerRadius - scaleHeight(options);
}

float SunTransmittance::nodeSpacing(const AtmosphereManager::Options& options) {
  return (options.OuterRadius - lowestRadius(options)) / (NODES - 1);
}

std::array<Ogre::Vector3, SunTransmittance::NODES> SunTransmittance::table(const AtmosphereManager::Options& options,
                                                                            Ogre::Vector3 sun) {
  sun.normalise();
  const float inner = options.InnerRadius, outer = options.OuterRadius;
  const float thickness = outer - inner;
  const float samples = static_cast<float>(std::max(1, options.NumberOfSamples));
  const Ogre::Vector3& wave = options.WaveLength;
  const Ogre::Vector3 invWaveLength4(1.0f / std::pow(wave.x, 4.0f), 1.0f / std::pow(wave.y, 4.0f),
                                     1.0f / std::pow(wave.z, 4.0f));
  const Ogre::Vector3 extinction = invWaveLength4 * (options.RayleighMultiplier * 4.0f * Ogre::Math::PI) +
                                   Ogre::Vector3(options.MieMultiplier * 4.0f * Ogre::Math::PI);
  std::array<Ogre::Vector3, NODES> nodes;
  for (int k = 0; k < NODES; k++) {
    const float r = lowestRadius(options) + nodeSpacing(options) * k;
    if (shadowed(r, sun.y, inner)) {
      nodes[k] = Ogre::Vector3::ZERO;
      continue;
    }
    // The optical depth toward the sun, in thicknesses of the shell, by the options' samples.
    const Ogre::Vector3 above(0.0f, r, 0.0f);
    const float stride = exitDistance(r, sun.y, outer) / samples;
    float depth = 0.0f;
    for (float i = 0.5f; i < samples; i += 1.0f) {
      const float height = (above + sun * (stride * i)).length();
      depth += std::exp((inner - height) / scaleHeight(options));
    }
    depth *= stride / thickness;
    nodes[k] = Ogre::Vector3(std::exp(-depth * extinction.x), std::exp(-depth * extinction.y),
                             std::exp(-depth * extinction.z));
  }
  return nodes;
}

}  // namespace SkyX
