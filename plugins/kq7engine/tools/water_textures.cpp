// Writes the water's pictures into a folder: "Fresnel.bmp", the reflectance along u (Schlick's
// 0.02 + 0.98 (1 - u)^5, grey, 256 x 1); "Foam.png", a tileable cellular foam, white on black,
// 256 x 256; "Caustics_0.bmp" to "Caustics_31.bmp", a looping animation of tileable light ridges,
// grey, 128 x 128; "UnderwaterDistortion.jpg", tileable smooth noise in red and green, 256 x 256.
// The engine's build runs it to stage the water archive: water_textures <dir>.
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
const int FOAM_CELLS = 32;  // cells per side; the pattern repeats across the edges
const double FOAM_WALL = 0.4;  // the gap between the two nearest points, in cells, at which the foam has faded out
const int CAUSTICS_SIZE = 128;
const int CAUSTICS_FRAMES = 32;
const int DISTORTION_SIZE = 256;
const double TWO_PI = 6.283185307179586;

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

// Bright walls between bubbles where the two nearest cell points are about as far, fading softly
// into the dark bubbles, so that a fair share of the picture is foam and a wave's crest shows it.
bool writeFoam(const std::string& path) {
  std::vector<uint8_t> pixels(FOAM_SIZE * FOAM_SIZE);
  const double cell = static_cast<double>(FOAM_SIZE) / FOAM_CELLS;
  for (int y = 0; y < FOAM_SIZE; y++) {
    for (int x = 0; x < FOAM_SIZE; x++) {
      const double px = (x + 0.5) / cell, py = (y + 0.5) / cell;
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
      const double t = std::min(1.0, (second - nearest) / FOAM_WALL);
      const double wall = 1 - t * t * (3 - 2 * t);
      pixels[y * FOAM_SIZE + x] = static_cast<uint8_t>(std::lround(wall * 255));
    }
  }
  return stbi_write_png(path.c_str(), FOAM_SIZE, FOAM_SIZE, 1, pixels.data(), FOAM_SIZE) != 0;
}

// Light focused by a wavy surface gathers in thin bright ridges: each layer is a band pattern
// bent by a slower wave, sharpened to its crests. Whole wave numbers keep every layer tileable,
// whole turns over the loop keep the animation seamless.
double causticsAt(double u, double v, double t) {
  struct Layer {
    int kx, ky, bendX, bendY, turns, bendTurns;
  };
  static const Layer layers[] = {{3, 1, 1, 2, 1, 1}, {-1, 3, 2, -1, -1, 1}, {2, -3, -1, -2, 1, -1}};
  double sum = 0;
  for (const Layer& layer : layers) {
    const double bend = 0.6 * std::sin(TWO_PI * (layer.bendX * u + layer.bendY * v + layer.bendTurns * t));
    const double phase = TWO_PI * (layer.kx * u + layer.ky * v + layer.turns * t) + bend * TWO_PI / 4;
    sum += std::pow(0.5 + 0.5 * std::cos(phase), 12);
  }
  return std::min(1.0, sum);
}

bool writeCaustics(const std::string& dir) {
  std::vector<uint8_t> pixels(CAUSTICS_SIZE * CAUSTICS_SIZE * 3);
  for (int frame = 0; frame < CAUSTICS_FRAMES; frame++) {
    const double t = static_cast<double>(frame) / CAUSTICS_FRAMES;
    for (int y = 0; y < CAUSTICS_SIZE; y++) {
      for (int x = 0; x < CAUSTICS_SIZE; x++) {
        const double value = causticsAt(static_cast<double>(x) / CAUSTICS_SIZE, static_cast<double>(y) / CAUSTICS_SIZE, t);
        const uint8_t grey = static_cast<uint8_t>(std::lround(value * 255));
        uint8_t* p = &pixels[(y * CAUSTICS_SIZE + x) * 3];
        p[0] = p[1] = p[2] = grey;
      }
    }
    const std::string path = dir + "/Caustics_" + std::to_string(frame) + ".bmp";
    if (!stbi_write_bmp(path.c_str(), CAUSTICS_SIZE, CAUSTICS_SIZE, 3, pixels.data())) return false;
  }
  return true;
}

// A few waves of whole wave numbers and fixed phases per channel, so that the noise tiles.
double smoothNoise(double u, double v, int salt) {
  double sum = 0;
  for (int i = 0; i < 6; i++) {
    const int kx = 1 + static_cast<int>(cellNoise(i, salt, 3) * 4), ky = static_cast<int>(cellNoise(i, salt, 4) * 9) - 4;
    const double phase = TWO_PI * cellNoise(i, salt, 5);
    sum += std::sin(TWO_PI * (kx * u + ky * v) + phase) / (1 + i * 0.5);
  }
  return sum;
}

bool writeDistortion(const std::string& path) {
  std::vector<uint8_t> pixels(DISTORTION_SIZE * DISTORTION_SIZE * 3);
  for (int y = 0; y < DISTORTION_SIZE; y++) {
    for (int x = 0; x < DISTORTION_SIZE; x++) {
      const double u = static_cast<double>(x) / DISTORTION_SIZE, v = static_cast<double>(y) / DISTORTION_SIZE;
      uint8_t* p = &pixels[(y * DISTORTION_SIZE + x) * 3];
      for (int channel = 0; channel < 2; channel++) {
        const double value = 0.5 + 0.16 * smoothNoise(u, v, channel + 1);
        p[channel] = static_cast<uint8_t>(std::lround(std::min(1.0, std::max(0.0, value)) * 255));
      }
      p[2] = 0;
    }
  }
  return stbi_write_jpg(path.c_str(), DISTORTION_SIZE, DISTORTION_SIZE, 3, pixels.data(), 95) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: water_textures <dir>\n");
    return 2;
  }
  const std::string dir = argv[1];
  if (!writeFresnel(dir + "/Fresnel.bmp") || !writeFoam(dir + "/Foam.png") || !writeCaustics(dir) ||
      !writeDistortion(dir + "/UnderwaterDistortion.jpg")) {
    std::fprintf(stderr, "water_textures: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
