// The engine's live maps against plain OGRE's, measured in the same run on one display: the
// benchmark's 100 spheres in an engine scene seen through an engine camera and viewport, then with a
// chrome ball showing a dynamic cube map in auto update around it, then with a mirror wall showing a
// dynamic reflection map of the window's camera, frames through SRoot::Update; plain_live_maps_frame
// (beside this program) runs as a child before and after, drawing the same scene into a six-face
// cube render target and into a 2D target through the mirrored camera every frame. Prints the
// medians and the ratios; with --pictures DIR both write each kind's last frame there for a look.
// Run: build/bench/live_maps_frame/live_maps_frame [--smoke] [--pictures DIR]
//      (on a display: tests/display/with_display.sh)
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>

#include "KQ7Entity.h"
#include "KQ7Material.h"
#include "KQ7RenderTargetNodes.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "engine_bench_scene.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "live_maps_scene.h"
#include "peer_figures.h"

namespace {

// The peer's medians per frame kind, from its output; false when it failed.
bool runPeer(bool smoke, const std::string& pictures, double (&ms)[LIVE_MAPS_MODE_COUNT]) {
  const std::string cmd = programDir() + "/plain_live_maps_frame --child" + (smoke ? " --smoke" : "") +
                          (pictures.empty() ? "" : " --pictures '" + pictures + "'");
  const std::vector<double> figures = peerFigures(cmd, LIVE_MAPS_MODE_COUNT);
  if (figures.empty()) return false;
  std::copy(figures.begin(), figures.end(), ms);
  return std::all_of(figures.begin(), figures.end(), [](double m) { return m > 0; });
}

// An entity of a prefab showing the engine's wrap of a map material.
KQ7::SEntity* mapEntity(KQ7::SScene* scene, const std::string& name, KQ7::SEntity::EntityPrefabType prefab,
                        KQ7::SMaterial* material) {
  KQ7::SEntity* entity = scene->CreateEntity(name, prefab);
  entity->getOgreEntityPointer()->setMaterial(material->getOgreMaterialPointer());
  return entity;
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  const bool smoke = counts.frames < 300;
  const std::string pictures = picturesDir(argc, argv);
  double before[LIVE_MAPS_MODE_COUNT], after[LIVE_MAPS_MODE_COUNT];
  const bool peerBefore = runPeer(smoke, pictures, before);
  double ms[LIVE_MAPS_MODE_COUNT] = {-1, -1, -1};
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* scene = root.CreateScene("bench");
    KQ7::SViewPort* viewport = fillEngineBenchScene(window, scene);
    // The plain frame draws no selection buffer.
    window->SetSelectorEnable(false);
    const auto measure = [&](int kind) {
      ms[kind] = medianFrameMs(counts, [&root] { root.Update(); });
      if (!pictures.empty()) window->WriteContentsToFile(pictures + "/engine_" + std::to_string(kind) + ".png");
    };
    measure(0);

    mapMaterial("LiveMaps/Chrome", Ogre::TEX_TYPE_CUBE_MAP);
    KQ7::SMaterial* chrome = scene->CreateMaterial(Ogre::RGN_DEFAULT, "LiveMaps/Chrome", false);
    KQ7::SEntity* ball = mapEntity(scene, "ball", KQ7::SEntity::PREFAB_SPHERE, chrome);
    ball->SetPosition(BALL_POSITION);
    ball->SetScale(Ogre::Vector3(BALL_SCALE));
    KQ7::SDynamicCubeMap* cube = scene->CreateDynamicCubeMap("cube");
    cube->SetPosition(BALL_POSITION);
    cube->SetAutoUpdate(true);
    cube->SetMaterial(chrome, 0, 0, 0);
    cube->SetEnable(true);
    if (cube->GetEnable()) measure(1);
    scene->DeleteDynamicCubeMap(cube);
    scene->DeleteEntity(ball);

    mapMaterial("LiveMaps/Mirror", Ogre::TEX_TYPE_2D);
    KQ7::SMaterial* glass = scene->CreateMaterial(Ogre::RGN_DEFAULT, "LiveMaps/Mirror", false);
    KQ7::SEntity* wall = mapEntity(scene, "wall", KQ7::SEntity::PREFAB_PLANE, glass);
    wall->SetPosition(MIRROR_POSITION);
    wall->SetScale(Ogre::Vector3(MIRROR_SCALE));
    KQ7::SDynamicReflectionMap* mirror = scene->CreateDynamicReflectionMap(viewport, "mirror");
    mirror->SetPosition(MIRROR_POSITION);
    mirror->SetOrientation(mirrorOrientation());
    mirror->SetMaterial(glass, 0, 0, 0);
    mirror->SetEnable(true);
    if (mirror->GetEnable()) measure(2);
    if (!pictures.empty()) {
      mirror->GetTexture()->getBuffer()->getRenderTarget()->writeContentsToFile(pictures + "/engine_reflection.png");
    }
    scene->DeleteDynamicReflectionMap(mirror);
    scene->DeleteEntity(wall);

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
  printf("%-44s %10s %10s %14s %14s\n", "frame of 100 spheres, 640 x 480", "plain ms", "engine ms", "engine/plain",
         "engine/spheres");
  for (int m = 0; m < LIVE_MAPS_MODE_COUNT; m++) {
    const double plain = (before[m] + after[m]) / 2;
    printf("%-44s %10.3f %10.3f %14.2f %14.2f\n", LIVE_MAPS_MODES[m], plain, ms[m], ms[m] / plain, ms[m] / ms[0]);
  }
  return 0;
}
