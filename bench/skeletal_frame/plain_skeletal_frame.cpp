// The peer of skeletal_frame: a plain OGRE 1.12 program drawing the 200 bars with the same plugins
// and arrangement as plain_ogre_frame, each bar's "bend" state enabled, looping and advanced by
// addTime with the frame's time before every renderOneFrame. Prints the median milliseconds per
// frame. Run: build/bench/skeletal_frame/plain_skeletal_frame
#include <Ogre.h>
#include <OgreRTShaderSystem.h>
#include <unistd.h>

#include <vector>

#include "bars.h"
#include "frame_timing.h"
#include "plain_ogre_start.h"

// Last: Xlib's macros must not reach the headers above.
#include "plain_ogre_run.h"

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  double ms = 0;
  const bool ran = runPlainOgre(
      nullptr,
      [&](Ogre::Root* root, Ogre::RenderWindow* window) {
        openBars();
        Ogre::SceneManager* manager = root->createSceneManager("OctreeSceneManager", "plain");
        Ogre::Camera* camera = manager->createCamera("eye");
        camera->setNearClipDistance(0.1f);
        camera->setAutoAspectRatio(true);
        Ogre::SceneNode* eye = manager->getRootSceneNode()->createChildSceneNode(cameraPosition());
        eye->attachObject(camera);
        window->addViewport(camera)->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
        std::vector<Ogre::AnimationState*> states;
        for (int i = 0; i < BAR_COUNT; i++) {
          Ogre::Entity* bar = manager->createEntity("bar" + std::to_string(i), "bar.mesh", BAR_GROUP);
          manager->getRootSceneNode()->createChildSceneNode(barPosition(i))->attachObject(bar);
          Ogre::AnimationState* state = bar->getAnimationState("bend");
          state->setLoop(true);
          state->setEnabled(true);
          states.push_back(state);
        }
        Ogre::Timer clock;
        ms = medianFrameMs(counts, [&] {
          const float dt = clock.getMicroseconds() * 1e-6f;
          clock.reset();
          for (Ogre::AnimationState* state : states) state->addTime(std::min(dt, 0.05f));
          root->renderOneFrame();
        });
        window->removeAllViewports();
        root->destroySceneManager(manager);
      });
  if (!ran) return 1;
  printPeerFigures(counts, "plain OGRE 1.12", {{"", ms}});
  return 0;
}
