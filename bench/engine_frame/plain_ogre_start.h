// The start the benchmarks' plain OGRE peers share: a silent log, a root on GL3Plus with the plugins
// the engine loads, a 640 × 480 window inside the SDL window's X11 window, and OGRE's core and
// shader-library archives of the install tree in OGRE's internal group.
#pragma once

#include <Ogre.h>

#include <string>

struct PlainOgre {
  Ogre::LogManager* logs;
  Ogre::Root* root;
  Ogre::RenderWindow* window;
};

inline PlainOgre startPlainOgre(unsigned long x11, const std::string& redist) {
  auto* logs = new Ogre::LogManager();
  logs->createLog("plain", true, false, true);
  auto* root = new Ogre::Root("", "", "");
  for (const char* p : {"RenderSystem_GL3Plus", "Plugin_ParticleFX", "Plugin_OctreeSceneManager", "Codec_STBI"}) {
    root->loadPlugin(std::string(OGRE_PLUGIN_DIR) + "/" + p);
  }
  Ogre::RenderSystem* rs = root->getRenderSystemByName("OpenGL 3+ Rendering Subsystem");
  rs->setConfigOption("VSync", "No");
  root->setRenderSystem(rs);
  root->initialise(false);
  Ogre::NameValuePairList params{{"parentWindowHandle", std::to_string(x11)}};
  Ogre::RenderWindow* window = root->createRenderWindow("plain", 640, 480, false, &params);
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.addResourceLocation(redist + "/ogrecore.zip", "Zip", Ogre::RGN_INTERNAL);
  groups.addResourceLocation(redist + "/rtshaderlib.zip", "Zip", Ogre::RGN_INTERNAL);
  return {logs, root, window};
}
