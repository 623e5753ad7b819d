// What the window and camera selection buffers share: the selection textures (colour, and in depth
// mode depth, drawn together through one multiple render target), the 1 x 1 picker that reads one
// of their pixels back on the GPU, the size rule and the depth decoding.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>

namespace KQ7 {

// The selection archive's resource group, the prefix of every buffer's name.
extern const std::string SELECTION_GROUP;
// What a selection viewport draws of its source's visibility mask: bits 0, 27 and 29 never.
constexpr uint32_t SELECTION_VISIBILITY_MASK = 0xD7FFFFFE;
// Whether the render system wants textures of power-of-two sides (the square rule then holds).
bool SelectionTexturesPowerOfTwoOnly();
// The side of the square selection texture for a w x h source where textures must be powers of
// two: the larger of nextPow2(w / 3) / 2 and nextPow2(h / 3) / 2, at least 1.
unsigned SquareSelectionSide(unsigned width, unsigned height);
// The depth a picker pixel holds: r + g / 256 + b / 65536 + a / 16777216.
float DecodeSelectionDepth(const Ogre::ColourValue& pixel);

class SSelectionTargets {
 public:
  // `name` is the buffer's N; depth is kept only where the render system draws it.
  SSelectionTargets(const std::string& name, bool depth);
  ~SSelectionTargets();
  SSelectionTargets(const SSelectionTargets&) = delete;
  SSelectionTargets& operator=(const SSelectionTargets&) = delete;

  const std::string& Name() const { return name; }
  bool DepthMode() const { return useDepth; }
  bool HasDepthTarget() const { return depthTarget != nullptr; }
  bool HasColourTarget() const { return colourTarget != nullptr; }
  bool HasMouseMaterial() const { return static_cast<bool>(mouseColourMaterial); }
  unsigned Width() const { return bufferWidth; }
  unsigned Height() const { return bufferHeight; }

  // Builds the textures at width x height (nothing for a side of 0), the colour target updating
  // by itself when `autoUpdate`, or in depth mode the multiple render target. An OGRE failure is
  // logged after `owner` and leaves no texture.
  void CreateTextures(unsigned width, unsigned height, bool autoUpdate, const std::string& owner);
  // Also stops `listener` listening to the targets.
  void DeleteTextures(Ogre::RenderTargetListener* listener);
  // A viewport for `camera` on each target; answers the one on the colour target.
  Ogre::Viewport* AddViewports(Ogre::Camera* camera, int zOrder, float left, float top, float width, float height,
                               unsigned buffers, uint32_t visibilityMask);
  // The target the buffer listens to: the multiple render target in depth mode, else the colour one.
  Ogre::RenderTarget* DrawnTarget() const;
  bool IsDrawnTarget(const Ogre::RenderTarget* target) const;
  void SetDrawing(bool on);
  // The colour target, for tests and the debug view.
  Ogre::TexturePtr GetColourTexture() const { return colourTexture; }

  void CreatePicker(const std::string& owner);
  void DeletePicker();
  bool HasPicker() const { return pickerTarget != nullptr; }
  // The picker's reading of buffer pixel (x, y) of the colour or depth texture; false without the
  // pieces it needs or outside the texture.
  bool ReadPixel(bool depth, int x, int y, Ogre::ColourValue& pixel);

 private:
  void dropTextures();

  std::string name;
  bool useDepth = false;
  Ogre::TexturePtr colourTexture, depthTexture;
  Ogre::RenderTexture* colourTarget = nullptr;
  Ogre::RenderTexture* depthTarget = nullptr;
  Ogre::MultiRenderTarget* multiTarget = nullptr;
  unsigned bufferWidth = 0, bufferHeight = 0;
  Ogre::PixelFormat colourFormat = Ogre::PF_A8R8G8B8;
  Ogre::MaterialPtr mouseColourMaterial;
  Ogre::TexturePtr pickerTexture;
  Ogre::RenderTexture* pickerTarget = nullptr;
  Ogre::SceneManager* pickerSceneManager = nullptr;
  Ogre::Camera* pickerCamera = nullptr;
  Ogre::Rectangle2D* pickerRectangle = nullptr;
  Ogre::PixelBox* pickerPixelBox = nullptr;
  uint8_t* pickerData = nullptr;
};

}  // namespace KQ7
