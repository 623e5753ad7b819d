// The engine's generated shaders against plain OGRE's run-time shader system, measured in the same
// run on one display: the frame of 100 lit, textured spheres (engine entities whose wrapped
// material draws with the engine's own programs) against plain OGRE drawing them with per-pixel
// lighting (and the engine's own run-time shader path for the same material, to tell the
// programs' share from the engine's); and the time to generate and compile 50 distinct variants (wrapping 50 materials)
// against plain OGRE compiling the same program texts. plain_generated_shaders, beside this
// program, runs as a child process. Prints the medians and the ratios.
// Run: build/bench/generated_shaders/generated_shaders [--smoke]
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "bench_scene.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "peer_figures.h"
#include "textured_scene.h"

namespace {

// The peer's figure for these arguments, from its output; negative when it failed.
double runPeer(const std::string& arguments) {
  return peerMedian(programDir() + "/plain_generated_shaders " + arguments);
}

// The units of the variants' passes, by the names that give them their roles; with lighting on
// and off, with and without vertex colours, 52 passes of which the first 50 are measured.
const std::vector<std::vector<const char*>> UNIT_SETS = {
    {},
    {"diffuse"},
    {"diffuse", "normal"},
    {"diffuse", "specular"},
    {"diffuse", "emissive"},
    {"diffuse", "reflection"},
    {"ambient", "diffuse"},
    {"diffuse", "opacity"},
    {"diffuse", "normal", "specular"},
    {"diffuse", "opacity", "specular"},
    {"diffuse", "shininess"},
    {"diffuse", "reflection_mask", "reflection"},
    {"diffuse", "emissive", "specular", "normal"},
};
const int VARIANTS = 50;

struct Compiled {
  double ms = -1;
  int programs = 0;
};

// Wraps the 50 variant materials, timing the wrapping that generates and compiles their programs,
// and writes each distinct program text into `folder` for the peer.
Compiled compileVariants(KQ7::SScene& scene, const std::string& group, const std::string& folder) {
  Ogre::TexturePtr checker = Ogre::TextureManager::getSingleton().getByName("BenchChecker", group);
  std::vector<std::string> names;
  for (int i = 0; i < VARIANTS; i++) {
    const std::string name = "Bench/Variant" + std::to_string(i);
    Ogre::Pass* pass = Ogre::MaterialManager::getSingleton().create(name, group)->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(i % 2 == 0);
    if (i / 2 % 2) pass->setVertexColourTracking(Ogre::TVC_DIFFUSE);
    for (const char* role : UNIT_SETS[static_cast<size_t>(i / 4) % UNIT_SETS.size()]) {
      Ogre::TextureUnitState* unit = pass->createTextureUnitState();
      unit->setName(role);
      unit->setTexture(checker);
    }
    names.push_back(name);
  }
  Compiled result;
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& name : names) scene.CreateMaterial(group, name, false);
  result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::map<std::string, std::string> vertex, fragment;
  for (const std::string& name : names) {
    Ogre::Pass* pass = Ogre::MaterialManager::getSingleton().getByName(name, group)->getTechnique(0)->getPass(0);
    if (!pass->hasVertexProgram() || !pass->hasFragmentProgram()) return Compiled();
    const auto source = [](const Ogre::GpuProgramPtr& program) {
      return static_cast<Ogre::HighLevelGpuProgram*>(program.get())->getSource();
    };
    vertex[pass->getVertexProgramName()] = source(pass->getVertexProgram());
    fragment[pass->getFragmentProgramName()] = source(pass->getFragmentProgram());
  }
  if (fragment.size() != static_cast<size_t>(VARIANTS)) {
    fprintf(stderr, "%zu distinct fragment programs of %d passes\n", fragment.size(), VARIANTS);
    return Compiled();
  }
  for (const auto& kind : {std::make_pair(".vert", &vertex), std::make_pair(".frag", &fragment)}) {
    int n = 0;
    for (const auto& program : *kind.second) {
      char stem[32];
      snprintf(stem, sizeof stem, "/%02d", n++);
      std::ofstream(folder + stem + kind.first) << program.second;
    }
  }
  result.programs = static_cast<int>(vertex.size() + fragment.size());
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // Mesa skips compiling a source its disk cache has seen (every run after the first), which would
  // leave both sides' compile times without any compiling; the peer inherits the setting.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  const FrameCounts counts = parseCounts(argc, argv);
  const bool smoke = counts.frames < 300;
  char folderTemplate[] = "/tmp/generated_shaders_XXXXXX";
  if (!mkdtemp(folderTemplate)) return 1;
  const std::string folder = folderTemplate;
  const double plainBefore = runPeer(smoke ? "--smoke" : "");
  double ms = -1, runtimeMs = -1;
  Compiled compiled;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* engineScene = root.CreateScene("bench");
    const std::string group = "benchGeneral";
    Ogre::MaterialPtr textured = makeTexturedMaterial(group);
    compiled = compileVariants(*engineScene, group, folder);
    engineScene->CreateMaterial(group, textured->getName(), false);
    int spheres = 0;
    std::vector<KQ7::SEntity*> made;
    BenchScene scene = fillBenchScene(
        engineScene->GetOgreScenePointer(), *window->GetOgreRenderWindowPointer(),
        [&](const Ogre::Vector3& position, const Ogre::Vector3& scale, const Ogre::MaterialPtr&) {
          KQ7::SEntity* sphere =
              engineScene->CreateEntity("sphere" + std::to_string(spheres++), KQ7::SEntity::PREFAB_SPHERE);
          sphere->getOgreEntityPointer()->setMaterial(textured);
          sphere->SetPosition(position);
          sphere->SetScale(scale);
          made.push_back(sphere);
        });
    window->GetOgreRenderWindowPointer()->removeAllViewports();
    engineScene->GetOgreScenePointer()->destroyCamera(scene.camera);
    KQ7::SCamera* camera = engineScene->CreateCamera("BenchEngineCamera");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    // The viewport draws the wrapped technique, whose passes carry the engine's programs; then,
    // in its own scheme, what the engine's run-time shader path makes of the same material.
    const std::string ownScheme = viewport->GetOgreViewPortPointer()->getMaterialScheme();
    viewport->SetMaterialScheme("KQ7_LEGACY");
    root.Update();
    Ogre::Technique* drawn = made.front()->getOgreEntityPointer()->getSubEntity(0)->getTechnique();
    if (drawn && drawn->getPass(0)->getVertexProgramName().rfind("KQ7vs", 0) == 0) {
      ms = medianFrameMs(counts, [&root] { root.Update(); });
      viewport->SetMaterialScheme(ownScheme);
      runtimeMs = medianFrameMs(counts, [&root] { root.Update(); });
    } else {
      fprintf(stderr, "the spheres are not drawn with the engine's programs\n");
    }
    window->DeleteViewport(viewport);
    textured.reset();
    root.DeleteScene(engineScene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  const double plainAfter = runPeer(smoke ? "--smoke" : "");
  const double plainCompile = compiled.programs ? runPeer("--compile " + folder) : -1;
  std::system(("rm -rf '" + folder + "'").c_str());
  if (ms < 0 || compiled.ms < 0 || plainBefore < 0 || plainAfter < 0 || plainCompile < 0) {
    fprintf(stderr, "a run failed: engine %.3f, plain %.3f / %.3f, compile %.3f / %.3f\n", ms, plainBefore, plainAfter,
            compiled.ms, plainCompile);
    return 1;
  }
  const double plain = (plainBefore + plainAfter) / 2;
  printf("%-44s %10s\n", "100 lit textured spheres", "ms/frame");
  printf("%-44s %10.3f\n", "plain OGRE 1.12 (per-pixel lighting)", plain);
  printf("%-44s %10.3f\n", "engine (generated programs)", ms);
  printf("%-44s %10.2f\n", "ratio engine / plain", ms / plain);
  printf("%-44s %10.3f\n", "engine (run-time shader path)", runtimeMs);
  printf("%-44s %10s\n", "50 variants", "ms");
  printf("%-44s %10.3f\n", "plain OGRE 1.12 (compiling the same texts)", plainCompile);
  printf("%-44s %10.3f\n", "engine (generating and compiling)", compiled.ms);
  printf("%-44s %10d\n", "programs", compiled.programs);
  printf("%-44s %10.2f\n", "ratio engine / plain", compiled.ms / plainCompile);
  return 0;
}
