// The benchmark scene made of engine objects, for the engine sides of the frame benchmarks: the
// spheres of fillBenchScene as engine entities, and the engine's own camera and viewport in place of
// the scene's OGRE ones, set up the same way.
#pragma once

#include <string>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "bench_scene.h"

// The viewport the scene is drawn through.
inline KQ7::SViewPort* fillEngineBenchScene(KQ7::SWindow* window, KQ7::SScene* engineScene) {
  int spheres = 0;
  BenchScene scene = fillBenchScene(
      engineScene->GetOgreScenePointer(), *window->GetOgreRenderWindowPointer(),
      [&](const Ogre::Vector3& position, const Ogre::Vector3& scale, const Ogre::MaterialPtr& material) {
        KQ7::SEntity* sphere =
            engineScene->CreateEntity("sphere" + std::to_string(spheres++), KQ7::SEntity::PREFAB_SPHERE);
        sphere->getOgreEntityPointer()->setMaterial(material);
        sphere->SetPosition(position);
        sphere->SetScale(scale);
      });
  window->GetOgreRenderWindowPointer()->removeAllViewports();
  engineScene->GetOgreScenePointer()->destroyCamera(scene.camera);
  KQ7::SCamera* camera = engineScene->CreateCamera("BenchEngineCamera");
  camera->SetPosition(Ogre::Vector3(0, 0, 5));
  KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
  viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
  return viewport;
}
