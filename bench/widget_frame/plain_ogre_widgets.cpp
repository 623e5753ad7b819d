// The peer of widget_frame: a plain OGRE 1.12 program drawing 100 overlay panels of 64 x 64 pixels
// over an empty scene, each panel's texture (made as the widgets make theirs: dynamic, no mipmaps,
// the same format) receiving the same pixels by HardwarePixelBuffer::blitFromMemory every frame;
// the panels' material blends by alpha through two small GLSL programs. SDL window on the main
// thread, OGRE on a second thread in a child of it. Prints the median milliseconds per frame.
// With --single W H, one panel of W x H pixels over a window of that size, fed 24-bit pixels (the
// peer of bench/bitmap_widget_blit).
// Run: build/bench/widget_frame/plain_ogre_widgets [--smoke] [--format NAME] [--single W H]
#include <Ogre.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreOverlaySystem.h>

#include "widget_pixels.h"

// Last: Xlib's macros must not reach the headers above.
#include <SDL_syswm.h>

namespace {

const char* const VERTEX = R"(#version 150
uniform mat4 worldViewProj;
in vec4 vertex;
in vec4 uv0;
out vec2 uv;
void main() { gl_Position = worldViewProj * vertex; uv = uv0.xy; }
)";

const char* const FRAGMENT = R"(#version 150
uniform sampler2D panelTexture;
uniform float opacity;
in vec2 uv;
out vec4 colour;
void main() { vec4 t = texture(panelTexture, uv); colour = vec4(t.rgb, t.a * opacity); }
)";

Ogre::HighLevelGpuProgramPtr program(const std::string& name, Ogre::GpuProgramType type, const char* source) {
  Ogre::HighLevelGpuProgramPtr p = Ogre::HighLevelGpuProgramManager::getSingleton().createProgram(
      name, Ogre::RGN_DEFAULT, "glsl", type);
  p->setSource(source);
  p->load();
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = widgetCounts(argc, argv);
  SDL_Window* sdl = makeBenchWindow();
  if (!sdl) {
    fprintf(stderr, "no SDL window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_GetWindowWMInfo(sdl, &info);
  const unsigned long x11 = info.info.x11.window;
  int count = WIDGET_COUNT, width = WIDGET_SIDE, height = WIDGET_SIDE;
  for (int i = 1; i + 2 < argc; i++) {
    if (!strcmp(argv[i], "--single")) {
      count = 1;
      width = atoi(argv[i + 1]);
      height = atoi(argv[i + 2]);
    }
  }
  const bool single = count == 1;
  if (single) SDL_SetWindowSize(sdl, width, height);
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
    Ogre::RenderWindow* window = root->createRenderWindow("plain", single ? width : 640, single ? height : 480, false, &params);
    auto* overlaySystem = new Ogre::OverlaySystem();
    Ogre::SceneManager* scene = root->createSceneManager();
    scene->addRenderQueueListener(overlaySystem);
    Ogre::Camera* camera = scene->createCamera("camera");
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
    window->addViewport(camera);
    Ogre::PixelFormat format = Ogre::PF_A8R8G8B8;
    for (int i = 1; i + 1 < argc; i++) {
      if (!strcmp(argv[i], "--format")) format = Ogre::PixelUtil::getFormatFromName(argv[i + 1]);
    }
    Ogre::HighLevelGpuProgramPtr vertex = program("panel_vp", Ogre::GPT_VERTEX_PROGRAM, VERTEX);
    vertex->getDefaultParameters()->setNamedAutoConstant("worldViewProj",
                                                         Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
    program("panel_fp", Ogre::GPT_FRAGMENT_PROGRAM, FRAGMENT);
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    std::vector<Ogre::TexturePtr> textures;
    for (int i = 0; i < count; i++) {
      const std::string name = "panel" + std::to_string(i);
      textures.push_back(Ogre::TextureManager::getSingleton().createManual(
          name, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, width, height, 1, 0, format, Ogre::TU_DYNAMIC));
      Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
      Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
      pass->setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
      pass->setDepthWriteEnabled(false);
      pass->setVertexProgram("panel_vp");
      pass->setFragmentProgram("panel_fp");
      pass->getFragmentProgramParameters()->setNamedConstant("opacity", 1.0f);
      pass->createTextureUnitState()->setTexture(textures.back());
      auto* panel = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", name));
      panel->setMetricsMode(Ogre::GMM_PIXELS);
      panel->setMaterialName(name);
      panel->setDimensions(width, height);
      panel->setPosition(widgetLeft(i), widgetTop(i));
      Ogre::Overlay* overlay = overlays.create(name);
      overlay->add2D(panel);
      overlay->setZOrder(static_cast<Ogre::ushort>(i + 1));
      overlay->show();
    }
    const std::vector<uint8_t> pixels = single ? colourPixels(width, height) : widgetPixels();
    const Ogre::PixelBox source(width, height, 1, single ? Ogre::PF_B8G8R8 : Ogre::PF_A8R8G8B8,
                                const_cast<uint8_t*>(pixels.data()));
    ms = medianFrameMs(counts, [&] {
      for (Ogre::TexturePtr& t : textures) t->getBuffer()->blitFromMemory(source);
      root->renderOneFrame();
    });
    overlays.destroyAll();
    overlays.destroyAllOverlayElements();
    textures.clear();
    // OGRE 1.12 crashes at exit when a shared pointer outlives its root.
    vertex.reset();
    root->destroySceneManager(scene);
    delete overlaySystem;
    delete root;
    delete logs;
  });
  std::future<void> finished = std::move(done);
  MainThreadWork main;
  main.serve(finished);
  SDL_DestroyWindow(sdl);
  SDL_Quit();
  printPeerFigures(counts, "plain OGRE 1.12 overlay panels", {{"", ms}});
  return ms < 0;
}
