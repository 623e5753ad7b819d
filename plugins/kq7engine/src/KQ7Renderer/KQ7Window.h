// One render window of the engine (KQ7::SWindow): an OGRE render window inside a native SDL window
// of the 2D plugin, with its viewports, stereo output and picking buffer. The root creates, finds
// and deletes windows; the frame loop keeps their size in step with the native window. The viewport
// operations and stereo forwards live in KQ7WindowViewports.cpp.
#pragma once

#include "KQ7Prerequisites.h"

#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KQ7DataZelm.h"
#include "KQ7Point.h"
#include "KQ7Raycast.h"
#include "KQ7StereoManager.h"

namespace KQ7 {

class SRoot;
class SCamera;
class SViewPort;
class SSubEntitySelectorBuffer;

class SWindow : public Ogre::RenderTargetListener, public Ogre::FrameListener, public SData {
 public:
  enum SelectorMode { SELECTOR_DEPTH = 0, SELECTOR_ENTITY_RAY = 1, SELECTOR_TRIANGLE = 2 };
  using ViewportMap = std::unordered_map<int, SViewPort*>;

  SWindow(SRoot* root, const void* windowHandle, const std::string& name, const int& width, const int& height,
          const std::string& fsaa);
  ~SWindow() override;

  int Size(const int& left, const int& top, const int& width, const int& height, const int& flag);
  void WindowMovedOrResized();
  void SetSizeDirty();
  bool GetSizeDirty() const { return sizeDirty; }
  int GetWidth() const;
  int GetHeight() const;
  int GetLeft() const;
  int GetTop() const;
  bool SetFullScreen(const bool& on, const int& width, const int& height);
  bool GetFullScreen() const { return ogreWindow->isFullScreen(); }
  bool CheckVideoMode(int width, int height);
  void ToPixelPos(int&, int&) const {}

  // Viewports, keyed by their priority (their OGRE Z-order). A deletion asked for during a frame
  // waits for CleanViewports after it.
  SViewPort* CreateViewport(SCamera* camera, int priority, float const& left, float const& top, float const& width,
                            float const& height);
  void AddViewport(SViewPort* viewport);
  void RemoveViewport(SViewPort* viewport);
  void DeleteViewport(SViewPort* viewport);
  void CleanViewports();
  SViewPort* GetViewport(int const& priority) const;
  // The highest-priority viewport whose pixel rectangle holds (x, y), edges included; null if none.
  SViewPort* GetViewport(int const& x, int const& y) const;
  const ViewportMap& GetViewportList() const { return viewports; }
  const std::list<SViewPort*>& GetPendingViewportDeletions() const { return pendingDeletions; }
  int GetBatchCount() const;
  int GetTriangleCount() const;
  void RefreshSelector(bool const& force);

  const void* GetWindowHandle() const { return windowHandle; }
  void SetWindowHandle(void* handle) { windowHandle = handle; }
  SRoot* GetParentRoot() const { return root; }
  Ogre::RenderWindow* GetOgreRenderWindowPointer() const { return ogreWindow; }
  SSubEntitySelectorBuffer* GetSelectorBuffer() const { return selectorBuffer; }
  SelectorMode GetSelectorMode() const { return selectorMode; }
  // Picking with the GPU selector buffer on or off, and the mode its picks finish in; a new mode
  // makes a running buffer again, and is only stored while picking is off.
  void SetSelectorEnable(bool const& on);
  void SetSelectorMode(SelectorMode mode);
  // The pick under window pixel (x, y), kept as the last ray cast; over no viewport the last one.
  SRaycastResult RayCast(int const& x, int const& y);
  // The same pick, leaving the last ray cast alone; over no viewport an empty result.
  SRaycastResult IndRayCast(int const& x, int const& y);
  // The last ray cast, emptied first when its scene or entity has gone.
  const SRaycastResult& GetLastRayCast();
  // Drops the stored ray-cast result, which may point into a scene about to go.
  void InvalidateRayCast() { lastRayCast = SRaycastResult(); }

  void Update();
  void PauseWindow();
  void ResumeWindow();
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

  float GetBestFrameTime() const { return static_cast<float>(ogreWindow->getStatistics().bestFrameTime); }
  float GetWorstFrameTime() const { return static_cast<float>(ogreWindow->getStatistics().worstFrameTime); }
  float GetBestFPS() const { return ogreWindow->getStatistics().bestFPS; }
  float GetWorstFPS() const { return ogreWindow->getStatistics().worstFPS; }
  float GetAverageFPS() const { return ogreWindow->getStatistics().avgFPS; }
  unsigned int GetFSAA() const { return ogreWindow->getFSAA(); }

  void WriteContentsToFile(const std::string& path);

