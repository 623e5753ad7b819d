// The engine's frame against plain OGRE's, measured in the same run on one display: the plugin's
// root and a render window inside an SDL window drawing the benchmark's scene in an engine scene
// (its spheres engine entities of OGRE's prefab sphere, seen through an engine camera and viewport), frames through
// SRoot::Update; then the same frames with the mouse over the spheres, the window picking under it
// through the scene's ray query after every rendering. plain_ogre_frame (beside this program) runs
// as a child process before and after. Prints the medians and the ratios.
// Run: build/bench/engine_frame/engine_frame [--smoke]
#include <sys/wait.h>
#include <unistd.h>

#include "KQ7MainThread.h"
#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"
#include "bench_scene.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "paths.h"
#include "plugin_loader.h"
#include "plugin_requests.h"
#include "service.h"

namespace {

// The peer's median, from its output; a negative value when it failed.
double runPeer(bool smoke) {
  const std::string cmd = programDir() + "/plain_ogre_frame --child" + (smoke ? " --smoke" : "");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  double ms = -1;
  if (fscanf(p, "%lf", &ms) != 1) ms = -1;
  return pclose(p) == 0 ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  const bool smoke = counts.frames < 300;
  const double before = runPeer(smoke);
  ZelmService::GetInstance();
  SDL_Window* sdl = makeBenchWindow();
  if (!sdl) {
    fprintf(stderr, "no SDL window: %s\n", SDL_GetError());
    return 1;
  }
  MainThreadWork main;
  KQ7::SetMainThreadCarrier([&main](const std::function<int()>& work) { return main.run(work); });
  double ms = -1, pickingMs = -1;
  auto done = std::async(std::launch::async, [&] {
    if (!bootEngineMachine()) return;
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* engineScene = root.CreateScene("bench");
    int spheres = 0;
    BenchScene scene = fillBenchScene(
        engineScene->GetOgreScenePointer(), *window->GetOgreRenderWindowPointer(),
        [&](const Ogre::Vector3& position, const Ogre::Vector3& scale, const Ogre::MaterialPtr& material) {
          KQ7::SEntity* sphere =
              engineScene->CreateEntity("sphere" + std::to_string(spheres++), KQ7::SEntity::PREFAB_SPHERE);
          sphere->getOgreEntityPointer()->setMaterial(material);
          sphere->SetPosition(position);
          sphere->SetScale(scale);
        });
    // The scene's own OGRE camera and viewport give way to the engine's, set up the same way.
    window->GetOgreRenderWindowPointer()->removeAllViewports();
    engineScene->GetOgreScenePointer()->destroyCamera(scene.camera);
    KQ7::SCamera* camera = engineScene->CreateCamera("BenchEngineCamera");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    ms = medianFrameMs(counts, [&root] { root.Update(); });
    // The mouse over the sphere at (0.25, 0.2), amid the others; picking by the camera's ray
    // through the scene query, as without GPU selection buffer.
    window->SetSelectorEnable(false);
    KQ7::iLastMousePos = int64_t(217) << 32 | 349;
    root.Update();
    if (window->GetLastRayCast().entity) pickingMs = medianFrameMs(counts, [&root] { root.Update(); });
    KQ7::iLastMousePos = -1;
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
  const double after = runPeer(smoke);
  if (ms < 0 || pickingMs < 0 || before < 0 || after < 0) {
    fprintf(stderr, "a run failed (or picked nothing): engine %.3f, picking %.3f, plain %.3f / %.3f\n", ms,
            pickingMs, before, after);
    return 1;
  }
  const double plain = (before + after) / 2;
  printf("%-28s %10s\n", "frame of 100 spheres", "ms/frame");
  printf("%-28s %10.3f\n", "plain OGRE 1.12", plain);
  printf("%-28s %10.3f\n", "engine (SRoot::Update)", ms);
  printf("%-28s %10.3f\n", "engine picking each frame", pickingMs);
  printf("%-28s %10.2f\n", "ratio engine / plain", ms / plain);
  printf("%-28s %10.2f\n", "ratio picking / plain", pickingMs / plain);
  return 0;
}
