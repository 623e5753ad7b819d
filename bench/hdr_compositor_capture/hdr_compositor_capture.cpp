// The engine's viewport effects and capture against plain OGRE, measured in the same run on one
// display: the benchmark's scene as engine objects, frames through SRoot::Update without effect,
// with the viewport's HDR on and with the copy compositor added as a script compositor
// (KQ7::SCompositor), then a 3000 x 2000 screenshot of the viewport (KQ7::SScreenshotManager);
// plain_hdr_compositor_capture (beside this program) runs as a child before and after. Prints the
// medians and the ratios.
// Run: build/bench/hdr_compositor_capture/hdr_compositor_capture [--smoke]
// (on a display: tests/display/with_display.sh)
#include <chrono>

#include "KQ7Compositor.h"
#include "KQ7Root.h"
#include "KQ7ScreenshotManager.h"
#include "bench_effects.h"
#include "engine_bench_scene.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "peer_figures.h"

namespace {

const char* const LABELS[MEASURE_COUNT] = {"frame of 100 spheres, 640 x 480", "  with HDR",
                                           "  with a copy compositor", "screenshot 3000 x 2000 (5 x 5 tiles)"};

// The peer's figures, from its output; false when it failed.
bool runPeer(bool smoke, double (&ms)[MEASURE_COUNT]) {
  const std::vector<double> figures =
      peerFigures(programDir() + "/plain_hdr_compositor_capture --child" + (smoke ? " --smoke" : ""), MEASURE_COUNT);
  if (figures.empty()) return false;
  std::copy(figures.begin(), figures.end(), ms);
  return std::all_of(figures.begin(), figures.end(), [](double m) { return m > 0; });
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  const bool smoke = counts.frames < 300;
  double before[MEASURE_COUNT], after[MEASURE_COUNT];
  const bool peerBefore = runPeer(smoke, before);
  double ms[MEASURE_COUNT] = {-1, -1, -1, -1};
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* engineScene = root.CreateScene("bench");
    KQ7::SViewPort* viewport = fillEngineBenchScene(window, engineScene);
    window->SetSelectorEnable(false);
    auto frame = [&root] { root.Update(); };
    ms[PLAIN_FRAME] = medianFrameMs(counts, frame);
    viewport->SetHDREnable(true);
    if (viewport->GetHDREnable()) ms[HDR_FRAME] = medianFrameMs(counts, frame);
    viewport->SetHDREnable(false);
    parseScript(copyScript(), "bench_copy.compositor", "KQ7/Internal");
    KQ7::SCompositor* copy = viewport->CreateCompositor(COPY_COMPOSITOR, "");
    if (copy->GetNumCompositorTechniques() == 1) ms[COPY_FRAME] = medianFrameMs(counts, frame);
    viewport->DeleteCompositor(copy);
    const std::string shot = programDir() + "/hdr_compositor_capture.png";
    ms[SCREENSHOT] = medianFrameMs({0, smoke ? 1 : 3, 1, false}, [&] {
      KQ7::SScreenshotManager manager(viewport, SHOT_WIDTH, SHOT_HEIGHT, false, false);
      manager.MakeScreenshot(shot);
    });
    window->DeleteViewport(viewport);
    root.DeleteScene(engineScene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  const bool peerAfter = runPeer(smoke, after);
  bool measured = peerBefore && peerAfter;
  for (double m : ms) measured = measured && m > 0;
  if (!measured) {
    fprintf(stderr, "a run failed: engine %.3f %.3f %.3f %.3f, plain before %s, after %s\n", ms[0], ms[1], ms[2], ms[3],
            peerBefore ? "ok" : "failed", peerAfter ? "ok" : "failed");
    return 1;
  }
  printf("%-40s %10s %10s %14s %14s\n", "", "plain ms", "engine ms", "engine/plain", "engine/none");
  for (int m = 0; m < MEASURE_COUNT; m++) {
    const double plain = (before[m] + after[m]) / 2;
    printf("%-40s %10.3f %10.3f %14.2f", LABELS[m], plain, ms[m], ms[m] / plain);
    if (m == HDR_FRAME || m == COPY_FRAME) printf(" %14.2f", ms[m] / ms[PLAIN_FRAME]);
    printf("\n");
  }
  return 0;
}
