// The base of the 3D widgets (KQ7::SWidget): a named rectangle of pixels kept in an OGRE texture and
// shown as an overlay panel over a viewport, as a rectangle behind the scene, or in a texture unit
// of an engine material. Widget types derive from it; their factories make them for the manager.
// Construction, placement and flags live in KQ7Widget.cpp, the texture and materials in
// KQ7WidgetTexture.cpp.
#pragma once

#include "KQ7Prerequisites.h"

#include <cstdint>
#include <string>
#include <vector>

#include "KQ7DataZelm.h"
#include "KQ7Point.h"
#include "KQ7WidgetListener.h"
#include "posted_records.h"

namespace KQ7 {

class SScene;
class SViewPort;
class SMaterial;

// The largest power of two not above n; 0 for 0.
unsigned int prevPOW2(unsigned int n);

// A live object, so that the events posted for a widget find out when it has gone.
class SWidget : public SData, public Ogre::ManualResourceLoader, public zelm::LiveObject {
 public:
  // Any int may be stored; only these four change the texture window.
  enum StereoMode : int { STEREO_NONE = 0, STEREO_SIDE_BY_SIDE = 1, STEREO_TOP_BOTTOM = 2, STEREO_BOTTOM_TOP = 3 };

  // The longest texture side a widget makes.
  static const unsigned int MAX_TEXTURE_SIDE = 16384;

  // Overlay widget.
  SWidget(SScene* scene, const std::string& name, const int& left, const int& top, const unsigned short& width,
          const unsigned short& height, SViewPort* viewport, const unsigned int& zOrder, const std::string& type);
  // 2D background widget.
  SWidget(SScene* scene, const std::string& name, const int& left, const int& top, const unsigned short& width,
          const unsigned short& height, SViewPort* viewport, const std::string& type);
  // Material widget: draws into the unit of the pass of the technique of the material.
  SWidget(SScene* scene, const std::string& name, const unsigned short& width, const unsigned short& height,
          SMaterial* material, const unsigned short& technique, const unsigned short& pass,
          const unsigned short& textureUnit, const std::string& type);
  ~SWidget() override;

  // The prefix of the OGRE names of a type's widgets, which is also its factory's resource group.
  static std::string GroupNameOf(const std::string& type) { return "KQ7/Internal/Widgets/" + type; }
  // The texture size for a base size: scaled by the ratio, made a power of two when compensating
  // (the base's own for a bitmap widget, the one below for the others), each side at least 1.
  static SPoint<unsigned int> TextureSizeFor(unsigned int width, unsigned int height, float ratio, bool compensate,
                                             bool bitmap);

  virtual void InjectMouseMove(const int& x, const int& y, const MouseButtonId& button) = 0;
  virtual void InjectMouseWheel(const int& x, const int& y, const int& delta) = 0;
  virtual void InjectMouseDown(const int& x, const int& y, const MouseButtonId& button) = 0;
  virtual void InjectMouseUp(const int& x, const int& y, const MouseButtonId& button) = 0;
  virtual void InjectTouchAdd(const int& x, const int& y, const int& id) = 0;
  virtual void InjectTouchRemove(const int& id) = 0;
  virtual void InjectTouchUpdate(const int& x, const int& y, const int&, const int&, const int& id) = 0;
  virtual void InjectKeyEvent(const unsigned int& message, const void*& data, const std::intptr_t& keyParameter,
                              const std::intptr_t& longParameter) = 0;
  virtual void InjectTextEvent(const std::string& text) = 0;
  virtual void LoadURL(const std::string& url) = 0;
  virtual void LoadFile(const std::string& file) = 0;
  virtual void RunScriptFunction(const std::string& name, const std::vector<std::string>& arguments) = 0;
  void loadResource(Ogre::Resource* resource) override;
  virtual bool CheckPixelAlpha(const int& x, const int& y) = 0;
  virtual int GetCurrentMouseCursor() { return 0; }
  virtual void SetFocusImpl(const bool& focus) = 0;
  virtual void SetTransparencyImpl(const bool& enable) = 0;
  virtual void SetKeyboardEnableImpl(const bool& enable) = 0;
  virtual void SetMouseEnableImpl(const bool& enable) = 0;
  virtual void SetSizeImpl(const unsigned short& width, const unsigned short& height) = 0;

  // Placement.
  void SetPosition(const SPoint<int>& position) { SetPosition(position.x, position.y); }
  void SetPosition(const int& left, const int& top);
  SPoint<int> GetPosition() const;
  void Move(const SPoint<int>& delta);
  void SetLeftOffset(float offset);
  void SetTopOffset(float offset);
  void SetSize(const unsigned short& width, const unsigned short& height);
  void SetSize(const SPoint<unsigned short>& size) { SetSize(size.x, size.y); }
  SPoint<unsigned short> GetSize() const { return SPoint<unsigned short>(width, height); }
  unsigned short GetWidth() const { return width; }
  unsigned short GetHeight() const { return height; }
  void SetScale(float x, float y);
  SPoint<float> GetScale() const { return SPoint<float>(scaleX, scaleY); }
  SPoint<int> GetRealPixelPosition() const;
  SPoint<unsigned short> GetRealPixelSize() const;
  SScene* GetParentScene() const { return parentScene; }
  std::string GetType() const { return type; }
  bool GetIsOverlayed() const { return isOverlay; }
  bool GetIs2DRect() const { return is2DRect; }

  // Stacking and focus.
  void SetZOrder(const unsigned short& zOrder);
  unsigned int GetZOrder() const { return zOrder; }
  void _SetOgreOverlayZOrder(const unsigned short& zOrder);
  void SetForeground(const bool& foreground);
  bool GetForeground() const { return foreground; }
  void SetTopOnFocus(const bool& enable) { topOnFocus = enable; }
  bool GetTopOnFocus() const { return topOnFocus; }
  void TakeFocus();
  void ReleaseFocus();
  bool HasFocus() const;

