// The receiver of the widgets' reports (KQ7::SWidgetListener): pointer, touch, key, script, focus
// and load events, each called synchronously by the widget manager on every registered listener.
// The script binding registers one.
#pragma once

#include <string>

#include "KQ7ScriptFunction.h"

namespace KQ7 {

class SWidget;

// A mouse button as the widgets number them.
using MouseButtonId = int;

// Every operation does nothing unless a listener overrides it; the slot order is fixed.
class SWidgetListener {
 public:
  virtual void OnEnter(SWidget*) {}
  virtual void OnExit(SWidget*) {}
  virtual void OnInside(SWidget*) {}
  virtual void OnEnterId(SWidget*, const int&) {}
  virtual void OnExitId(SWidget*, const int&) {}
  virtual void OnMouseMove(SWidget*, const int&, const int&, const MouseButtonId&, const int&) {}
  virtual void OnMouseDown(SWidget*, const int&, const int&, const MouseButtonId&, const int&) {}
  virtual void OnMouseUp(SWidget*, const int&, const int&, const MouseButtonId&, const int&) {}
  virtual void OnMouseWheel(SWidget*, const int&, const int&, const int&, const int&) {}
  virtual void OnTouchAdd(SWidget*, const int&, const int&, const int&) {}
  virtual void OnTouchRemove(SWidget*, const int&, const int&, const int&) {}
  virtual void OnTouchUpdate(SWidget*, const int&, const int&, const int&, const int&, const int&) {}
  virtual void OnKey(SWidget*, const unsigned int&, const void* const&, const unsigned int&, const long&) {}
  virtual void OnScriptCall(SWidget*, const SScriptFunction&) {}
  virtual void OnFocus(SWidget*, const bool&) {}
  virtual void OnLoadStart(SWidget*) {}
  virtual void OnLoadEnd(SWidget*) {}
  virtual void OnLoadError(SWidget*, const int&, const std::string&) {}
};

}  // namespace KQ7
