// The placeholder natives, one per arity, and the rows that name them.
#include "placeholders.h"

#include <array>
#include <utility>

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

}  // namespace

NativeFunction placeholderFor(int arity) {
  return arity >= 0 && arity <= PLACEHOLDER_MAX_ARITY ? placeholders[static_cast<size_t>(arity)] : nullptr;
}

NativeDefinition placeholderRow(const char* name, int arity, const char* type) {
  return {name, arity, type, NATIVE_FUNCTION(placeholderFor(arity))};
}
