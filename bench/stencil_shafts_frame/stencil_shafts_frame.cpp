// The engine's frame with the scene's stencil shadows and with a volumetric spot light against the
// same scene without them and against plain OGRE doing the same, measured in the same run on one
// display: the shadow benchmark's scene in an engine scene, seen through an engine camera and
// viewport, lit by engine lights, frames through SRoot::Update; plain_stencil_shafts_frame (beside
// this program) runs as a child before and after. Prints the medians and the ratios; with
// --pictures DIR both write each kind's last frame there for a look.
// Run: build/bench/stencil_shafts_frame/stencil_shafts_frame [--smoke] [--pictures DIR]
// (on a display: tests/display/with_display.sh)
#include "KQ7Camera.h"
#include "KQ7Light.h"
#include "KQ7LightingManager.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "peer_figures.h"
#include "shadow_scene.h"

namespace {

// The peer's medians per frame kind, from its output; false when it failed.
bool runPeer(bool smoke, const std::string& pictures, double (&ms)[SHADOW_BENCH_MODE_COUNT]) {
  const std::string cmd = programDir() + "/plain_stencil_shafts_frame --child" + (smoke ? " --smoke" : "") +
                          (pictures.empty() ? "" : " --pictures '" + pictures + "'");
  const std::vector<double> figures = peerFigures(cmd, SHADOW_BENCH_MODE_COUNT);
  if (figures.empty()) return false;
  std::copy(figures.begin(), figures.end(), ms);
  return std::all_of(figures.begin(), figures.end(), [](double m) { return m > 0; });
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  const bool smoke = counts.frames < 300;
  const std::string pictures = picturesDir(argc, argv);
  double before[SHADOW_BENCH_MODE_COUNT], after[SHADOW_BENCH_MODE_COUNT];
  const bool peerBefore = runPeer(smoke, pictures, before);
  double ms[SHADOW_BENCH_MODE_COUNT] = {-1, -1, -1};
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* scene = root.CreateScene("bench");
    Ogre::SceneManager* ogre = scene->GetOgreScenePointer();
    fillShadowScene(ogre);
    KQ7::SCamera* camera = scene->CreateCamera("BenchEngineCamera");
    camera->SetPosition(CAMERA_POSITION);
    camera->LookAt(Ogre::Vector3::ZERO, KQ7::SNode::WORLD_TS, Ogre::Vector3::NEGATIVE_UNIT_Z);
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    window->SetSelectorEnable(false);
    // An engine light shines along its node's +z.
    KQ7::SLight* sun = scene->CreateLight("sun");
    sun->SetType(KQ7::SLight::LT_DIRECTIONAL);
    sun->SetOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(SUN_DIRECTION));
    KQ7::SLight* spot = scene->CreateLight("spot");
    spot->SetType(KQ7::SLight::LT_SPOT);
    spot->SetSpotlightOuterAngle(SPOT_OUTER_ANGLE);
    spot->SetAttenuation(SPOT_RANGE);
    spot->SetPosition(SPOT_POSITION);
    spot->SetOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(Ogre::Vector3::NEGATIVE_UNIT_Y));

    const auto measure = [&](int kind) {
      ms[kind] = medianFrameMs(counts, [&root] { root.Update(); });
      if (!pictures.empty()) window->WriteContentsToFile(pictures + "/engine_" + std::to_string(kind) + ".png");
    };
    measure(0);
    scene->SetShadowType(KQ7::SShadowManager::SHADOW_STENCIL);
    if (ogre->getShadowTechnique() == Ogre::SHADOWTYPE_STENCIL_MODULATIVE) measure(1);
    scene->SetShadowType(KQ7::SShadowManager::SHADOW_NONE);
    spot->SetVolumetric(true);
    if (spot->GetLightShaft()) measure(2);
    spot->SetVolumetric(false);
    window->DeleteViewport(viewport);
    root.DeleteScene(scene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  const bool peerAfter = runPeer(smoke, pictures, after);
  bool measured = peerBefore && peerAfter;
  for (double m : ms) measured = measured && m > 0;
  if (!measured) {
    fprintf(stderr, "a run failed: engine %.3f %.3f %.3f, plain before %s, after %s\n", ms[0], ms[1], ms[2],
            peerBefore ? "ok" : "failed", peerAfter ? "ok" : "failed");
    return 1;
  }
  printf("%-44s %10s %10s %14s %14s\n", "frame of 50 boxes on a ground, 640 x 480", "plain ms", "engine ms",
         "engine/plain", "engine/none");
  for (int m = 0; m < SHADOW_BENCH_MODE_COUNT; m++) {
    const double plain = (before[m] + after[m]) / 2;
    printf("%-44s %10.3f %10.3f %14.2f %14.2f\n", SHADOW_BENCH_MODES[m], plain, ms[m], ms[m] / plain, ms[m] / ms[0]);
  }
  return 0;
}
