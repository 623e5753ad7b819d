// The kept callback table and the pointer blocks of script objects (see plugin_kernel.h).
#include "plugin_kernel.h"

#include <mutex>
#include <unordered_map>

CBmachine* ww = nullptr;

namespace zelm {

namespace {

using StorePointer = int32_t (*)(Mmachine*, void*);
using ReadPointer = void* (*)(const Mmachine*, int32_t);
using WritePointer = void (*)(Mmachine*, int32_t, void*);

Mmachine* keptMachine = nullptr;

// The kind each pushed object was made as. An entry outlives its object only until the object's value
// is cleared, or its address is pushed again for a new object, which then holds the entry.
std::mutex kindsLock;
std::unordered_map<void*, ObjectKind> kinds;

// The block of a reference value, or -1 for NIL and integers.
int32_t blockOf(int32_t value) { return ISREF(value) ? OTOP(value) : -1; }

}  // namespace

void keepKernel(Mmachine* m, CBmachine* table) {
  ww = table;
  keptMachine = m;
}

Mmachine* machine() { return keptMachine; }

int32_t tupleBlock(Mmachine* m, int32_t value, int32_t fields) {
  if (!ISREF(value)) return -1;
  const int32_t block = OTOP(value);
  return ww->MMtype(m, block) == TYPETAB && ww->MMsize(m, block) >= fields ? block : -1;
}

int pushPointer(Mmachine* m, void* p, ObjectKind kind) {
  static const auto store = reinterpret_cast<StorePointer>(ww->SCgetExtra("MMstorePointer"));
  int32_t block = store(m, p);
  if (block < 0) return block;
  if (kind && p) {
    std::lock_guard<std::mutex> hold(kindsLock);
    kinds[p] = kind;
  }
  return ww->MMpush(m, PTOO(block));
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

void* pointerOf(Mmachine* m, int32_t value, ObjectKind kind) {
  if (!ISREF(value) || ww->MMtype(m, OTOP(value)) != TYPEBUF) return nullptr;
  void* p = pointerOf(m, value);
  if (!p) return nullptr;
  std::lock_guard<std::mutex> hold(kindsLock);
  auto found = kinds.find(p);
  return found != kinds.end() && found->second == kind ? p : nullptr;
}

bool closedObject(Mmachine* m, int32_t value) {
  return ISREF(value) && ww->MMtype(m, OTOP(value)) == TYPEBUF && ww->MMsize(m, OTOP(value)) == MM_POINTER_WORDS &&
         !pointerOf(m, value);
}

void* objectArg(Mmachine* m, int32_t value, ObjectKind kind, const char* native) {
  void* p = pointerOf(m, value, kind);
  if (!p && value != NIL && !closedObject(m, value)) ww->MMechostr(2, "%s : bad object\n", native);
  return p;
}

void clearPointer(Mmachine* m, int32_t value) {
  static const auto write = reinterpret_cast<WritePointer>(ww->SCgetExtra("MMwritePointer"));
  int32_t block = blockOf(value);
  void* p = pointerOf(m, value);
  if (block < 0 || !p) return;
  write(m, block, nullptr);
  std::lock_guard<std::mutex> hold(kindsLock);
  kinds.erase(p);
}

}  // namespace zelm
