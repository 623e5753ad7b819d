// Draws the sky's moon texture "SkyX_Moon.png" at build time: a grey disc of 256 x 256 pixels with
// darker maria and a soft limb darkening, transparent around it. The engine's build runs it.
#include <cmath>
#include <cstdio>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

const int SIZE = 256;

struct Mare {
  float x, y, radius, depth;
};

// A few dark seas in disc coordinates (-1 to 1), as one sees them on the near side.
const Mare MARIA[] = {{-0.25f, 0.3f, 0.28f, 0.3f}, {0.2f, 0.35f, 0.2f, 0.25f}, {0.35f, 0.0f, 0.18f, 0.25f},
                      {-0.1f, -0.15f, 0.22f, 0.2f}, {-0.45f, -0.2f, 0.15f, 0.22f}, {0.1f, -0.5f, 0.12f, 0.15f}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
    return 2;
  }
  std::vector<unsigned char> pixels(SIZE * SIZE * 4);
  for (int y = 0; y < SIZE; y++) {
    for (int x = 0; x < SIZE; x++) {
      const float u = (x + 0.5f) / SIZE * 2 - 1;
      const float v = 1 - (y + 0.5f) / SIZE * 2;
      const float r = std::sqrt(u * u + v * v);
      float grey = 0.82f;
      for (const Mare& mare : MARIA) {
        const float d = std::hypot(u - mare.x, v - mare.y) / mare.radius;
        if (d < 1) grey -= mare.depth * (1 - d * d);
      }
      // Limb darkening: the disc dims toward its edge as the surface turns away.
      grey *= 0.6f + 0.4f * std::sqrt(std::fmax(0.0f, 1 - r * r));
      const float alpha = std::fmin(1.0f, std::fmax(0.0f, (1 - r) * SIZE / 4));
      unsigned char* p = &pixels[(y * SIZE + x) * 4];
      p[0] = p[1] = p[2] = static_cast<unsigned char>(std::lround(std::fmin(1.0f, grey) * 255));
      p[3] = static_cast<unsigned char>(std::lround(alpha * 255));
    }
  }
  return stbi_write_png(argv[1], SIZE, SIZE, 4, pixels.data(), SIZE * 4) ? 0 : 1;
}
