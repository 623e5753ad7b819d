// The GPU picking buffers: one per render window (KQ7::SSubEntitySelectorBuffer) and one per
// virtual pointer's camera (KQ7::SSubEntityCameraSelectorBuffer). Each renders what it looks at a
// second time under its own material scheme, every pickable sub-entity in a colour of its own
// (KQ7SubEntitySelectorMaterialSwitcher.h), and reads one pixel back on the GPU to tell what lies
// under a point and how deep. Windows and pointers get them from the installed maker, which tests
// replace by buffers that answer by other means.
#pragma once

#include "KQ7Prerequisites.h"

#include <map>
#include <memory>
#include <string>

namespace KQ7 {

class SWindow;
class SViewPort;
class SSelectionTargets;
class SSubEntitySelectorMaterialSwitcher;

class SSubEntitySelectorBuffer : public Ogre::RenderTargetListener {
 public:
  // Builds the buffer at the window's size; without the read-back material it stays empty.
  SSubEntitySelectorBuffer(SWindow* window, bool depth);
  ~SSubEntitySelectorBuffer() override;
  SSubEntitySelectorBuffer(const SSubEntitySelectorBuffer&) = delete;
  SSubEntitySelectorBuffer& operator=(const SSubEntitySelectorBuffer&) = delete;

  // A window viewport to render; its selection viewport is made when the textures are next built.
  virtual void AddViewport(SViewPort* viewport);
  virtual void RemoveViewport(SViewPort* viewport);
  // Builds the textures again when the window's size changed, when forced or when they are missing.
  virtual void UpdateBufferSize(const bool& force);
  // Drops the textures and the picker (a paused window) and builds them again.
  virtual void DestroyBuffers();
  virtual void CreateBuffers();
  // The sub-entity drawn at window pixel (x, y), or null.
  virtual Ogre::SubEntity* GetSelectedSubEntity(int x, int y);
  // The depth (0 ... 1) at window pixel (x, y); 0 without depth target or where nothing was drawn.
  virtual float GetSelectedZdepth(int x, int y);
  // Built for depth and holding its depth target.
  virtual bool UseDepthBuffer() const;
  // Built for depth (whether or not the render system lets it draw one).
  bool WantsDepth() const { return depthAsked; }
  void Update() {}
  // A view of the colour texture over the window's lower right quarter.
  void CreateDebugOverlay();
  void DeleteDebugOverlay();

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

  // What tests look at: the texture size, the switcher, the selection viewport of a window viewport
  // (null until built), the target drawn each frame, the colour texture and the debug overlay.
  unsigned GetBufferWidth() const;
  unsigned GetBufferHeight() const;
  SSubEntitySelectorMaterialSwitcher* GetSwitcher() const { return switcher; }
  Ogre::Viewport* GetSelectionViewport(SViewPort* viewport) const;
  Ogre::RenderTarget* GetDrawnTarget() const;
  Ogre::TexturePtr GetColourTexture() const;
  Ogre::Overlay* GetDebugOverlay() const { return debugOverlay; }
  const std::string& GetName() const { return name; }

 protected:
  // For buffers that answer by other means: keeps the window and the depth wish, builds nothing.
  SSubEntitySelectorBuffer(SWindow* window, bool depth, std::nullptr_t);

 private:
  void CreateTexture(const unsigned& width, const unsigned& height);
  void DeleteTexture();
  void CreatePicker();
  void DeletePicker();
  // Window pixel (x, y) in buffer pixels; false outside the window.
  bool toBuffer(int& x, int& y) const;

