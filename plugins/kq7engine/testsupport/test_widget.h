// A small widget type for the engine's tests (TestWidget) with its factory: the real widget base
// with inputs that only write themselves down and a count of the size and focus calls the base
// makes of it. Unlike the bitmap widget its constructors make its texture, as every type but the
// bitmap widget does.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "KQ7Widget.h"
#include "KQ7WidgetFactory.h"

// Passes construction on to the real SWidget and overrides its hooks with recorders, so a test can
// drive the base and then look at what reached the widget. Inputs become text lines in the
// journal, focus values go into a list and size calls into a counter; the remaining hooks do
// nothing or give a fixed answer. TestWidgetFactory makes and deletes such widgets through the
// base factory's interface, one creation overload for each form of constructor.
class TestWidget : public KQ7::SWidget {
 public:
  static constexpr const char* TYPE = "TestWidget";
  // An overlay widget of 8 x 8 pixels in the scene, over no viewport.
  explicit TestWidget(KQ7::SScene* scene, const std::string& name = "standIn")
      : SWidget(scene, name, 0, 0, 8, 8, nullptr, 0, TYPE) {}
  TestWidget(KQ7::SScene* scene, const std::string& name, int left, int top, unsigned short width,
             unsigned short height, KQ7::SViewPort* viewport, unsigned int zOrder)
      : SWidget(scene, name, left, top, width, height, viewport, zOrder, TYPE) {}
  // Passes no z-order, which leaves the choice to the base; the overload above sets it explicitly.
  TestWidget(KQ7::SScene* scene, const std::string& name, int left, int top, unsigned short width,
             unsigned short height, KQ7::SViewPort* viewport)
      : SWidget(scene, name, left, top, width, height, viewport, TYPE) {}
  TestWidget(KQ7::SScene* scene, const std::string& name, unsigned short width, unsigned short height,
             KQ7::SMaterial* material, unsigned short technique, unsigned short pass, unsigned short unit)
      : SWidget(scene, name, width, height, material, technique, pass, unit, TYPE) {}

  void InjectMouseMove(const int& x, const int& y, const KQ7::MouseButtonId& b) override { note("move", {x, y, b}); }
  void InjectMouseWheel(const int& x, const int& y, const int& delta) override { note("wheel", {x, y, delta}); }
  void InjectMouseDown(const int& x, const int& y, const KQ7::MouseButtonId& b) override { note("down", {x, y, b}); }
  void InjectMouseUp(const int& x, const int& y, const KQ7::MouseButtonId& b) override { note("up", {x, y, b}); }
  void InjectTouchAdd(const int& x, const int& y, const int& id) override { note("touchAdd", {x, y, id}); }
  void InjectTouchRemove(const int& id) override { note("touchRemove", {id}); }
  // The id comes last, after all four numbers, so a line ends in the touch it belongs to: (1, 2,
  // 3, 4, 7) is written as "1 2 3 4 7".
  void InjectTouchUpdate(const int& x, const int& y, const int& a, const int& b, const int& id) override {
    note("touchUpdate", {x, y, a, b, id});
  }
  void InjectKeyEvent(const unsigned int& message, const void*& data, const std::intptr_t& key,
                      const std::intptr_t& parameter) override {
    // The pointer is written as its address in decimal. The cast to long long is needed because a
    // braced list refuses the narrowing from an unsigned integer of pointer size.
    note("key", {message, static_cast<long long>(reinterpret_cast<std::uintptr_t>(data)), key, parameter});
  }
  void InjectTextEvent(const std::string& text) override {
    // Builds its line without note(), which takes numbers only, and so repeats the check for a
    // null journal. The text goes in unescaped: "hi" sent to a widget named "standIn" gives "got
    // text standIn hi".
    if (journal) journal->push_back("got text " + GetName() + " " + text);
  }
  void LoadURL(const std::string&) override {}
  void LoadFile(const std::string&) override {}
  void RunScriptFunction(const std::string&, const std::vector<std::string>&) override {}
  // Every pixel counts as opaque whatever the texture holds, coordinates outside the widget
  // included.
  bool CheckPixelAlpha(const int&, const int&) override { return true; }
  // Keeps each value in call order, repeats included, so a test can check both how often and with
  // what the hook was called.
  void SetFocusImpl(const bool& focus) override { focusCalls.push_back(focus); }
  void SetTransparencyImpl(const bool&) override {}
  void SetKeyboardEnableImpl(const bool&) override {}
  void SetMouseEnableImpl(const bool&) override {}
  // Counts the call and drops the size. Calls the base makes inside its own constructor do not
  // arrive here, since virtual calls reach this class only once the base is built.
  void SetSizeImpl(const unsigned short&, const unsigned short&) override { sizeCalls++; }

  // The base's texture set-up, reachable from the tests.
  using SWidget::CreateTexture;
  // Switches on the base's inherited flag, which tests cannot reach themselves; nothing in this
  // class switches it off again.
  void compensate() { compensateNPOT = true; }

  int sizeCalls = 0;
  // One entry per SetFocusImpl call, oldest first.
  std::vector<bool> focusCalls;
  // Where the widget writes the input it gets, "got <input> <name> <values>", when set.
  std::vector<std::string>* journal = nullptr;

 private:
  // Joins the input's kind, the widget's name and the values with single spaces: a move to (3, 4)
  // with button value 0 on "standIn" becomes "got move standIn 3 4 0". Does nothing without a
  // journal. The journal belongs to the test and must outlive its use here; widgets may share one,
  // which then shows the order of inputs across them, told apart by name.
  void note(const char* what, std::initializer_list<long long> values) {
    if (!journal) return;
    std::string line = std::string("got ") + what + " " + GetName();
    for (long long v : values) line += " " + std::to_string(v);
    journal->push_back(line);
  }
};

class TestWidgetFactory : public KQ7::SWidgetFactory {
 public:
  // Another type name changes only what the factory's base is given; the widgets made still carry
  // TestWidget::TYPE.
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
  // Pairs with the plain new in the CreateWidgetImpl overloads; a widget deleted here must not be
  // deleted by the test as well.
  void DeleteWidgetImpl(KQ7::SWidget* widget) override { delete widget; }
};
