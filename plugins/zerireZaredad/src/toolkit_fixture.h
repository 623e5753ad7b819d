// The toolkit plugin booted for tests beside the 2D plugin (for real bitmaps): the 2D plugin through
// the kernel's loader, then this plugin's load entry called with the kernel's callback table (or
// another one a test gives). Natives are called straight on the stack, or through Zelm expressions.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "conversion_tools.h"
#include "natives.h"
#include "plugin_fixture.h"

class ToolkitTest : public PluginTest {
 protected:
  void SetUp() override;
  // Every bitmap made goes with its object, so that its pixels are freed. A test may call it to boot
  // again.
  void TearDown() override;

  // Boots the 2D plugin and loads this plugin with `table`. SetUp calls it unless loadsItself().
  void bootWith(CBmachine* table);
  virtual bool loadsItself() const { return true; }

  // The record of the bitmap an expression evaluates to; the pixel pointer stays valid until the
  // bitmap is destroyed.
  ObjBitmap bitmap(const std::string& expression);
  // Calls a native with the arguments pushed in order; its result (left on the stack, the caller
  // pops it with MMpull when it wants the depth back), or the VM error code in `code`.
  int32_t call(NativeFunction native, std::initializer_list<int32_t> args, int* code = nullptr);
  // The native of a row of this plugin's packages.
  static NativeFunction native(const char* name);
  // Index of the first log message that begins with `text` at or after `from`, or -1; newlines
  // around either are not compared.
  int messageIndex(const std::string& text, int from = 0) const;
  bool logged(const std::string& text) const { return messageIndex(text) >= 0; }

 private:
  bool loaded_ = false;
};
