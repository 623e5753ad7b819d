// The environment's water with its default effects (the reflection, refraction and depth passes
// among them), and a water object of its own (a projected grid of 256 x 256 on Perlin waves with
// its reflection and refraction, the sun and the foam), over the benchmark scene of 100 engine
// spheres at 640 x 480, seen through an engine camera and viewport, against the same frames without
// water: batches of the three alternate in one run. The plain frame and the water object's are
// timed once more with the window's pick buffer off, as that buffer draws the water's grid too.
// Prints the medians and the ratios.
// Run: build/bench/water_frame/water_frame [--smoke]
#include <algorithm>
#include <memory>
#include <vector>

#include "Hydrax.h"

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Environment.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Water.h"
#include "KQ7Window.h"
#include "Perlin.h"
#include "ProjectedGrid.h"
#include "engine_bench_scene.h"
#include "engine_machine.h"
#include "frame_timing.h"

namespace {

// The water object over the scene, 2 under the eye: a projected grid of 256 x 256 on Perlin waves,
// with its reflection and refraction, the sun and the foam.
std::unique_ptr<Hydrax::Hydrax> makeWaterObject(KQ7::SScene* scene, KQ7::SViewPort* viewport) {
  auto water = std::make_unique<Hydrax::Hydrax>(scene->GetOgreScenePointer(), viewport->GetOgreViewPortPointer());
  Hydrax::Module::ProjectedGrid::Options options;
  options.Complexity = 256;
  water->setModule(new Hydrax::Module::ProjectedGrid(water.get(), new Hydrax::Noise::Perlin(),
                                                     Ogre::Plane(Ogre::Vector3::UNIT_Y, 0),
                                                     Hydrax::MaterialManager::NM_VERTEX, options));
  water->setPosition(Ogre::Vector3(0, -2, 0));
  water->setComponents(
      static_cast<Hydrax::HydraxComponent>(Hydrax::HYDRAX_COMPONENT_SUN | Hydrax::HYDRAX_COMPONENT_FOAM));
  water->create();
  return water;
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  double plainMs = -1, waterMs = -1, objectMs = -1, plainUnpickedMs = -1, objectUnpickedMs = -1;
  bool built = true;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* engineScene = root.CreateScene("bench");
    KQ7::SViewPort* viewport = fillEngineBenchScene(window, engineScene);
    KQ7::SEnvironment* environment = engineScene->GetEnvironment();
    environment->RegisterViewport(viewport);
    environment->SetEnable(true);
    const FrameCounts batch{counts.warmUp, 1, counts.frames, counts.child};
    std::vector<double> plain, water, object, plainUnpicked, objectUnpicked;
    const auto measure = [&](bool withWater, std::vector<double>& into) {
      environment->SetWaterEnable(withWater);
      if (withWater && !environment->GetWater()->GetHydrax()) built = false;
      into.push_back(medianFrameMs(batch, [&root] { root.Update(); }));
    };
    const auto measureObject = [&](std::vector<double>& into) {
      std::unique_ptr<Hydrax::Hydrax> waterObject = makeWaterObject(engineScene, viewport);
      if (!waterObject->isCreated() || !waterObject->getRttManager()->getTexture(Hydrax::RttManager::RTT_REFRACTION)) {
        built = false;
      }
      into.push_back(medianFrameMs(batch, [&root] { root.Update(); }));
    };
    for (int b = 0; b < counts.batches; b++) {
      measure(false, plain);
      measure(true, water);
      environment->SetWaterEnable(false);
      measureObject(object);
      window->SetSelectorEnable(false);
      measure(false, plainUnpicked);
      measureObject(objectUnpicked);
      window->SetSelectorEnable(true);
    }
    plainMs = medianOf(plain);
    waterMs = medianOf(water);
    objectMs = medianOf(object);
    plainUnpickedMs = medianOf(plainUnpicked);
    objectUnpickedMs = medianOf(objectUnpicked);
    environment->SetEnable(false);
    environment->UnregisterViewport(viewport);
    window->DeleteViewport(viewport);
    root.DeleteScene(engineScene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  if (plainMs <= 0 || waterMs <= 0 || objectMs <= 0 || plainUnpickedMs <= 0 || objectUnpickedMs <= 0 || !built) {
    fprintf(stderr, "a run failed: without the water %.3f, with it %.3f, with the water object %.3f%s\n", plainMs,
            waterMs, objectMs, built ? "" : " (the water was not built)");
    return 1;
  }
  printf("%-28s %10s\n", "frame of 100 spheres", "ms/frame");
  printf("%-28s %10.3f\n", "without the water", plainMs);
  printf("%-28s %10.3f\n", "with the water", waterMs);
  printf("%-28s %10.3f\n", "with the water object", objectMs);
  printf("%-28s %10.2f\n", "ratio water / without", waterMs / plainMs);
  printf("%-28s %10.2f\n", "ratio object / without", objectMs / plainMs);
  printf("%-44s %10.3f\n", "without the water, pick buffer off", plainUnpickedMs);
  printf("%-44s %10.3f\n", "with the water object, pick buffer off", objectUnpickedMs);
  printf("%-44s %10.2f\n", "ratio object / without, pick buffer off", objectUnpickedMs / plainUnpickedMs);
  return 0;
}
