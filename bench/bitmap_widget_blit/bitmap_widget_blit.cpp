// The engine's frame with one overlay bitmap widget of 1280 x 720 over a window of that size, sent
// a 24-bit 2D-plugin bitmap every frame (KQ7::SBitmapWidget::UpdateRawData, then SRoot::Update),
// against widget_frame's plain OGRE peer drawing one overlay panel of that size whose texture
// receives the same 24-bit pixels by blitFromMemory every frame (described as PF_B8G8R8, so that
// its upload reorders them), run as a child process twice after it, in the texture format the
// widget got. Prints the medians and the ratio.
// Run: build/bench/bitmap_widget_blit/bitmap_widget_blit [--smoke]
#include "KQ7Camera.h"
#include "KQ7MainThread.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Widgets.h"
#include "KQ7Window.h"
#include "engine_machine.h"
#include "peer_figures.h"
#include "service.h"
#include "widget_pixels.h"

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

// The peer's median, from its output; a negative value when it failed.
double runPeer(bool smoke, const std::string& format) {
  return peerMedian(std::string(PLAIN_PEER) + " --child --single " + std::to_string(WIDTH) + " " +
                    std::to_string(HEIGHT) + " --format " + format + (smoke ? " --smoke" : ""));
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = widgetCounts(argc, argv);
  const bool smoke = counts.frames < 20;
  ZelmService::GetInstance();
  SDL_Window* sdl = makeBenchWindow();
  if (!sdl) {
    fprintf(stderr, "no SDL window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetWindowSize(sdl, WIDTH, HEIGHT);
  MainThreadWork main;
  KQ7::SetMainThreadCarrier([&main](const std::function<int()>& work) { return main.run(work); });
  double ms = -1;
  std::string format;
  auto done = std::async(std::launch::async, [&] {
    if (!bootEngineMachine()) return;
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", WIDTH, HEIGHT, "0");
    KQ7::SScene* scene = root.CreateScene("bench");
    KQ7::SCamera* camera = scene->CreateCamera("BenchWidgetCamera");
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    KQ7::SWidgetManager& widgets = KQ7::SWidgetManager::getSingleton();
    auto* widget = static_cast<KQ7::SBitmapWidget*>(
        widgets.CreateWidget(scene, "blit", 0, 0, WIDTH, HEIGHT, viewport, 0, "BitmapWidget"));
    std::vector<uint8_t> pixels = colourPixels(WIDTH, HEIGHT);
    KQ7::ObjBitmap bitmap;
    bitmap.width = WIDTH;
    bitmap.height = HEIGHT;
    bitmap.bitsPerPixel = 24;
    bitmap.bytesPerPixel = 3;
    bitmap.bytesPerLine = WIDTH * 3;
    bitmap.pixels = pixels.data();
    auto frame = [&] {
      widget->UpdateRawData(&bitmap);
      root.Update();
    };
    frame();
    if (widget->GetTexture()) {
      format = Ogre::PixelUtil::getFormatName(widget->GetTexture()->getFormat());
      ms = medianFrameMs(counts, frame);
    }
    widgets.DeleteWidget(widget);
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
  printf("a 1280 x 720 24-bit bitmap into a bitmap widget in %s every frame\n", format.c_str());
  printf("%-36s %10s\n", "frame", "ms/frame");
  printf("%-36s %10.3f\n", "plain OGRE 1.12 overlay panel", plain);
  printf("%-36s %10.3f\n", "engine bitmap widget blit", ms);
  printf("%-36s %10.2f\n", "ratio engine / plain", ms / plain);
  return 0;
}
