// The peer of shadow_maps_frame: a plain OGRE 1.12 program drawing the 50 boxes on the ground with
// the same plugins and arrangement as plain_ogre_frame, shadowed by OGRE's own parallel-split
// technique: PSSMShadowCameraSetup over the shadow textures given (--textures size:fsaa,...; one
// texture is one split over the whole range), the run-time shader system's integrated PSSM
// receiver in every material's generated pass and a depth caster; no --textures, no shadows.
// Prints the median milliseconds per frame; with --shot FILE the last frame is written there.
// Run: build/bench/shadow_maps_frame/plain_shadow_maps_frame [--textures 768:0,768:0] [--smoke] [--shot FILE]
#include <Ogre.h>
#include <OgreRTShaderSystem.h>
#include <OgreShadowCameraSetupPSSM.h>
#include <unistd.h>

#include "frame_timing.h"
#include "plain_ogre_start.h"
#include "plain_rtss_resolver.h"
#include "shadow_scene.h"

// Last: Xlib's macros must not reach the headers above.
#include "plain_ogre_run.h"

namespace {

// PSSM's set-up with any count of splits, one included, which calculateSplitPoints refuses.
class SplitSetup : public Ogre::PSSMShadowCameraSetup {
 public:
  explicit SplitSetup(size_t count) {
    if (count >= 2) {
      calculateSplitPoints(static_cast<Ogre::uint>(count), EYE_NEAR, SHADOW_FAR);
      return;
    }
    mSplitCount = 1;
    mSplitPoints = {EYE_NEAR, SHADOW_FAR};
    mOptimalAdjustFactors = {1};
  }
};

// Writes the fragment's depth into red, as the integrated receiver compares it.
Ogre::MaterialPtr depthCaster() {
  auto& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
  Ogre::HighLevelGpuProgramPtr vertex =
      programs.createProgram("PlainCaster/VP", Ogre::RGN_DEFAULT, "glsl", Ogre::GPT_VERTEX_PROGRAM);
  vertex->setSource(
      "#version 150\nin vec4 vertex;\nuniform mat4 worldViewProj;\n"
      "void main() { gl_Position = worldViewProj * vertex; }\n");
  Ogre::HighLevelGpuProgramPtr fragment =
      programs.createProgram("PlainCaster/FP", Ogre::RGN_DEFAULT, "glsl", Ogre::GPT_FRAGMENT_PROGRAM);
  fragment->setSource(
      "#version 150\nout vec4 fragColour;\n"
      "void main() { fragColour = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0); }\n");
  Ogre::MaterialPtr caster = Ogre::MaterialManager::getSingleton().create("PlainCaster", Ogre::RGN_DEFAULT);
  Ogre::Pass* pass = caster->getTechnique(0)->getPass(0);
  pass->setVertexProgram("PlainCaster/VP");
  pass->setFragmentProgram("PlainCaster/FP");
  pass->getVertexProgramParameters()->setNamedAutoConstant("worldViewProj",
                                                           Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  caster->load();
  return caster;
}

void shadowScene(Ogre::SceneManager* manager, const std::vector<ShadowTexture>& textures) {
  const size_t count = textures.size();
  manager->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_MODULATIVE_INTEGRATED);
  manager->setShadowFarDistance(SHADOW_FAR);
  manager->setShadowTextureCount(count);
  manager->setShadowTextureCountPerLightType(Ogre::Light::LT_DIRECTIONAL, count);
  // As the engine's techniques set them: casters do not receive, and render their back faces.
  manager->setShadowTextureSelfShadow(false);
  manager->setShadowCasterRenderBackFaces(true);
  for (size_t i = 0; i < count; i++) {
    manager->setShadowTextureConfig(i, textures[i].size, textures[i].size, Ogre::PF_FLOAT32_RGB,
                                    static_cast<Ogre::uint16>(textures[i].fsaa));
  }
  manager->setShadowTextureCasterMaterial(depthCaster());
  auto setup = std::make_shared<SplitSetup>(count);
  setup->setSplitPadding(0.2f);
  manager->setShadowCameraSetup(setup);

  auto& generator = Ogre::RTShader::ShaderGenerator::getSingleton();
  auto* receiver = static_cast<Ogre::RTShader::IntegratedPSSM3*>(
      generator.createSubRenderState(Ogre::RTShader::IntegratedPSSM3::Type));
  receiver->setSplitPoints(setup->getSplitPoints());
  generator.getRenderState(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME)->addTemplateSubRenderState(receiver);
  generator.invalidateScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);
}

void buildScene(Ogre::SceneManager* manager, Ogre::RenderWindow* window) {
  manager->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
  Ogre::Camera* camera = manager->createCamera("eye");
  camera->setNearClipDistance(EYE_NEAR);
  camera->setFarClipDistance(EYE_FAR);
  camera->setAutoAspectRatio(true);
  Ogre::SceneNode* eye = manager->getRootSceneNode()->createChildSceneNode(EYE, eyeOrientation());
  eye->attachObject(camera);
  window->addViewport(camera)->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
  Ogre::Light* light = manager->createLight("sun");
  light->setType(Ogre::Light::LT_DIRECTIONAL);
  Ogre::SceneNode* sun = manager->getRootSceneNode()->createChildSceneNode();
  sun->attachObject(light);
  sun->setDirection(LIGHT_DIRECTION, Ogre::Node::TS_WORLD);
  Ogre::Entity* plane = manager->createEntity("ground", Ogre::SceneManager::PT_PLANE);
  plane->setMaterial(groundMaterial());
  plane->setCastShadows(false);
  Ogre::SceneNode* ground = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO, groundOrientation());
  ground->setScale(Ogre::Vector3(PLANE_SCALE, PLANE_SCALE, 1));
  ground->attachObject(plane);
  for (int i = 0; i < BOX_COUNT; i++) {
    Ogre::Entity* cube = manager->createEntity("box" + std::to_string(i), Ogre::SceneManager::PT_CUBE);
    cube->setMaterial(boxMaterial());
    cube->setCastShadows(true);
    Ogre::SceneNode* box = manager->getRootSceneNode()->createChildSceneNode(boxPosition(i));
    box->setScale(Ogre::Vector3(CUBE_SCALE));
    box->attachObject(cube);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  std::vector<ShadowTexture> textures;
  std::string shot;
  for (int i = 1; i + 1 < argc; i++) {
    if (!strcmp(argv[i], "--shot")) shot = argv[i + 1];
    if (strcmp(argv[i], "--textures")) continue;
    textures = readTextures(argv[i + 1]);
    if (textures.empty()) {
      fprintf(stderr, "--textures wants size:fsaa pairs separated by commas, not %s\n", argv[i + 1]);
      return 2;
    }
  }
  double ms = -1;
  const bool ran = runPlainOgre(
      nullptr,
      [&](Ogre::Root* root, Ogre::RenderWindow* window) {
        Ogre::SceneManager* manager = root->createSceneManager();
        Ogre::RTShader::ShaderGenerator::getSingleton().addSceneManager(manager);
        buildScene(manager, window);
        if (!textures.empty()) shadowScene(manager, textures);
        ms = medianFrameMs(counts, [root] { root->renderOneFrame(); });
        if (!shot.empty()) window->writeContentsToFile(shot);
        window->removeAllViewports();
        Ogre::RTShader::ShaderGenerator::getSingleton().removeSceneManager(manager);
        root->destroySceneManager(manager);
      });
  if (!ran) return 1;
  printPeerFigures(counts, "plain OGRE 1.12", {{"", ms}});
  return 0;
}
