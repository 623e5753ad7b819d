// Building script values from native data: tuples, lists and strings, all through the callback
// table. Everything is built on the stack, so a collection during the build moves nothing we hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "plugin_kernel.h"

namespace zelm {

// Pushes a tuple of the `fields` values on top of the stack (the deepest becomes field 0). 0 or -1.
int pushTuple(Mmachine* m, int fields);
// Pushes a list of `count` elements; `pushElement(i)` pushes element i (0 first) and answers 0, or
// a code that ends the build (the stack is then as on entry). 0 or the code.
int pushList(Mmachine* m, size_t count, const std::function<int(size_t)>& pushElement);
// Pushes a string of the bytes (NULs kept). 0 or -1.
int pushString(Mmachine* m, const std::string& bytes);
// Pushes an integer value word, or NIL when the value does not fit in 31 bits. 0 or -1.
int pushInteger(Mmachine* m, int64_t value);
// The text of a string value; false for NIL or a value that is no string.
bool stringArg(Mmachine* m, int32_t value, std::string& out);

}  // namespace zelm
