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
#include "plain_resolver.h"

// Last: Xlib's macros must not reach the headers above.
#include <SDL_syswm.h>

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  SDL_Window* sdl = makeBenchWindow();
  if (!sdl) {
    fprintf(stderr, "no SDL window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_GetWindowWMInfo(sdl, &info);
  const unsigned long x11 = info.info.x11.window;
  double ms = 0;
  auto done = std::async(std::launch::async, [&] {
    auto [logs, root, window] = startPlainOgre(x11, programDir() + "/ogre_redist");
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    Ogre::RTShader::ShaderGenerator::initialize();
    Resolver resolver;
    Ogre::MaterialManager::getSingleton().addListener(&resolver);
    Ogre::MaterialManager::getSingleton().setActiveScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);
    groups.initialiseAllResourceGroups();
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
    Ogre::MaterialManager::getSingleton().removeListener(&resolver);
    Ogre::RTShader::ShaderGenerator::destroy();
    delete root;
    delete logs;
  });
  std::future<void> finished = std::move(done);
  MainThreadWork main;
  main.serve(finished);
  SDL_DestroyWindow(sdl);
  SDL_Quit();
  if (counts.child) {
    printf("%.3f\n", ms);
  } else {
    printf("plain OGRE 1.12: %.3f ms per frame\n", ms);
  }
  return 0;
}
