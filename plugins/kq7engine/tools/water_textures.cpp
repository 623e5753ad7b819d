// Writes the water's two lookup pictures into a folder: "Fresnel.bmp", the reflectance along u
// (Schlick's 0.02 + 0.98 (1 - u)^5, grey, 256 x 1), and "Foam.png", a tileable cellular foam, white
// on black, 256 x 256. The engine's build runs it to stage the water archive: water_textures <dir>.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int FRESNEL_WIDTH = 256;
const int FOAM_SIZE = 256;
const int FOAM_CELLS = 8;  // cells per side; the pattern repeats across the edges

bool writeFresnel(const std::string& path) {
  std::vector<uint8_t> pixels(FRESNEL_WIDTH * 3);
  for (int x = 0; x < FRESNEL_WIDTH; x++) {
    const double u = (x + 0.5) / FRESNEL_WIDTH;
    const double reflectance = 0.02 + 0.98 * std::pow(1 - u, 5);
    const uint8_t grey = static_cast<uint8_t>(std::lround(std::min(1.0, reflectance) * 255));
    pixels[x * 3] = pixels[x * 3 + 1] = pixels[x * 3 + 2] = grey;
  }
  return stbi_write_bmp(path.c_str(), FRESNEL_WIDTH, 1, 3, pixels.data()) != 0;
}

// A fixed pseudo-random point per cell, so that every build writes the same picture.
double cellNoise(int x, int y, int salt) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ salt * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (h & 0xFFFF) / 65535.0;
}

// Bright rims where the two nearest cell points are about as far: the walls between bubbles.
bool writeFoam(const std::string& path) {
  std::vector<uint8_t> pixels(FOAM_SIZE * FOAM_SIZE);
  const double cell = static_cast<double>(FOAM_SIZE) / FOAM_CELLS;
  for (int y = 0; y < FOAM_SIZE; y++) {
    for (int x = 0; x < FOAM_SIZE; x++) {
      const double px = x / cell, py = y / cell;
      const int cx = static_cast<int>(px), cy = static_cast<int>(py);
      double nearest = 1e9, second = 1e9;
      for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
          const int gx = cx + dx, gy = cy + dy;
          const int wx = (gx % FOAM_CELLS + FOAM_CELLS) % FOAM_CELLS, wy = (gy % FOAM_CELLS + FOAM_CELLS) % FOAM_CELLS;
          const double fx = gx + cellNoise(wx, wy, 1) - px, fy = gy + cellNoise(wx, wy, 2) - py;
          const double d = std::sqrt(fx * fx + fy * fy);
          if (d < nearest) {
            second = nearest;
            nearest = d;
          } else if (d < second) {
            second = d;
          }
        }
      }
      const double rim = 1 - std::min(1.0, (second - nearest) * 4);
      pixels[y * FOAM_SIZE + x] = static_cast<uint8_t>(std::lround(std::pow(rim, 3) * 255));
    }
  }
  return stbi_write_png(path.c_str(), FOAM_SIZE, FOAM_SIZE, 1, pixels.data(), FOAM_SIZE) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: water_textures <dir>\n");
    return 2;
  }
  const std::string dir = argv[1];
  if (!writeFresnel(dir + "/Fresnel.bmp") || !writeFoam(dir + "/Foam.png")) {
    std::fprintf(stderr, "water_textures: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
