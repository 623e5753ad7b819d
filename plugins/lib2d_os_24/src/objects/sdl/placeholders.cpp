// The placeholder natives, one per arity, and the rows that name them or the window natives.
#include "placeholders.h"

#include <array>
#include <set>
#include <string>
#include <utility>

#include "win.h"

namespace {

template <int ARITY>
int placeholder(Mmachine* m) {
  if (ARITY == 0) return ww->MMpush(m, NIL);
  for (int i = 1; i < ARITY; i++) ww->MMpull(m);
  ww->MMset(m, 0, NIL);
  return 0;
}

template <size_t... ARITIES>
constexpr std::array<NativeFunction, sizeof...(ARITIES)> placeholderTable(std::index_sequence<ARITIES...>) {
  return {placeholder<static_cast<int>(ARITIES)>...};
}

constexpr auto placeholders = placeholderTable(std::make_index_sequence<PLACEHOLDER_MAX_ARITY + 1>());

// A row's type text made from its object type, kept as long as the tables that point at it.
const char* keptText(std::string text) {
  static std::set<std::string> kept;
  return kept.insert(std::move(text)).first->c_str();
}

// Each window native's arity, the arguments after the object and what it answers (null: the
// object), in WindowNative's order.
struct WindowShape {
  NativeFunction function;
  int arity;
  const char* arguments;
  const char* result;
};
const WindowShape windowShapes[] = {
    {GRGetSizePositionWindow, 1, "", "[I I I I]"}, {GRResizeWindow, 5, " I I I I", nullptr},
    {GRGetPositionSizeWindow, 1, "", "[I I I I]"}, {GRReposWindow, 5, " I I I I", nullptr},
    {GRShowWindow, 2, " I", nullptr},              {GREnableWindow, 2, " I", nullptr},
    {GRSetWindowName, 2, " S", nullptr},
};

}  // namespace

NativeFunction placeholderFor(int arity) {
  return arity >= 0 && arity <= PLACEHOLDER_MAX_ARITY ? placeholders[static_cast<size_t>(arity)] : nullptr;
}

NativeDefinition placeholderRow(const char* name, int arity, const char* type) {
  return {name, arity, type, NATIVE_FUNCTION(placeholderFor(arity))};
}

NativeDefinition callbackRow(const char* name, const char* object, const char* arguments) {
  const std::string x = object;
  const std::string more = *arguments ? std::string(" ") + arguments : std::string();
  return placeholderRow(name, 3, keptText("fun [" + x + " fun [" + x + " u0" + more + "] u1 u0] " + x));
}

NativeDefinition windowRow(const char* name, WindowNative native, const char* object) {
  const WindowShape& shape = windowShapes[static_cast<int>(native)];
  const std::string type =
      std::string("fun [") + object + shape.arguments + "] " + (shape.result ? shape.result : object);
  return functionRow(name, shape.arity, keptText(type), shape.function);
}
