// The viewport package's table and loader (see KQ7ViewportNatives.h): its constants, then every
// native as one row run by one dispatcher, which answers the NIL and destroyed viewports as the row
// says and keeps engine exceptions inside the native.
#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include <OgreCompositionPass.h>

#include "KQ7BindingValues.h"
#include "KQ7SsaoHandler.h"
#include "KQ7ViewPort.h"
#include "KQ7ViewportNatives.h"

namespace KQ7 {

// Index 35 is the last view, 36 is effect row 0 and 63 the last effect. There is no range check,
// so i must stay below VIEWPORT_NATIVE_COUNT.
const ViewportRow& viewportRow(size_t i) {
  return i < VIEWPORT_VIEW_COUNT ? VIEWPORT_ROWS[i] : VIEWPORT_EFFECT_ROWS[i - VIEWPORT_VIEW_COUNT];
}

// Must run while all the arguments are still on the stack, because leaveResult is given the full
// arity.
int ViewportCall::answer(int32_t result) const { return leaveResult(m, arity, result); }

int ViewportCall::refuse(const char* line) const {
  // The line is passed as data to "%s", so a percent sign in it is printed as it stands.
  if (line) ww->MMechostr(16, "%s", line);
  return answer(NIL);
}

namespace {

// Order matters: NIL is answered first, then the value is resolved to an engine viewport, and only
// then does the body run. Bodies with onViewport true can therefore use their pointer without a
// test.
int run(Mmachine* m, const ViewportRow& row) {
  const ViewportCall call{m, row.arity};
  SViewPort* viewport = nullptr;
  if (row.onViewport) {
    const int32_t value = call.arg(0);
    if (value == NIL) {
      if (row.nilLine) ww->MMechostr(row.nilLevel, "%s", row.nilLine);
      return call.answer(NIL);
    }
    // The row's name is passed because this one function serves every native, so its own name
    // would not tell them apart.
    viewport = handleArg<SViewPort>(m, value, row.name);
    if (!viewport) return call.refuse(row.goneLine);
  }
  // Bodies call the engine before they touch the stack; should one throw after all, its arguments
  // are given back their place before NIL takes it.
  const int32_t entry = ww->MMgetPP(m);
  int k = 0;
  // True means that the body returned normally. Its code is handed on as it is, including the
  // non-zero one from a failed create.
  if (engineCall(16, EXCEPTION_LINE, [&] { k = row.body(call, viewport); })) return k;
  ww->MMsetPP(m, entry);
  return call.answer(NIL);
}

// The kernel calls a function that takes only the machine, so the row index is built into the
// type: native<0> runs the creation row.
template <size_t I>
int native(Mmachine* m) {
  return run(m, viewportRow(I));
}

using Ssao = SSsaoHandler;

// The SSAO values are the handler's, the pass types OGRE's.
const NativeDefinition CONSTANTS[VIEWPORT_CONSTANT_COUNT] = {
    {"KQ7_SSAO_TECHNIQUE_NONE", NATIVE_CONSTANT, "I", ITOO(Ssao::SSAO_TECHNIQUE_NONE)},
    {"KQ7_SSAO_TECHNIQUE_CRYTEK", NATIVE_CONSTANT, "I", ITOO(Ssao::SSAO_TECHNIQUE_CRYTEK)},
    {"KQ7_SSAO_TECHNIQUE_HEMISPHERIC", NATIVE_CONSTANT, "I", ITOO(Ssao::SSAO_TECHNIQUE_HEMISPHERIC)},
    {"KQ7_SSAO_TECHNIQUE_CREASE_SHADING", NATIVE_CONSTANT, "I", ITOO(Ssao::SSAO_TECHNIQUE_CREASE_SHADING)},
    {"KQ7_SSAO_FILTER_NONE", NATIVE_CONSTANT, "I", ITOO(Ssao::SSAO_FILTER_NONE)},
    {"KQ7_SSAO_FILTER_BOX", NATIVE_CONSTANT, "I", ITOO(Ssao::SSAO_FILTER_BOX)},
    {"KQ7_SSAO_FILTER_BOX_SMART", NATIVE_CONSTANT, "I", ITOO(Ssao::SSAO_FILTER_BOX_SMART)},
    {"KQ7_SSAO_DEBUG_MODE_NONE", NATIVE_CONSTANT, "I", ITOO(Ssao::SSAO_DEBUG_MODE_NONE)},
    {"KQ7_SSAO_DEBUG_MODE_DEPTH", NATIVE_CONSTANT, "I", ITOO(Ssao::SSAO_DEBUG_MODE_DEPTH)},
    {"KQ7_SSAO_DEBUG_MODE_NORMAL", NATIVE_CONSTANT, "I", ITOO(Ssao::SSAO_DEBUG_MODE_NORMAL)},
    {"KQ7_SSAO_DEBUG_MODE_POSITION", NATIVE_CONSTANT, "I", ITOO(Ssao::SSAO_DEBUG_MODE_POSITION)},
    {"KQ7_SSAO_DEBUG_MODE_SSAO_ONLY", NATIVE_CONSTANT, "I", ITOO(Ssao::SSAO_DEBUG_MODE_SSAO_ONLY)},
    {"KQ7_COMPOSITOR_PASS_CLEAR", NATIVE_CONSTANT, "I", ITOO(Ogre::CompositionPass::PT_CLEAR)},
    {"KQ7_COMPOSITOR_PASS_STENCIL", NATIVE_CONSTANT, "I", ITOO(Ogre::CompositionPass::PT_STENCIL)},
    {"KQ7_COMPOSITOR_PASS_RENDERSCENE", NATIVE_CONSTANT, "I", ITOO(Ogre::CompositionPass::PT_RENDERSCENE)},
    {"KQ7_COMPOSITOR_PASS_RENDERQUAD", NATIVE_CONSTANT, "I", ITOO(Ogre::CompositionPass::PT_RENDERQUAD)},
    {"KQ7_COMPOSITOR_PASS_RENDER_CUSTOM", NATIVE_CONSTANT, "I", ITOO(Ogre::CompositionPass::PT_RENDERCUSTOM)},
};

// Expands the index sequence into one entry per native, so a new row needs no extra line here as
// long as its count is raised.
template <size_t... I>
std::array<NativeDefinition, VIEWPORT_CONSTANT_COUNT + sizeof...(I)> definitions(std::index_sequence<I...>) {
  std::array<NativeDefinition, VIEWPORT_CONSTANT_COUNT + sizeof...(I)> table{};
  std::copy(std::begin(CONSTANTS), std::end(CONSTANTS), table.begin());
  const NativeDefinition natives[] = {
      {viewportRow(I).name, viewportRow(I).arity, viewportRow(I).type, NATIVE_FUNCTION(native<I>)}...};
  std::copy(std::begin(natives), std::end(natives), table.begin() + VIEWPORT_CONSTANT_COUNT);
  return table;
}

// 17 constants and 64 natives give 81 entries. They are copied from the rows when the program
// starts.
const std::array<NativeDefinition, VIEWPORT_CONSTANT_COUNT + VIEWPORT_NATIVE_COUNT> TABLE =
    definitions(std::make_index_sequence<VIEWPORT_NATIVE_COUNT>());

}  // namespace

// TABLE has static storage, so this pointer stays valid for as long as the program runs.
const NativeDefinition* const natKQ7Viewport = TABLE.data();
const size_t natKQ7ViewportCount = TABLE.size();

int ZELMloadViewport(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Viewport.pkg", static_cast<int32_t>(natKQ7ViewportCount), natKQ7Viewport);
}

// The table is static and the loader allocates nothing itself, so there is nothing to release.
int ZELMfreeViewport() { return 0; }

}  // namespace KQ7
