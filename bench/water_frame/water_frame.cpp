// The environment's water with its default effects (the reflection, refraction and depth passes
// among them) over the benchmark scene of 100 engine spheres at 640 x 480, seen through an engine
// camera and viewport, against the same frames without it: batches of the two alternate in one
// run. Prints the medians and the ratio.
// Run: build/bench/water_frame/water_frame [--smoke]
#include <algorithm>
#include <vector>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Environment.h"
#include "KQ7MainThread.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Water.h"
#include "KQ7Window.h"
#include "engine_bench_scene.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "service.h"

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  ZelmService::GetInstance();
  SDL_Window* sdl = makeBenchWindow();
  if (!sdl) {
    fprintf(stderr, "no SDL window: %s\n", SDL_GetError());
    return 1;
  }
  MainThreadWork main;
  KQ7::SetMainThreadCarrier([&main](const std::function<int()>& work) { return main.run(work); });
  double plainMs = -1, waterMs = -1;
  bool built = true;
  auto done = std::async(std::launch::async, [&] {
    if (!bootEngineMachine()) return;
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* engineScene = root.CreateScene("bench");
    KQ7::SViewPort* viewport = fillEngineBenchScene(window, engineScene);
    KQ7::SEnvironment* environment = engineScene->GetEnvironment();
    environment->RegisterViewport(viewport);
    environment->SetEnable(true);
    const FrameCounts batch{counts.warmUp, 1, counts.frames, counts.child};
    std::vector<double> plain, water;
    const auto measure = [&](bool withWater, std::vector<double>& into) {
      environment->SetWaterEnable(withWater);
      if (withWater && !environment->GetWater()->GetHydrax()) built = false;
      into.push_back(medianFrameMs(batch, [&root] { root.Update(); }));
    };
    for (int b = 0; b < counts.batches; b++) {
      measure(false, plain);
      measure(true, water);
    }
    plainMs = median(plain);
    waterMs = median(water);
    environment->SetEnable(false);
    environment->UnregisterViewport(viewport);
    window->DeleteViewport(viewport);
    root.DeleteScene(engineScene);
    root.DeleteRenderWindow(window);
    SCfreeDLLs(&mzelm);
  });
  std::future<void> finished = std::move(done);
  main.serve(finished);
  KQ7::SetMainThreadCarrier(nullptr);
  SDL_DestroyWindow(sdl);
  SDL_Quit();
  if (plainMs <= 0 || waterMs <= 0 || !built) {
    fprintf(stderr, "a run failed: without the water %.3f, with it %.3f%s\n", plainMs, waterMs,
            built ? "" : " (the water was not built)");
    return 1;
  }
  printf("%-28s %10s\n", "frame of 100 spheres", "ms/frame");
  printf("%-28s %10.3f\n", "without the water", plainMs);
  printf("%-28s %10.3f\n", "with the water", waterMs);
  printf("%-28s %10.2f\n", "ratio water / without", waterMs / plainMs);
  return 0;
}
