// The peer of generated_shaders: a plain OGRE 1.12 program, arranged as plain_ogre_frame is (SDL
// window on the main thread, OGRE on a second thread in a child of it), that either draws the 100
// textured spheres with the run-time shader system's per-pixel lighting and prints the median
// milliseconds per frame, or (--compile DIR) compiles the program texts of DIR as GLSL programs
// and prints the milliseconds all of them took.
// Run by generated_shaders: plain_generated_shaders [--smoke] [--compile DIR]
#include <Ogre.h>
#include <OgreRTShaderSystem.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "bench_scene.h"
#include "frame_timing.h"
#include "plain_ogre_start.h"
#include "plain_rtss_resolver.h"
#include "textured_scene.h"

// Last: Xlib's macros must not reach the headers above.
#include "plain_ogre_run.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return in ? text.str() : "";
}

// Milliseconds to compile every program text of the folder (NN.vert and NN.frag, each counted
// from 00), -1 when there is none or one fails.
double compileAll(const std::string& folder) {
  std::vector<std::pair<std::string, Ogre::GpuProgramType>> sources;
  for (const auto& kind : {std::make_pair(".vert", Ogre::GPT_VERTEX_PROGRAM), std::make_pair(".frag", Ogre::GPT_FRAGMENT_PROGRAM)}) {
    for (int i = 0;; i++) {
      char stem[32];
      snprintf(stem, sizeof stem, "/%02d", i);
      const std::string text = readFile(folder + stem + kind.first);
      if (text.empty()) break;
      sources.emplace_back(text, kind.second);
    }
  }
  if (sources.empty()) return -1;
  auto& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < sources.size(); i++) {
    Ogre::HighLevelGpuProgramPtr program =
        programs.createProgram("plain" + std::to_string(i), Ogre::RGN_DEFAULT, "glsl", sources[i].second);
    program->setSource(sources[i].first);
    program->load();
    if (program->hasCompileError()) return -1;
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  std::string compileFolder;
  for (int i = 1; i + 1 < argc; i++) {
    if (!strcmp(argv[i], "--compile")) compileFolder = argv[i + 1];
  }
  double ms = -1;
  const bool ran = runPlainOgre(
      [](Ogre::ResourceGroupManager&) {
        auto& generator = Ogre::RTShader::ShaderGenerator::getSingleton();
        const std::string& scheme = Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME;
        generator.getRenderState(scheme)->addTemplateSubRenderState(generator.createSubRenderState("SGX_PerPixelLighting"));
      },
      [&](Ogre::Root* root, Ogre::RenderWindow* window) {
        if (!compileFolder.empty()) {
          ms = compileAll(compileFolder);
        } else {
          Ogre::MaterialPtr textured = makeTexturedMaterial(Ogre::RGN_DEFAULT);
          Ogre::SceneManager* manager = root->createSceneManager();
          Ogre::RTShader::ShaderGenerator::getSingleton().addSceneManager(manager);
          BenchScene scene = fillBenchScene(manager, *window,
                                            [manager, &textured](const Ogre::Vector3& position, const Ogre::Vector3& scale,
                                                                 const Ogre::MaterialPtr&) {
                                              Ogre::Entity* sphere = manager->createEntity(Ogre::SceneManager::PT_SPHERE);
                                              sphere->setMaterial(textured);
                                              Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(position);
                                              node->setScale(scale);
                                              node->attachObject(sphere);
                                            });
          ms = medianFrameMs(counts, [root] { root->renderOneFrame(); });
          destroyBenchScene(*root, *window, scene);
        }
      });
  if (!ran) return 1;
  printf("%.3f\n", ms);
  return ms < 0 ? 1 : 0;
}
