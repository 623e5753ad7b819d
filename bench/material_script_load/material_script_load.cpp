// A material script of 500 materials loaded through the engine's scene (SScene::ParseResourceScript,
// what KQ7SceneLoadResource calls: the previous definitions of the file unloaded, the script parsed
// and every new material wrapped with its techniques bound) against plain OGRE parsing the same file
// (MaterialManager::parseScript, then the group's materials removed for the next round), in the same
// run. The script is written into a temporary folder. Prints both medians and the ratio. With
// --side engine, plain or none only that side runs (none: the set-up alone), three rounds, so that
// bench/run can count each side's instructions under cachegrind less those of the set-up.
// Run: build/bench/material_script_load/material_script_load [--smoke] [--side engine|plain|none]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "KQ7Resource.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Window.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "paths.h"
#include "plugin_loader.h"
#include "plugin_requests.h"

namespace {

const char* const PLAIN_GROUP = "MaterialScriptPlain";
const char* const FILE_NAME = "bench.material";
const int MATERIALS = 500;

// The median milliseconds of one round, over `rounds` rounds after one to warm up.
double medianRoundMs(int rounds, const std::function<void()>& round) {
  round();
  std::vector<double> ms;
  for (int i = 0; i < rounds; i++) {
    auto start = std::chrono::steady_clock::now();
    round();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

std::string materialName(int i) { return "Bench/M" + std::to_string(i); }

// Materials of two techniques, a pass with colours and blending and a texture unit (without an
// image, so that no file is read) each.
void writeScript(const std::string& path) {
  std::ofstream out(path);
  for (int i = 0; i < MATERIALS; i++) {
    out << "material " << materialName(i) << "\n{\n  technique\n  {\n    pass\n    {\n"
        << "      ambient 0.2 0.2 0.2\n      diffuse 0.8 0." << (i % 10) << " 0.1\n"
        << "      specular 0.5 0.5 0.5 20\n      scene_blend alpha_blend\n      depth_write off\n"
        << "      texture_unit\n      {\n        tex_address_mode clamp\n        filtering trilinear\n      }\n    }\n  }\n"
        << "  technique\n  {\n    scheme Low\n    pass\n    {\n      lighting off\n    }\n  }\n}\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = parseCounts(argc, argv).frames < 300;
  std::string side;
  for (int i = 1; i + 1 < argc; i++) {
    if (!strcmp(argv[i], "--side")) side = argv[i + 1];
  }
  const int rounds = !side.empty() ? 3 : smoke ? 1 : 15;
  char pattern[] = "/tmp/material_script_load_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  writeScript(folder + "/" + FILE_NAME);
  double engineMs = -1, plainMs = -1;
  size_t wrapped = 0;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    KQ7::SScene* scene = root.CreateScene("materials");
    const std::string sceneGroup = scene->GetName() + "General";
    groups.addResourceLocation(folder, "FileSystem", sceneGroup);
    groups.createResourceGroup(PLAIN_GROUP, false);
    groups.addResourceLocation(folder, "FileSystem", PLAIN_GROUP);
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // Each engine round first unloads what the previous one defined, as a script reloading its
    // file does.
    auto engineRound = [&] { scene->ParseResourceScript(sceneGroup, FILE_NAME, KQ7::SResource::RESOURCE_MATERIAL); };
    auto plainRound = [&] {
      Ogre::DataStreamPtr stream = groups.openResource(FILE_NAME, PLAIN_GROUP);
      materials.parseScript(stream, PLAIN_GROUP);
      for (int i = 0; i < MATERIALS; i++) materials.remove(materialName(i), PLAIN_GROUP);
    };
    if (side.empty()) {
      // The two sides take turns, so that neither gets the machine's quieter half.
      for (int turn = 0; turn < 2; turn++) {
        const double e = medianRoundMs(rounds, engineRound);
        const double p = medianRoundMs(rounds, plainRound);
        engineMs = turn == 0 ? e : (engineMs + e) / 2;
        plainMs = turn == 0 ? p : (plainMs + p) / 2;
      }
    } else {
      for (int i = 0; i < rounds; i++) {
        if (side == "engine") engineRound();
        if (side == "plain") plainRound();
      }
    }
    if (KQ7::SScene::MaterialMap* held = scene->GetMaterials(sceneGroup)) wrapped = held->size();
    root.DeleteScene(scene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  std::system(("rm -rf '" + folder + "'").c_str());
  if (!side.empty()) return side == "engine" && wrapped < static_cast<size_t>(MATERIALS) ? 1 : 0;
  if (engineMs < 0 || plainMs <= 0 || wrapped < static_cast<size_t>(MATERIALS)) {
    fprintf(stderr, "a run failed: engine %.3f, plain %.3f, %zu materials wrapped\n", engineMs, plainMs, wrapped);
    return 1;
  }
  printf("%-44s %10s\n", "a script of 500 materials", "ms/round");
  printf("%-44s %10.3f\n", "plain OGRE (MaterialManager::parseScript)", plainMs);
  printf("%-44s %10.3f\n", "engine (SScene::ParseResourceScript)", engineMs);
  printf("%-44s %10.2f\n", "ratio engine / plain", engineMs / plainMs);
  return 0;
}
