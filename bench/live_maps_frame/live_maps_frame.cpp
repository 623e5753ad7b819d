// The engine's live maps against plain OGRE's, measured in the same run on one display: the
// benchmark's 100 spheres in an engine scene seen through an engine camera and viewport, then with a
// chrome ball showing a dynamic cube map in auto update around it, then with a mirror wall showing a
// dynamic reflection map of the window's camera, frames through SRoot::Update; plain_live_maps_frame
// (beside this program) draws the same scene into a six-face cube render target and into a 2D
// target through the mirrored camera every frame. The two take turns in rounds, the plain program
// run as a child after each round of the engine's while the engine's window stands idle, so that a
// busy machine weighs on both alike. The plain program picks nothing, so the engine's window draws
// no pick buffer (a script's KQ7BufferEnableAdvancedRayCast 0). Prints each round's medians and
// ratios, then the medians of the rounds; with --pictures DIR both write each kind's last frame there.
// Run: build/bench/live_maps_frame/live_maps_frame [--smoke] [--pictures DIR]
//      (on a display: tests/display/with_display.sh)
#include <array>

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

constexpr int ROUNDS = 3;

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

// The engine's side: the scene, its two map materials and, in each round, the medians of each kind
// of frame, the ball and its cube map, then the wall and its reflection map, living only while
// their kind is timed.
class EngineSide {
 public:
  EngineSide(SDL_Window* sdl, const FrameCounts& counts, const std::string& pictures)
      : root_(KQ7::SRoot::getSingleton()), counts_(counts), pictures_(pictures) {
    window_ = root_.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    scene_ = root_.CreateScene("bench");
    viewport_ = fillEngineBenchScene(window_, scene_);
    window_->SetSelectorEnable(false);
    mapMaterial("LiveMaps/Chrome", Ogre::TEX_TYPE_CUBE_MAP);
    chrome_ = scene_->CreateMaterial(Ogre::RGN_DEFAULT, "LiveMaps/Chrome", false);
    mapMaterial("LiveMaps/Mirror", Ogre::TEX_TYPE_2D);
    glass_ = scene_->CreateMaterial(Ogre::RGN_DEFAULT, "LiveMaps/Mirror", false);
  }
  ~EngineSide() {
    window_->DeleteViewport(viewport_);
    root_.DeleteScene(scene_);
    root_.DeleteRenderWindow(window_);
  }

  void round(double (&ms)[LIVE_MAPS_MODE_COUNT]) {
    ms[0] = measure(0);

    KQ7::SEntity* ball = mapEntity(scene_, "ball", KQ7::SEntity::PREFAB_SPHERE, chrome_);
    ball->SetPosition(BALL_POSITION);
    ball->SetScale(Ogre::Vector3(BALL_SCALE));
    KQ7::SDynamicCubeMap* cube = scene_->CreateDynamicCubeMap("cube");
    cube->SetPosition(BALL_POSITION);
    cube->SetAutoUpdate(true);
    cube->SetMaterial(chrome_, 0, 0, 0);
    cube->SetEnable(true);
    ms[1] = cube->GetEnable() ? measure(1) : -1;
    scene_->DeleteDynamicCubeMap(cube);
    scene_->DeleteEntity(ball);

    KQ7::SEntity* wall = mapEntity(scene_, "wall", KQ7::SEntity::PREFAB_PLANE, glass_);
    wall->SetPosition(MIRROR_POSITION);
    wall->SetScale(Ogre::Vector3(MIRROR_SCALE));
    KQ7::SDynamicReflectionMap* mirror = scene_->CreateDynamicReflectionMap(viewport_, "mirror");
    mirror->SetPosition(MIRROR_POSITION);
    mirror->SetOrientation(mirrorOrientation());
    mirror->SetMaterial(glass_, 0, 0, 0);
    mirror->SetEnable(true);
    ms[2] = mirror->GetEnable() ? measure(2) : -1;
    if (!pictures_.empty()) {
      mirror->GetTexture()->getBuffer()->getRenderTarget()->writeContentsToFile(pictures_ + "/engine_reflection.png");
    }
    scene_->DeleteDynamicReflectionMap(mirror);
    scene_->DeleteEntity(wall);
  }

 private:
  double measure(int kind) {
    const double ms = medianFrameMs(counts_, [this] { root_.Update(); });
    if (!pictures_.empty()) window_->WriteContentsToFile(pictures_ + "/engine_" + std::to_string(kind) + ".png");
    return ms;
  }

  KQ7::SRoot& root_;
  const FrameCounts& counts_;
  const std::string& pictures_;
  KQ7::SWindow* window_;
  KQ7::SScene* scene_;
  KQ7::SViewPort* viewport_;
  KQ7::SMaterial* chrome_;
  KQ7::SMaterial* glass_;
};

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  const bool smoke = counts.frames < 300;
  const int rounds = smoke ? 1 : ROUNDS;
  const std::string pictures = picturesDir(argc, argv);
  std::vector<std::array<double, LIVE_MAPS_MODE_COUNT>> engine(rounds), plain(rounds);
  bool measured = true;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    EngineSide side(sdl, counts, pictures);
    for (int r = 0; r < rounds && measured; r++) {
      double ms[LIVE_MAPS_MODE_COUNT] = {-1, -1, -1};
      side.round(ms);
      std::copy(std::begin(ms), std::end(ms), engine[r].begin());
      double peer[LIVE_MAPS_MODE_COUNT] = {-1, -1, -1};
      const bool peerRan = runPeer(smoke, pictures, peer);
      std::copy(std::begin(peer), std::end(peer), plain[r].begin());
      for (int m = 0; m < LIVE_MAPS_MODE_COUNT; m++) measured = measured && ms[m] > 0;
      if (!peerRan || !measured) {
        fprintf(stderr, "round %d failed: engine %.3f %.3f %.3f, plain %s\n", r + 1, ms[0], ms[1], ms[2],
                peerRan ? "ok" : "failed");
        measured = false;
      }
    }
  });
  if (!started || !measured) return 1;
  printf("The window's pick buffer is off on the engine's side: the plain program picks nothing.\n");
  for (int r = 0; r < rounds; r++) {
    printf("  round %d:", r + 1);
    for (int m = 0; m < LIVE_MAPS_MODE_COUNT; m++) {
      printf(" %s plain %.3f engine %.3f (%.2f)%s", LIVE_MAPS_MODES[m], plain[r][m], engine[r][m],
             engine[r][m] / plain[r][m], m + 1 < LIVE_MAPS_MODE_COUNT ? ";" : "\n");
    }
  }
  printf("%-44s %10s %10s %14s %14s\n", "frame of 100 spheres, 640 x 480", "plain ms", "engine ms",
         "engine/plain", "engine/spheres");
  std::vector<double> engineSpheres;
  for (int r = 0; r < rounds; r++) engineSpheres.push_back(engine[r][0]);
  for (int m = 0; m < LIVE_MAPS_MODE_COUNT; m++) {
    std::vector<double> p, e, ratios;
    for (int r = 0; r < rounds; r++) {
      p.push_back(plain[r][m]);
      e.push_back(engine[r][m]);
      ratios.push_back(engine[r][m] / plain[r][m]);
    }
    printf("%-44s %10.3f %10.3f %14.2f %14.2f\n", LIVE_MAPS_MODES[m], medianOf(p), medianOf(e), medianOf(ratios),
           medianOf(e) / medianOf(engineSpheres));
  }
  printf("(medians of the %d rounds; engine/plain is the median of the rounds' ratios)\n", rounds);
  return 0;
}
