// The viewport package "KQ7Viewport.pkg": the rows of its natives with what each answers for a NIL
// or destroyed viewport (KQ7ViewportNatives.cpp), and the package's table and loader, which the
// plugin entry calls once among the binding loaders (KQ7ViewportPackage.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

class SViewPort;

// One call of a native of `arity` arguments: its arguments in place and the way it answers.
struct ViewportCall {
  Mmachine* m;
  int arity;
  // Argument i, 0 the first.
  int32_t arg(int i) const { return ww->MMget(m, arity - 1 - i); }
  // The result in the first argument's place. 0.
  int answer(int32_t result) const;
  // NIL in the first argument's place, after the line (at level 16) when there is one. 0.
  int refuse(const char* line = nullptr) const;
};

// What a native does once its viewport argument is known to be live (null for a native that takes
// none); it leaves its own result.
using ViewportBody = int (*)(const ViewportCall& call, SViewPort* viewport);

struct ViewportRow {
  const char* name;
  int arity;
  const char* type;
  ViewportBody body;
  // False for the one native whose first argument is no viewport (the creation).
  bool onViewport;
  // Logged for a NIL viewport (null: NIL answered silently) and for one whose engine viewport is
  // gone.
  const char* nilLine;
  const char* goneLine;
};

constexpr size_t VIEWPORT_NATIVE_COUNT = 36;
extern const ViewportRow VIEWPORT_ROWS[VIEWPORT_NATIVE_COUNT];

// The package's rows as the kernel registers them, in the order of VIEWPORT_ROWS.
extern const NativeDefinition* const natKQ7Viewport;
extern const size_t natKQ7ViewportCount;
int ZELMloadViewport(Mmachine* m, CBmachine* table);
int ZELMfreeViewport();

}  // namespace KQ7
