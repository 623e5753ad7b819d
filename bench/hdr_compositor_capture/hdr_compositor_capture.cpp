// The engine's viewport effects and capture against plain OGRE, measured in the same run on one
// display: the benchmark's scene as engine objects, frames through SRoot::Update without effect,
// with the viewport's HDR on and with the copy compositor added as a script compositor
// (KQ7::SCompositor), then a 3000 x 2000 screenshot of the viewport (KQ7::SScreenshotManager),
// in rounds: plain_hdr_compositor_capture (beside this program) stays up as a child and takes each
// measure right before or after the engine, the side that goes first alternating by round. Prints
// the medians and each round's ratios with their median.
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

// Each measure of both sides, one figure a round.
struct Figures {
  std::vector<double> engine[MEASURE_COUNT], plain[MEASURE_COUNT];
};

// Each round's engine/plain ratio of measure `m`, or engine/engine-without-effect with `ofNone`.
std::vector<double> ratios(const Figures& f, int m, bool ofNone) {
  const std::vector<double>& under = ofNone ? f.engine[PLAIN_FRAME] : f.plain[m];
  std::vector<double> r;
  for (size_t i = 0; i < f.engine[m].size(); i++) r.push_back(f.engine[m][i] / under[i]);
  return r;
}

void printRatios(const std::vector<double>& r) {
  for (double x : r) printf(" %5.2f", x);
  printf("  median %5.2f\n", medianOf(r));
}

void printFigures(const Figures& f) {
  printf("%-38s %9s %9s   %s\n", "", "plain ms", "engine ms", "engine/plain each round");
  for (int m = 0; m < MEASURE_COUNT; m++) {
    printf("%-38s %9.3f %9.3f  ", LABELS[m], medianOf(f.plain[m]), medianOf(f.engine[m]));
    printRatios(ratios(f, m, false));
  }
  for (int m : {HDR_FRAME, COPY_FRAME}) {
    printf("%-38s %9s %9s  ", (std::string(LABELS[m]) + ", engine/none").c_str(), "", "");
    printRatios(ratios(f, m, true));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts parsed = parseCounts(argc, argv);
  const bool smoke = parsed.frames < 300;
  const FrameCounts counts = roundCounts(parsed);
  const int rounds = smoke ? 1 : 5;
  // Kept alive across the rounds and driven request by request, so that each of its measures is
  // taken right beside the engine's, under the same load.
  PeerChild peer(programDir() + "/plain_hdr_compositor_capture --child" + (smoke ? " --smoke" : ""));
  Figures figures;
  bool measured = true;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* engineScene = root.CreateScene("bench");
    KQ7::SViewPort* viewport = fillEngineBenchScene(window, engineScene);
    window->SetSelectorEnable(false);
    parseScript(copyScript(), "bench_copy.compositor", "KQ7/Internal");
    const std::string shot = programDir() + "/hdr_compositor_capture.png";
    auto frame = [&root] { root.Update(); };
    auto engineMs = [&](int m) {
      double ms = -1;
      switch (m) {
        case PLAIN_FRAME:
          ms = medianFrameMs(counts, frame);
          break;
        case HDR_FRAME:
          viewport->SetHDREnable(true);
          if (viewport->GetHDREnable()) ms = medianFrameMs(counts, frame);
          viewport->SetHDREnable(false);
          break;
        case COPY_FRAME: {
          KQ7::SCompositor* copy = viewport->CreateCompositor(COPY_COMPOSITOR, "");
          if (copy->GetNumCompositorTechniques() == 1) ms = medianFrameMs(counts, frame);
          viewport->DeleteCompositor(copy);
          break;
        }
        case SCREENSHOT:
          ms = medianFrameMs({0, smoke ? 1 : 3, 1, false}, [&] {
            KQ7::SScreenshotManager manager(viewport, SHOT_WIDTH, SHOT_HEIGHT, false, false);
            manager.MakeScreenshot(shot);
          });
          break;
      }
      return ms;
    };
    measured = alternateWithPeer(peer, READY_REQUEST, rounds, {MEASURE_REQUESTS, MEASURE_REQUESTS + MEASURE_COUNT},
                                 engineMs, figures.engine, figures.plain);
    window->DeleteViewport(viewport);
    root.DeleteScene(engineScene);
    root.DeleteRenderWindow(window);
  });
  if (!endedWithPeer(peer, started && measured)) return 1;
  printFigures(figures);
  return 0;
}
