// Tileable value noise for the clouds: a lattice of hashed values that wraps at its period, blended
// smoothly and summed over octaves. The build's texture generator writes the layers' 2D noise with
// it and the volumetric clouds fill their 3D noise with it; it needs nothing but the C++ library.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace SkyX {
namespace TileableNoise {

inline float lattice(int x, int y, int z, int period) {
  const uint32_t wx = static_cast<uint32_t>(((x % period) + period) % period);
  const uint32_t wy = static_cast<uint32_t>(((y % period) + period) % period);
  const uint32_t wz = static_cast<uint32_t>(((z % period) + period) % period);
  uint32_t h = wx * 73856093u ^ wy * 19349663u ^ wz * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (h & 0xffffu) / 65535.0f;
}

inline float smooth(float t) { return t * t * (3 - 2 * t); }

// Noise in 0 to 1 at a point in lattice units, wrapping every period cells.
inline float value(float x, float y, float z, int period) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y)),
            iz = static_cast<int>(std::floor(z));
  const float fx = smooth(x - ix), fy = smooth(y - iy), fz = smooth(z - iz);
  float plane[2];
  for (int dz = 0; dz < 2; dz++) {
    const float a = lattice(ix, iy, iz + dz, period) * (1 - fx) + lattice(ix + 1, iy, iz + dz, period) * fx;
    const float b = lattice(ix, iy + 1, iz + dz, period) * (1 - fx) + lattice(ix + 1, iy + 1, iz + dz, period) * fx;
    plane[dz] = a * (1 - fy) + b * fy;
  }
  return plane[0] * (1 - fz) + plane[1] * fz;
}

// Octaves of halving weight and doubling frequency over an image of size pixels (a cube of size
// when depth is true), normalised to 0 to 255; the first octave has cells cells across.
inline std::vector<unsigned char> image(int size, int cells, int octaves, bool depth) {
  const int layers = depth ? size : 1;
  std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * layers);
  float total = 0;
  for (int o = 0; o < octaves; o++) total += 1.0f / (1 << o);
  size_t i = 0;
  for (int z = 0; z < layers; z++) {
    for (int y = 0; y < size; y++) {
      for (int x = 0; x < size; x++) {
        float sum = 0;
        for (int o = 0; o < octaves; o++) {
          const int period = cells << o;
          const float k = static_cast<float>(period) / size;
          sum += value(x * k, y * k, depth ? z * k : 0.0f, period) / (1 << o);
        }
        pixels[i++] = static_cast<unsigned char>(std::lround(sum / total * 255));
      }
    }
  }
  return pixels;
}

}  // namespace TileableNoise
}  // namespace SkyX
