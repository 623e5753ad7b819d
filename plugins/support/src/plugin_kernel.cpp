// The kept callback table and the pointer blocks of script objects (see plugin_kernel.h).
#include "plugin_kernel.h"

CBmachine* ww = nullptr;

namespace zelm {

namespace {

using StorePointer = int32_t (*)(Mmachine*, void*);
using ReadPointer = void* (*)(const Mmachine*, int32_t);
using WritePointer = void (*)(Mmachine*, int32_t, void*);

Mmachine* keptMachine = nullptr;

// The block of a reference value, or -1 for NIL and integers.
int32_t blockOf(int32_t value) { return ISREF(value) ? OTOP(value) : -1; }

}  // namespace

void keepKernel(Mmachine* m, CBmachine* table) {
  ww = table;
  keptMachine = m;
}

Mmachine* machine() { return keptMachine; }

int pushPointer(Mmachine* m, void* p) {
  static const auto store = reinterpret_cast<StorePointer>(ww->SCgetExtra("MMstorePointer"));
  int32_t block = store(m, p);
  return block < 0 ? block : ww->MMpush(m, PTOO(block));
}

int pushObjPtr(Mmachine* m, void* native) {
  if (int k = pushPointer(m, native)) return k;
  const int32_t outer = ww->MMmalloc(m, 1, TYPETAB);
  if (outer < 0) {
    ww->MMechostr(2, "MMstorePointer: MMmalloc failed with size %d\n", 1);
    ww->MMpull(m);
    return outer;
  }
  // The allocation may have moved the inner block: its value is read from the stack afterwards.
  ww->MMstore(m, outer, 0, ww->MMget(m, 0));
  ww->MMset(m, 0, PTOO(outer));
  return 0;
}

void* pointerOf(Mmachine* m, int32_t value) {
  static const auto read = reinterpret_cast<ReadPointer>(ww->SCgetExtra("MMreadPointer"));
  int32_t block = blockOf(value);
  return block < 0 ? nullptr : read(m, block);
}

void clearPointer(Mmachine* m, int32_t value) {
  static const auto write = reinterpret_cast<WritePointer>(ww->SCgetExtra("MMwritePointer"));
  int32_t block = blockOf(value);
  if (block >= 0 && pointerOf(m, value)) write(m, block, nullptr);
}

}  // namespace zelm
