// A terrain built from a 513 x 513 16-bit height image with batch sizes 33 and 65 through the
// engine (STerrain::DefineHeightMap on a terrain of a scene) against plain OGRE 1.12 (an
// Ogre::Terrain with the same options and layers, its image loaded by Ogre::Image, prepared,
// loaded and its blend maps painted by height the same way), in the same run. The image is
// written as a PGM file and turned into a 16-bit PNG file by ImageMagick. Prints the medians of
// both sides' builds and the ratio. Run: build/bench/terrain_build/terrain_build [--smoke]
#include <OgreTerrain.h>
#include <OgreTerrainLayerBlendMap.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Terrain.h"
#include "KQ7Window.h"
#include "engine_machine.h"

namespace {

const int SIZE = 513;
const char* const GROUP = "TerrainBuild";

// Adds the milliseconds of `rounds` rounds, after one to warm up, to `ms`.
void timeRounds(int rounds, const std::function<void()>& round, std::vector<double>& ms) {
  round();
  for (int i = 0; i < rounds; i++) {
    auto start = std::chrono::steady_clock::now();
    round();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
}

double median(std::vector<double> ms) {
  if (ms.empty()) return -1;
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// Rolling hills, as a 16-bit PNG file in `folder`; false when ImageMagick failed.
bool writeHeightMap(const std::string& folder) {
  const std::string pgm = folder + "/hills.pgm";
  std::ofstream out(pgm, std::ios::binary);
  out << "P5\n" << SIZE << " " << SIZE << "\n65535\n";
  for (int y = 0; y < SIZE; y++) {
    for (int x = 0; x < SIZE; x++) {
      const double h = 0.5 + 0.25 * std::sin(x / 40.0) + 0.2 * std::cos(y / 31.0);
      const unsigned v = static_cast<unsigned>(h * 65535);
      out.put(static_cast<char>(v >> 8));
      out.put(static_cast<char>(v & 0xff));
    }
  }
  out.close();
  const std::string command = "convert '" + pgm + "' -depth 16 '" + folder + "/hills.png'";
  return std::system(command.c_str()) == 0;
}

// Plain OGRE: the engine terrain's options, layers and blend painting, spelled out.
class PlainTerrain {
 public:
  explicit PlainTerrain(Ogre::SceneManager* manager) {
    options.setMaxPixelError(8);
    options.setCompositeMapDistance(2000);
    options.setCompositeMapAmbient(manager->getAmbientLight());
    options.setLightMapSize(256);
    options.setCastsDynamicShadows(true);
    options.setCompositeMapDiffuse(Ogre::ColourValue::White);
    terrain.reset(new Ogre::Terrain(manager));
    terrain->setResourceGroup(GROUP);
  }

  void build(const std::string& file) {
    Ogre::Image image;
    image.load(file, GROUP);
    if (terrain->isLoaded()) terrain->unload();
    Ogre::Terrain::ImportData data;
    data.terrainSize = static_cast<Ogre::uint16>(image.getWidth());
    data.minBatchSize = 33;
    data.maxBatchSize = 65;
    data.worldSize = 1000;
    data.inputImage = &image;
    data.inputScale = 60;
    data.layerList.resize(3);
    const char* names[] = {"grass_green-01", "growth_weirdfungus-03", "dirt_grayrocky"};
    const Ogre::Real sizes[] = {10, 20, 100};
    for (int i = 0; i < 3; i++) {
      data.layerList[i].worldSize = sizes[i];
      data.layerList[i].textureNames = {std::string("terraindef/") + names[i] + "_diffusespecular.dds",
                                        std::string("terraindef/") + names[i] + "_normalheight.dds"};
    }
    terrain->prepare(data);
    terrain->load(0, true);
    Ogre::TerrainLayerBlendMap* first = terrain->getLayerBlendMap(1);
    Ogre::TerrainLayerBlendMap* second = terrain->getLayerBlendMap(2);
    float* a = first->getBlendPointer();
    float* b = second->getBlendPointer();
    const Ogre::uint16 size = terrain->getLayerBlendMapSize();
    for (Ogre::uint16 y = 0; y < size; y++) {
      for (Ogre::uint16 x = 0; x < size; x++) {
        Ogre::Real tx, ty;
        first->convertImageToTerrainSpace(x, y, &tx, &ty);
        const float h = terrain->getHeightAtTerrainPosition(tx, ty);
        *a++ = Ogre::Math::Clamp((h - 30) / 20, 0.0f, 1.0f);
        *b++ = Ogre::Math::Clamp((h - 25) / 5, 0.0f, 1.0f);
      }
    }
    first->dirty();
    second->dirty();
    first->update();
    second->update();
    terrain->freeTemporaryResources();
  }

 private:
  Ogre::TerrainGlobalOptions options;
  std::unique_ptr<Ogre::Terrain> terrain;
};

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = parseCounts(argc, argv).frames < 300;
  const int rounds = smoke ? 1 : 5;
  const int turns = smoke ? 1 : 4;
  char pattern[] = "/tmp/terrain_build_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  if (!writeHeightMap(folder)) {
    fprintf(stderr, "no height map: ImageMagick's convert failed\n");
    return 1;
  }
  std::vector<double> engineMs, plainMs;
  bool built = true;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(GROUP, false);
    groups.addResourceLocation(folder, "FileSystem", GROUP);
    groups.addResourceLocation(programDir() + "/ogre_redist/terrain.zip", "Zip", GROUP, true, true);
    groups.initialiseResourceGroup(GROUP);
    KQ7::SScene* scene = root.CreateScene("land");
    const std::string file = folder + "/hills.png";
    // One terrain at a time in the program: each side makes its own for its rounds. The two sides
    // take turns, so that neither gets the machine's quieter part.
    for (int turn = 0; turn < turns; turn++) {
      KQ7::STerrain* terrain = scene->CreateTerrain("ground");
      timeRounds(rounds, [&] { built = terrain->DefineHeightMap(file, 1000, 60, 33, 65) && built; }, engineMs);
      scene->DeleteTerrain(terrain);
      PlainTerrain plain(scene->GetOgreScenePointer());
      timeRounds(rounds, [&] { plain.build("hills.png"); }, plainMs);
    }
    root.DeleteScene(scene);
    groups.destroyResourceGroup(GROUP);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  std::system(("rm -rf '" + folder + "'").c_str());
  const double engine = median(engineMs), plainOgre = median(plainMs);
  if (engine < 0 || plainOgre <= 0 || !built) {
    fprintf(stderr, "a run failed: engine %.3f (built: %s), plain %.3f\n", engine, built ? "yes" : "no", plainOgre);
    return 1;
  }
  printf("%-52s %10s\n", "513 x 513 16-bit height map, batches 33 and 65", "ms/build");
  printf("%-52s %10.3f\n", "plain OGRE 1.12 (prepare, load, blend maps)", plainOgre);
  printf("%-52s %10.3f\n", "engine (STerrain::DefineHeightMap)", engine);
  printf("%-52s %10.2f\n", "ratio engine / plain", engine / plainOgre);
  return 0;
}
