// The engine's shadow maps against OGRE's own: 50 engine entities of the prefab cube on a ground
// plane under a directional light, seen through an engine camera and viewport and drawn by
// SRoot::Update, without shadows and with each of the scene's techniques (CSM and PSSM at MEDIUM
// quality, LiSPSM), each followed by plain_shadow_maps_frame (beside this program) as a child,
// without shadows or with OGRE's parallel-split shadows over the same shadow textures as that
// technique rendered (their count, sizes and antialiasing read from the scene manager). Prints the
// medians and the ratios. With --shot DIR each frame is written there as a PNG. The smoke run
// measures CSM alone, on both sides.
// Run: build/bench/shadow_maps_frame/shadow_maps_frame [--smoke] [--shot DIR]
//      (on a display: tests/display/with_display.sh)
#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7LightingManager.h"
#include "KQ7Light.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "peer_figures.h"
#include "shadow_scene.h"

namespace {

using KQ7::SShadowManager;

struct Technique {
  const char* name;
  SShadowManager::ShadowType type;
  double engineMs = -1, plainMs = -1;
  std::vector<ShadowTexture> textures;
};

// The peer's median, from its output; a negative value when it failed.
double runPeer(bool smoke, const std::vector<ShadowTexture>& textures) {
  std::string cmd = programDir() + "/plain_shadow_maps_frame --child" + (smoke ? " --smoke" : "");
  if (!textures.empty()) cmd += " --textures " + writeTextures(textures);
  return peerMedian(cmd);
}

// The shadow textures a frame renders for the one directional light.
std::vector<ShadowTexture> texturesInUse(const Ogre::SceneManager* sm) {
  const Ogre::ShadowTextureConfigList& configs = sm->getShadowTextureConfigList();
  const size_t used = std::min(configs.size(), sm->getShadowTextureCountPerLightType(Ogre::Light::LT_DIRECTIONAL));
  std::vector<ShadowTexture> textures;
  for (size_t i = 0; i < used; i++) textures.push_back({configs[i].width, configs[i].fsaa});
  return textures;
}

void buildScene(KQ7::SScene* scene) {
  scene->SetAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
  for (const Ogre::MaterialPtr& material : {groundMaterial(), boxMaterial()}) {
    scene->CreateMaterial(Ogre::RGN_DEFAULT, material->getName(), false);
  }
  KQ7::SLight* light = scene->CreateLight("sun");
  light->SetType(KQ7::SLight::LT_DIRECTIONAL);
  light->SetOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(LIGHT_DIRECTION.normalisedCopy()));
  KQ7::SEntity* ground = scene->CreateEntity("ground", KQ7::SEntity::PREFAB_PLANE);
  ground->getOgreEntityPointer()->setMaterial(groundMaterial());
  ground->SetCastShadows(false);
  ground->SetOrientation(groundOrientation());
  ground->SetScale(Ogre::Vector3(PLANE_SCALE, PLANE_SCALE, 1));
  for (int i = 0; i < BOX_COUNT; i++) {
    KQ7::SEntity* box = scene->CreateEntity("box" + std::to_string(i), KQ7::SEntity::PREFAB_CUBE);
    box->getOgreEntityPointer()->setMaterial(boxMaterial());
    box->SetCastShadows(true);
    box->SetPosition(boxPosition(i));
    box->SetScale(Ogre::Vector3(CUBE_SCALE));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  const bool smoke = counts.frames < 300;
  std::string shots;
  for (int i = 1; i + 1 < argc; i++) {
    if (!strcmp(argv[i], "--shot")) shots = argv[i + 1];
  }
  std::vector<Technique> techniques = {{"no shadows", SShadowManager::SHADOW_NONE, -1, -1, {}},
                                       {"CSM MEDIUM", SShadowManager::SHADOW_CSM, -1, -1, {}},
                                       {"PSSM MEDIUM", SShadowManager::SHADOW_PSSM, -1, -1, {}},
                                       {"LiSPSM MEDIUM", SShadowManager::SHADOW_LISPSM, -1, -1, {}}};
  if (smoke) techniques = {techniques[1]};
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* scene = root.CreateScene("bench");
    buildScene(scene);
    KQ7::SCamera* camera = scene->CreateCamera("BenchEngineCamera");
    camera->SetPosition(EYE);
    camera->SetOrientation(eyeOrientation());
    camera->SetNearClipDistance(EYE_NEAR);
    camera->SetFarClipDistance(EYE_FAR);
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    // The plain frame draws no selection buffer.
    window->SetSelectorEnable(false);
    scene->GetShadowManager()->SetShadowQuality(SShadowManager::MEDIUM);
    for (Technique& t : techniques) {
      scene->SetShadowType(t.type);
      if (scene->GetShadowManager()->GetShadowType() != t.type) continue;
      if (t.type != SShadowManager::SHADOW_NONE) t.textures = texturesInUse(scene->GetOgreScenePointer());
      if (t.type != SShadowManager::SHADOW_NONE && t.textures.empty()) continue;
      t.engineMs = medianFrameMs(counts, [&root] { root.Update(); });
      if (!shots.empty()) window->WriteContentsToFile(shots + "/engine " + t.name + ".png");
      scene->SetShadowType(SShadowManager::SHADOW_NONE);
      // The peer right after, on the engine's shadow textures, so that both sides of a ratio are
      // timed under the same load while the engine's window stands idle.
      t.plainMs = runPeer(smoke, t.textures);
    }
    window->DeleteViewport(viewport);
    root.DeleteScene(scene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  bool failed = false;
  for (Technique& t : techniques) {
    if (t.engineMs < 0 || t.plainMs < 0) {
      fprintf(stderr, "%s: a run failed: engine %.3f, plain %.3f\n", t.name, t.engineMs, t.plainMs);
      failed = true;
    }
  }
  if (failed) return 1;
  printf("%-36s %10s\n", "frame of 50 boxes on a ground", "ms/frame");
  for (const Technique& t : techniques) {
    printf("%-36s %10.3f\n", (std::string("engine ") + t.name).c_str(), t.engineMs);
    printf("%-36s %10.3f\n", (std::string("plain OGRE 1.12 as ") + t.name).c_str(), t.plainMs);
    printf("%-36s %10.2f\n", (std::string("ratio ") + t.name).c_str(), t.engineMs / t.plainMs);
    if (!t.textures.empty()) printf("shadow textures of %s: %s\n", t.name, writeTextures(t.textures).c_str());
  }
  return 0;
}
