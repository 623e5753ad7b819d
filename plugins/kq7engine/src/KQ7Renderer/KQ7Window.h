// One render window of the engine (KQ7::SWindow): an OGRE render window inside a native SDL window
// of the 2D plugin, with its stereo output and picking buffer. The root creates, finds and deletes
// windows; the frame loop keeps their size in step with the native window.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>
#include <utility>
#include <vector>

#include "KQ7DataZelm.h"
#include "KQ7Point.h"
#include "KQ7Raycast.h"
#include "KQ7StereoManager.h"

namespace KQ7 {

class SRoot;
class SSubEntitySelectorBuffer;

class SWindow : public Ogre::RenderTargetListener, public Ogre::FrameListener, public SData {
 public:
  enum SelectorMode { SELECTOR_DEPTH = 0, SELECTOR_ENTITY_RAY = 1, SELECTOR_TRIANGLE = 2 };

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

  const void* GetWindowHandle() const { return windowHandle; }
  void SetWindowHandle(void* handle) { windowHandle = handle; }
  SRoot* GetParentRoot() const { return root; }
  Ogre::RenderWindow* GetOgreRenderWindowPointer() const { return ogreWindow; }
  SSubEntitySelectorBuffer* GetSelectorBuffer() const { return selectorBuffer; }
  SelectorMode GetSelectorMode() const { return selectorMode; }
  const SRaycastResult& GetLastRayCast() const { return lastRayCast; }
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
  SRoot* root;
  Ogre::RenderWindow* ogreWindow = nullptr;
  const void* windowHandle;
  StereoManager::StereoMode stereoMode = StereoManager::NONE;
  SelectorMode selectorMode = SELECTOR_DEPTH;
  StereoManager* stereo = nullptr;
  SSubEntitySelectorBuffer* selectorBuffer = nullptr;
  SRaycastResult lastRayCast;
  bool sizeDirty = true;
};

}  // namespace KQ7
