// The peers of stencil_shafts_frame: a plain OGRE 1.12 program drawing the shadow benchmark's scene
// with the same plugins and arrangement as plain_ogre_frame, without shadows, with
// SHADOWTYPE_STENCIL_MODULATIVE (far distance 20, extrusion 50, as the engine's manager sets them),
// and with the spot light's shafts drawn by PlainLightShafts. Prints the median milliseconds per
// frame of each; with --pictures DIR it writes each kind's last frame there for a look.
// Run: build/bench/stencil_shafts_frame/plain_stencil_shafts_frame [--pictures DIR]
#include <Ogre.h>
#include <OgreRTShaderSystem.h>
#include <unistd.h>

#include "frame_timing.h"
#include "plain_ogre_start.h"
#include "plain_light_shafts.h"
#include "plain_rtss_resolver.h"
#include "shadow_scene.h"

// Last: Xlib's macros must not reach the headers above.
#include "plain_ogre_run.h"

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  const std::string pictures = picturesDir(argc, argv);
  double ms[SHADOW_BENCH_MODE_COUNT] = {-1, -1, -1};
  const bool ran = runPlainOgre(
      [&](Ogre::ResourceGroupManager& groups) {
        groups.createResourceGroup("KQ7/Internal");
        groups.addResourceLocation(programDir() + "/ogre_redist/kq7core.zip", "Zip", "KQ7/Internal");
      },
      [&](Ogre::Root* root, Ogre::RenderWindow* window) {
        Ogre::SceneManager* manager = root->createSceneManager("OctreeSceneManager", "plain");
        Ogre::RTShader::ShaderGenerator::getSingleton().addSceneManager(manager);
        fillShadowScene(manager);
        Ogre::Camera* camera = manager->createCamera("eye");
        camera->setNearClipDistance(0.1f);
        camera->setAutoAspectRatio(true);
        Ogre::SceneNode* eye = manager->getRootSceneNode()->createChildSceneNode(CAMERA_POSITION);
        eye->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
        eye->attachObject(camera);
        window->addViewport(camera)->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
        Ogre::Light* sun = manager->createLight("sun");
        sun->setType(Ogre::Light::LT_DIRECTIONAL);
        Ogre::SceneNode* sunNode = manager->getRootSceneNode()->createChildSceneNode();
        sunNode->setDirection(SUN_DIRECTION, Ogre::Node::TS_WORLD);
        sunNode->attachObject(sun);
        Ogre::Light* spot = manager->createLight("spot");
        spot->setType(Ogre::Light::LT_SPOTLIGHT);
        spot->setSpotlightRange(Ogre::Radian(SPOT_OUTER_ANGLE * 0.5f), Ogre::Radian(SPOT_OUTER_ANGLE));
        spot->setAttenuation(SPOT_RANGE, 1, 4.5f / SPOT_RANGE, 75.0f / (SPOT_RANGE * SPOT_RANGE));
        Ogre::SceneNode* spotNode = manager->getRootSceneNode()->createChildSceneNode(SPOT_POSITION);
        spotNode->setDirection(Ogre::Vector3::NEGATIVE_UNIT_Y, Ogre::Node::TS_WORLD);
        spotNode->attachObject(spot);

        const auto measure = [&](int kind) { ms[kind] = plainWindowFrameMs(counts, root, window, pictures, kind); };
        measure(0);
        manager->setShadowTechnique(Ogre::SHADOWTYPE_STENCIL_MODULATIVE);
        manager->setShadowFarDistance(20);
        manager->setShadowDirectionalLightExtrusionDistance(50);
        measure(1);
        manager->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
        {
          PlainLightShafts shafts(manager, spotNode, SPOT_OUTER_ANGLE, SPOT_RANGE);
          if (shafts.ok()) measure(2);
        }
        window->removeAllViewports();
        Ogre::RTShader::ShaderGenerator::getSingleton().removeSceneManager(manager);
        root->destroySceneManager(manager);
      });
  if (!ran) return 1;
  std::vector<PeerFigure> figures;
  for (int m = 0; m < SHADOW_BENCH_MODE_COUNT; m++) figures.push_back({SHADOW_BENCH_MODES[m], ms[m]});
  printPeerFigures(counts, "plain OGRE 1.12", figures);
  return 0;
}
