// 200 engine entities of the skeletal bar, each with its skeleton node and its "bend" animation
// enabled and looping, drawn through an engine camera and viewport by SRoot::Update, whose scene
// step advances every animation; against plain_skeletal_frame (beside this program), run as a
// child before and after. Prints the medians and the ratio.
// Run: build/bench/skeletal_frame/skeletal_frame [--smoke] (on a display: tests/display/with_display.sh)
#include "KQ7Anim.h"
#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "bars.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "peer_figures.h"

namespace {

// The peer's median, from its output; a negative value when it failed.
double runPeer(bool smoke) {
  return peerMedian(programDir() + "/plain_skeletal_frame --child" + (smoke ? " --smoke" : ""));
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  const bool smoke = counts.frames < 300;
  const double before = runPeer(smoke);
  double ms = -1;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* scene = root.CreateScene("bench");
    openBars();
    int playing = 0;
    for (int i = 0; i < BAR_COUNT; i++) {
      const std::string name = "bar" + std::to_string(i);
      KQ7::SEntity* bar = scene->CreateEntity(BAR_GROUP, name, "bar.mesh", false);
      bar->SetPosition(barPosition(i));
      KQ7::SSkeleton* skeleton = scene->CreateSkeleton(name + ".bar", bar, false);
      if (KQ7::SAnim* bend = skeleton->GetAnimation("bend")) {
        bend->SetInitialLoop(true);
        bend->SetEnable(true);
        playing++;
      }
    }
    KQ7::SCamera* camera = scene->CreateCamera("BenchEngineCamera");
    camera->SetPosition(cameraPosition());
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    if (playing == BAR_COUNT) ms = medianFrameMs(counts, [&root] { root.Update(); });
    window->DeleteViewport(viewport);
    root.DeleteScene(scene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  const double after = runPeer(smoke);
  if (ms < 0 || before < 0 || after < 0) {
    fprintf(stderr, "a run failed: engine %.3f, plain %.3f / %.3f\n", ms, before, after);
    return 1;
  }
  const double plain = (before + after) / 2;
  printf("%-28s %10s\n", "frame of 200 skinned bars", "ms/frame");
  printf("%-28s %10.3f\n", "plain OGRE 1.12", plain);
  printf("%-28s %10.3f\n", "engine (SRoot::Update)", ms);
  printf("%-28s %10.2f\n", "ratio engine / plain", ms / plain);
  return 0;
}
