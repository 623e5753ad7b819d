// The stereo manager's listeners: per eye the camera placement before its texture is drawn, per
// viewport the eyes drawn before the window and the script's stereo events each frame, the eye
// textures' reloads and the render system's device events. The manager's targets create them.
#pragma once

#include "KQ7StereoManager.h"

namespace KQ7 {

class StereoManager::StereoCameraListener : public Ogre::RenderTargetListener {
 public:
  StereoCameraListener(StereoManager* manager, StereoViewportData* data, Ogre::Viewport* viewport, bool leftEye)
      : manager(manager), data(data), viewport(viewport), leftEye(leftEye) {}
  ~StereoCameraListener() override = default;
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

 private:
  void place();
  void putBack();
  StereoManager* manager;
  StereoViewportData* data;
  Ogre::Viewport* viewport;
  bool leftEye;
};

class StereoManager::StereoViewportListener : public Ogre::RenderTargetListener {
 public:
  StereoViewportListener(StereoManager* manager, StereoViewportData* data) : manager(manager), data(data) {}
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {}

 private:
  StereoManager* manager;
  StereoViewportData* data;
};

class StereoManager::StereoFrameListener : public Ogre::FrameListener {
 public:
  StereoFrameListener(StereoManager* manager, StereoViewportData* data) : manager(manager), data(data) {}
  bool frameStarted(const Ogre::FrameEvent& event) override;
  bool frameRenderingQueued(const Ogre::FrameEvent&) override { return true; }
  bool frameEnded(const Ogre::FrameEvent& event) override;
  ~StereoFrameListener() override = default;

 private:
  StereoManager* manager;
  StereoViewportData* data;
};

class StereoManager::StereoRTTListener : public Ogre::Resource::Listener {
 public:
  StereoRTTListener(StereoManager* manager, StereoViewportData* data) : manager(manager), data(data) {}
  ~StereoRTTListener() override = default;
  void loadingComplete(Ogre::Resource* resource) override;
  void unloadingComplete(Ogre::Resource* resource) override;

 private:
  StereoManager* manager;
  StereoViewportData* data;
};

// The device events need no action with the render systems here; the listener only recognises them.
class StereoManager::DeviceLostListener : public Ogre::RenderSystem::Listener {
 public:
  explicit DeviceLostListener(StereoManager* manager) : manager(manager) {}
  ~DeviceLostListener() override = default;
  void eventOccurred(const Ogre::String& name, const Ogre::NameValuePairList* parameters) override;

 private:
  StereoManager* manager;
};

}  // namespace KQ7
