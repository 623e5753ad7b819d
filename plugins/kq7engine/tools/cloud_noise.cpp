// Draws the cloud layers' noise "SkyX_Noise.png" at build time: 256 x 256 grey pixels of tileable
// value noise, so that a layer repeats it without seams. The engine's build runs it.
#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "TileableNoise.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
    return 2;
  }
  const int size = 256;
  const std::vector<unsigned char> pixels = SkyX::TileableNoise::image(size, 8, 4, false);
  return stbi_write_png(argv[1], size, size, 1, pixels.data(), size) ? 0 : 1;
}
