// The terrain's construction, height map, blend painting and light (see KQ7Terrain.h); the scene's
// terrain list calls it.
#include "KQ7Terrain.h"

#include <OgreTerrain.h>
#include <OgreTerrainLayerBlendMap.h>
#include <OgreWorkQueue.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "KQ7ImageHeader.h"
#include "KQ7LoadScope.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"
#include "OgreBridge.h"
#include "long_natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

const char* const GROUP_PREFIX = "KQ7/Internal/TERRAIN/";
const char* const LAYER_ARCHIVE = "/ogre_redist/terrain.zip";

struct Layer {
  Ogre::Real worldSize;
  const char* diffuseSpecular;
  const char* normalHeight;
};
const Layer LAYERS[] = {
    {10, "terraindef/grass_green-01_diffusespecular.dds", "terraindef/grass_green-01_normalheight.dds"},
    {20, "terraindef/growth_weirdfungus-03_diffusespecular.dds", "terraindef/growth_weirdfungus-03_normalheight.dds"},
    {100, "terraindef/dirt_grayrocky_diffusespecular.dds", "terraindef/dirt_grayrocky_normalheight.dds"},
};

// Where layers 1 and 2 start to show and over how many units they reach full cover.
struct Blend {
  float minimumHeight;
  float fadeDistance;
};
const Blend BLENDS[] = {{30, 20}, {25, 5}};

// OGRE's terrain keeps its sizes in 16 bits, and its batches in 3 to 129 vertices a side. A
// terrain's build takes time with the square of its side, in steps of OGRE that nothing can stop:
// "terrainmaxsize" bounds it.
const int LARGEST_SIDE = 32769;
const int DEFAULT_MAX_SIDE = 1025;
const unsigned short SMALLEST_BATCH = 3;

bool isTerrainSize(unsigned long v) { return ((v - 1) & (v - 2)) == 0; }

bool sizesFit(unsigned long terrainSize, unsigned short minBatch, unsigned short maxBatch) {
  if (!isTerrainSize(terrainSize) || !isTerrainSize(minBatch) || !isTerrainSize(maxBatch)) return false;
  return minBatch >= SMALLEST_BATCH && minBatch <= maxBatch && maxBatch <= Ogre::Terrain::TERRAIN_MAX_BATCH_SIZE &&
         maxBatch <= terrainSize;
}

bool readFile(const std::string& path, std::string& bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && !bytes.empty();
}

int largestSide() { return std::min(zelm::kernelLimit("terrainmaxsize", DEFAULT_MAX_SIDE), LARGEST_SIDE); }

// The height image: the file itself when it can be read, else the image of that name in the
// group, both decoded by the bridge (16-bit PNG and PNM keep their 16 bits). False when it is too
// large to be a terrain, refused with its line before it is decoded; OGRE's exceptions (no such
// image, a refused one) and read errors pass through.
bool loadHeightImage(const std::string& path, const std::string& group, Ogre::Image& image) {
  std::string bytes;
  if (!readFile(path, bytes)) {
    bytes = Ogre::ResourceGroupManager::getSingleton().openResource(path, group)->getAsString();
  }
  const uint64_t side = largestSide();
  SImageHeader header;
  if (header.Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), OgreBridge::LowerExtension(path)) &&
      (header.width > side || header.height > side)) {
    SLoadScope::LogRefusal(std::filesystem::path(path).filename(), "a height map of " + std::to_string(header.width) + " x " +
                                     std::to_string(header.height) + " pixels passes terrainmaxsize (" +
                                     std::to_string(side) + ")");
    return false;
  }
  // The image check names the file as the script does, without the partition's folder.
  OgreBridge::DecodeImageFile(bytes, std::filesystem::path(path).filename(), image);
  return image.getWidth() <= side && image.getHeight() <= side;
}

}  // namespace

STerrain::STerrain(SScene* scene, const std::string& name) : SData(name), scene(scene) {
  // The options come first: a second terrain fails there, before it has made anything.
  options.reset(new Ogre::TerrainGlobalOptions());
  options->setMaxPixelError(8);
  options->setDefaultMaterialGenerator(OgreBridge::TerrainMaterialGenerator());
  group = GROUP_PREFIX + name;
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.createResourceGroup(group, true);
  try {
    const char* dir = static_cast<const char*>(ww->SCgetExtra("zelmExecDir"));
    groups.addResourceLocation(std::string(dir ? dir : ".") + LAYER_ARCHIVE, "Zip", group, true, true);
    options->setCompositeMapDistance(2000);
    options->setCompositeMapAmbient(scene->GetOgreScenePointer()->getAmbientLight());
    options->setLightMapSize(256);
    options->setCastsDynamicShadows(true);
    options->setCompositeMapDiffuse(Ogre::ColourValue::White);
    terrain.reset(new Ogre::Terrain(scene->GetOgreScenePointer()));
    terrain->setResourceGroup(group);
  } catch (...) {
    groups.destroyResourceGroup(group);
    throw;
  }
}

STerrain::~STerrain() {
  ForgetVmObject(KQ7TERRAINTYPE, this);
  terrain.reset();
  options.reset();
  Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(group);
}

