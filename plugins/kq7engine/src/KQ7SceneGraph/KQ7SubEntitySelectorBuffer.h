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

// What the window and camera buffers share: the named resource group with the selection targets,
// the picker and the switcher, the texture size rule, picking at a pixel of the source, teardown.
class SSelectionBuffer : public Ogre::RenderTargetListener {
 public:
  ~SSelectionBuffer() override;
  SSelectionBuffer(const SSelectionBuffer&) = delete;
  SSelectionBuffer& operator=(const SSelectionBuffer&) = delete;

  // Drops the textures and the picker (a paused window).
  virtual void DestroyBuffers();
  // The sub-entity drawn at source pixel (x, y), or null.
  virtual Ogre::SubEntity* GetSelectedSubEntity(int x, int y);
  // The depth (0 ... 1) at source pixel (x, y); 0 without depth target or where nothing was drawn.
  virtual float GetSelectedZdepth(int x, int y);
  // Built for depth and holding its depth target.
  virtual bool UseDepthBuffer() const;
  // Built for depth (whether or not the render system lets it draw one).
  bool WantsDepth() const { return depthAsked; }
  void Update() {}

  // What tests look at: the texture size, the switcher, the target drawn each frame, the colour texture.
  unsigned GetBufferWidth() const;
  unsigned GetBufferHeight() const;
  SSubEntitySelectorMaterialSwitcher* GetSwitcher() const { return switcher; }
  Ogre::RenderTarget* GetDrawnTarget() const;
  Ogre::TexturePtr GetColourTexture() const;
  const std::string& GetName() const { return name; }

 protected:
  // The GPU buffer "SELECTION_GROUP/name"; textures drawn at the source's size divided by `shrink`,
  // failures logged after `owner`. Nothing is drawn before the derived buffer calls build().
  SSelectionBuffer(const std::string& name, bool depth, unsigned shrink, const std::string& owner);
  // For buffers that answer by other means: keeps the depth wish, builds nothing.
  SSelectionBuffer(bool depth, unsigned width, unsigned height);

  // Textures, picker and switcher for a width x height source; nothing without the read-back material.
  void build(unsigned width, unsigned height);
  // Textures and picker made again for a width x height source.
  void rebuild(unsigned width, unsigned height);
  // Textures made again when the source's size changed, when forced or when they are missing.
  void resize(unsigned width, unsigned height, bool force);
  virtual void DeleteTexture();
  // The selection viewports on the fresh targets.
  virtual void AddSelectionViewports() = 0;

  SSubEntitySelectorMaterialSwitcher* switcher = nullptr;
  std::string name;
  std::unique_ptr<SSelectionTargets> targets;
  // The size of the source in the pixels that picking is given in.
  unsigned sourceWidth = 0, sourceHeight = 0;
  // Whether the colour target updates by itself.
  bool drawing = true;

 private:
  void CreateTexture(unsigned width, unsigned height);
  // Source pixel (x, y) in buffer pixels; false outside the source.
  bool toBuffer(int& x, int& y) const;

  std::string owner;
  unsigned shrink = 1;
  bool depthAsked = false;
  bool scaled = false;
};

class SSubEntitySelectorBuffer : public SSelectionBuffer {
 public:
  // Builds the buffer at the window's size; without the read-back material it stays empty.
  SSubEntitySelectorBuffer(SWindow* window, bool depth);
  ~SSubEntitySelectorBuffer() override;

  // A window viewport to render; its selection viewport is made when the textures are next built.
  virtual void AddViewport(SViewPort* viewport);
  virtual void RemoveViewport(SViewPort* viewport);
  // Builds the textures again when the window's size changed, when forced or when they are missing.
  virtual void UpdateBufferSize(const bool& force);
  // Drops the textures and the picker and builds them again.
  virtual void CreateBuffers();
  // A view of the colour texture over the window's lower right quarter.
  void CreateDebugOverlay();
  void DeleteDebugOverlay();

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

  // The selection viewport of a window viewport (null until built) and the debug overlay.
  Ogre::Viewport* GetSelectionViewport(SViewPort* viewport) const;
  Ogre::Overlay* GetDebugOverlay() const { return debugOverlay; }

 protected:
  // For buffers that answer by other means: keeps the window and the depth wish, builds nothing.
  SSubEntitySelectorBuffer(SWindow* window, bool depth, std::nullptr_t);

 private:
  void DeleteTexture() override;
  void AddSelectionViewports() override;

  SWindow* window = nullptr;
  Ogre::RenderWindow* renderWindow = nullptr;
  Ogre::Overlay* debugOverlay = nullptr;
  Ogre::OverlayContainer* debugPanel = nullptr;
  Ogre::MaterialPtr debugMaterial;
  std::map<SViewPort*, Ogre::Viewport*> viewports;
  std::map<Ogre::Camera*, Ogre::PolygonMode> savedPolygonModes;
};

class SSubEntityCameraSelectorBuffer : public SSelectionBuffer {
 public:
  // Builds the buffer at width x height for the camera, switched off.
  SSubEntityCameraSelectorBuffer(Ogre::Camera* camera, const std::string& name, unsigned width, unsigned height,
                                 bool depth);

  // Renders the camera's view into the buffer every frame while on; off keeps the last picture.
  virtual void SetEnable(bool on);
  bool GetEnable() const { return drawing; }
  void UpdateBufferSize(unsigned width, unsigned height, const bool& force);
  void CreateBuffers();

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

  Ogre::Camera* GetCamera() const { return camera; }
  // The size asked for ((x, y) of the queries are pixels of it).
  unsigned GetWidth() const { return sourceWidth; }
  // The colour target (the drawn one in depth mode is the multiple one).
  Ogre::RenderTarget* GetColourTarget() const;

 protected:
  // For buffers that answer by other means: keeps the camera, size and depth wish, builds nothing.
  SSubEntityCameraSelectorBuffer(Ogre::Camera* camera, unsigned width, unsigned height, bool depth, std::nullptr_t);

 private:
  void AddSelectionViewports() override;

  Ogre::Camera* camera = nullptr;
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
