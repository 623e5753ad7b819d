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

#include <string>
#include <vector>

// `perPlace` spheres at each of the 100 places, each under a node of its own, listed in `nodes`
// when given; in a scene manager of `type`.
BenchScene buildBenchScene(Ogre::Root& root, Ogre::RenderWindow& window, int perPlace = 1,
                           std::vector<Ogre::SceneNode*>* nodes = nullptr,
                           const std::string& type = "DefaultSceneManager");
// The same scene in a scene manager that exists; `makeSphere` puts a prefab sphere of that
// material at a position and scale (the engine's benchmark makes engine entities).
using SphereMaker =
    std::function<void(const Ogre::Vector3& position, const Ogre::Vector3& scale, const Ogre::MaterialPtr& material)>;
BenchScene fillBenchScene(Ogre::SceneManager* manager, Ogre::RenderWindow& window, const SphereMaker& makeSphere);
void destroyBenchScene(Ogre::Root& root, Ogre::RenderWindow& window, BenchScene& scene);

// The shift along X of a node moved every frame from its place: 0.01 more each frame, back to 0
// after half a unit, so that the moved spheres stay in view (the object-moving script does the same).
inline float movedShift(float t) { return t >= 0.495f ? 0.0f : t + 0.01f; }
