// Measures the 2D plugin's image natives, run by a script in the machine, on 1920 × 1080 images
// against the libraries called directly in the same run: _LDjpeg against libjpeg-turbo decoding
// the file to RGB rows, _SAVEjpeg against encoding the same rows to a file, _JComp and _JDecomp
// against a memory round trip, _LDalphaBitmap against png_read_image with the same
// transformations, _LDtga of a run-length file against stbi_load. Prints times and ratios.
// Run: build/bench/image_files/image_files
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../common/best_time.h"
#include "../common/script_machine.h"
#include "environments.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "package_loader.h"
#include "partitions.h"
#include "peers.h"
#include "plugin_loader.h"
#include "plugin_requests.h"
#include "variables.h"
#include "vm/interpreter.h"

namespace {

constexpr int W = 1920, H = 1080, QUALITY = 75, ROUNDS = 7;

const char SCRIPT[] = R"zelm(
typeof chn = Chn;;
typeof b = ObjBitmap;;
typeof raw = S;;
typeof stream = S;;
fun open() = set chn = _openchannel nil nil nil; set b = _LDjpeg chn _checkpack "bench.jpg";
  set raw = _GETbitmap b; set stream = _JComp raw 1920 1080; strlen stream;;
fun ldjpeg() = _DSbitmap _LDjpeg chn _checkpack "bench.jpg";;
fun savejpeg() = _SAVEjpeg b _getmodifypack "saved.jpg" 75;;
fun roundtrip() = strlen _JDecomp _JComp raw 1920 1080 0 0 0;;
fun ldpng() = _DSalphaBitmap _LDalphaBitmap chn _checkpack "bench.png";;
fun ldtga() = _DSbitmap _LDtga chn _checkpack "bench.tga";;
)zelm";



void row(const char* what, double ours, double peer, const char* peerName, double target) {
  printf("%-30s %9.2f %9.2f  %-34s %6.2f  (target %.2f)\n", what, ours, peer, peerName, ours / peer, target);
}

// A picture with smooth areas and texture, posterised so that run-length files have runs.
void picture(std::vector<uint8_t>& rgb, std::vector<uint8_t>& alpha) {
  rgb.resize(size_t(W) * H * 3);
  alpha.resize(size_t(W) * H);
  for (int y = 0; y < H; y++) {
    for (int x = 0; x < W; x++) {
      double v = std::sin(x * 0.011) * std::cos(y * 0.017) + std::sin((x + y) * 0.003);
      uint8_t* p = &rgb[(size_t(y) * W + x) * 3];
      p[0] = uint8_t(int(128 + 60 * v) & 0xF0);
      p[1] = uint8_t(int(x * 255 / W) & 0xF8);
      p[2] = uint8_t(int(128 + 100 * std::sin(y * 0.005 + v)) & 0xF0);
      alpha[size_t(y) * W + x] = uint8_t((x ^ y) & 0xFF);
    }
  }
}

}  // namespace

int main() {
  char folderTemplate[] = "/tmp/zelm-bench-images-XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  if (!folder || !bootWithScript({"vuviz2a24"}, 0x400000, SCRIPT)) return 1;
  const std::string root = std::string(folder) + "/";
  SPdesallocpackdir();
  SPregistPart((root + "cache/").c_str(), "0", 0);
  SPregistPart(root.c_str(), "0", 2);
  SPinitpack();
  std::vector<uint8_t> rgb, alpha;
  picture(rgb, alpha);
  const std::string jpeg = root + "bench.jpg", png = root + "bench.png", tga = root + "bench.tga";
  if (!writeJpeg(jpeg.c_str(), rgb, W, H, QUALITY) || !writePng(png.c_str(), rgb, alpha, W, H) ||
      !writeRunLengthTga(tga.c_str(), rgb, W, H) || run("open") <= 0) {
    fprintf(stderr, "the files could not be prepared\n");
    return 1;
  }
  printf("%-30s %9s %9s  %-34s %6s\n", "work (1920 x 1080)", "native ms", "peer ms", "peer", "ratio");
  row("_LDjpeg", bestMs(ROUNDS, [] { return run("ldjpeg") == 0; }),
      bestMs(ROUNDS, [&] { return peerDecodeJpegFile(jpeg.c_str()); }), "libjpeg-turbo file to RGB rows", 1.1);
  const std::string peerOut = root + "peer.jpg";
  row("_SAVEjpeg", bestMs(ROUNDS, [] { return run("savejpeg") == 0; }),
      bestMs(ROUNDS, [&] { return peerEncodeJpegFile(peerOut.c_str(), rgb, W, H, QUALITY); }),
      "libjpeg-turbo rows to a file", 1.15);
  row("_SAVEjpeg", bestMs(ROUNDS, [] { return run("savejpeg") == 0; }),
      bestMs(ROUNDS, [&] { return peerEncodeJpegFileDurably(peerOut.c_str(), rgb, W, H, QUALITY); }),
      "the same, fsync'd and renamed", 1.15);
  row("_JComp then _JDecomp", bestMs(ROUNDS, [] { return run("roundtrip") == 1920 * 3 * 1080; }),
      bestMs(ROUNDS, [&] { return peerJpegRoundTrip(rgb, W, H, QUALITY); }), "libjpeg-turbo memory round trip", 1.3);
  row("_LDalphaBitmap of RGBA PNG", bestMs(ROUNDS, [] { return run("ldpng") == 0; }),
      bestMs(ROUNDS, [&] { return peerReadPng(png.c_str()); }), "png_read_image, same transforms", 1.15);
  row("_LDtga of run-length TGA", bestMs(ROUNDS, [] { return run("ldtga") == 0; }),
      bestMs(ROUNDS, [&] { return peerLoadTga(tga.c_str()); }), "stbi_load", 1.5);
  std::filesystem::remove_all(folder);
  return 0;
}
