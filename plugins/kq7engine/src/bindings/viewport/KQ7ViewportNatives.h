// The viewport package "KQ7Viewport.pkg": the rows of its natives with what each answers for a NIL
// or destroyed viewport (views in KQ7ViewportNatives.cpp, effects and pictures in
// KQ7ViewportEffectNatives.cpp), and the package's constants, table and loader, which the plugin
// entry calls once among the binding loaders (KQ7ViewportPackage.cpp).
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
  // The level of the NIL viewport's line.
  int nilLevel = 16;
};

constexpr size_t VIEWPORT_VIEW_COUNT = 36;
constexpr size_t VIEWPORT_EFFECT_COUNT = 28;
constexpr size_t VIEWPORT_NATIVE_COUNT = VIEWPORT_VIEW_COUNT + VIEWPORT_EFFECT_COUNT;
constexpr size_t VIEWPORT_CONSTANT_COUNT = 17;
extern const ViewportRow VIEWPORT_ROWS[VIEWPORT_VIEW_COUNT];
extern const ViewportRow VIEWPORT_EFFECT_ROWS[VIEWPORT_EFFECT_COUNT];
// Native i of the package, the views first.
const ViewportRow& viewportRow(size_t i);

// The package's constants, then its natives in the order of viewportRow, as the kernel registers
// them.
extern const NativeDefinition* const natKQ7Viewport;
extern const size_t natKQ7ViewportCount;
int ZELMloadViewport(Mmachine* m, CBmachine* table);
int ZELMfreeViewport();

}  // namespace KQ7
