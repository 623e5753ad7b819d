// Times the projected grid's update of a 256 x 256 grid in vertex-normal mode with choppy waves
// and the default Perlin noise, with the camera still and with the camera moving, against a plain
// loop that samples the same noise at the same 65,536 points and forms the same normals; prints
// all three and the ratios; and, reported beside them, the simple grid's update of a 256 x 256
// patch over the default FFT noise (vertex normals, choppy waves). The grid's two cases and the
// plain loop take turns round by round. Run on a display:
// tests/display/with_display.sh
// build/bench/water_grid/water_grid [--smoke]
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
#include "ProjectedGrid.h"
#include "SimpleGrid.h"

namespace {

constexpr int kSide = 256;
constexpr float kStep = 1.0f / 60.0f;
constexpr uint32_t kSeed = 11;

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && strcmp(argv[1], "--smoke") == 0;
  const int rounds = smoke ? 2 : 50;

  auto logs = std::make_unique<Ogre::LogManager>();
  logs->createLog("water_grid", true, false, true);
  auto root = std::make_unique<Ogre::Root>("", "", "");
  root->loadPlugin(std::string(OGRE_PLUGIN_DIR) + "/RenderSystem_GL3Plus");
  Ogre::RenderSystem* system = root->getRenderSystemByName("OpenGL 3+ Rendering Subsystem");
  if (!system) {
    fprintf(stderr, "no GL3Plus render system\n");
    return 1;
  }
  root->setRenderSystem(system);
  root->initialise(false);
  Ogre::RenderWindow* window = root->createRenderWindow("water_grid", 64, 64, false);
  // The water's own archive: its material's programs include the shader header from it.
  Ogre::ResourceGroupManager::getSingleton().createResourceGroup("Hydrax");
  Ogre::ResourceGroupManager::getSingleton().addResourceLocation(KQ7_REDIST_DIR "/hydrax.zip", "Zip", "Hydrax");
  Ogre::SceneManager* manager = root->createSceneManager();
  Ogre::Camera* camera = manager->createCamera("eye");
  Ogre::SceneNode* eye = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 10, 0));
  eye->pitch(Ogre::Degree(-20));
  eye->attachObject(camera);
  Ogre::Viewport* viewport = window->addViewport(camera);
  camera->setAspectRatio(1);

  double still = 0, moving = 0, plain = 0;
  {
    Hydrax::Hydrax water(manager, viewport);
    auto* perlin = new Hydrax::Noise::Perlin();
    perlin->setSeed(kSeed);
    Hydrax::Module::ProjectedGrid::Options options;
    options.Complexity = kSide;
    auto* grid = new Hydrax::Module::ProjectedGrid(&water, perlin, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0),
                                                   Hydrax::MaterialManager::NM_VERTEX, options);
    water.setModule(grid);
    water.create();
    grid->update(kStep, camera);

    // The peer: the grid's own points, the same noise, the same normals.
    const Hydrax::Mesh::POS_NORM_UV_VERTEX* grown = grid->_getNormalVertices();
    const Ogre::Vector3 at = camera->getDerivedPosition();
    std::vector<float> xs(kSide * kSide), zs(kSide * kSide);
    for (int k = 0; k < kSide * kSide; k++) {
      xs[k] = grown[k].x;
      zs[k] = grown[k].z;
    }
    Hydrax::Noise::Perlin noise;
    noise.setSeed(kSeed);
    noise.create();
    std::vector<Ogre::Vector3> points(kSide * kSide), normals(kSide * kSide);
    const float strength = options.Strength;
    // The three take turns round by round, so that the machine's load falls on all alike.
    still = moving = plain = 1e30;
    for (int r = 0; r < rounds; r++) {
      still = std::min(still, bestMs(1, [&] { grid->update(kStep, camera); }));
      moving = std::min(moving, bestMs(1, [&] {
                          eye->translate(0.01f, 0, 0);
                          grid->update(kStep, camera);
                        }));
      plain = std::min(plain, bestMs(1, [&] {
                         noise.update(kStep);
                         for (int k = 0; k < kSide * kSide; k++) {
                           points[k] = Ogre::Vector3(xs[k], noise.getValue(xs[k] + at.x, zs[k] + at.z) * strength, zs[k]);
                         }
                         for (int i = 1; i < kSide - 1; i++) {
                           for (int j = 1; j < kSide - 1; j++) {
                             const int k = i * kSide + j;
                             normals[k] =
                                 (points[k + kSide] - points[k - kSide]).crossProduct(points[k + 1] - points[k - 1]);
                           }
                         }
                       }));
    }
    water.remove();
  }
  double simple = 0;
  {
    Hydrax::Hydrax water(manager, viewport);
    auto* fft = new Hydrax::Noise::FFT();
    fft->setSeed(kSeed);
    auto* grid = new Hydrax::Module::SimpleGrid(&water, fft, Hydrax::MaterialManager::NM_VERTEX,
                                                Hydrax::Module::SimpleGrid::Options());
    water.setModule(grid);
    water.create();
    grid->update(kStep, camera);
    simple = bestMs(rounds, [&] { grid->update(kStep, camera); });
    water.remove();
  }
  root->destroySceneManager(manager);

  printf("best of %d rounds, %d x %d vertices\n", rounds, kSide, kSide);
  printf("projected grid, camera still  %8.3f ms\n", still);
  printf("projected grid, camera moving %8.3f ms\n", moving);
  printf("plain noise and normals       %8.3f ms\n", plain);
  printf("ratio still %.3f moving %.3f\n", still / plain, moving / plain);
  printf("simple grid on the FFT noise  %8.3f ms\n", simple);
  return 0;
}
