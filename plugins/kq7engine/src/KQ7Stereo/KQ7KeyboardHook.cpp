// The keyboard hook's instance pointer (see KQ7KeyboardHook.h).
#include "KQ7KeyboardHook.h"

namespace KQ7 {

SKeyboardHook* SKeyboardHook::instance = nullptr;

SKeyboardHook::SKeyboardHook() { instance = this; }

SKeyboardHook::~SKeyboardHook() {
  if (instance == this) instance = nullptr;
}

}  // namespace KQ7
