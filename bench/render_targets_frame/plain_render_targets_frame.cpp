// The peer of render_targets_frame: a plain OGRE 1.12 program drawing the benchmark's 100 spheres
// with the same plugins and arrangement as plain_ogre_frame; then, every frame, a 512 x 512 target
// through a second camera shown by a screen behind the spheres, and a chrome ball whose cube
// texture, six render targets of one 90-degree camera turned to each face, is drawn around it with
// the ball hidden. Prints the median milliseconds per frame of each kind; with --pictures DIR each
// kind's last frame is written there.
// Run: build/bench/render_targets_frame/plain_render_targets_frame [--smoke] [--pictures DIR]
#include <Ogre.h>
#include <OgreRTShaderSystem.h>
#include <unistd.h>

#include "bench_scene.h"
#include "frame_timing.h"
#include "live_maps_scene.h"
#include "plain_ogre_start.h"
#include "plain_rtss_resolver.h"
#include "plain_target_pieces.h"
#include "render_targets_scene.h"

// Last: Xlib's macros must not reach the headers above.
#include "plain_ogre_run.h"

namespace {

// Hides the ball while a face renders, turning the face camera first.
struct FaceTurn : Ogre::RenderTargetListener {
  Ogre::MovableObject* hidden = nullptr;
  Ogre::SceneNode* camera = nullptr;
  std::vector<Ogre::RenderTarget*> faces;
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override {
    const size_t face = std::find(faces.begin(), faces.end(), event.source) - faces.begin();
    camera->setOrientation(Ogre::Quaternion::IDENTITY);
    camera->setDirection(FACE_DIRECTIONS[face % 6], Ogre::Node::TS_WORLD);
    hidden->setVisible(false);
  }
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override { hidden->setVisible(true); }
};

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  const std::string pictures = picturesDir(argc, argv);
  double ms[RENDER_TARGETS_MODE_COUNT] = {-1, -1};
  const bool ran = runPlainOgre(
      nullptr,
      [&](Ogre::Root* root, Ogre::RenderWindow* window) {
        const std::string& scheme = Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME;
        BenchScene scene = buildBenchScene(*root, *window);
        Ogre::SceneManager* manager = scene.scene;
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        const auto measure = [&](int kind) { ms[kind] = plainWindowFrameMs(counts, root, window, pictures, kind); };
        measure(0);

        Ogre::TexturePtr inset = textures.createManual("RenderTargets/PlainInset", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D,
                                                       SCREEN_SIZE, SCREEN_SIZE, 0, Ogre::PF_BYTE_RGBA,
                                                       Ogre::TU_RENDERTARGET);
        Ogre::MaterialPtr screen = screenMaterial("RenderTargets/PlainScreen");
        screen->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTexture(inset);
        placed(manager, Ogre::SceneManager::PT_PLANE, screen, MIRROR_POSITION, MIRROR_SCALE);
        Ogre::Camera* insetCamera = manager->createCamera("RenderTargets/Inset");
        insetCamera->setNearClipDistance(scene.camera->getNearClipDistance());
        insetCamera->setAspectRatio(1);
        Ogre::SceneNode* insetNode = manager->getRootSceneNode()->createChildSceneNode(INSET_POSITION);
        insetNode->attachObject(insetCamera);
        insetNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
        Ogre::RenderTarget* insetTarget = inset->getBuffer()->getRenderTarget();
        addTargetViewport(insetTarget, insetCamera, scheme);

        Ogre::TexturePtr cube = textures.createManual("RenderTargets/PlainCube", Ogre::RGN_DEFAULT,
                                                      Ogre::TEX_TYPE_CUBE_MAP, MAP_SIZE, MAP_SIZE, 0, Ogre::PF_BYTE_RGBA,
                                                      Ogre::TU_RENDERTARGET);
        Ogre::MaterialPtr chrome = mapMaterial("RenderTargets/PlainChrome", Ogre::TEX_TYPE_CUBE_MAP);
        Ogre::TextureUnitState* chromeUnit = chrome->getTechnique(0)->getPass(0)->getTextureUnitState(0);
        chromeUnit->setTexture(cube);
        chromeUnit->setEnvironmentMap(true, Ogre::TextureUnitState::ENV_REFLECTION);
        Ogre::Camera* faceCamera = manager->createCamera("RenderTargets/Face");
        faceCamera->setFOVy(Ogre::Degree(90));
        faceCamera->setAspectRatio(1);
        faceCamera->setNearClipDistance(0.001f);
        FaceTurn turn;
        turn.hidden = placed(manager, Ogre::SceneManager::PT_SPHERE, chrome, BALL_POSITION, BALL_SCALE);
        turn.camera = manager->getRootSceneNode()->createChildSceneNode(BALL_POSITION);
        turn.camera->attachObject(faceCamera);
        for (size_t i = 0; i < 6; i++) {
          turn.faces.push_back(cube->getBuffer(i)->getRenderTarget());
          addTargetViewport(turn.faces.back(), faceCamera, scheme);
          turn.faces.back()->addListener(&turn);
        }
        measure(1);
        if (!pictures.empty()) insetTarget->writeContentsToFile(pictures + "/plain_inset.png");
        for (Ogre::RenderTarget* target : turn.faces) {
          target->removeListener(&turn);
          target->removeAllViewports();
        }
        insetTarget->removeAllViewports();

        destroyBenchScene(*root, *window, scene);
        // The materials and textures held here go before the root that owns their managers.
        for (Ogre::MaterialPtr* material : {&screen, &chrome}) material->reset();
        for (Ogre::TexturePtr* texture : {&inset, &cube}) texture->reset();
      });
  if (!ran) return 1;
  std::vector<PeerFigure> figures;
  for (int m = 0; m < RENDER_TARGETS_MODE_COUNT; m++) figures.push_back({RENDER_TARGETS_MODES[m], ms[m]});
  printPeerFigures(counts, "plain OGRE 1.12", figures);
  return 0;
}
