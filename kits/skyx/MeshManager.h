// The sky kit's dome (SkyX::MeshManager): a sphere of 64 x 32 segments drawn early in the frame
// without depth writing, centred on the camera of each viewport the sky draws into, and the
// programs of the dome, the clouds and the lightning, made per sky.
#pragma once

#include <string>

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgreSceneNode.h>

namespace SkyX {

class SkyX;

class MeshManager {
 public:
  static const int SEGMENTS = 64;
  static const int RINGS = 32;
  // The render-queue group of the dome and the moon: OGRE's early skies.
  static const Ogre::uint8 RENDER_QUEUE = 5;

  explicit MeshManager(SkyX* skyx) : skyx(skyx) {}
  ~MeshManager() { remove(); }

  void create();
  void remove();
  bool isCreated() const { return entity != nullptr; }

  Ogre::Entity* getEntity() const { return entity; }
  Ogre::SceneNode* getSceneNode() const { return node; }
  const Ogre::MaterialPtr& getMaterial() const { return material; }
  // The dome's mesh, which the cloud layers and the volumetric clouds draw too.
  const std::string& getMeshName() const { return meshName; }
  // The dome's radius is this times the camera's far clip distance.
  void setRadiusMultiplier(const float& multiplier);
  float getRadiusMultiplier() const { return radiusMultiplier; }
  // The radius for the camera; an infinite far clip (0) counts as 100000.
  float getSkydomeRadius(const Ogre::Camera* camera) const;
  // Centres the dome on the camera at its radius.
  void updateGeometry(const Ogre::Camera* camera);

 private:
  void buildMesh(const std::string& meshName);

  SkyX* skyx;
  float radiusMultiplier = 0.9f;
  Ogre::Entity* entity = nullptr;
  Ogre::SceneNode* node = nullptr;
  Ogre::MaterialPtr material;
  std::string meshName;
};

}  // namespace SkyX
