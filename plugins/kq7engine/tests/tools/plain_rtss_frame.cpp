// A plain OGRE 1.12 program that draws the lit sphere (testsupport/lit_sphere_scene.h) with the
// run-time shader system's per-pixel lighting, in a window of its own, and writes the frame's RGBA
// bytes, row by row from the top, to a file: the engine's run-time shader path is compared with it.
// plain_rtss_frame OUTPUT REDIST_DIR
#include <Ogre.h>
#include <OgreRTShaderSystem.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "lit_sphere_scene.h"
#include "plain_rtss_resolver.h"

// Draws the sphere for two frames, reads the window back into memory and dumps the bytes without
// any header. Setup runs in dependency order: log manager, root, render system, window, shader
// generator, then scene and material. Teardown comes before the outcome is reported, so a failed
// write still releases OGRE. The exit status is 2 for a wrong argument count, 1 when the file
// could not be written and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: plain_rtss_frame OUTPUT REDIST_DIR\n");
    return 2;
  }
  // Made before the root, which takes up an existing log manager instead of making its own. It
  // stays this program's to delete, after the root.
  auto* logs = new Ogre::LogManager();
  logs->createLog("plain_rtss_frame", true, false, true);
  auto* root = new Ogre::Root("", "", "");
  root->loadPlugin(std::string(OGRE_PLUGIN_DIR) + "/RenderSystem_GL3Plus");
  Ogre::RenderSystem* system = root->getRenderSystemByName("OpenGL 3+ Rendering Subsystem");
  root->setRenderSystem(system);
  root->initialise(false);
  Ogre::RenderWindow* window = root->createRenderWindow("plain", lit_sphere::SIZE, lit_sphere::SIZE, false);
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.addResourceLocation(std::string(argv[2]) + "/ogrecore.zip", "Zip", Ogre::RGN_INTERNAL);
  groups.addResourceLocation(std::string(argv[2]) + "/rtshaderlib.zip", "Zip", Ogre::RGN_INTERNAL);
  Ogre::RTShader::ShaderGenerator::initialize();
  auto& generator = Ogre::RTShader::ShaderGenerator::getSingleton();
  const std::string& scheme = Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME;
  // The lighting stage joins the scheme's template before the sphere's material exists, so that
  // the shaders generated for it include the stage.
  generator.getRenderState(scheme)->addTemplateSubRenderState(generator.createSubRenderState("SGX_PerPixelLighting"));
  PlainRtssResolver resolver;
  // OGRE turns to this listener when a material has no technique for the viewport's scheme.
  Ogre::MaterialManager::getSingleton().addListener(&resolver);
  groups.initialiseAllResourceGroups();

  Ogre::SceneManager* manager = root->createSceneManager();
  generator.addSceneManager(manager);
  manager->setAmbientLight(lit_sphere::AMBIENT);
  Ogre::Viewport* viewport = window->addViewport(lit_sphere::addCamera(*manager));
  viewport->setBackgroundColour(Ogre::ColourValue::Black);
  viewport->setMaterialScheme(scheme);
  lit_sphere::addLights(*manager);
  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("plain_sphere", Ogre::RGN_DEFAULT);
  lit_sphere::preparePass(material->getTechnique(0)->getPass(0));
  lit_sphere::addSphere(*manager)->setMaterial(material);
  for (int i = 0; i < 2; i++) root->renderOneFrame();

  std::vector<unsigned char> pixels(static_cast<size_t>(lit_sphere::SIZE) * lit_sphere::SIZE * 4);
  // On a little-endian machine this packed format lies in memory as red, green, blue, alpha.
  Ogre::PixelBox box(lit_sphere::SIZE, lit_sphere::SIZE, 1, Ogre::PF_A8B8G8R8, pixels.data());
  window->copyContentsToMemory(Ogre::Box(0, 0, lit_sphere::SIZE, lit_sphere::SIZE), box,
                               Ogre::RenderTarget::FB_AUTO);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  out.close();
  // Asked after the close, so that a failed open, write or final flush all show here.
  const bool written = out.good();

  Ogre::MaterialManager::getSingleton().removeListener(&resolver);
  generator.removeSceneManager(manager);
  Ogre::RTShader::ShaderGenerator::destroy();
  delete root;
  delete logs;
  if (!written) {
    fprintf(stderr, "plain_rtss_frame: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
