// The peer of line_particle_frames: a plain OGRE 1.12 program with the plugins and arrangement of
// plain_ogre_frame (its own SDL window, OGRE on a second thread in a child of it, the run-time shader
// system's techniques through the plain resolver, vsync off, frames by renderOneFrame), timing one
// mode a run: --lines rebuilds a manual object of the benchmark's 10,000-point line list every frame;
// --particles runs 20 systems of the benchmark's particle script, read as OGRE reads scripts when
// their group is initialised, at the benchmark's fixed frame time. Prints the median milliseconds
// per frame.
// Run: build/bench/line_particle_frames/plain_line_particle_frames (--lines | --particles) [--smoke]
#include <Ogre.h>
#include <OgreRTShaderSystem.h>
#include <unistd.h>

#include <vector>

#include "frame_timing.h"
#include "line_particle_scene.h"
#include "plain_ogre_start.h"
#include "plain_rtss_resolver.h"

// Last: Xlib's macros must not reach the headers above.
#include "plain_ogre_run.h"

using namespace line_particles;

namespace {

// The polyline the engine side's script builds: a zigzag across the view.
Ogre::Vector3 point(int i) { return Ogre::Vector3(i * 0.0001f - 0.5f, (i % 2 == 0) ? 0.3f : -0.3f, 0); }

double linesMs(Ogre::Root& root, Ogre::SceneManager* manager, const FrameCounts& counts) {
  Ogre::ManualObject* lines = manager->createManualObject("lines");
  manager->getRootSceneNode()->attachObject(lines);
  std::vector<Ogre::Vector3> points;
  for (int i = 0; i < POINTS; i++) points.push_back(point(i));
  return medianFrameMs(counts, [&] {
    lines->clear();
    lines->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_LINE_LIST, Ogre::RGN_AUTODETECT);
    for (size_t i = 1; i < points.size(); i++) {
      lines->position(points[i - 1]);
      lines->position(points[i]);
    }
    lines->end();
    root.renderOneFrame();
  });
}

double particlesMs(Ogre::Root& root, Ogre::SceneManager* manager, const FrameCounts& counts) {
  // The particles advance by the same time every frame as the engine side's.
  Ogre::ControllerManager::getSingleton().setFrameDelay(FRAME_TIME);
  // OGRE 1.12 looks the script's material up in the script's group only, and made a blank lit one
  // of its name there (black without lights) where the name is one of OGRE's own defaults: the
  // systems draw with the default, as the engine's do.
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  const Ogre::String& material = Ogre::ParticleSystemManager::getSingleton().getTemplate(TEMPLATE)->getMaterialName();
  Ogre::MaterialPtr own = materials.getByName(material, GROUP);
  if (!own) own = materials.create(material, GROUP);
  materials.getByName(material, Ogre::RGN_INTERNAL)->copyDetailsTo(own);
  for (int i = 0; i < SYSTEMS; i++) {
    Ogre::ParticleSystem* system = manager->createParticleSystem("plain" + std::to_string(i), TEMPLATE);
    manager->getRootSceneNode()->createChildSceneNode(systemPosition(i))->attachObject(system);
    system->fastForward(FAST_FORWARD);
  }
  return medianFrameMs(counts, [&root] { root.renderOneFrame(); });
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  int mode = -1;
  for (int i = 1; i < argc; i++) {
    for (int m : {LINES, PARTICLES}) {
      if (!strcmp(argv[i], MODE_OPTIONS[m])) mode = m;
    }
  }
  if (mode < 0) {
    fprintf(stderr, "usage: plain_line_particle_frames (--lines | --particles) [--smoke] [--child]\n");
    return 2;
  }
  double ms = -1;
  const bool ran = runPlainOgre(
      [&](Ogre::ResourceGroupManager& groups) {
        groups.addResourceLocation(LINE_PARTICLE_SCRIPTS, "FileSystem", GROUP);
      },
      [&](Ogre::Root* root, Ogre::RenderWindow* window) {
        Ogre::SceneManager* manager = root->createSceneManager("OctreeSceneManager");
        Ogre::Camera* camera = manager->createCamera("plainEye");
        camera->setNearClipDistance(0.1f);
        camera->setAutoAspectRatio(true);
        manager->getRootSceneNode()->createChildSceneNode(EYE)->attachObject(camera);
        window->addViewport(camera)->setBackgroundColour(BACKGROUND);
        ms = mode == LINES ? linesMs(*root, manager, counts) : particlesMs(*root, manager, counts);
        window->removeAllViewports();
        root->destroySceneManager(manager);
      });
  if (!ran) return 1;
  printPeerFigures(counts, "plain OGRE 1.12", {{MODE_OPTIONS[mode] + 2, ms}});
  return ms > 0 ? 0 : 1;
}
