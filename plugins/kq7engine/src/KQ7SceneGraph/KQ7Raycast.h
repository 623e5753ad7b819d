// The result of a pick or ray cast (KQ7::SRaycastResult), copied by value between windows,
// viewports, widgets and scripts, and the triangle-exact cast of a pick (KQ7::SRaycast) that the
// window and virtual-pointer picking run on the sub-entity their selector buffer found.
#pragma once

#include "KQ7Prerequisites.h"

#include <cstdint>
#include <string>

namespace KQ7 {

class SScene;
class SViewPort;
class SEntity;
class SMaterial;
class SCamera;

struct SRaycastResult {
  SScene* scene = nullptr;
  std::string sceneName;
  SViewPort* viewport = nullptr;
  SEntity* entity = nullptr;
  std::string entityName;
  SMaterial* material = nullptr;
  float distance = -1.0f;
  Ogre::Vector3 position = Ogre::Vector3::ZERO;
  int flags = 0;
  int subEntityIndex = -1;
  Ogre::Vector3 vertices[3] = {Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO};
  Ogre::Vector2 uvs[3] = {Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2::ZERO};
  Ogre::Vector2 coordinates = Ogre::Vector2::ZERO;
};

class SRaycast {
 public:
  // The camera's ray through the normalised viewport point (|x|, |y|) against the triangles of the
  // sub-entity, in their current animated pose: the entity, its scene and material, and for the
  // nearest triangle hit front-side the distance, position and corners; with `withUV`, or when the
  // material carries a widget, the corners' texture coordinates and the one at the hit. A miss keeps
  // the distance -1. Throws std::bad_cast for a sub-entity of no engine entity ("SEntity").
  static SRaycastResult Cast(Ogre::Camera* camera, const float& x, const float& y, Ogre::SubEntity* subEntity,
                             bool withUV);
  // The same through an engine camera; the result's viewport is the camera's current one.
  static SRaycastResult Cast(SCamera* camera, float const& x, float const& y, Ogre::SubEntity* subEntity,
                             bool withUV);
  // The ray from `origin` along `direction` against the triangles (bind pose) of the entities the
  // scene's ray query meets, nearest first: the distance (in direction units) and position of the
  // nearest front-side hit no farther than `length`; nothing else is named. `flag` is not used.
  static SRaycastResult Cast(SScene* scene, Ogre::Vector3 origin, Ogre::Vector3 direction, float length, bool flag);

  // The world positions of the whole mesh's vertices (its static geometry placed by the transform;
  // vertices shared by sub-meshes once) and the corners of its whole triangles, indexing them. The
  // arrays are the caller's to delete[]; a buffer that cannot be read gives counts of 0 and none.
  static void GetMeshInformation(Ogre::MeshPtr mesh, uint32_t& vertexCount, Ogre::Vector3*& vertices,
                                 uint32_t& indexCount, uint32_t*& indices, const Ogre::Vector3& position,
                                 const Ogre::Quaternion& orientation, const Ogre::Vector3& scale);
  // The same for one sub-entity, in its current animated pose, placed by its entity's node.
  static void GetSubEntityInformation(Ogre::SubEntity* subEntity, uint32_t& vertexCount, Ogre::Vector3*& vertices,
                                      uint32_t& indexCount, uint32_t*& indices);
};

// Where a pick's depth lies: the distance along the pick ray and the point it reaches.
struct SPickDepth {
  float distance = 0.0f;
  Ogre::Vector3 position = Ogre::Vector3::ZERO;
};
// Unprojects the depth d (0 ... 1) a selector buffer read at device point (X, Y) of the camera's
// view: the ray from the near plane through the point, and the distance along it from the view
// depth (perspective) or the depth range (orthographic), for the root's render-system value.
SPickDepth UnprojectPickDepth(Ogre::Camera* camera, float X, float Y, float d, int renderSystem);

// The engine entity an OGRE sub-entity belongs to (its "SEntity" binding); null when the binding is
// missing or holds another type.
SEntity* EntityBoundTo(Ogre::SubEntity* subEntity);
// The engine material the sub-entity draws with: its entity's scene's, by the entity's group and
// the sub-entity's material name, searched in every group; null when the scene has none.
SMaterial* PickedMaterial(SEntity* entity, Ogre::SubEntity* subEntity);
// Whether OGRE still has the result's scene manager (by the scene's name) and, in it, its entity;
// false for a result that names no scene.
bool RayCastTargetsExist(const SRaycastResult& result);
// The position of the sub-entity in its entity's list, -1 when it is not there.
int SubEntityIndexOf(Ogre::SubEntity* subEntity);

}  // namespace KQ7
