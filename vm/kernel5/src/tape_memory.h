// The memory under the tape: taken from the system, grown and given back by memory.cpp only.
#pragma once

#include <cstddef>
#include <cstdint>

// An array of `words` words, or null when the memory cannot be had.
int32_t* MMtapeAlloc(size_t words);
// The array resized from `oldWords` to `words` words, its first `oldWords` words kept; it may have
// moved. Null when the memory cannot be had, and the old array is then left as it was.
int32_t* MMtapeResize(int32_t* tape, size_t oldWords, size_t words);
void MMtapeRelease(int32_t* tape, size_t words);
