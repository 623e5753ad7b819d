// Writes the ambient-occlusion noise textures at build time, from a fixed seed so that every build
// ships the same pixels: "regularSphereJittered4.png" (4 x 4, jittered directions over the sphere)
// and "importance4InterleavedSphereHemisphere8x4.png" (16 x 16, 4 x 4 blocks of 16 cosine-weighted
// directions in the +z hemisphere). Each direction d is stored as (d + 1) / 2 in red, green, blue.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

const double PI = 3.14159265358979323846;

// A small generator of our own: its sequence does not depend on the standard library's.
class Jitter {
 public:
  double next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }

 private:
  uint64_t state = 0x5eed5eedull;
};

void put(std::vector<unsigned char>& pixels, int index, double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  const double d[3] = {x / length, y / length, z / length};
  for (int c = 0; c < 3; c++) {
    pixels[index * 3 + c] = static_cast<unsigned char>(std::lround((d[c] + 1.0) / 2.0 * 255.0));
  }
}

bool write(const std::string& path, int size, const std::vector<unsigned char>& pixels) {
  if (!stbi_write_png(path.c_str(), size, size, 3, pixels.data(), size * 3)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Sixteen bands of equal area in z, each turned by the golden angle and jittered inside its band.
std::vector<unsigned char> sphere(Jitter& jitter) {
  std::vector<unsigned char> pixels(16 * 3);
  for (int k = 0; k < 16; k++) {
    const double z = 1.0 - 2.0 * (k + jitter.next()) / 16.0;
    const double phi = k * PI * (3.0 - std::sqrt(5.0)) + (jitter.next() - 0.5) * 0.5;
    const double r = std::sqrt(1.0 - z * z);
    put(pixels, k, r * std::cos(phi), r * std::sin(phi), z);
  }
  return pixels;
}

// Block (bx, by) serves the pixels whose position modulo 4 it is; texel (i, j) inside it is sample
// (i, j) of those pixels: a jittered 4 x 4 stratification of the cosine-weighted hemisphere, turned
// by an angle of its own per block.
std::vector<unsigned char> hemisphere(Jitter& jitter) {
  std::vector<unsigned char> pixels(16 * 16 * 3);
  for (int by = 0; by < 4; by++) {
    for (int bx = 0; bx < 4; bx++) {
      const double turn = jitter.next() * 2.0 * PI;
      for (int j = 0; j < 4; j++) {
        for (int i = 0; i < 4; i++) {
          const double u = (i + jitter.next()) / 4.0, v = (j + jitter.next()) / 4.0;
          const double r = std::sqrt(u), phi = 2.0 * PI * v + turn;
          put(pixels, (by * 4 + j) * 16 + bx * 4 + i, r * std::cos(phi), r * std::sin(phi),
              std::sqrt(std::max(1.0 - u, 0.0)) + 1e-3);
        }
      }
    }
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  Jitter jitter;
  const std::string folder = argv[1];
  const bool written = write(folder + "/regularSphereJittered4.png", 4, sphere(jitter)) &&
                       write(folder + "/importance4InterleavedSphereHemisphere8x4.png", 16, hemisphere(jitter));
  return written ? 0 : 1;
}
