// The engine's frame with 100 overlay bitmap widgets of 64 x 64, each sent its pixels every frame
// (KQ7::SBitmapWidget::UpdateRawData, then SRoot::Update), against plain_ogre_widgets (beside this
// program), which draws 100 overlay panels whose textures receive the same blitFromMemory every
// frame, run as a child process before and after, in the texture format the widgets got. Prints
// the medians and the ratio. Run: build/bench/widget_frame/widget_frame [--smoke]
#include "KQ7Camera.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Widgets.h"
#include "KQ7Window.h"
#include "engine_machine.h"
#include "peer_figures.h"
#include "widget_pixels.h"

namespace {

// The peer's median, from its output; a negative value when it failed.
double runPeer(bool smoke, const std::string& format) {
  return peerMedian(programDir() + "/plain_ogre_widgets --child --format " + format + (smoke ? " --smoke" : ""));
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = widgetCounts(argc, argv);
  const bool smoke = counts.frames < 20;
  double ms = -1;
  std::string format;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* scene = root.CreateScene("bench");
    KQ7::SCamera* camera = scene->CreateCamera("BenchWidgetCamera");
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    KQ7::SWidgetManager& widgets = KQ7::SWidgetManager::getSingleton();
    std::vector<KQ7::SBitmapWidget*> made;
    for (int i = 0; i < WIDGET_COUNT; i++) {
      made.push_back(static_cast<KQ7::SBitmapWidget*>(widgets.CreateWidget(
          scene, "w" + std::to_string(i), widgetLeft(i), widgetTop(i), WIDGET_SIDE, WIDGET_SIDE, viewport, i,
          "BitmapWidget")));
    }
    const std::vector<uint8_t> pixels = widgetPixels();
    auto frame = [&] {
      for (KQ7::SBitmapWidget* w : made) {
        w->UpdateRawData(pixels.data(), WIDGET_SIDE, WIDGET_SIDE, 4, pixels.size(), WIDGET_SIDE * 4);
      }
      root.Update();
    };
    frame();
    if (made.front()->GetTexture()) {
      format = Ogre::PixelUtil::getFormatName(made.front()->GetTexture()->getFormat());
      ms = medianFrameMs(counts, frame);
    }
    for (KQ7::SBitmapWidget* w : made) widgets.DeleteWidget(w);
    root.DeleteScene(scene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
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
  printf("100 widgets of 64 x 64 in %s, pixels sent every frame\n", format.c_str());
  printf("%-36s %10s\n", "frame", "ms/frame");
  printf("%-36s %10.3f\n", "plain OGRE 1.12 overlay panels", plain);
  printf("%-36s %10.3f\n", "engine bitmap widgets", ms);
  printf("%-36s %10.2f\n", "ratio engine / plain", ms / plain);
  return 0;
}
