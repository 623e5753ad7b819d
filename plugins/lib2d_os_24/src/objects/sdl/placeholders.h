// Most natives of the control, widget, container and small packages do nothing on this platform:
// one placeholder per arity stands for all of them. The package tables (the *_packages.txt files
// that the build turns into arrays) name these instances directly, so that their rows are constants.
#pragma once

#include <cstdint>

#include "natives.h"
#include "plugin_kernel.h"

// The most arguments any placeholder row takes.
constexpr int PLACEHOLDER_MAX_ARITY = 20;

// It pops the arguments, pushes NIL, logs nothing.
template <int ARITY>
int placeholderNative(Mmachine* m) {
  static_assert(ARITY >= 0 && ARITY <= PLACEHOLDER_MAX_ARITY, "a placeholder's arity is out of range");
  if (ARITY == 0) return ww->MMpush(m, NIL);
  for (int i = 1; i < ARITY; i++) ww->MMpull(m);
  ww->MMset(m, 0, NIL);
  return 0;
}

// The placeholder of that arity, or null when the arity is out of range.
NativeFunction placeholderFor(int arity);
