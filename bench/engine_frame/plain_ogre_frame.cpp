// The peer of engine_frame: a plain OGRE 1.12 program drawing the benchmark's scene with the same
// plugins and arrangement (SDL window on the main thread, OGRE on a second thread in a child of
// it), its own minimal resolver of generated techniques, vsync off, frames by renderOneFrame.
// Prints the median milliseconds per frame. With --selection it also draws the scene into a
// quarter-size colour target every frame, and then prints the microseconds of one look-up of a pixel
// the plain way: the whole target copied to memory and the pixel read there. With --moves it hangs
// ten spheres at each place, each from a scene node of its own in an octree scene manager, and
// moves each of the 1,000 nodes back and forth about its place and turns it before every frame
// (the peer of bench/object_moves).
// Run: build/bench/engine_frame/plain_ogre_frame [--selection | --moves]
#include <Ogre.h>
#include <OgreRTShaderSystem.h>
#include <unistd.h>

#include "bench_scene.h"
#include "plain_rtss_resolver.h"
#include "frame_timing.h"
#include "plain_ogre_start.h"

// Last: Xlib's macros must not reach the headers above.
#include "plain_ogre_run.h"

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  bool withSelection = false, moves = false;
  for (int i = 1; i < argc; i++) {
    withSelection = withSelection || !strcmp(argv[i], "--selection");
    moves = moves || !strcmp(argv[i], "--moves");
  }
  double ms = 0, copyUs = 0;
  const bool ran = runPlainOgre(
      nullptr,
      [&](Ogre::Root* root, Ogre::RenderWindow* window) {
        std::vector<Ogre::SceneNode*> nodes;
        BenchScene scene = moves ? buildBenchScene(*root, *window, 10, &nodes, "OctreeSceneManager")
                                 : buildBenchScene(*root, *window);
        Ogre::TexturePtr selection;
        if (withSelection) {
          selection = Ogre::TextureManager::getSingleton().createManual(
              "selection", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 160, 120, 0, Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);
          Ogre::RenderTarget* target = selection->getBuffer()->getRenderTarget();
          target->addViewport(scene.camera)->setOverlaysEnabled(false);
          scene.camera->setAspectRatio(640.0f / 480.0f);
          scene.camera->_notifyViewport(scene.viewport);
        }
        std::vector<Ogre::Vector3> places;
        for (Ogre::SceneNode* node : nodes) places.push_back(node->getPosition());
        float t = 0;
        ms = medianFrameMs(counts, [&] {
          t = movedShift(t);
          for (size_t i = 0; i < nodes.size(); i++) {
            nodes[i]->setPosition(places[i] + Ogre::Vector3(t, 0, 0));
            nodes[i]->yaw(Ogre::Radian(0.01f), Ogre::Node::TS_LOCAL);
          }
          root->renderOneFrame();
        });
        if (withSelection) {
          std::vector<unsigned char> pixels(160 * 120 * 4);
          const Ogre::PixelBox box(160, 120, 1, Ogre::PF_A8R8G8B8, pixels.data());
          Ogre::RenderTarget* target = selection->getBuffer()->getRenderTarget();
          float seen = 0;
          copyUs = 1000.0 * medianFrameMs(counts, [&] {
            target->copyContentsToMemory(Ogre::Box(0, 0, 160, 120), box, Ogre::RenderTarget::FB_AUTO);
            seen += box.getColourAt(87, 54, 0).b;
          });
          if (seen < 0) ms = -1;
          selection->getBuffer()->getRenderTarget()->removeAllViewports();
          Ogre::TextureManager::getSingleton().remove(selection);
          selection.reset();
        }
        destroyBenchScene(*root, *window, scene);
      });
  if (!ran) return 1;
  if (counts.child) {
    printf("%.3f %.3f\n", ms, copyUs);
  } else {
    printf("plain OGRE 1.12: %.3f ms per frame\n", ms);
    if (withSelection) printf("copy of the target and one pixel: %.3f us\n", copyUs);
  }
  return 0;
}
