// The placeholder natives by arity.
#include "placeholders.h"

#include <array>
#include <utility>

namespace {

template <size_t... ARITIES>
constexpr std::array<NativeFunction, sizeof...(ARITIES)> placeholderTable(std::index_sequence<ARITIES...>) {
  return {placeholderNative<static_cast<int>(ARITIES)>...};
}

// The + 1 makes the sequence run from 0 to 20 inclusive, so that each index equals the arity of
// its instance and placeholderFor(20) still finds an entry.
constexpr auto placeholders = placeholderTable(std::make_index_sequence<PLACEHOLDER_MAX_ARITY + 1>());

}  // namespace

NativeFunction placeholderFor(int arity) {
  return arity >= 0 && arity <= PLACEHOLDER_MAX_ARITY ? placeholders[static_cast<size_t>(arity)] : nullptr;
}
