// The engine's frame with its window in stereo against the same window in mono and against plain
// OGRE, measured in the same run on one display: the benchmark's scene in an engine scene (its
// spheres engine entities, seen through an engine camera and viewport), frames through
// SRoot::Update in mono, ANAGLYPH_RC and SIDE_BY_SIDE; plain_stereo_frame (beside this program)
// runs as a child before and after. Prints the medians and the ratios.
// Run: build/bench/stereo_frame/stereo_frame [--smoke] (on a display: tests/display/with_display.sh)
#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7StereoManager.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "engine_bench_scene.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "peer_figures.h"
#include "stereo_modes.h"

namespace {

using Mode = KQ7::StereoManager::StereoMode;
const Mode ENGINE_MODES[STEREO_BENCH_MODE_COUNT] = {Mode::NONE, Mode::ANAGLYPH_RC, Mode::SIDE_BY_SIDE};

// The peer's medians per mode, from its output; false when it failed.
bool runPeer(bool smoke, double (&ms)[STEREO_BENCH_MODE_COUNT]) {
  const std::string cmd = programDir() + "/plain_stereo_frame --child" + (smoke ? " --smoke" : "");
  const std::vector<double> figures = peerFigures(cmd, STEREO_BENCH_MODE_COUNT);
  if (figures.empty()) return false;
  std::copy(figures.begin(), figures.end(), ms);
  return std::all_of(figures.begin(), figures.end(), [](double m) { return m > 0; });
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  const bool smoke = counts.frames < 300;
  double before[STEREO_BENCH_MODE_COUNT], after[STEREO_BENCH_MODE_COUNT];
  const bool peerBefore = runPeer(smoke, before);
  double ms[STEREO_BENCH_MODE_COUNT] = {-1, -1, -1};
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* engineScene = root.CreateScene("bench");
    KQ7::SViewPort* viewport = fillEngineBenchScene(window, engineScene);
    window->SetSelectorEnable(false);
    window->SetStereoEyesSpacing(EYE_SPACING);
    for (int m = 0; m < STEREO_BENCH_MODE_COUNT; m++) {
      window->SetStereoMode(ENGINE_MODES[m]);
      // A mode that did not take (no eye texture) would time the mono frame.
      const bool on = ENGINE_MODES[m] == Mode::NONE ||
                      window->GetStereoManager().GetViewportData(viewport->GetOgreViewPortPointer())->leftTexture;
      if (on) ms[m] = medianFrameMs(counts, [&root] { root.Update(); });
    }
    window->SetStereoMode(Mode::NONE);
    window->DeleteViewport(viewport);
    root.DeleteScene(engineScene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  const bool peerAfter = runPeer(smoke, after);
  bool measured = peerBefore && peerAfter;
  for (double m : ms) measured = measured && m > 0;
  if (!measured) {
    fprintf(stderr, "a run failed: engine %.3f %.3f %.3f, plain before %s, after %s\n", ms[0], ms[1], ms[2],
            peerBefore ? "ok" : "failed", peerAfter ? "ok" : "failed");
    return 1;
  }
  printf("%-44s %10s %10s %14s %14s\n", "frame of 100 spheres, 640 x 480", "plain ms", "engine ms", "engine/plain",
         "engine/mono");
  for (int m = 0; m < STEREO_BENCH_MODE_COUNT; m++) {
    const double plain = (before[m] + after[m]) / 2;
    printf("%-44s %10.3f %10.3f %14.2f %14.2f\n", STEREO_BENCH_MODES[m].label, plain, ms[m], ms[m] / plain,
           ms[m] / ms[0]);
  }
  return 0;
}