  // Stereo output, forwarded to the window's stereo manager.
  void SetStereoMode(const StereoManager::StereoMode& mode);
  StereoManager::StereoMode GetStereoMode() const { return stereoMode; }
  const StereoManager& GetStereoManager() const { return *stereo; }
  float GetStereoEyesSpacing() const { return stereo->GetEyesSpacing(); }
  void SetStereoEyesSpacing(const float& spacing) { stereo->SetEyesSpacing(spacing); }
  void SetStereoRotateView(bool rotate) { stereo->SetRotateView(rotate); }
  bool GetStereoRotateView() const { return stereo->GetRotateView(); }
  void SetStereoProjectionOffset(const float& offset) { stereo->SetStereoProjectionOffset(offset); }
  void SetStereoAspectRatio(const float& ratio) { stereo->SetStereoAspectRatio(ratio); }
  void SetStereoFOVy(const float& fov) { stereo->SetStereoFOVy(fov); }
  void SetStereoDistortion(bool on, Ogre::Vector4 v) { stereo->SetStereoDistortion(on, v); }
  void SetStereoChromaticAbCorrection(bool on, Ogre::Vector4 v) { stereo->SetStereoChromaticAbCorrection(on, v); }
  void SetStereoCustomProjectonMatrix(bool use, const Ogre::Matrix4& left, const Ogre::Matrix4& right) {
    stereo->SetCustomProjectonMatrices(use, left, right);
  }
  void GetStereoCustomProjectonMatrix(bool& use, Ogre::Matrix4& left, Ogre::Matrix4& right) const {
    stereo->GetCustomProjectonMatrices(use, left, right);
  }
  void SetStereoTimeWarpMatrix(const Ogre::Matrix4& leftStart, const Ogre::Matrix4& leftEnd,
                               const Ogre::Matrix4& rightStart, const Ogre::Matrix4& rightEnd) {
    stereo->SetTimeWarpMatrix(leftStart, leftEnd, rightStart, rightEnd);
  }
  void SetStereoMeshUVConfig(Ogre::Vector2 leftScale, Ogre::Vector2 leftOffset, Ogre::Vector2 rightScale,
                             Ogre::Vector2 rightOffset) {
    stereo->SetStereoMeshUVConfig(leftScale, leftOffset, rightScale, rightOffset);
  }
  void SetStereoMeshRttSize(SPoint<int> left, SPoint<int> right) { stereo->SetStereoMeshRttSize(left, right); }
  void SetStereoWindow(SPoint<int> position, SPoint<int> size, int monitor, bool enable) {
    stereo->SetStereoWindow(position, size, monitor, enable);
  }
  void RegisterStereoViewport(SViewPort* viewport);
  void UnregisterStereoViewport(SViewPort* viewport);
  void SynchStereoViewportSetup(SViewPort* viewport, bool overlays, bool shadows);
  bool IsStereoViewportRegistered(SViewPort* viewport) const;
  void RestoreStereoCamera(SViewPort* viewport);
  void UpdateStereoCamera(SViewPort* viewport, Ogre::Camera* camera);
  void UpdateStereoCameraMatrix(SViewPort* viewport, Ogre::Camera* camera);
  bool UpdateStereoCompositorState(SViewPort* viewport, std::string name, bool enabled);
  std::pair<unsigned int, unsigned int> GetStereoTextures() const { return stereo->GetStereoTextures(); }
  std::pair<SPoint<int>, SPoint<int>> GetStereoViewportSize() const { return stereo->GetStereoViewportSize(); }
  void SetStereoMeshLeft(std::vector<Ogre::Vector3> vertices, std::vector<std::vector<Ogre::Vector2>> uvs,
                         std::vector<float> vignette, std::vector<float> timeWarp, std::vector<int> indices) {
    stereo->SetStereoMeshLeft(vertices, uvs, vignette, timeWarp, indices);
  }
  void SetStereoMeshRight(std::vector<Ogre::Vector3> vertices, std::vector<std::vector<Ogre::Vector2>> uvs,
                          std::vector<float> vignette, std::vector<float> timeWarp, std::vector<int> indices) {
    stereo->SetStereoMeshRight(vertices, uvs, vignette, timeWarp, indices);
  }

 private:
  // Fits the cameras' aspect ratios and the viewports' pixel rectangles to the window's size; with
  // `environments`, viewports registered in their camera's scene environment are registered anew.
  void fitViewports(bool environments);
  // DeleteViewport's steps outside a frame.
  void deleteViewportNow(SViewPort* viewport);
  // A selector buffer for the mode over every viewport, when the root has a format for it.
  void createSelectorBuffer();
  // The pick after each rendering under the last injected mouse position.
  void pickUnderMouse();

  SRoot* root;
  Ogre::RenderWindow* ogreWindow = nullptr;
  const void* windowHandle;
  StereoManager::StereoMode stereoMode = StereoManager::NONE;
  SelectorMode selectorMode = SELECTOR_DEPTH;
  StereoManager* stereo = nullptr;
  SSubEntitySelectorBuffer* selectorBuffer = nullptr;
  SRaycastResult lastRayCast;
  bool sizeDirty = true;
  ViewportMap viewports;
  std::list<SViewPort*> pendingDeletions;
};

}  // namespace KQ7
