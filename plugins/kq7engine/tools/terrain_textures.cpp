// Writes the terrain's six layer textures (grass, fungus and grey rock, each a diffuse-and-specular
// and a normal-and-height picture) as uncompressed 256 x 256 DDS files with their mipmaps, through
// OGRE's DDS codec. The engine's build runs it to stage the terrain archive: terrain_textures <dir>.
#include <OgreColourValue.h>
#include <OgreDDSCodec.h>
#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreVector.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int SIZE = 256;
const int MIPMAPS = 8;  // down to 1 x 1

// Tiling value noise: a hashed lattice of `period` cells a side, smoothly interpolated.
float lattice(int x, int y, int period, uint32_t seed) {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x8da6b343u) ^ (static_cast<uint32_t>(y) * 0xd8163841u);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffffu) / 65535.0f;
}

float smooth(float t) { return t * t * (3 - 2 * t); }

float valueNoise(float u, float v, int period, uint32_t seed) {
  const float x = u * period, y = v * period;
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = smooth(x - ix), fy = smooth(y - iy);
  const float top = lattice(ix, iy, period, seed) * (1 - fx) + lattice(ix + 1, iy, period, seed) * fx;
  const float bottom = lattice(ix, iy + 1, period, seed) * (1 - fx) + lattice(ix + 1, iy + 1, period, seed) * fx;
  return top * (1 - fy) + bottom * fy;
}

// Octaves from `period` cells up, each half as strong: 0..1.
float fractal(float u, float v, int period, int octaves, uint32_t seed) {
  float sum = 0, weight = 1, total = 0;
  for (int i = 0; i < octaves; i++, period *= 2, weight *= 0.5f) {
    sum += valueNoise(u, v, period, seed + static_cast<uint32_t>(i) * 7919u) * weight;
    total += weight;
  }
  return sum / total;
}

struct Pattern {
  const char* name;
  // The surface's height (0..1) at (u, v) in 0..1, tiling.
  float (*height)(float u, float v);
  // Its colour at that height and place, and its specular strength.
  Ogre::ColourValue (*colour)(float u, float v, float height);
};

float grassHeight(float u, float v) { return fractal(u, v, 16, 4, 11); }
Ogre::ColourValue grassColour(float u, float v, float h) {
  const float blades = fractal(u, v, 64, 2, 23);
  return Ogre::ColourValue(0.16f + 0.12f * blades, 0.36f + 0.3f * h, 0.08f + 0.06f * blades, 0.08f);
}

float fungusHeight(float u, float v) {
  const float cells = fractal(u, v, 8, 3, 31);
  return std::clamp((cells - 0.35f) * 2.2f, 0.0f, 1.0f);
}
Ogre::ColourValue fungusColour(float u, float v, float h) {
  const float spots = fractal(u, v, 32, 2, 43);
  return Ogre::ColourValue(0.42f + 0.3f * h, 0.26f + 0.2f * spots, 0.38f - 0.15f * h, 0.35f);
}

float rockHeight(float u, float v) {
  const float body = fractal(u, v, 4, 5, 53);
  const float crack = std::fabs(fractal(u, v, 8, 2, 61) - 0.5f);
  return std::clamp(body * 0.8f + std::min(crack * 4.0f, 1.0f) * 0.2f, 0.0f, 1.0f);
}
Ogre::ColourValue rockColour(float u, float v, float h) {
  const float grain = fractal(u, v, 64, 2, 71);
  const float grey = 0.38f + 0.3f * h + 0.08f * grain;
  return Ogre::ColourValue(grey, grey, grey * 1.03f, 0.2f);
}

const Pattern PATTERNS[] = {
    {"grass_green-01", grassHeight, grassColour},
    {"growth_weirdfungus-03", fungusHeight, fungusColour},
    {"dirt_grayrocky", rockHeight, rockColour},
};

// Each smaller level is the mean of the four texels above it.
void fillMipmaps(Ogre::Image& image) {
  for (int level = 1; level <= MIPMAPS; level++) {
    const Ogre::PixelBox above = image.getPixelBox(0, level - 1);
    Ogre::PixelBox box = image.getPixelBox(0, level);
    for (uint32_t y = 0; y < box.getHeight(); y++) {
      for (uint32_t x = 0; x < box.getWidth(); x++) {
        Ogre::ColourValue sum(0, 0, 0, 0);
        for (uint32_t k = 0; k < 4; k++) sum += above.getColourAt(2 * x + (k & 1), 2 * y + (k >> 1), 0);
        box.setColourAt(sum * 0.25f, x, y, 0);
      }
    }
  }
}

void write(Ogre::Image& image, const std::string& path) {
  fillMipmaps(image);
  image.save(path);
}

void writePattern(const Pattern& pattern, const std::string& dir) {
  std::vector<float> heights(SIZE * SIZE);
  for (int y = 0; y < SIZE; y++) {
    for (int x = 0; x < SIZE; x++) heights[y * SIZE + x] = pattern.height((x + 0.5f) / SIZE, (y + 0.5f) / SIZE);
  }
  auto at = [&](int x, int y) { return heights[((y + SIZE) % SIZE) * SIZE + (x + SIZE) % SIZE]; };
  Ogre::Image diffuse, normal;
  diffuse.create(Ogre::PF_A8R8G8B8, SIZE, SIZE, 1, 1, MIPMAPS);
  normal.create(Ogre::PF_A8R8G8B8, SIZE, SIZE, 1, 1, MIPMAPS);
  for (int y = 0; y < SIZE; y++) {
    for (int x = 0; x < SIZE; x++) {
      const float h = at(x, y);
      diffuse.setColourAt(pattern.colour((x + 0.5f) / SIZE, (y + 0.5f) / SIZE, h), x, y, 0);
      // The slope in texels, steepened so that the relief shows in the light.
      Ogre::Vector3 n((at(x - 1, y) - at(x + 1, y)) * 4, (at(x, y - 1) - at(x, y + 1)) * 4, 1);
      n.normalise();
      normal.setColourAt(Ogre::ColourValue(n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, h), x, y, 0);
    }
  }
  write(diffuse, dir + "/" + pattern.name + "_diffusespecular.dds");
  write(normal, dir + "/" + pattern.name + "_normalheight.dds");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: terrain_textures <output folder>\n");
    return 2;
  }
  Ogre::LogManager logs;
  logs.createLog("terrain_textures.log", true, false, true);
  Ogre::DDSCodec::startup();
  try {
    for (const Pattern& pattern : PATTERNS) writePattern(pattern, argv[1]);
  } catch (const Ogre::Exception& e) {
    std::fprintf(stderr, "terrain_textures: %s\n", e.getDescription().c_str());
    Ogre::DDSCodec::shutdown();
    return 1;
  }
  Ogre::DDSCodec::shutdown();
  return 0;
}
