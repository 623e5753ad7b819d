// The bitmap widget (KQ7::SBitmapWidget), whose pixels the scripts push as raw buffers or 2D-plugin
// bitmaps, and its factory (KQ7::SBitmapWidgetFactory, type "BitmapWidget"), which the engine
// root registers with the widget manager.
#pragma once

#include <cstddef>

#include "KQ7ConversionTools.h"
#include "KQ7Widget.h"
#include "KQ7WidgetFactory.h"

namespace KQ7 {

class SBitmapWidget : public SWidget {
 public:
  SBitmapWidget(SScene* scene, const std::string& name, const int& left, const int& top,
                const unsigned short& width, const unsigned short& height, SViewPort* viewport,
                const unsigned int& zOrder);
  SBitmapWidget(SScene* scene, const std::string& name, const int& left, const int& top,
                const unsigned short& width, const unsigned short& height, SViewPort* viewport);
  SBitmapWidget(SScene* scene, const std::string& name, const unsigned short& width, const unsigned short& height,
                SMaterial* material, const unsigned short& technique, const unsigned short& pass,
                const unsigned short& textureUnit);
  ~SBitmapWidget() override;

  // Raw pixels, 3 (blue, green, red) or 4 (with alpha) bytes each, rows `stride` bytes apart in a
  // buffer of `length` bytes; a call whose rows do not fit the buffer changes nothing.
  void UpdateRawData(const unsigned char* data, int width, int height, int bytesPerPixel, size_t length,
                     size_t stride);
  void UpdateRawData(ObjBitmap* bitmap);
  void UpdateRawData(ObjBitmap* bitmap, ObjBitmap* alpha);

  void InjectMouseMove(const int&, const int&, const MouseButtonId&) override {}
  void InjectMouseWheel(const int&, const int&, const int&) override {}
  void InjectMouseDown(const int&, const int&, const MouseButtonId&) override {}
  void InjectMouseUp(const int&, const int&, const MouseButtonId&) override {}
  void InjectTouchAdd(const int&, const int&, const int&) override {}
  void InjectTouchRemove(const int&) override {}
  void InjectTouchUpdate(const int&, const int&, const int&, const int&, const int&) override {}
  void InjectKeyEvent(const unsigned int&, const void*&, const std::intptr_t&, const std::intptr_t&) override {}
  void InjectTextEvent(const std::string&) override {}
  void LoadURL(const std::string& url) override;
  void LoadFile(const std::string& file) override;
  void RunScriptFunction(const std::string&, const std::vector<std::string>&) override {}
  void loadResource(Ogre::Resource* resource) override;
  bool CheckPixelAlpha(const int& x, const int& y) override;
  void SetFocusImpl(const bool&) override {}
  void SetTransparencyImpl(const bool&) override {}
  void SetKeyboardEnableImpl(const bool&) override {}
  void SetMouseEnableImpl(const bool&) override {}
  void SetSizeImpl(const unsigned short& width, const unsigned short& height) override;

 protected:
  void CommonConstructorSequence();
  void CheckSizeAndAlloc(const unsigned int& width, const unsigned int& height, const bool& alpha);

  unsigned int bufferWidth = 0;
  unsigned int bufferHeight = 0;
  bool alpha = false;
  // The last pixels sent to the texture, in the format they were written in, so that a reload of
  // the texture gets them back.
  unsigned char* stagingBuffer = nullptr;
  size_t stagingBytes = 0;
  Ogre::PixelFormat stagingFormat = Ogre::PF_A8R8G8B8;

 private:
  // Makes a cleared texture from a base size and a staging buffer that holds it.
  void remake(unsigned int width, unsigned int height, bool withAlpha);
  void freeStaging();
  // Whether pixels can be sent; logs the failure otherwise.
  bool ready() const;
  void upload();
  void updateFromBitmap(ObjBitmap* bitmap, ObjBitmap* alphaLayer);

  bool reloadWarned = false;
};

class SBitmapWidgetFactory : public SWidgetFactory {
 public:
  SBitmapWidgetFactory() : SWidgetFactory("BitmapWidget") {}

 protected:
  SWidget* CreateWidgetImpl(SScene* scene, const std::string& name, const int& left, const int& top,
                            const unsigned short& width, const unsigned short& height, SViewPort* viewport,
                            const unsigned int& zOrder) override {
    return new SBitmapWidget(scene, name, left, top, width, height, viewport, zOrder);
  }
  SWidget* CreateWidgetImpl(SScene* scene, const std::string& name, const int& left, const int& top,
                            const unsigned short& width, const unsigned short& height,
                            SViewPort* viewport) override {
    return new SBitmapWidget(scene, name, left, top, width, height, viewport);
  }
  SWidget* CreateWidgetImpl(SScene* scene, const std::string& name, const unsigned short& width,
                            const unsigned short& height, SMaterial* material, const unsigned short& technique,
                            const unsigned short& pass, const unsigned short& textureUnit) override {
    return new SBitmapWidget(scene, name, width, height, material, technique, pass, textureUnit);
  }
  void DeleteWidgetImpl(SWidget* widget) override { delete widget; }
};

}  // namespace KQ7