  SSubEntitySelectorMaterialSwitcher* switcher = nullptr;
  std::string name;
  SWindow* window = nullptr;
  bool depthAsked = false;
  std::unique_ptr<SSelectionTargets> targets;
  Ogre::RenderWindow* renderWindow = nullptr;
  Ogre::Overlay* debugOverlay = nullptr;
  Ogre::OverlayContainer* debugPanel = nullptr;
  Ogre::MaterialPtr debugMaterial;
  std::map<SViewPort*, Ogre::Viewport*> viewports;
  std::map<Ogre::Camera*, Ogre::PolygonMode> savedPolygonModes;
  unsigned windowWidth = 0, windowHeight = 0;
  bool scaled = false;
};

class SSubEntityCameraSelectorBuffer : public Ogre::RenderTargetListener {
 public:
  // Builds the buffer at width x height for the camera, switched off.
  SSubEntityCameraSelectorBuffer(Ogre::Camera* camera, const std::string& name, unsigned width, unsigned height,
                                 bool depth);
  ~SSubEntityCameraSelectorBuffer() override;
  SSubEntityCameraSelectorBuffer(const SSubEntityCameraSelectorBuffer&) = delete;
  SSubEntityCameraSelectorBuffer& operator=(const SSubEntityCameraSelectorBuffer&) = delete;

  // Renders the camera's view into the buffer every frame while on; off keeps the last picture.
  virtual void SetEnable(bool on);
  bool GetEnable() const { return enabled; }
  void UpdateBufferSize(unsigned width, unsigned height, const bool& force);
  void CreateBuffers();
  void DestroyBuffers();
  // (x, y) are pixels of the requested size.
  virtual Ogre::SubEntity* GetSelectedSubEntity(int x, int y);
  virtual float GetSelectedZdepth(int x, int y);
  virtual bool UseDepthBuffer() const;
  void Update() {}

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

  Ogre::Camera* GetCamera() const { return camera; }
  // The size asked for, and that of the selection textures.
  unsigned GetWidth() const { return requestedWidth; }
  unsigned GetBufferWidth() const;
  unsigned GetBufferHeight() const;
  SSubEntitySelectorMaterialSwitcher* GetSwitcher() const { return switcher; }
  // The targets the buffer renders into: the colour one, and in depth mode the multiple one.
  Ogre::RenderTarget* GetColourTarget() const;
  Ogre::RenderTarget* GetDrawnTarget() const;
  Ogre::TexturePtr GetColourTexture() const;

 protected:
  // For buffers that answer by other means: keeps the camera, size and depth wish, builds nothing.
  SSubEntityCameraSelectorBuffer(Ogre::Camera* camera, unsigned width, unsigned height, bool depth, std::nullptr_t);

 private:
  void CreateTexture(const unsigned& width, const unsigned& height);
  void DeleteTexture();
  void CreatePicker();
  void DeletePicker();
  bool toBuffer(int& x, int& y) const;

  SSubEntitySelectorMaterialSwitcher* switcher = nullptr;
  std::string name;
  Ogre::Camera* camera = nullptr;
  std::unique_ptr<SSelectionTargets> targets;
  unsigned requestedWidth = 0, requestedHeight = 0;
  bool depthAsked = false;
  bool scaled = false;
  bool enabled = false;
};

// Makes the picking buffers of windows and virtual pointers.
class SSelectorBufferMaker {
 public:
  virtual ~SSelectorBufferMaker() = default;
  virtual SSubEntitySelectorBuffer* MakeWindowBuffer(SWindow* window, bool depth) = 0;
  virtual SSubEntityCameraSelectorBuffer* MakeCameraBuffer(Ogre::Camera* camera, const std::string& name,
                                                           unsigned width, unsigned height, bool depth) = 0;
};

// Installs the maker (not owned; null goes back to the GPU buffers).
void SetSelectorBufferMaker(SSelectorBufferMaker* maker);
SSubEntitySelectorBuffer* MakeSelectorBuffer(SWindow* window, bool depth);
SSubEntityCameraSelectorBuffer* MakeCameraSelectorBuffer(Ogre::Camera* camera, const std::string& name, unsigned width,
                                                         unsigned height, bool depth);

}  // namespace KQ7
