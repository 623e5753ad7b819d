// Loads a converted scene document with OGRE's own dotScene plugin in a fresh OGRE root of its own
// (no engine) and prints its entities, their skeletons and whether each one's first animation
// moves a bone between 0 and 0.5 s, and its lights, for the conversion tests. With --frame it draws
// the scene through GL3Plus and the run-time shader system in a window of its own, as
// testsupport/model_view_scene.h views the box given (its corners' x, y and z), and writes the
// frame's RGBA bytes, rows from the top:
// dotscene_reader FOLDER DOCUMENT [--location DIR]... [--frame OUTPUT REDIST_DIR X Y Z X Y Z]
#include <OgreBone.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePlugin.h>
#include <OgreRoot.h>
#include <OgreSceneLoaderManager.h>
#include <OgreSceneManager.h>
#include <OgreSkeletonInstance.h>
#include <OgreSkeletonManager.h>
#include <OgreRTShaderSystem.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model_view_scene.h"
#include "plain_rtss_resolver.h"

// Plain OGRE 1.12 decodes textures with its STBI codec, which hands the image malloc'd pixels that
// the image frees with delete[]: this peer, run under AddressSanitizer, leaves that check off.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }

namespace {

const char* const GROUP = "Read";

// The bones' poses in the skeleton's space with `state` alone enabled at `seconds`.
std::vector<Ogre::Matrix4> posesAt(Ogre::Entity* entity, Ogre::AnimationState* state, float seconds) {
  state->setEnabled(true);
  state->setTimePosition(seconds);
  Ogre::SkeletonInstance* skeleton = entity->getSkeleton();
  skeleton->setAnimationState(*entity->getAllAnimationStates());
  std::vector<Ogre::Matrix4> poses;
  for (Ogre::Bone* bone : skeleton->getBones()) {
    Ogre::Matrix4 pose;
    pose.makeTransform(bone->_getDerivedPosition(), bone->_getDerivedScale(), bone->_getDerivedOrientation());
    poses.push_back(pose);
  }
  return poses;
}

bool moved(const std::vector<Ogre::Matrix4>& a, const std::vector<Ogre::Matrix4>& b) {
  for (size_t i = 0; i < a.size(); i++)
    for (size_t r = 0; r < 4; r++)
      for (size_t c = 0; c < 4; c++)
        if (std::abs(a[i][r][c] - b[i][r][c]) > 1e-4f) return true;
  return false;
}

void print(Ogre::Entity* entity) {
  printf("entity %s", entity->getName().c_str());
  if (!entity->hasSkeleton()) {
    printf(" no skeleton\n");
    return;
  }
  const Ogre::SkeletonPtr& skeleton = entity->getMesh()->getSkeleton();
  printf(" skeleton %s bones %u animations %u\n", skeleton->getName().c_str(),
         static_cast<unsigned>(entity->getSkeleton()->getNumBones()), static_cast<unsigned>(skeleton->getNumAnimations()));
  Ogre::AnimationStateSet* states = entity->getAllAnimationStates();
  if (!states || skeleton->getNumAnimations() == 0) return;
  Ogre::AnimationState* state = states->getAnimationState(skeleton->getAnimation(0)->getName());
  const std::vector<Ogre::Matrix4> start = posesAt(entity, state, 0.0f);
  const std::vector<Ogre::Matrix4> later = posesAt(entity, state, 0.5f);
  printf("animation %s %s\n", state->getAnimationName().c_str(), moved(start, later) ? "moves" : "rests");
}

// What the command line asks besides the folder and the document.
struct Options {
  std::vector<std::string> locations;
  std::string frame;
  std::string redist;
  Ogre::AxisAlignedBox box;
};

bool parse(int argc, char** argv, Options& options) {
  if (argc < 3) return false;
  for (int i = 3; i < argc; i++) {
    if (std::strcmp(argv[i], "--location") == 0 && i + 1 < argc) {
      options.locations.push_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--frame") == 0 && i + 8 < argc) {
      options.frame = argv[++i];
      options.redist = argv[++i];
      float corners[6];
      for (float& corner : corners) corner = std::strtof(argv[++i], nullptr);
      options.box.setExtents(corners[0], corners[1], corners[2], corners[3], corners[4], corners[5]);
    } else {
      return false;
    }
  }
  return true;
}

// The window the frame is drawn in, with the run-time shader system over the engine's shader
// library; without a render system the root is never initialised, so the plugins start here.
Ogre::RenderWindow* start(Ogre::Root& root, const Options& options, PlainRtssResolver& resolver) {
  if (options.frame.empty()) {
    for (Ogre::Plugin* plugin : root.getInstalledPlugins()) plugin->initialise();
    return nullptr;
  }
  root.loadPlugin(OGRE_PLUGIN_DIR "/RenderSystem_GL3Plus");
  root.setRenderSystem(root.getRenderSystemByName("OpenGL 3+ Rendering Subsystem"));
  root.initialise(false);
  Ogre::RenderWindow* window = root.createRenderWindow("plain", model_view::SIZE, model_view::SIZE, false);
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.addResourceLocation(options.redist + "/ogrecore.zip", "Zip", Ogre::RGN_INTERNAL);
  groups.addResourceLocation(options.redist + "/rtshaderlib.zip", "Zip", Ogre::RGN_INTERNAL);
  Ogre::RTShader::ShaderGenerator::initialize();
  // Lit per pixel, as the engine's own programs light.
  auto& generator = Ogre::RTShader::ShaderGenerator::getSingleton();
  generator.getRenderState(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME)
      ->addTemplateSubRenderState(generator.createSubRenderState("SGX_PerPixelLighting"));
  Ogre::MaterialManager::getSingleton().addListener(&resolver);
  groups.initialiseResourceGroup(Ogre::RGN_INTERNAL);
  return window;
}

bool drawFrame(Ogre::Root& root, Ogre::RenderWindow* window, Ogre::SceneManager* scene, const Options& options) {
  auto& generator = Ogre::RTShader::ShaderGenerator::getSingleton();
  generator.addSceneManager(scene);
  Ogre::Camera* camera = model_view::addView(*scene, options.box);
  if (!camera) return false;
  Ogre::Viewport* viewport = window->addViewport(camera);
  viewport->setBackgroundColour(Ogre::ColourValue::Black);
  viewport->setMaterialScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);
  for (int i = 0; i < 2; i++) root.renderOneFrame();
  std::vector<unsigned char> pixels(static_cast<size_t>(model_view::SIZE) * model_view::SIZE * 4);
  Ogre::PixelBox box(model_view::SIZE, model_view::SIZE, 1, Ogre::PF_A8B8G8R8, pixels.data());
  window->copyContentsToMemory(Ogre::Box(0, 0, model_view::SIZE, model_view::SIZE), box, Ogre::RenderTarget::FB_AUTO);
  generator.removeSceneManager(scene);
  std::ofstream out(options.frame, std::ios::binary);
  out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  out.close();
  return out.good();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    fprintf(stderr, "usage: dotscene_reader FOLDER DOCUMENT [--location DIR]... [--frame OUTPUT REDIST_DIR X Y Z X Y Z]\n");
    return 2;
  }
  auto* logs = new Ogre::LogManager();
  logs->createLog("", true, false, true);
  int status = 0;
  {
    Ogre::Root root("", "", "");
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;
    if (options.frame.empty()) buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    root.loadPlugin(OGRE_PLUGIN_DIR "/Plugin_DotScene");
    root.loadPlugin(OGRE_PLUGIN_DIR "/Codec_STBI");
    PlainRtssResolver resolver;
    Ogre::RenderWindow* window = start(root, options, resolver);
    if (!window) Ogre::MaterialManager::getSingleton().initialise();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(GROUP);
    // The document names its meshes by their paths below the folder (which a recursive location
    // indexes), the meshes their skeletons by file name, found in the meshes' own folder.
    groups.addResourceLocation(argv[1], "FileSystem", GROUP, true);
    groups.addResourceLocation(std::string(argv[1]) + "/meshes", "FileSystem", GROUP);
    // Texture units may name their files below a partition's root.
    for (const std::string& location : options.locations) groups.addResourceLocation(location, "FileSystem", GROUP, true);
    Ogre::SceneManager* scene = root.createSceneManager();
    try {
      // The material scripts are parsed for drawing; counting needs no more than their names.
      if (window) groups.initialiseResourceGroup(GROUP);
      // OGRE 1.12 marks the loaders' manager deprecated for the scene-node loading of later
      // versions, and offers no other way to it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      Ogre::SceneLoaderManager::getSingleton().load(argv[2], GROUP, scene->getRootSceneNode());
#pragma GCC diagnostic pop
      const auto& entities = scene->getMovableObjects("Entity");
      printf("entities %u\n", static_cast<unsigned>(entities.size()));
      for (const auto& entry : entities) print(static_cast<Ogre::Entity*>(entry.second));
      printf("lights %u\n", static_cast<unsigned>(scene->getMovableObjects("Light").size()));
      if (window && !drawFrame(root, window, scene, options)) {
        fprintf(stderr, "no frame written to %s\n", options.frame.c_str());
        status = 1;
      }
    } catch (const Ogre::Exception& error) {
      fprintf(stderr, "%s\n", error.getFullDescription().c_str());
      status = 1;
    }
    root.destroySceneManager(scene);
    if (window) {
      Ogre::MaterialManager::getSingleton().removeListener(&resolver);
      Ogre::RTShader::ShaderGenerator::destroy();
    }
    // The meshes give their buffers back while the buffer manager is still there.
    Ogre::MeshManager::getSingleton().removeAll();
    Ogre::SkeletonManager::getSingleton().removeAll();
  }
  delete logs;
  return status;
}
