// A small widget type for the engine's tests (TestWidget) with its factory: the real widget base
// with inputs that do nothing and a count of the size and focus calls the base makes of it. Unlike
// the bitmap widget its constructors make its texture, as every type but the bitmap widget does.
#pragma once

#include <string>
#include <vector>

#include "KQ7Widget.h"
#include "KQ7WidgetFactory.h"

class TestWidget : public KQ7::SWidget {
 public:
  static constexpr const char* TYPE = "TestWidget";
  // An overlay widget of 8 x 8 pixels in the scene, over no viewport.
  explicit TestWidget(KQ7::SScene* scene, const std::string& name = "standIn")
      : SWidget(scene, name, 0, 0, 8, 8, nullptr, 0, TYPE) {}
  TestWidget(KQ7::SScene* scene, const std::string& name, int left, int top, unsigned short width,
             unsigned short height, KQ7::SViewPort* viewport, unsigned int zOrder)
      : SWidget(scene, name, left, top, width, height, viewport, zOrder, TYPE) {}
  TestWidget(KQ7::SScene* scene, const std::string& name, int left, int top, unsigned short width,
             unsigned short height, KQ7::SViewPort* viewport)
      : SWidget(scene, name, left, top, width, height, viewport, TYPE) {}
  TestWidget(KQ7::SScene* scene, const std::string& name, unsigned short width, unsigned short height,
             KQ7::SMaterial* material, unsigned short technique, unsigned short pass, unsigned short unit)
      : SWidget(scene, name, width, height, material, technique, pass, unit, TYPE) {}

  void InjectMouseMove(const int&, const int&, const KQ7::MouseButtonId&) override {}
  void InjectMouseWheel(const int&, const int&, const int&) override {}
  void InjectMouseDown(const int&, const int&, const KQ7::MouseButtonId&) override {}
  void InjectMouseUp(const int&, const int&, const KQ7::MouseButtonId&) override {}
  void InjectTouchAdd(const int&, const int&, const int&) override {}
  void InjectTouchRemove(const int&) override {}
  void InjectTouchUpdate(const int&, const int&, const int&, const int&, const int&) override {}
  void InjectKeyEvent(const unsigned int&, const void*&, const int&, const int&) override {}
  void InjectTextEvent(const std::string&) override {}
  void LoadURL(const std::string&) override {}
  void LoadFile(const std::string&) override {}
  void RunScriptFunction(const std::string&, const std::vector<std::string>&) override {}
  bool CheckPixelAlpha(const int&, const int&) override { return true; }
  void SetFocusImpl(const bool& focus) override { focusCalls.push_back(focus); }
  void SetTransparencyImpl(const bool&) override {}
  void SetKeyboardEnableImpl(const bool&) override {}
  void SetMouseEnableImpl(const bool&) override {}
  void SetSizeImpl(const unsigned short&, const unsigned short&) override { sizeCalls++; }

  // The base's texture set-up, reachable from the tests.
  using SWidget::CreateTexture;
  void compensate() { compensateNPOT = true; }

  int sizeCalls = 0;
  std::vector<bool> focusCalls;
};

class TestWidgetFactory : public KQ7::SWidgetFactory {
 public:
  explicit TestWidgetFactory(const std::string& type = TestWidget::TYPE) : SWidgetFactory(type) {}

 protected:
  KQ7::SWidget* CreateWidgetImpl(KQ7::SScene* scene, const std::string& name, const int& left, const int& top,
                                 const unsigned short& width, const unsigned short& height,
                                 KQ7::SViewPort* viewport, const unsigned int& zOrder) override {
    return new TestWidget(scene, name, left, top, width, height, viewport, zOrder);
  }
  KQ7::SWidget* CreateWidgetImpl(KQ7::SScene* scene, const std::string& name, const int& left, const int& top,
                                 const unsigned short& width, const unsigned short& height,
                                 KQ7::SViewPort* viewport) override {
    return new TestWidget(scene, name, left, top, width, height, viewport);
  }
  KQ7::SWidget* CreateWidgetImpl(KQ7::SScene* scene, const std::string& name, const unsigned short& width,
                                 const unsigned short& height, KQ7::SMaterial* material,
                                 const unsigned short& technique, const unsigned short& pass,
                                 const unsigned short& unit) override {
    return new TestWidget(scene, name, width, height, material, technique, pass, unit);
  }
  void DeleteWidgetImpl(KQ7::SWidget* widget) override { delete widget; }
};
