// The memory under the tape (see tape_memory.h). Pages are mapped straight from the system, so that
// growing the tape remaps them in place of copying them: the old and the new tape are never both
// resident. The sanitizer build keeps the tape in the allocator, whose red zones catch a word read
// or written past either end of it.
#include "tape_memory.h"

#include <cstdlib>

#if !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#endif

namespace {

size_t bytesOf(size_t words) { return words * sizeof(int32_t); }

}  // namespace

#if defined(__SANITIZE_ADDRESS__)

int32_t* MMtapeAlloc(size_t words) { return static_cast<int32_t*>(malloc(bytesOf(words))); }

int32_t* MMtapeResize(int32_t* tape, size_t, size_t words) {
  return static_cast<int32_t*>(realloc(tape, bytesOf(words)));
}

void MMtapeRelease(int32_t* tape, size_t) { free(tape); }

#else

int32_t* MMtapeAlloc(size_t words) {
  void* p = mmap(nullptr, bytesOf(words), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<int32_t*>(p);
}

int32_t* MMtapeResize(int32_t* tape, size_t oldWords, size_t words) {
  void* p = mremap(tape, bytesOf(oldWords), bytesOf(words), MREMAP_MAYMOVE);
  return p == MAP_FAILED ? nullptr : static_cast<int32_t*>(p);
}

void MMtapeRelease(int32_t* tape, size_t words) {
  if (tape) munmap(tape, bytesOf(words));
}

#endif
