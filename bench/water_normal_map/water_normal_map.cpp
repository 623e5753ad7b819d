// Times the GPU normal map's refresh of the noises' height textures, as each noise update does it
// (the FFT noise's 128 x 128 heights turned into 16-bit texels and written into its texture; the
// Perlin noise's packs 0 and 1 into its two 128 x 128 textures), against plain OGRE uploading the
// same 16-bit data into textures of the same size, format and usage with blitFromMemory; prints
// all four and the ratios. Each noise and its peer take turns round by round. Run on a display:
// tests/display/with_display.sh build/bench/water_normal_map/water_normal_map [--smoke]
#include <Ogre.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "../common/best_time.h"
#include "FFT.h"
#include "Hydrax.h"
#include "Perlin.h"
#include "SimpleGrid.h"

namespace {

constexpr uint32_t kSeed = 11;
constexpr int kRefreshes = 100;
constexpr int kSide = 128;

// The noises with their refresh in reach of the timing loop.
class TimedFFT : public Hydrax::Noise::FFT {
 public:
  using FFT::_updateGPUNormalMapResources;
};
class TimedPerlin : public Hydrax::Noise::Perlin {
 public:
  using Perlin::_updateGPUNormalMapResources;
};

// Plain OGRE: fresh textures of the same kind, each given its texels with one blit.
struct PlainTextures {
  explicit PlainTextures(const std::vector<std::vector<uint16_t>>& texels) : texels(texels) {
    for (size_t k = 0; k < texels.size(); k++) {
      textures.push_back(Ogre::TextureManager::getSingleton().createManual(
          "plain" + std::to_string(k), Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, kSide, kSide, 1, 0, Ogre::PF_L16,
          Ogre::TU_DYNAMIC_WRITE_ONLY));
    }
  }
  ~PlainTextures() {
    for (const Ogre::TexturePtr& texture : textures) Ogre::TextureManager::getSingleton().remove(texture);
  }
  void upload() {
    for (size_t k = 0; k < texels.size(); k++) {
      textures[k]->getBuffer()->blitFromMemory(
          Ogre::PixelBox(kSide, kSide, 1, Ogre::PF_L16, const_cast<uint16_t*>(texels[k].data())));
    }
  }
  const std::vector<std::vector<uint16_t>>& texels;
  std::vector<Ogre::TexturePtr> textures;
};

// The best per-refresh times, over `rounds` rounds of kRefreshes each, of the refresh of a water in
// the GPU normal mode over `noise` and of plain OGRE's blits of the texels that refresh wrote: the
// two take turns round by round, so that the machine's load falls on both alike. Answers the number
// of textures, 0 without a GPU normal map.
template <typename Noise>
size_t refreshMs(Ogre::SceneManager* manager, Ogre::Viewport* viewport, Noise* noise, int rounds, double* ours,
                 double* plain) {
  Hydrax::Hydrax water(manager, viewport);
  noise->setSeed(kSeed);
  water.setModule(new Hydrax::Module::SimpleGrid(&water, noise, Hydrax::MaterialManager::NM_RTT,
                                                 Hydrax::Module::SimpleGrid::Options()));
  water.create();
  if (!noise->areGPUNormalMapResourcesCreated()) {
    fprintf(stderr, "%s: no GPU normal map\n", noise->getName().c_str());
    return 0;
  }
  noise->update(1.0f / 60);
  // The peer uploads what the noise wrote.
  std::vector<std::vector<uint16_t>> texels;
  Hydrax::GPUNormalMapManager* maps = water.getGPUNormalMapManager();
  for (size_t k = 0; k < maps->getTextureCount(); k++) {
    const Ogre::TexturePtr texture = maps->getTexture(static_cast<int>(k));
    texels.emplace_back(static_cast<size_t>(texture->getWidth()) * texture->getHeight());
    texture->getBuffer()->blitToMemory(
        Ogre::PixelBox(texture->getWidth(), texture->getHeight(), 1, Ogre::PF_L16, texels.back().data()));
  }
  PlainTextures peer(texels);
  *ours = *plain = 1e30;
  for (int r = 0; r < rounds; r++) {
    *ours = std::min(*ours, bestMs(1, [&] {
                       for (int i = 0; i < kRefreshes; i++) noise->_updateGPUNormalMapResources();
                     }) / kRefreshes);
    *plain = std::min(*plain, bestMs(1, [&] {
                        for (int i = 0; i < kRefreshes; i++) peer.upload();
                      }) / kRefreshes);
  }
  water.remove();
  return texels.size();
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && strcmp(argv[1], "--smoke") == 0;
  const int rounds = smoke ? 2 : 30;

  auto logs = std::make_unique<Ogre::LogManager>();
  logs->createLog("water_normal_map", true, false, true);
  auto root = std::make_unique<Ogre::Root>("", "", "");
  root->loadPlugin(std::string(OGRE_PLUGIN_DIR) + "/RenderSystem_GL3Plus");
  Ogre::RenderSystem* system = root->getRenderSystemByName("OpenGL 3+ Rendering Subsystem");
  if (!system) {
    fprintf(stderr, "no GL3Plus render system\n");
    return 1;
  }
  root->setRenderSystem(system);
  root->initialise(false);
  Ogre::RenderWindow* window = root->createRenderWindow("water_normal_map", 64, 64, false);
  // The water's own archive: the normal map's programs include the shader header from it.
  Ogre::ResourceGroupManager::getSingleton().createResourceGroup("Hydrax");
  Ogre::ResourceGroupManager::getSingleton().addResourceLocation(KQ7_REDIST_DIR "/hydrax.zip", "Zip", "Hydrax");
  Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
  Ogre::SceneManager* manager = root->createSceneManager();
  Ogre::Camera* camera = manager->createCamera("eye");
  Ogre::SceneNode* eye = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(50, 40, 50));
  eye->pitch(Ogre::Degree(-60));
  eye->attachObject(camera);
  Ogre::Viewport* viewport = window->addViewport(camera);
  camera->setAspectRatio(1);

  double fft = 0, plainFft = 0, perlin = 0, plainPerlin = 0;
  if (refreshMs(manager, viewport, new TimedFFT(), rounds, &fft, &plainFft) != 1) return 1;
  if (refreshMs(manager, viewport, new TimedPerlin(), rounds, &perlin, &plainPerlin) != 2) return 1;
  root->destroySceneManager(manager);

  printf("best of %d rounds of %d refreshes, per refresh\n", rounds, kRefreshes);
  printf("FFT refresh, 128 x 128          %8.4f ms\n", fft);
  printf("plain blit, one 128 x 128       %8.4f ms\n", plainFft);
  printf("Perlin refresh, two 128 x 128   %8.4f ms\n", perlin);
  printf("plain blit, two 128 x 128       %8.4f ms\n", plainPerlin);
  printf("ratio FFT %.3f Perlin %.3f\n", fft / plainFft, perlin / plainPerlin);
  return 0;
}
