// The benchmark's scene, built with OGRE calls on a root and a render window: 640 x 480 or any
// size, background (0.2, 0.3, 0.4), a camera at (0, 0, 5), one directional light along -Z and
// 100 prefab spheres with a fixed-function diffuse material. Used by the reference-frame test and
// by both benchmark programs.
#pragma once

#include <Ogre.h>

#include <functional>

struct BenchScene {
  Ogre::SceneManager* scene = nullptr;
  Ogre::Camera* camera = nullptr;
  Ogre::Viewport* viewport = nullptr;
};

BenchScene buildBenchScene(Ogre::Root& root, Ogre::RenderWindow& window);
// The same scene in a scene manager that exists; `placeSphere` gives the OGRE node that carries
// the sphere at a position (the engine's benchmark hangs them on engine nodes).
using SpherePlacer = std::function<Ogre::SceneNode*(const Ogre::Vector3& position)>;
BenchScene fillBenchScene(Ogre::SceneManager* manager, Ogre::RenderWindow& window, const SpherePlacer& placeSphere);
void destroyBenchScene(Ogre::Root& root, Ogre::RenderWindow& window, BenchScene& scene);
