// The water surface of one scene: it owns the mesh, the geometry module and the managers, keeps the
// shading parameters, tracks the viewports it is drawn in and, as their render targets' listener,
// moves the surface and decides once per frame whether the camera is under water. Made, set up
// and destroyed by the environment's water component.
#pragma once

#include <OgreCamera.h>
#include <OgreRenderSystem.h>
#include <OgreRenderTargetListener.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CfgFileManager.h"
#include "DecalsManager.h"
#include "GPUNormalMapManager.h"
#include "GodRaysManager.h"
#include "HydraxComponent.h"
#include "MaterialManager.h"
#include "Mesh.h"
#include "Module.h"
#include "RttManager.h"
#include "TextureManager.h"

namespace Hydrax {

class Hydrax : public Ogre::RenderTargetListener {
 public:
  // Follows the render device: a lost device is remembered until it is restored.
  class DeviceListener : public Ogre::RenderSystem::Listener {
   public:
    void eventOccurred(const Ogre::String& eventName, const Ogre::NameValuePairList* parameters) override;

    Hydrax* mHydrax = nullptr;
  };

  // Raises OGRE's invalid-state exception while another water object exists: the water's OGRE
  // resources have fixed names, a second set would collide with the first.
  Hydrax(Ogre::SceneManager* sceneManager, Ogre::Viewport* viewport);
  ~Hydrax() override;
  Hydrax(const Hydrax&) = delete;
  Hydrax& operator=(const Hydrax&) = delete;

  void create();
  void remove();
  void setModule(Module::Module* module, const bool& deleteOldModule = true);
  void setComponents(const HydraxComponent& components);
  bool isComponent(const HydraxComponent& component) const;
  void registerViewport(Ogre::Viewport* viewport);
  void unregisterViewport(Ogre::Viewport* viewport);
  // Keeps the time for the next frame step; a second call before it replaces the first.
  void update(const float& timeSinceLastFrame) { mPendingTime = timeSinceLastFrame; }
  void setVisible(const bool& visible);
  void setPolygonMode(const Ogre::PolygonMode& polygonMode);
  void setTimeMultiplier(const float& multiplier) { mTimeMultiplier = multiplier; }
  void setRttVisibilityMask(const uint32_t& mask) { mRttVisibilityMask = mask; }
  // The shading parameters: each stores its value and, where its component is on, sends it to
  // the programs of the materials built.
  void setPosition(const Ogre::Vector3& position);
  void rotate(const Ogre::Quaternion& q);
  void setPlanesError(const float& error) { mPlanesError = error; }
  void setFullReflectionDistance(const float& distance);
  void setGlobalTransparency(const float& transparency);
  void setNormalDistortion(const float& distortion);
  void setWaterColor(const Ogre::Vector3& color);
  void setSunPosition(const Ogre::Vector3& position);
  void setSunStrength(const float& strength);
  void setSunArea(const float& area);
  void setSunColor(const Ogre::Vector3& color);
  void setFoamMaxDistance(const float& distance);
  void setFoamScale(const float& scale);
  void setFoamStart(const float& start);
  void setFoamTransparency(const float& transparency);
  void setDepthLimit(const float& limit);
  void setDistLimit(const float& limit);
  void setSmoothPower(const float& power);
  void setCausticsScale(const float& scale);
  void setCausticsPower(const float& power);
  void setCausticsEnd(const float& end);
  // Called by the grid modules when their strength changes.
  void _setStrength(const float& strength);
  // The water component sets the margin and the god rays' values directly.
  void _setUnderwaterCameraSwitchDelta(const float& delta) { mUnderwaterCameraSwitchDelta = delta; }
  void _setGodRaysExposure(const Ogre::Vector3& exposure) { mGodRaysExposure = exposure; }
  void _setGodRaysIntensity(const float& intensity) { mGodRaysIntensity = intensity; }

  // The frame step, run before a registered viewport's target is drawn.
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

