// The peer of texture_blit: a plain OGRE 1.12 program uploading the same 1024 x 1024 pixels into a
// manual texture made as the engine makes its own (same size, format, mipmaps and usage), every
// level by HardwarePixelBuffer::blitFromMemory, which converts and scales as the engine's blit
// does. SDL window on the main thread, OGRE on a second thread in a child of it. Prints the median
// milliseconds per blit. Run: build/bench/texture_blit/plain_ogre_blit [--smoke] [--format NAME]
#include <Ogre.h>

#include "blit_pixels.h"

// Last: Xlib's macros must not reach the headers above.
#include <SDL_syswm.h>

int main(int argc, char** argv) {
  const FrameCounts counts = blitCounts(argc, argv);
  SDL_Window* sdl = makeBenchWindow();
  if (!sdl) {
    fprintf(stderr, "no SDL window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_GetWindowWMInfo(sdl, &info);
  const unsigned long x11 = info.info.x11.window;
  double ms = -1;
  auto done = std::async(std::launch::async, [&] {
    auto* logs = new Ogre::LogManager();
    logs->createLog("plain", true, false, true);
    auto* root = new Ogre::Root("", "", "");
    root->loadPlugin(std::string(OGRE_PLUGIN_DIR) + "/RenderSystem_GL3Plus");
    Ogre::RenderSystem* rs = root->getRenderSystemByName("OpenGL 3+ Rendering Subsystem");
    rs->setConfigOption("VSync", "No");
    root->setRenderSystem(rs);
    root->initialise(false);
    Ogre::NameValuePairList params{{"parentWindowHandle", std::to_string(x11)}};
    root->createRenderWindow("plain", 640, 480, false, &params);
    Ogre::PixelFormat format = Ogre::PF_A8R8G8B8;
    for (int i = 1; i + 1 < argc; i++) {
      if (!strcmp(argv[i], "--format")) format = Ogre::PixelUtil::getFormatFromName(argv[i + 1]);
    }
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        "blit", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, BLIT_SIDE, BLIT_SIDE, 1, Ogre::MIP_DEFAULT, format,
        Ogre::TU_STATIC_WRITE_ONLY);
    std::vector<uint8_t> pixels = blitPixels();
    const Ogre::PixelBox source(BLIT_SIDE, BLIT_SIDE, 1, Ogre::PF_B8G8R8, pixels.data());
    const Ogre::uint32 levels = texture->getNumMipmaps();
    ms = medianFrameMs(counts, [&] {
      for (Ogre::uint32 level = 0; level <= levels; level++) texture->getBuffer(0, level)->blitFromMemory(source);
    });
    texture.reset();
    delete root;
    delete logs;
  });
  std::future<void> finished = std::move(done);
  MainThreadWork main;
  main.serve(finished);
  SDL_DestroyWindow(sdl);
  SDL_Quit();
  printPeerFigures(counts, "plain OGRE 1.12 blitFromMemory", {{"", ms, "ms per blit"}});
  return ms < 0;
}
