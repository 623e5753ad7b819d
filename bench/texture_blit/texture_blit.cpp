// The engine's texture blit against plain OGRE's upload of the same pixels, in the same run on one
// display: KQ7::STexture::BlitTexture of a 1024 x 1024 24-bit bitmap into the manual texture of that
// size that the engine's scene makes (every level written, the top one kept for reloads), and
// plain_ogre_blit (beside this program) run as a child process before and after, into a texture of
// the same format. Prints the medians and the ratio.
// Run: build/bench/texture_blit/texture_blit [--smoke]
#include "KQ7MainThread.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"
#include "KQ7Window.h"
#include "blit_pixels.h"
#include "engine_machine.h"
#include "service.h"

namespace {

// The peer's median, from its output; a negative value when it failed.
double runPeer(bool smoke, const std::string& format) {
  const std::string cmd =
      programDir() + "/plain_ogre_blit --child --format " + format + (smoke ? " --smoke" : "");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  double ms = -1;
  if (fscanf(p, "%lf", &ms) != 1) ms = -1;
  return pclose(p) == 0 ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = blitCounts(argc, argv);
  const bool smoke = counts.frames < 20;
  ZelmService::GetInstance();
  SDL_Window* sdl = makeBenchWindow();
  if (!sdl) {
    fprintf(stderr, "no SDL window: %s\n", SDL_GetError());
    return 1;
  }
  MainThreadWork main;
  KQ7::SetMainThreadCarrier([&main](const std::function<int()>& work) { return main.run(work); });
  double ms = -1;
  std::string format;
  unsigned levels = 0;
  auto done = std::async(std::launch::async, [&] {
    if (!bootEngineMachine()) return;
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* scene = root.CreateScene("bench");
    KQ7::STexture* texture = scene->CreateTexture("benchGeneral", "blit", "", BLIT_SIDE, BLIT_SIDE);
    if (texture && texture->getOgreTexturePointer()) {
      std::vector<uint8_t> pixels = blitPixels();
      KQ7::ObjBitmap bitmap;
      bitmap.width = BLIT_SIDE;
      bitmap.height = BLIT_SIDE;
      bitmap.bitsPerPixel = 24;
      bitmap.bytesPerPixel = 3;
      bitmap.bytesPerLine = BLIT_SIDE * 3;
      bitmap.pixels = pixels.data();
      format = Ogre::PixelUtil::getFormatName(texture->getOgreTexturePointer()->getFormat());
      levels = texture->getOgreTexturePointer()->getNumMipmaps();
      ms = medianFrameMs(counts, [&] { texture->BlitTexture(&bitmap); });
    }
    root.DeleteScene(scene);
    root.DeleteRenderWindow(window);
    SCfreeDLLs(&mzelm);
  });
  std::future<void> finished = std::move(done);
  main.serve(finished);
  KQ7::SetMainThreadCarrier(nullptr);
  SDL_DestroyWindow(sdl);
  SDL_Quit();
  if (ms < 0) {
    fprintf(stderr, "the engine's run failed\n");
    return 1;
  }
  const double before = runPeer(smoke, format);
  const double after = runPeer(smoke, format);
  if (before < 0 || after < 0) {
    fprintf(stderr, "a peer run failed: %.3f / %.3f\n", before, after);
    return 1;
  }
  const double plain = (before + after) / 2;
  printf("1024 x 1024 24-bit bitmap into %s, %u levels below the top\n", format.c_str(), levels);
  printf("%-32s %10s\n", "blit", "ms/blit");
  printf("%-32s %10.3f\n", "plain OGRE 1.12 blitFromMemory", plain);
  printf("%-32s %10.3f\n", "engine BlitTexture", ms);
  printf("%-32s %10.2f\n", "ratio engine / plain", ms / plain);
  return 0;
}