  bool isCreated() const { return mCreated; }
  bool isVisible() const { return mVisible; }
  const HydraxComponent& getComponents() const { return mComponents; }
  const Ogre::PolygonMode& getPolygonMode() const { return mPolygonMode; }
  const Ogre::Vector3& getPosition() const { return mPosition; }
  const float& getPlanesError() const { return mPlanesError; }
  const float& getFullReflectionDistance() const { return mFullReflectionDistance; }
  const float& getGlobalTransparency() const { return mGlobalTransparency; }
  const Ogre::Vector3& getWaterColor() const { return mWaterColor; }
  const float& getNormalDistortion() const { return mNormalDistortion; }
  const Ogre::Vector3& getSunPosition() const { return mSunPosition; }
  const float& getSunStrength() const { return mSunStrength; }
  const float& getSunArea() const { return mSunArea; }
  const Ogre::Vector3& getSunColor() const { return mSunColor; }
  const float& getFoamMaxDistance() const { return mFoamMaxDistance; }
  const float& getFoamScale() const { return mFoamScale; }
  const float& getFoamStart() const { return mFoamStart; }
  const float& getFoamTransparency() const { return mFoamTransparency; }
  const float& getDepthLimit() const { return mDepthLimit; }
  const float& getDistLimit() const { return mDistLimit; }
  const float& getSmoothPower() const { return mSmoothPower; }
  const float& getCausticsScale() const { return mCausticsScale; }
  const float& getCausticsPower() const { return mCausticsPower; }
  const float& getCausticsEnd() const { return mCausticsEnd; }
  const Ogre::Vector3& getGodRaysExposure() const { return mGodRaysExposure; }
  const float& getGodRaysIntensity() const { return mGodRaysIntensity; }
  const float& getUnderwaterCameraSwitchDelta() const { return mUnderwaterCameraSwitchDelta; }
  bool _isCurrentFrameUnderwater() const { return mIsCurrentFrameUnderwater; }
  Mesh* getMesh() const { return mMesh.get(); }
  MaterialManager* getMaterialManager() const { return mMaterialManager.get(); }
  RttManager* getRttManager() const { return mRttManager.get(); }
  TextureManager* getTextureManager() const { return mTextureManager.get(); }
  GodRaysManager* getGodRaysManager() const { return mGodRaysManager.get(); }
  DecalsManager* getDecalsManager() const { return mDecalsManager.get(); }
  GPUNormalMapManager* getGPUNormalMapManager() const { return mGPUNormalMapManager.get(); }
  CfgFileManager* getCfgFileManager() const { return mCfgFileManager.get(); }
  Module::Module* getModule() const { return mModule; }
  Ogre::SceneManager* getSceneManager() const { return mSceneManager; }
  Ogre::Camera* getCamera() const { return mCamera; }
  // In the order of registration: the first gives the render targets their size.
  const std::vector<Ogre::Viewport*>& getViewports() const { return mViewports; }
  const float& getTimeMultiplier() const { return mTimeMultiplier; }
  const uint32_t& getRttVisibilityMask() const { return mRttVisibilityMask; }
  bool isDeviceLost() const { return mDeviceLost; }

 private:
  // The viewer's camera, copied into the internal camera.
  void _mirrorCamera(const Ogre::Camera* camera);
  void _checkVisible();
  void _checkUnderwater(const float& timeSinceLastFrame, const Ogre::Camera* camera);
  void _switchToUnderwater();
  void _switchToAboveWater();
  // The GPU normal-map resources of a created module's noise, made or dropped for its normal mode.
  void _updateGPUNormalMapResources(Module::Module* module, const bool& createMissingOnly);
  // Shows or hides the skies in the viewport of a pass that exists.
  void _setSkiesInRtt(const RttManager::RttType& type, const bool& enabled);
  bool _materialExists(const MaterialManager::MaterialType& type) const;
  // A constant of the water's fragment program and, with the underwater component, of the
  // underwater one.
  template <typename T>
  void _setWaterAndUnderwater(const std::string& name, const T& value);
  // A constant of the depth and then the transparent-depth fragment programs.
  void _setDepthPrograms(const std::string& name, const float& value);
  void _setMeshMaterial(const MaterialManager::MaterialType& type);
  bool _meshCarries(const MaterialManager::MaterialType& type) const;
  // Each target lists the water once, however many registered viewports draw into it; it leaves
  // the target with the last of them.
  void _attachTo(Ogre::Viewport* viewport);
  void _detachFrom(Ogre::Viewport* viewport);
  void _detachFromAll();
  void _logOnce(const std::string& text);

  bool mCreated;
  bool mVisible;
  uint32_t mListenerInsertPosition;
  HydraxComponent mComponents;
  DeviceListener mDeviceListener;
  Ogre::PolygonMode mPolygonMode;
  Ogre::Vector3 mPosition;
  float mPlanesError;
  float mFullReflectionDistance;
  float mGlobalTransparency;
  Ogre::Vector3 mWaterColor;
  float mNormalDistortion;
  Ogre::Vector3 mSunPosition;
  float mSunStrength;
  float mSunArea;
  Ogre::Vector3 mSunColor;
  float mFoamMaxDistance;
  float mFoamScale;
  float mFoamStart;
  float mFoamTransparency;
  float mDepthLimit;
  float mDistLimit;
  float mSmoothPower;
  float mCausticsScale;
  float mCausticsPower;
  float mCausticsEnd;
  Ogre::Vector3 mGodRaysExposure;
  float mGodRaysIntensity;
  float mUnderwaterCameraSwitchDelta;
  bool mIsCurrentFrameUnderwater;
  std::unique_ptr<Mesh> mMesh;
  std::unique_ptr<MaterialManager> mMaterialManager;
  std::unique_ptr<RttManager> mRttManager;
  std::unique_ptr<TextureManager> mTextureManager;
  std::unique_ptr<GodRaysManager> mGodRaysManager;
  std::unique_ptr<DecalsManager> mDecalsManager;
  std::unique_ptr<GPUNormalMapManager> mGPUNormalMapManager;
  std::unique_ptr<CfgFileManager> mCfgFileManager;
  Module::Module* mModule;
  Ogre::SceneManager* mSceneManager;
  std::vector<Ogre::Viewport*> mViewports;
  float mTimeMultiplier;
  float mPendingTime;
  uint32_t mRttVisibilityMask;
  Ogre::Camera* mCamera;
  Ogre::SceneNode* mCameraNode;
  bool mDeviceLost;
  // The render targets the water listens to, each once.
  std::vector<Ogre::RenderTarget*> mListenedTargets;
  // The texts of errors already logged from the frame step, each said once.
  std::set<std::string> mLoggedErrors;

  static bool sExists;
};

}  // namespace Hydrax
