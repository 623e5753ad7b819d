// One rectangle of a render window showing one camera (KQ7::SViewPort): OGRE's viewport with the
// engine's clear switches, material-scheme names, stereo synchronisation, post-processing
// handlers and compositors, world-to-screen projection and camera rays. The window creates and
// deletes viewports; the camera link is kept two-way with KQ7::SCamera.
#pragma once

#include "KQ7Prerequisites.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "OgreBridge.h"

namespace KQ7 {

class SWindow;
class SCamera;
class SCompositor;
class SSsaoHandler;
class SHdrHandler;
class SSubEntitySelectorBuffer;
struct SRaycastResult;

class SViewPort : public Ogre::Viewport::Listener, public Ogre::MaterialManager::Listener {
 public:
  using CompositorMap = std::unordered_map<std::string, SCompositor*>;

  SViewPort(SWindow* window, SCamera* camera, int priority, float const& left, float const& top, float const& width,
            float const& height);
  ~SViewPort() override;

  void viewportDimensionsChanged(Ogre::Viewport* viewport) override;
  Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                        Ogre::Material* material, unsigned short lodIndex,
                                        const Ogre::Renderable* renderable) override;

  Ogre::Viewport* GetOgreViewPortPointer() const { return viewport; }
  SWindow* GetParentWindow() const { return window; }
  SCamera* GetCamera() const { return camera; }
  int GetPriority() const { return viewport->getZOrder(); }
  float GetLeft() const { return viewport->getLeft(); }
  float GetTop() const { return viewport->getTop(); }
  float GetWidth() const { return viewport->getWidth(); }
  float GetHeight() const { return viewport->getHeight(); }
  int GetLeftPixels() const { return viewport->getActualLeft(); }
  int GetTopPixels() const { return viewport->getActualTop(); }
  int GetWidthPixels() const { return viewport->getActualWidth(); }
  int GetHeightPixels() const { return viewport->getActualHeight(); }
  bool GetShadowsEnabled() const { return viewport->getShadowsEnabled(); }
  bool GetSkyEnable() const { return viewport->getSkiesEnabled(); }
  bool GetOverlayEnable() const { return viewport->getOverlaysEnabled(); }
  bool GetClearDepth() const { return clearDepth; }
  bool GetClearColor() const { return clearColour; }
  int GetBackgroundColor() const;
  unsigned int GetVisibilityMask() const { return viewport->getVisibilityMask(); }
  bool GetVisibilityMaskIndexEnable(unsigned int index) const;
  bool GetSSAOEnable() const { return ssaoEnabled; }
  SSsaoHandler* GetSSAOhandler() const { return ssao; }
  SHdrHandler* GetHDRhandler() const { return hdr; }
  bool GetHDREnable() const;
  std::string GetMaterialScheme() const;
  const CompositorMap& GetCompositorList() const { return compositors; }

  void SetPositionAndSize(float const& left, float const& top, float const& width, float const& height);
  void ResizeToWindow(float const& widthPixels, float const& heightPixels);
  void SetClearDepth(bool const& on);
  void SetClearColor(bool const& on);
  void SetBackgroundColour(int const& rgba);
  void SetSkyEnable(bool const& on);
  void SetOverlayEnable(bool const& on);
  void SetShadowsEnabled(bool const& on);
  void SetVisibilityMask(unsigned int const& mask);
  void SetVisibilityMaskIndexEnable(unsigned int index, bool on);
  void SetMaterialScheme(std::string const& name);
  void SetSSAOEnable(bool const& on);
  void SetHDREnable(bool const& on);
  void SetHDRBlurAmount(float const& amount);
  void SetHDREffectAmount(float const& amount);
  void SetHDRGamma(float const& gamma);

  void SetCamera(SCamera* camera);

  SCompositor* CreateCompositor(std::string const& name, std::string const& scheme);
  void AddCompositor(SCompositor* compositor);
  SCompositor* GetCompositor(std::string const& name) const;
  void RemoveCompositor(std::string const& name);
  void RemoveCompositor(SCompositor* compositor);
  void DeleteCompositor(SCompositor* compositor);
  void DeleteCompositor(std::string const& name);
  void ClearCompositors();

  // The pixel position inside the viewport (origin top left) of a world point in front of the
  // camera; false, leaving `screen` untouched, without camera, behind it or outside the rectangle.
  bool GetScreenPosFromWorldPos(Ogre::Vector3 world, Ogre::Vector2& screen) const;
  // The point `distance` along the camera ray through render-window pixel (x, y).
  Ogre::Vector3 RayCastCamera(int const& x, int const& y, float distance, Ogre::Vector3& direction) const;
  // The pick at (x, y) of the viewport's rectangle, through the window, which keeps it as its last.
  SRaycastResult RayCast(int const& x, int const& y);
  // The pick at window pixel (x, y) inside the viewport: through the selector buffer when there is
  // one, else through the camera's ray into its scene.
  SRaycastResult RayCast(int const& x, int const& y, SSubEntitySelectorBuffer* buffer);
  int GetNumRenderedFaces() const;
  int GetNumRenderedBatches() const;
  void Update() { viewport->update(); }
  void ToPixelPos(int&, int&) const {}
  void ToPixelPos(float&, float&) const {}
  void ToWindowPos(int&, int&) const {}
  void ToWindowPos(float&, float&) const {}

  void RegisterStereoViewport();
  void UnregisterStereoViewport();
  bool IsStereoViewportRegistered();
  void RestoreStereoCamera();
  void UpdateStereoCamera(Ogre::Camera* camera);
  void UpdateStereoCameraMatrix(Ogre::Camera* camera);
  bool UpdateStereoCompositorState(std::string name, bool enabled);

 private:
  void applyClearRule();
  void refresh();
  void synch(bool overlays, bool shadows);
  void releaseCamera();
  // The sum of a per-target count over the compositor chain's enabled output targets.
  int compositorCount(bool faces) const;

  bool clearDepth = true;
  bool clearColour = true;
  SWindow* window;
  SCamera* camera = nullptr;
  Ogre::Viewport* viewport = nullptr;
  CompositorMap compositors;
  bool ssaoEnabled = false;
  SSsaoHandler* ssao = nullptr;
  SHdrHandler* hdr = nullptr;
  // Tells the compositor chain of the viewport's changes, so that compositors never switched on
  // hold no textures (OgreBridge.h).
  std::unique_ptr<OgreBridge::CompositorChainRelay> chainRelay;
};

}  // namespace KQ7
