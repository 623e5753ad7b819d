// The engine's checks of every file OGRE reads for a script: meshes and skeletons walked by our
// own checks before OGRE's serializers read them, images held to imagemaxpixels, to the memory the
// host has free and to what their files can hold before a codec decodes them, and meshes held to
// the skeletons they are given. The root installs them with OGRE's plugins; entity creation and the
// skeleton natives ask whether a mesh and a skeleton fit.
#pragma once

#include <string>

namespace Ogre {
class Mesh;
class Skeleton;
}  // namespace Ogre

namespace KQ7 {

class SResourceChecks {
 public:
  // Once OGRE's plugins are loaded; Remove before OGRE's root is deleted.
  static void Install();
  static void Remove();
  // Whether `mesh` can be drawn with `skeleton`: every bone its vertices are assigned to exists,
  // and so does every bone that the animations the skeleton links from others move.
  static bool MeshFitsSkeleton(const Ogre::Mesh& mesh, const Ogre::Skeleton& skeleton, std::string& reason);
  // Whether an entity of `mesh` can be made: its manual levels of detail load, and have none of
  // their own (OGRE makes an entity of each level, and would make them for ever).
  static bool ManualLevelsLoad(const Ogre::Mesh& mesh, std::string& reason);
};

}  // namespace KQ7