  // Pointer state, written by the manager.
  void SetInputOver(int id, bool over);
  bool GetInputOver(int id) const;
  bool GetMouseOver() const { return mouseOver; }

  // Visibility and flags.
  void Show(const bool& = false, const unsigned short& = 0);
  void Hide(const bool& = false, const unsigned short& = 0);
  bool GetVisible() const { return visible; }
  void SetKeyboardEnable(const bool& enable);
  bool GetKeyboardEnable() const { return keyboardEnable; }
  void SetMouseEnable(const bool& enable);
  bool GetMouseEnable() const { return mouseEnable; }
  void SetIgnoreTransparentPixels(const bool& enable, const float& threshold);
  bool GetIgnoreTransparentPixels() const { return ignoreTransparentPixels; }
  float GetIgnoreTransparentPixelsTreshold() const { return transparentThreshold; }
  void SetUpdateOnFocusOnly(const bool& enable) { updateOnFocusOnly = enable; }
  bool GetUpdateOnFocusOnly() const { return updateOnFocusOnly; }
  void SetStereo(StereoMode mode);
  bool GetIsStereo() const { return stereoMode != STEREO_NONE; }
  void SetStereoEye(bool leftEye);

  // Texture and material parameters.
  void SetOpacity(const float& opacity);
  float GetOpacity() const { return opacity; }
  void SetTransparency(const bool& enable);
  bool GetTransparency() const { return transparency; }
  void SetTextureRatio(const float& ratio);
  float GetTextureRatio() const { return textureRatio; }
  bool IsCompensateNPOT() const { return compensateNPOT; }
  void SetCurrentViewport(Ogre::Viewport* viewport);
  std::string CheckUrl(const std::string& url) const;
  const Ogre::TexturePtr& GetTexture() const { return texture; }
  bool GetTextureLoaded() const { return textureLoaded; }
  // The OGRE objects that show the widget (null where its kind has none).
  Ogre::Overlay* GetOgreOverlay() const { return overlay; }
  Ogre::OverlayContainer* GetOgrePanel() const { return panel; }
  Ogre::Rectangle2D* GetOgreRectangle() const { return rectangle; }
  Ogre::TextureUnitState* GetWidgetTextureUnit() const { return widgetTextureUnit; }

 protected:
  void CreateTexture(bool alpha);
  void DestroyTexture();
  void CreateMaterial();
  void DestroyMaterial();
  void ApplyMaterialParameters(Ogre::Pass* pass, Ogre::TextureUnitState* unit);

  std::string resourceGroupName;
  int left = 0;
  int top = 0;
  float leftOffset = 0;
  float topOffset = 0;
  unsigned short width = 0;
  unsigned short height = 0;
  // Before a bitmap widget's texture is made: the size of its pixels; after: the texture's size.
  unsigned int textureWidth = 0;
  unsigned int textureHeight = 0;
  float textureRatio = 1.0f;
  SScene* parentScene = nullptr;
  SViewPort* viewport = nullptr;
  Ogre::Viewport* currentViewport = nullptr;
  Ogre::TexturePtr texture;
  bool textureLoaded = false;
  float transparentThreshold = 0;
  bool compensateNPOT = false;

 private:
  void StandardConstructor(SScene* scene, const int& left, const int& top, const unsigned short& width,
                           const unsigned short& height, const unsigned int& zOrder, SViewPort* viewport,
                           const std::string& type);
  void CreateOverlay();
  void DestroyOverlay();
  void Create2D();
  void Destroy2D();
  // The background rectangle's corners in device units from the pixel placement.
  void placeRectangle();
  // The stereo window of the texture for one eye, on the panel or the rectangle.
  void showTextureWindow(bool leftEye);
  // Copies a unit's alpha operation, filters and effects onto the target unit.
  void copyUnitState(const Ogre::TextureUnitState& from);
  void restoreTargetUnit();
  Ogre::Pass* ownPass() const;
  void applyParameters();
  bool hasBitmapBase() const { return type == "BitmapWidget"; }

  float placement[4] = {0, 0, 0, 0};
  bool isOverlay = false;
  bool is2DRect = false;
  StereoMode stereoMode = STEREO_NONE;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  std::string type;
  Ogre::TextureUnitState* targetTextureUnit = nullptr;
  Ogre::Pass* targetPass = nullptr;
  Ogre::Overlay* overlay = nullptr;
  Ogre::OverlayContainer* panel = nullptr;
  Ogre::Rectangle2D* rectangle = nullptr;
  Ogre::SceneNode* rectangleNode = nullptr;
  Ogre::MaterialPtr ownMaterial;
  SMaterial* targetMaterial = nullptr;
  Ogre::SceneBlendFactor savedSourceBlend = Ogre::SBF_ONE;
  Ogre::SceneBlendFactor savedDestinationBlend = Ogre::SBF_ZERO;
  bool savedDepthWrite = true;
  Ogre::MaterialPtr targetOgreMaterial;
  Ogre::TextureUnitState* savedUnit = nullptr;
  unsigned int zOrder = 0;
  bool topOnFocus = false;
  bool foreground = false;
  bool mouseOver = false;
  std::vector<int> pointersOver;
  Ogre::TextureUnitState* widgetTextureUnit = nullptr;
  float opacity = 1.0f;
  bool transparency = false;
  bool mouseEnable = true;
  bool keyboardEnable = true;
  bool ignoreTransparentPixels = false;
  bool updateOnFocusOnly = false;
  bool visible = true;
};

}  // namespace KQ7
