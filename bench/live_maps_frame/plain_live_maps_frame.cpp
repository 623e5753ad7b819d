// The peer of live_maps_frame: a plain OGRE 1.12 program drawing the benchmark's 100 spheres with
// the same plugins and arrangement as plain_ogre_frame; then a chrome ball whose cube texture, six
// render targets of one 90-degree camera turned to each face, is drawn around it every frame with the
// ball hidden; then a mirror wall whose 2D target is drawn every frame through the window's camera
// reflected in the wall's plane and clipped to it, shown by a projective texture unit. Prints the
// median milliseconds per frame of each kind; with --pictures DIR each kind's last frame is written
// there.
// Run: build/bench/live_maps_frame/plain_live_maps_frame [--smoke] [--pictures DIR]
#include <Ogre.h>
#include <OgreRTShaderSystem.h>
#include <unistd.h>

#include "bench_scene.h"
#include "frame_timing.h"
#include "live_maps_scene.h"
#include "plain_ogre_start.h"
#include "plain_rtss_resolver.h"
#include "plain_target_pieces.h"

// Last: Xlib's macros must not reach the headers above.
#include "plain_ogre_run.h"

namespace {

// Hides an object while a target renders; for a cube face, turns the face camera first.
struct HideWhileRendering : Ogre::RenderTargetListener {
  Ogre::MovableObject* hidden = nullptr;
  std::function<void(Ogre::RenderTarget*)> before;
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override {
    if (before) before(event.source);
    hidden->setVisible(false);
  }
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override { hidden->setVisible(true); }
};

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  const std::string pictures = picturesDir(argc, argv);
  double ms[LIVE_MAPS_MODE_COUNT] = {-1, -1, -1};
  const bool ran = runPlainOgre(
      nullptr,
      [&](Ogre::Root* root, Ogre::RenderWindow* window) {
        const std::string& scheme = Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME;
        BenchScene scene = buildBenchScene(*root, *window);
        Ogre::SceneManager* manager = scene.scene;
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        const auto measure = [&](int kind) { ms[kind] = plainWindowFrameMs(counts, root, window, pictures, kind); };
        measure(0);

        Ogre::TexturePtr cube = textures.createManual("LiveMaps/PlainCube", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_CUBE_MAP,
                                                      MAP_SIZE, MAP_SIZE, 0, MAP_FORMAT, Ogre::TU_RENDERTARGET);
        Ogre::MaterialPtr chrome = mapMaterial("LiveMaps/PlainChrome", Ogre::TEX_TYPE_CUBE_MAP);
        Ogre::TextureUnitState* chromeUnit = chrome->getTechnique(0)->getPass(0)->getTextureUnitState(0);
        chromeUnit->setTexture(cube);
        Ogre::Entity* ball = placed(manager, Ogre::SceneManager::PT_SPHERE, chrome, BALL_POSITION, BALL_SCALE);
        Ogre::Camera* faceCamera = manager->createCamera("LiveMaps/Face");
        faceCamera->setFOVy(Ogre::Degree(90));
        faceCamera->setAspectRatio(1);
        faceCamera->setNearClipDistance(0.001f);
        Ogre::SceneNode* faceNode = manager->getRootSceneNode()->createChildSceneNode(BALL_POSITION);
        faceNode->attachObject(faceCamera);
        HideWhileRendering faces;
        faces.hidden = ball;
        std::vector<Ogre::RenderTarget*> faceTargets;
        for (size_t i = 0; i < 6; i++) {
          faceTargets.push_back(cube->getBuffer(i)->getRenderTarget());
          addTargetViewport(faceTargets.back(), faceCamera, scheme);
          faceTargets.back()->addListener(&faces);
        }
        faces.before = [&](Ogre::RenderTarget* target) {
          const size_t face = std::find(faceTargets.begin(), faceTargets.end(), target) - faceTargets.begin();
          faceNode->setOrientation(Ogre::Quaternion::IDENTITY);
          faceNode->setDirection(FACE_DIRECTIONS[face % 6], Ogre::Node::TS_WORLD);
        };
        measure(1);
        for (Ogre::RenderTarget* target : faceTargets) {
          target->removeListener(&faces);
          target->removeAllViewports();
        }
        ball->setVisible(false);

        Ogre::TexturePtr reflection =
            textures.createManual("LiveMaps/PlainReflection", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, MAP_SIZE, MAP_SIZE, 0,
                                  MAP_FORMAT, Ogre::TU_RENDERTARGET);
        Ogre::Camera* mirrored = manager->createCamera("LiveMaps/Mirrored");
        Ogre::SceneNode* mirroredNode = manager->getRootSceneNode()->createChildSceneNode();
        mirroredNode->attachObject(mirrored);
        const Ogre::Plane plane(mirrorOrientation() * Ogre::Vector3::UNIT_Y, MIRROR_POSITION);
        mirrored->enableReflection(plane);
        mirrored->enableCustomNearClipPlane(plane);
        Ogre::MaterialPtr glass = mapMaterial("LiveMaps/PlainMirror", Ogre::TEX_TYPE_2D);
        Ogre::TextureUnitState* glassUnit = glass->getTechnique(0)->getPass(0)->getTextureUnitState(0);
        glassUnit->setTexture(reflection);
        glassUnit->setTextureAddressingMode(Ogre::TAM_CLAMP);
        glassUnit->setProjectiveTexturing(true, mirrored);
        HideWhileRendering wall;
        wall.hidden = placed(manager, Ogre::SceneManager::PT_PLANE, glass, MIRROR_POSITION, MIRROR_SCALE);
        // The mirrored camera follows the window's camera, as a reflection map does before each render.
        wall.before = [&](Ogre::RenderTarget*) {
          mirroredNode->setPosition(scene.camera->getDerivedPosition());
          mirroredNode->setOrientation(scene.camera->getDerivedOrientation());
          mirrored->setFOVy(scene.camera->getFOVy());
          mirrored->setAspectRatio(scene.camera->getAspectRatio());
          mirrored->setNearClipDistance(scene.camera->getNearClipDistance());
          mirrored->setFarClipDistance(scene.camera->getFarClipDistance());
        };
        Ogre::RenderTarget* mirrorTarget = reflection->getBuffer()->getRenderTarget();
        addTargetViewport(mirrorTarget, mirrored, scheme);
        mirrorTarget->addListener(&wall);
        measure(2);
        if (!pictures.empty()) mirrorTarget->writeContentsToFile(pictures + "/plain_reflection.png");
        mirrorTarget->removeListener(&wall);
        mirrorTarget->removeAllViewports();

        destroyBenchScene(*root, *window, scene);
        // The materials and textures held here go before the root that owns their managers.
        for (Ogre::MaterialPtr* material : {&chrome, &glass}) material->reset();
        for (Ogre::TexturePtr* texture : {&cube, &reflection}) texture->reset();
      });
  if (!ran) return 1;
  std::vector<PeerFigure> figures;
  for (int m = 0; m < LIVE_MAPS_MODE_COUNT; m++) figures.push_back({LIVE_MAPS_MODES[m], ms[m]});
  printPeerFigures(counts, "plain OGRE 1.12", figures);
  return 0;
}
