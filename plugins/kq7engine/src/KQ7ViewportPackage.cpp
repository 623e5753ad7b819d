// The viewport package's table and loader (see KQ7ViewportNatives.h): every native is one row of
// VIEWPORT_ROWS run by one dispatcher, which answers the NIL and destroyed viewports as the row says
// and keeps engine exceptions inside the native.
#include <array>
#include <utility>

#include "KQ7BindingValues.h"
#include "KQ7ViewPort.h"
#include "KQ7ViewportNatives.h"

namespace KQ7 {

int ViewportCall::answer(int32_t result) const { return leaveResult(m, arity, result); }

int ViewportCall::refuse(const char* line) const {
  if (line) ww->MMechostr(16, "%s", line);
  return answer(NIL);
}

namespace {

int run(Mmachine* m, const ViewportRow& row) {
  const ViewportCall call{m, row.arity};
  SViewPort* viewport = nullptr;
  if (row.onViewport) {
    const int32_t value = call.arg(0);
    if (value == NIL) return call.refuse(row.nilLine);
    viewport = handleArg<SViewPort>(m, value);
    if (!viewport) return call.refuse(row.goneLine);
  }
  // Bodies call the engine before they touch the stack; should one throw after all, its arguments
  // are given back their place before NIL takes it.
  const int32_t entry = ww->MMgetPP(m);
  int k = 0;
  if (engineCall(16, EXCEPTION_LINE, [&] { k = row.body(call, viewport); })) return k;
  ww->MMsetPP(m, entry);
  return call.answer(NIL);
}

template <size_t I>
int native(Mmachine* m) {
  return run(m, VIEWPORT_ROWS[I]);
}

template <size_t... I>
std::array<NativeDefinition, sizeof...(I)> definitions(std::index_sequence<I...>) {
  return {{{VIEWPORT_ROWS[I].name, VIEWPORT_ROWS[I].arity, VIEWPORT_ROWS[I].type, NATIVE_FUNCTION(native<I>)}...}};
}

const std::array<NativeDefinition, VIEWPORT_NATIVE_COUNT> TABLE =
    definitions(std::make_index_sequence<VIEWPORT_NATIVE_COUNT>());

}  // namespace

const NativeDefinition* const natKQ7Viewport = TABLE.data();
const size_t natKQ7ViewportCount = TABLE.size();

int ZELMloadViewport(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Viewport.pkg", static_cast<int32_t>(natKQ7ViewportCount), natKQ7Viewport);
}

int ZELMfreeViewport() { return 0; }

}  // namespace KQ7
