// How the benchmarks' plain OGRE peers run: the benchmark's SDL window on the main thread, serving
// the main-thread work, and OGRE on a second thread in a child of that window, started by
// startPlainOgre with the run-time shader system's techniques through the plain resolver in OGRE's
// default shader scheme. Included last by each peer: Xlib's macros must not reach other headers.
#pragma once

#include <OgreRTShaderSystem.h>

#include <cstdio>
#include <functional>
#include <future>

#include "frame_timing.h"
#include "plain_ogre_start.h"
#include "plain_rtss_resolver.h"

#include <SDL_syswm.h>

// `prepare` (when given) adds the peer's resource locations and shader-generator states before the
// groups are initialised; `work` then runs on the started root and window. False without an SDL
// window.
inline bool runPlainOgre(const std::function<void(Ogre::ResourceGroupManager&)>& prepare,
                         const std::function<void(Ogre::Root* root, Ogre::RenderWindow* window)>& work) {
  SDL_Window* sdl = makeBenchWindow();
  if (!sdl) {
    fprintf(stderr, "no SDL window: %s\n", SDL_GetError());
    return false;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_GetWindowWMInfo(sdl, &info);
  const unsigned long x11 = info.info.x11.window;
  std::future<void> finished = std::async(std::launch::async, [&] {
    PlainOgre ogre = startPlainOgre(x11, programDir() + "/ogre_redist");
    Ogre::RTShader::ShaderGenerator::initialize();
    PlainRtssResolver resolver;
    Ogre::MaterialManager::getSingleton().addListener(&resolver);
    Ogre::MaterialManager::getSingleton().setActiveScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (prepare) prepare(groups);
    groups.initialiseAllResourceGroups();
    work(ogre.root, ogre.window);
    Ogre::MaterialManager::getSingleton().removeListener(&resolver);
    Ogre::RTShader::ShaderGenerator::destroy();
    delete ogre.root;
    delete ogre.logs;
  });
  MainThreadWork main;
  main.serve(finished);
  SDL_DestroyWindow(sdl);
  SDL_Quit();
  return true;
}

// The median ms per frame of the window; with --pictures DIR its last frame is written to
// DIR/plain_KIND.png, to be set beside the engine's.
inline double plainWindowFrameMs(const FrameCounts& counts, Ogre::Root* root, Ogre::RenderWindow* window,
                                 const std::string& pictures, int kind) {
  const double ms = medianFrameMs(counts, [root] { root->renderOneFrame(); });
  if (!pictures.empty()) window->writeContentsToFile(pictures + "/plain_" + std::to_string(kind) + ".png");
  return ms;
}
