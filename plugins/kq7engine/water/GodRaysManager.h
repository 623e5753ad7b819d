// The god rays seen from under water: a field of thin pyramids hanging from a projector on the
// sun's side of the surface, swayed by a noise of their own, drawn only into the water's depth map
// and, with object intersections, cut by a depth map of the scene seen from the projector. Owned
// by the water object, which creates, removes and updates it; set by the water component.
#pragma once

#include <OgreCamera.h>
#include <OgreManualObject.h>
#include <OgreMaterial.h>
#include <OgreRenderTargetListener.h>
#include <OgreSceneNode.h>
#include <OgreTexture.h>

#include <deque>
#include <memory>
#include <vector>

#include "HydraxComponent.h"
#include "Perlin.h"

namespace Hydrax {

class Hydrax;

class GodRaysManager {
 public:
  // Puts the depth material on every entity for the render of the projector's depth map and gives
  // each sub-entity its own material back afterwards.
  class DepthMapListener : public Ogre::RenderTargetListener {
   public:
    ~DepthMapListener() override = default;
    void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

    // Shows the water mesh and hands every sub-entity the front of the queue; what is left over
    // is dropped. Also run by the frame step when the render failed half-way.
    void _restore();

    GodRaysManager* mGodRaysManager = nullptr;
    // Between a swap and its restoring.
    bool mActive = false;
    // The sub-entities' materials of one render, in the order the entities were walked.
    std::deque<Ogre::MaterialPtr> mMaterials;
  };

  // The ray count setNumberOfRays and the configuration file keep to.
  static constexpr int kMinRays = 1;
  static constexpr int kMaxRays = 10000;

  explicit GodRaysManager(Hydrax* hydrax);
  ~GodRaysManager();
  GodRaysManager(const GodRaysManager&) = delete;
  GodRaysManager& operator=(const GodRaysManager&) = delete;

  // A created manager is removed first; OGRE's exception for a name in use reaches the caller.
  void create(const HydraxComponent& components);
  void remove();
  // Catches what goes wrong, logs it and leaves the water drawable.
  void update(const float& timeSinceLastFrame);
  // Kept within kMinRays..kMaxRays, with a line when it had to change.
  void setNumberOfRays(const int& numberOfRays);
  // Rays that exist are made again with the switch; others take it when they are made.
  void setObjectIntersectionsEnabled(const bool& enable);
  void setRaysSize(const float& size) { mRaysSize = size; }
  void setSimulationSpeed(const float& speed) { mSimulationSpeed = speed; }
  // Makes a technique draw into the projector's depth map; remembered, it is rebuilt by every
  // create and fed the projector's constants every frame.
  void addDepthTechnique(Ogre::Technique* technique, const bool& remember = true);

  bool isCreated() const { return mCreated; }
  Ogre::ManualObject* getManualObject() const { return mManualObject; }
  int getNumberOfRays() const { return mNumberOfRays; }
  float getRaysSize() const { return mRaysSize; }
  float getSimulationSpeed() const { return mSimulationSpeed; }
  bool isObjectIntersectionsEnabled() const { return mObjectsIntersections; }
  static bool _isComponent(const HydraxComponent& list, const HydraxComponent& wanted);

  // What the tests look into.
  Ogre::Camera* _getProjectorCamera() const { return mProjectorCamera; }
  Ogre::SceneNode* _getProjectorSceneNode() const { return mProjectorSceneNode; }
  const Ogre::TexturePtr& _getDepthMap() const { return mProjectorRTT; }
  const Ogre::MaterialPtr& _getMaterial() const { return mMaterial; }
  const Ogre::MaterialPtr& _getDepthMaterial() const { return mDepthMaterial; }
  DepthMapListener& _getDepthMapListener() { return mDepthMapListener; }
  const std::vector<Ogre::Technique*>& _getDepthTechniques() const { return mDepthTechniques; }
  Ogre::Vector2 _calculateRayPosition(const int& ray) const;
  void _updateRays();
  void _updateProjector();
  // Clip space to the depth map's texture space, v pointing down.
  static const Ogre::Matrix4 PROJECTIONCLIPSPACE2DTOIMAGESPACE_PERSPECTIVE;
  Ogre::Matrix4 _textureViewProjection() const;

 private:
  void _createGodRays();
  void _createDepthRTT();
  void _createMaterials();
  void _updateMaterialsParameters();
  // The projector's position and far clip distance on a fragment program that declares them.
  void _setLightConstants(const Ogre::GpuProgramParametersSharedPtr& parameters) const;

  bool mCreated;
  Ogre::ManualObject* mManualObject;
  Ogre::Camera* mProjectorCamera;
  Ogre::SceneNode* mProjectorSceneNode;
  std::unique_ptr<Noise::Perlin> mPerlin;
  float mNoiseDerivation;
  float mNoisePositionMultiplier;
  float mNoiseYNormalMultiplier;
  float mNoiseNormalMultiplier;
  Ogre::MaterialPtr mMaterial;
  Ogre::MaterialPtr mDepthMaterial;
  std::vector<Ogre::Technique*> mDepthTechniques;
  float mSimulationSpeed;
  int mNumberOfRays;
  float mRaysSize;
  bool mObjectsIntersections;
  Ogre::TexturePtr mProjectorRTT;
  DepthMapListener mDepthMapListener;
  Hydrax* mHydrax;
};

}  // namespace Hydrax
