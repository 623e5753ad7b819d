// The peer of stereo_frame: a plain OGRE 1.12 program drawing the benchmark's scene with the same
// plugins and arrangement as plain_ogre_frame, once in mono and then per stereo mode into two render
// textures of the window's size from the camera moved half the eye spacing either side (frustum
// offset against the move), combined on a full-screen quad with a copy of the engine's own combining
// material from kq7core.zip. Prints the median milliseconds per frame of each mode.
// Run: build/bench/stereo_frame/plain_stereo_frame
#include <Ogre.h>
#include <OgreRTShaderSystem.h>
#include <OgreRectangle2D.h>
#include <unistd.h>

#include "bench_scene.h"
#include "frame_timing.h"
#include "plain_ogre_start.h"
#include "plain_rtss_resolver.h"
#include "stereo_modes.h"

// Last: Xlib's macros must not reach the headers above.
#include "plain_ogre_run.h"

namespace {

const char* const GROUP = "KQ7/Internal";

// Moves the camera to one eye for the texture's update and back after it.
struct EyePlacer : Ogre::RenderTargetListener {
  EyePlacer(Ogre::Camera* camera, float e) : camera(camera), e(e) {}
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
    Ogre::SceneNode* node = camera->getParentSceneNode();
    saved = node->getPosition();
    node->setPosition(saved + e * (node->getOrientation() * Ogre::Vector3::UNIT_X));
    camera->setFrustumOffset(-e, 0);
  }
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
    camera->getParentSceneNode()->setPosition(saved);
    camera->setFrustumOffset(0, 0);
  }
  Ogre::Camera* camera;
  float e;
  Ogre::Vector3 saved;
};

// One stereo mode's frames: the eye textures, the quad's scene and its camera in the window's viewport.
double stereoFrameMs(Ogre::Root& root, Ogre::RenderWindow& window, BenchScene& scene, const char* material,
                     const FrameCounts& counts) {
  Ogre::MaterialPtr combine = Ogre::MaterialManager::getSingleton().getByName(material, GROUP);
  if (!combine) return -1;
  combine = combine->clone(std::string(material) + "/plain", true, GROUP);
  combine->load();
  Ogre::TexturePtr eyes[2];
  EyePlacer placers[2] = {EyePlacer(scene.camera, -0.5f * EYE_SPACING), EyePlacer(scene.camera, 0.5f * EYE_SPACING)};
  for (int i = 0; i < 2; i++) {
    eyes[i] = Ogre::TextureManager::getSingleton().createManual(
        "plain/eye" + std::to_string(i), GROUP, Ogre::TEX_TYPE_2D, window.getWidth(), window.getHeight(), 0,
        Ogre::PF_R8G8B8, Ogre::TU_RENDERTARGET);
    Ogre::RenderTarget* target = eyes[i]->getBuffer()->getRenderTarget();
    Ogre::Viewport* eye = target->addViewport(scene.camera);
    eye->setBackgroundColour(scene.viewport->getBackgroundColour());
    eye->setOverlaysEnabled(false);
    target->addListener(&placers[i]);
    combine->getTechnique(0)->getPass(0)->getTextureUnitState(i)->setTexture(eyes[i]);
  }
  Ogre::SceneManager* quadScene = root.createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "plain/combine");
  Ogre::Camera* quadCamera = quadScene->createCamera("plain/combine");
  quadCamera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
  quadCamera->setOrthoWindow(2, 2);
  quadCamera->setNearClipDistance(0.1f);
  quadCamera->setFarClipDistance(100);
  quadScene->getRootSceneNode()->attachObject(quadCamera);
  auto* quad = new Ogre::Rectangle2D(true, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
  quad->setCorners(-1, 1, 1, -1);
  quad->setMaterial(combine);
  quad->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
  quadScene->getRootSceneNode()->attachObject(quad);
  scene.viewport->setCamera(quadCamera);
  const double ms = medianFrameMs(counts, [&root] { root.renderOneFrame(); });
  scene.viewport->setCamera(scene.camera);
  for (int i = 0; i < 2; i++) {
    eyes[i]->getBuffer()->getRenderTarget()->removeAllListeners();
    eyes[i]->getBuffer()->getRenderTarget()->removeAllViewports();
    Ogre::TextureManager::getSingleton().remove(eyes[i]);
  }
  quad->detachFromParent();
  delete quad;
  root.destroySceneManager(quadScene);
  Ogre::MaterialManager::getSingleton().remove(combine);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  double ms[STEREO_BENCH_MODE_COUNT] = {};
  const bool ran = runPlainOgre(
      [&](Ogre::ResourceGroupManager& groups) {
        groups.createResourceGroup(GROUP);
        groups.addResourceLocation(programDir() + "/ogre_redist/kq7core.zip", "Zip", GROUP);
      },
      [&](Ogre::Root* root, Ogre::RenderWindow* window) {
        BenchScene scene = buildBenchScene(*root, *window);
        for (int m = 0; m < STEREO_BENCH_MODE_COUNT; m++) {
          const char* material = STEREO_BENCH_MODES[m].material;
          ms[m] = *material ? stereoFrameMs(*root, *window, scene, material, counts)
                            : medianFrameMs(counts, [root] { root->renderOneFrame(); });
        }
        destroyBenchScene(*root, *window, scene);
      });
  if (!ran) return 1;
  std::vector<PeerFigure> figures;
  for (int m = 0; m < STEREO_BENCH_MODE_COUNT; m++) figures.push_back({STEREO_BENCH_MODES[m].label, ms[m]});
  printPeerFigures(counts, "plain OGRE 1.12", figures);
  return 0;
}
