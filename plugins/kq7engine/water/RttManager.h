// The water's render-to-texture passes (reflection, refraction, depth, depth reflection, GPU
// normal map): their textures, clip planes and the listeners that prepare the scene around each
// pass. Owned and driven by the water object.
#pragma once

#include <OgreMovablePlane.h>
#include <OgreRenderQueueListener.h>
#include <OgreRenderTargetListener.h>
#include <OgreSceneNode.h>
#include <OgreTexture.h>
#include <OgreViewport.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "Size.h"

namespace Hydrax {

class Hydrax;

class RttManager {
 public:
  enum RttType : uint32_t {
    RTT_REFLECTION = 0,
    RTT_REFRACTION = 1,
    RTT_DEPTH = 2,
    RTT_DEPTH_REFLECTION = 3,
    RTT_DEPTH_AIP = 4,
    RTT_GPU_NORMAL_MAP = 5
  };

  // Told before and after each pass, in the order of addition. The manager deletes the listeners
  // handed to it for deletion through this type, so the destructor is virtual.
  class RttListener {
   public:
    virtual ~RttListener() = default;
    virtual void preRenderTargetUpdate(const RttType&) {}
    virtual void postRenderTargetUpdate(const RttType&) {}
  };

  struct RttOptions {
    std::string Name;
    // 0 x 0: the size of the water's first registered viewport.
    Size TextureSize;
    int NumberOfChannels;
    int BitsPerChannel;
  };

  class CReflectionListener : public Ogre::RenderTargetListener {
   public:
    // Frees the sky's groups from the reflection's near clip plane, which would cut them.
    class CReflectionQueueListener : public Ogre::RenderQueueListener {
     public:
      void renderQueueStarted(Ogre::uint8 queueGroupId, const Ogre::String& invocation, bool& skip) override;
      void renderQueueEnded(Ogre::uint8 queueGroupId, const Ogre::String& invocation, bool& skip) override;

      RttManager* mRttManager = nullptr;
      bool mActive = false;
    };

    void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

    CReflectionQueueListener mCReflectionQueueListener;
    RttManager* mRttManager = nullptr;
    float mCameraPlaneDiff = 0;
  };
  class CRefractionListener : public Ogre::RenderTargetListener {
   public:
    void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    RttManager* mRttManager = nullptr;
  };
  class CDepthListener : public Ogre::RenderTargetListener {
   public:
    void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    RttManager* mRttManager = nullptr;
  };
  class CDepthReflectionListener : public Ogre::RenderTargetListener {
   public:
    void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    RttManager* mRttManager = nullptr;
  };
  class CGPUNormalMapListener : public Ogre::RenderTargetListener {
   public:
    void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    RttManager* mRttManager = nullptr;
    std::string mOldMaterialName;
  };

  explicit RttManager(Hydrax* hydrax);
  ~RttManager();
  RttManager(const RttManager&) = delete;
  RttManager& operator=(const RttManager&) = delete;

  void initialize(const RttType& type);
  void remove(const RttType& type);
  void removeAll();
  void updateAll();
  void setAutoUpdate(const bool& autoUpdate);
  bool isAutoUpdated() const { return mAutoUpdate; }
  bool isRttViewport(const Ogre::Viewport* viewport) const;
  void setTextureSize(const RttType& type, const Size& size);
  void setTexturesSize(const Size& size);
  // The pass's pixel format follows; an existing pass is made again at once.
  void setNumberOfChannels(const RttType& type, const int& channels);
  void setBitsPerChannel(const RttType& type, const int& bits);
  Ogre::PixelFormat getPixelFormat(const RttType& type) const;

  void addRttListener(RttListener* listener) { mRttListeners.push_back(listener); }
  void removeRttListener(RttListener* listener, const bool& del = false);
  void removeAllRttListeners(const bool& del = false);
  void _invokeRttListeners(const RttType& type, const bool& pre);

  const Ogre::TexturePtr& getTexture(const RttType& type) const { return mTextures[type]; }
  Ogre::MovablePlane* getPlane(const RttType& type) const { return mPlanes[type]; }
  const RttOptions& getOptions(const RttType& type) const { return mRttOptions[type]; }
  // The node of the passes' clip planes; none while no pass exists.
  Ogre::SceneNode* getPlanesSceneNode() const { return mPlanesSceneNode; }
  Hydrax* getHydrax() const { return mHydrax; }
  std::vector<Ogre::RenderQueueGroupID>& getDisableReflectionCustomNearClipPlaneRenderQueues() {
    return mDisableReflectionCustomNearCliplPlaneRenderQueues;
  }
  const float& getReflectionPlaneOffset() const { return mReflectionDisplacementError; }

 private:
  void _initializeRtt(const RttType& type, const Ogre::Vector3& planeNormal, const Ogre::ColourValue& background,
                      Ogre::RenderTargetListener* listener, const std::string& scheme);
  // The size a pass's texture is made at: its option, else the first viewport's, else 512 x 512;
  // each side at most the render system's largest.
  Size _textureSize(const RttType& type) const;
  void _reloadMaterials();
  // Before a pass: what its listener may move, so that a failure can put it back.
  void _saveState(const RttType& type);
  // A failure inside a pass: the planes node, the camera, the plane and the water mesh are put
  // back as they were before the pass, and the error is logged instead of leaving OGRE's update.
  void _recover(const RttType& type, const std::exception& error);
  void _setEntityVisible(const bool& visible);
  float _cameraHeight() const;
  float _planesHeight() const;
  void _movePlanes(const float& dy);
  // Turns a pass's clip plane over (see ClipPlane).
  void _flipPlane(const RttType& type);
  // The scene's program constants follow the camera again after its projection changed.
  void _refreshAutoParamCamera();

  Hydrax* mHydrax;
  Ogre::SceneNode* mPlanesSceneNode;
  // A clip plane whose normal the passes turn over: OGRE keeps a movable plane's derived form
  // until its node moves, and a turn alone would go unseen (a camera diving through a surface of
  // no planes error kept clipping as above it).
  class ClipPlane : public Ogre::MovablePlane {
   public:
    using Ogre::MovablePlane::MovablePlane;
    void setNormal(const Ogre::Vector3& turned) {
      normal = turned;
      mDirty = true;
    }
  };
  ClipPlane* mPlanes[6];
  Ogre::TexturePtr mTextures[6];
  RttOptions mRttOptions[6];
  CReflectionListener mReflectionListener;
  CRefractionListener mRefractionListener;
  CDepthListener mDepthListener;
  CDepthReflectionListener mDepthReflectionListener;
  CGPUNormalMapListener mGPUNormalMapListener;
  std::vector<Ogre::RenderQueueGroupID> mDisableReflectionCustomNearCliplPlaneRenderQueues;
  std::vector<RttListener*> mRttListeners;
  float mReflectionDisplacementError;
  bool mAutoUpdate;
  Ogre::Vector3 mSavedPlanesPosition;
  Ogre::Vector3 mSavedPlaneNormal;
  std::string mSavedMaterialName;
};

}  // namespace Hydrax
