// The environment's sky (atmosphere, stars and moon) over the benchmark scene of 100 engine spheres
// at 640 x 480, seen through an engine camera and viewport, against the same frames without it,
// and the sky with two cloud layers and with the volumetric clouds at humidity 50 against the sky
// alone: batches of the four alternate in one run. Prints the medians and the ratios.
// Run: build/bench/sky_frame/sky_frame [--smoke]
#include <vector>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Environment.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Sky.h"
#include "KQ7SkyComponent.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "engine_bench_scene.h"
#include "engine_machine.h"
#include "frame_timing.h"

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  double plainMs = -1, skyMs = -1, layersMs = -1, volumetricMs = -1;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* engineScene = root.CreateScene("bench");
    KQ7::SViewPort* viewport = fillEngineBenchScene(window, engineScene);
    KQ7::SEnvironment* environment = engineScene->GetEnvironment();
    environment->RegisterViewport(viewport);
    environment->SetEnable(true);
    // An evening with the sun low, the moon up and the first stars.
    environment->SetDateTime(KQ7::SDateTime(2000, 1, 14, 17, 0, 0));
    const FrameCounts batch{counts.warmUp, 1, counts.frames, counts.child};
    environment->SetHumidity(50);
    KQ7::SSky* engineSky = environment->GetSky();
    KQ7::SSky::CloudLayered* layers = engineSky->GetCloudLayered();
    layers->AddLayer(20, 0.004f, 0.05f, 1, 0.25f, 0.01f);
    layers->AddLayer(60, 0.002f, 0.05f, 1, 0.25f, 0.01f);
    KQ7::SSky::CloudVolumetric* volumetric = engineSky->GetCloudVolumetric();
    std::vector<double> plain, sky, layered, volume;
    const auto measure = [&](bool withSky, bool withLayers, bool withVolume, std::vector<double>& into) {
      environment->SetSkyEnable(withSky);
      if (withSky) {
        layers->SetEnabled(withLayers);
        if (volumetric) volumetric->SetEnabled(withVolume);
      }
      into.push_back(medianFrameMs(batch, [&root] { root.Update(); }));
    };
    for (int b = 0; b < counts.batches; b++) {
      measure(false, false, false, plain);
      measure(true, false, false, sky);
      measure(true, true, false, layered);
      if (volumetric) measure(true, false, true, volume);
    }
    plainMs = medianOf(plain);
    skyMs = medianOf(sky);
    layersMs = medianOf(layered);
    if (!volume.empty()) volumetricMs = medianOf(volume);
    environment->SetEnable(false);
    environment->UnregisterViewport(viewport);
    window->DeleteViewport(viewport);
    root.DeleteScene(engineScene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  if (plainMs <= 0 || skyMs <= 0) {
    fprintf(stderr, "a run failed: without the sky %.3f, with it %.3f\n", plainMs, skyMs);
    return 1;
  }
  printf("%-28s %10s\n", "frame of 100 spheres", "ms/frame");
  printf("%-28s %10.3f\n", "without the sky", plainMs);
  printf("%-28s %10.3f\n", "with the sky", skyMs);
  printf("%-28s %10.3f\n", "with two cloud layers", layersMs);
  printf("%-28s %10.3f\n", "with volumetric clouds", volumetricMs);
  printf("%-28s %10.2f\n", "ratio sky / without", skyMs / plainMs);
  printf("%-28s %10.2f\n", "ratio layers / sky", layersMs / skyMs);
  if (volumetricMs > 0) printf("%-28s %10.2f\n", "ratio volumetric / sky", volumetricMs / skyMs);
  return 0;
}