bool STerrain::DefineHeightMap(std::string path, float worldSize, float inputScale, unsigned short minBatchSize,
                               unsigned short maxBatchSize) {
  Ogre::Image image;
  try {
    if (!loadHeightImage(path, group, image)) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (terrain->isLoaded()) terrain->unload();
  Ogre::Terrain::ImportData data;
  data.terrainAlign = Ogre::Terrain::ALIGN_X_Z;
  data.terrainSize = static_cast<Ogre::uint16>(image.getWidth());
  data.maxBatchSize = maxBatchSize;
  data.minBatchSize = minBatchSize;
  data.pos = Ogre::Vector3::ZERO;
  data.worldSize = worldSize;
  data.inputImage = &image;
  data.inputFloat = nullptr;
  data.constantHeight = 0;
  data.deleteInputData = false;
  data.inputScale = inputScale;
  data.inputBias = 0;
  if (!sizesFit(image.getWidth(), minBatchSize, maxBatchSize)) return false;
  data.layerList.resize(std::size(LAYERS));
  for (size_t i = 0; i < std::size(LAYERS); i++) {
    data.layerList[i].worldSize = LAYERS[i].worldSize;
    data.layerList[i].textureNames = {LAYERS[i].diffuseSpecular, LAYERS[i].normalHeight};
  }
  // Each step of the build ends the call once the machine is closing.
  try {
    if (zelm::machineClosing() || !terrain->prepare(data) || zelm::machineClosing()) return false;
    workDerivedDataHere([&] { terrain->load(0, true); });
    if (!zelm::machineClosing() && paintBlendMaps()) return true;
  } catch (const std::exception&) {
  }
  if (terrain->isLoaded()) terrain->unload();
  return false;
}

bool STerrain::paintBlendMaps() {
  Ogre::TerrainLayerBlendMap* maps[] = {terrain->getLayerBlendMap(1), terrain->getLayerBlendMap(2)};
  const Ogre::uint16 size = terrain->getLayerBlendMapSize();
  float* texels[] = {maps[0]->getBlendPointer(), maps[1]->getBlendPointer()};
  for (Ogre::uint16 y = 0; y < size; y++) {
    if (zelm::machineClosing()) return false;
    for (Ogre::uint16 x = 0; x < size; x++) {
      Ogre::Real tx = 0, ty = 0;
      maps[0]->convertImageToTerrainSpace(x, y, &tx, &ty);
      const float height = terrain->getHeightAtTerrainPosition(tx, ty);
      for (size_t i = 0; i < 2; i++) {
        *texels[i]++ = Ogre::Math::Clamp((height - BLENDS[i].minimumHeight) / BLENDS[i].fadeDistance, 0.0f, 1.0f);
      }
    }
  }
  for (Ogre::TerrainLayerBlendMap* map : maps) {
    map->dirty();
    map->update();
  }
  terrain->freeTemporaryResources();
  return true;
}

void STerrain::UpdateLight(Ogre::ColourValue ambient, Ogre::ColourValue diffuse, Ogre::Vector3 direction) {
  options->setCompositeMapAmbient(ambient);
  options->setCompositeMapDiffuse(diffuse);
  // A light without a direction leaves the light map as it is.
  if (direction.isZeroLength()) return;
  direction.normalise();
  if (direction == options->getLightMapDirection()) return;
  options->setLightMapDirection(direction);
  // The light map casts the terrain's shadows along the light: a built terrain casts them again.
  if (terrain->isLoaded()) {
    workDerivedDataHere([&] {
      terrain->dirtyLightmap();
      terrain->updateDerivedData(true, Ogre::Terrain::DERIVED_DATA_LIGHTMAP);
    });
  }
}

void STerrain::workDerivedDataHere(const std::function<void()>& change) {
  // The terrain hands its derived data (normals, light map, composite map) to OGRE's work queue,
  // whose threads this build cannot rely on: the queue's threads wait while the terrain changes,
  // and the requests the change left are worked on this thread, so that the terrain is whole
  // when the change returns (a few requests at most are queued by then).
  auto* queue = dynamic_cast<Ogre::DefaultWorkQueueBase*>(Ogre::Root::getSingleton().getWorkQueue());
  if (!queue) {
    change();
    return;
  }
  // Given back also when the change throws.
  struct Resume {
    Ogre::WorkQueue* queue;
    bool paused;
    ~Resume() { queue->setPaused(paused); }
  } resume{queue, queue->isPaused()};
  queue->setPaused(true);
  change();
  // A request that a queue thread took before the pause (the build's own, say) ends there: its
  // answer comes back to this thread, and what the change asked for meanwhile is queued after it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (terrain->isDerivedDataUpdateInProgress() && std::chrono::steady_clock::now() < until) {
    queue->_processNextRequest();
    queue->processResponses();
    if (terrain->isDerivedDataUpdateInProgress()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

const Ogre::ColourValue& STerrain::GetCompositeMapAmbient() const { return options->getCompositeMapAmbient(); }

const Ogre::ColourValue& STerrain::GetCompositeMapDiffuse() const { return options->getCompositeMapDiffuse(); }

}  // namespace KQ7
