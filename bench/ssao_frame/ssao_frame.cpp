// The engine's screen-space ambient occlusion against plain OGRE, measured in the same run on one
// display: the benchmark's spheres on a plane as engine objects, frames through SRoot::Update
// without occlusion and with each method of the viewport's SSAO handler (box filter), in rounds:
// plain_ssao_frame (beside this program) stays up as a child and takes each measure right before
// or after the engine, the side that goes first alternating by round. Prints the medians and each
// round's ratios with their median; --pictures DIR writes each measure's last frame of both sides.
// Run: build/bench/ssao_frame/ssao_frame [--smoke] [--pictures DIR]
// (on a display: tests/display/with_display.sh)
#include "KQ7Root.h"
#include "KQ7SsaoHandler.h"
#include "engine_bench_scene.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "peer_figures.h"
#include "ssao_bench.h"

namespace {

const char* const LABELS[MEASURE_COUNT] = {"no SSAO", "SSAO crytek",
                                           "SSAO hemispheric", "SSAO crease shading"};
const KQ7::SSsaoHandler::SsaoTechnique TECHNIQUES[MEASURE_COUNT] = {
    KQ7::SSsaoHandler::SSAO_TECHNIQUE_NONE, KQ7::SSsaoHandler::SSAO_TECHNIQUE_CRYTEK,
    KQ7::SSsaoHandler::SSAO_TECHNIQUE_HEMISPHERIC, KQ7::SSsaoHandler::SSAO_TECHNIQUE_CREASE_SHADING};

struct Figures {
  std::vector<double> engine[MEASURE_COUNT], plain[MEASURE_COUNT];
};

void printRatios(const std::vector<double>& over, const std::vector<double>& under) {
  std::vector<double> r;
  for (size_t i = 0; i < over.size(); i++) r.push_back(over[i] / under[i]);
  for (double x : r) printf(" %5.2f", x);
  printf("  median %5.2f\n", medianOf(r));
}

void printFigures(const Figures& f) {
  printf("%-44s %9s %9s   %s\n", "", "plain ms", "engine ms", "engine/plain each round");
  for (int m = 0; m < MEASURE_COUNT; m++) {
    printf("%-44s %9.3f %9.3f  ", LABELS[m], medianOf(f.plain[m]), medianOf(f.engine[m]));
    printRatios(f.engine[m], f.plain[m]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts parsed = parseCounts(argc, argv);
  const bool smoke = parsed.frames < 300;
  const FrameCounts counts = roundCounts(parsed);
  const std::string pictures = picturesDir(argc, argv);
  const int rounds = smoke ? 1 : 5;
  PeerChild peer(programDir() + "/plain_ssao_frame --child" + (smoke ? " --smoke" : "") +
                 (pictures.empty() ? "" : " --pictures " + pictures));
  Figures figures;
  bool measured = true;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* engineScene = root.CreateScene("bench");
    KQ7::SViewPort* viewport = fillEngineBenchScene(window, engineScene);
    KQ7::SEntity* plane = engineScene->CreateEntity("plane", KQ7::SEntity::PREFAB_PLANE);
    plane->getOgreEntityPointer()->setMaterial(Ogre::MaterialManager::getSingleton().getByName("Bench/Diffuse"));
    plane->SetPosition(PLANE_POSITION);
    plane->SetScale(PLANE_SCALE);
    window->SetSelectorEnable(false);
    KQ7::SSsaoHandler* ssao = viewport->GetSSAOhandler();
    auto frame = [&root] { root.Update(); };
    auto engineMs = [&](int m) {
      viewport->SetSSAOEnable(m != NO_SSAO);
      if (m != NO_SSAO) ssao->SetTechnique(TECHNIQUES[m]);
      const bool drawn = m == NO_SSAO || (ssao->GetEnable() && ssao->GetTechnique() == TECHNIQUES[m]);
      const double ms = drawn ? medianFrameMs(counts, frame) : -1;
      if (!pictures.empty()) {
        window->GetOgreRenderWindowPointer()->writeContentsToFile(pictures + "/engine_" + MEASURE_REQUESTS[m] + ".png");
      }
      viewport->SetSSAOEnable(false);
      return ms;
    };
    measured = ssao && ssao->GetSupported();
    if (!measured) fprintf(stderr, "SSAO is not supported here\n");
    measured = measured && alternateWithPeer(peer, READY_REQUEST, rounds, {MEASURE_REQUESTS, MEASURE_REQUESTS + MEASURE_COUNT},
                                             engineMs, figures.engine, figures.plain);
    window->DeleteViewport(viewport);
    root.DeleteScene(engineScene);
    root.DeleteRenderWindow(window);
  });
  if (!endedWithPeer(peer, started && measured)) return 1;
  printFigures(figures);
  return 0;
}
