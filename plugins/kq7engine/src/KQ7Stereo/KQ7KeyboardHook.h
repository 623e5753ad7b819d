// The process-wide keyboard hook (KQ7::SKeyboardHook) the engine root makes after the widget
// manager; on this platform it installs nothing.
#pragma once

namespace KQ7 {

class SKeyboardHook {
 public:
  SKeyboardHook();
  ~SKeyboardHook();
  static SKeyboardHook* GetInstance() { return instance; }
  // Nothing hooks keys here: the widgets get them from the buffer's injected input.
  int handleHook(unsigned int, void*, int, int) { return 0; }

  static SKeyboardHook* instance;
};

}  // namespace KQ7
