// Object records: creation under global 3, the searches that walk the type lists, and deletion with
// children and destroy callbacks. Natives of every package call these on the VM thread.
#include <cstring>
#include <ctime>

#include "log.h"
#include "objects_internal.h"

namespace {

// This is 268,435,456 words. The test against it is strict, so a tape of exactly this size does
// not trigger a collection.
constexpr int32_t HUGE_TAPE_WORDS = 0x10000000;
constexpr time_t MAYBE_GC_INTERVAL_SECONDS = 10;

// The same over every type list, in the order of global 3 (the newest type first).
template <typename Visit>
int32_t walkAll(Mmachine* m, Visit visit) {
  int32_t typeCell = OBJtypesList(m);
  // The step bound ends the walk even if the links form a cycle, since a heap cannot hold more
  // cells than it has words.
  for (int32_t steps = 0; steps <= m->heapTop; steps++) {
    int32_t tc = OBJblock(m, typeCell, 2);
    if (tc < 0) return -1;
    typeCell = OBJfield(m, tc, 1);
    int32_t head = OBJblock(m, OBJfield(m, tc, 0), 2);
    if (head < 0) continue;
    // The walk starts from the registered root for this type number, not from the head block just
    // read, so the type roots must be current.
    int32_t found = OBJwalkType(m, OTOI(OBJfield(m, head, 0)), visit);
    if (found >= 0) return found;
  }
  return -1;
}

int recordType(const Mmachine* m, int32_t record) { return OTOI(OBJfield(m, record, OBJ_TYPE)); }

// Removes the first entry (type, handle) from the parent's children list.
void unlistChild(Mmachine* m, int32_t parent, int type, intptr_t handle) {
  // The pair (owner, slot) names the link to rewrite: the parent's children field at first, then
  // field 1 of the cell just passed. To remove the second entry, the first cell's field 1 is
  // pointed at the third.
  int32_t owner = parent;
  int32_t slot = OBJ_CHILDREN;
  for (int32_t steps = 0; steps <= m->heapTop; steps++) {
    int32_t c = OBJblock(m, OBJfield(m, owner, slot), 2);
    if (c < 0) return;
    int32_t entry = OBJblock(m, OBJfield(m, c, 0), 2);
    if (entry >= 0 && OTOI(OBJfield(m, entry, 0)) == type && OBJreadHandleBlock(m, OBJfield(m, entry, 1)) == handle) {
      OBJsetField(m, owner, slot, OBJfield(m, c, 1));
      return;
    }
    owner = c;
    slot = 1;
  }
}

// Makes the type's list head, entered at the front of global 3.
int makeTypeHead(Mmachine* m, int type) {
  // The first tuple is the head (type, first object cell), still without objects. The second is
  // the cell (head, old type list) that becomes the new global 3.
  if (MMpush(m, ITOO(type)) || MMpush(m, NIL) || OBJpushTuple(m, 2)) return -1;
  if (MMpush(m, OBJtypesList(m)) || OBJpushTuple(m, 2)) return -1;
  int32_t cell = MMget(m, 0);
  MMsetglobal(m, OBJ_GLOBAL_TYPES, cell);
  m->pp++;
  // The root is a bare heap index, so it is taken only after the last allocation here, which could
  // have moved the head.
  OBJsetTypeRoot(type, OTOP(OBJfield(m, OTOP(cell), 0)));
  return 0;
}

// Puts the record on top of the stack at the front of its type's list.
int linkRecord(Mmachine* m, int type) {
  if (OBJtypeRoot(type) < 0 && makeTypeHead(m, type)) return -1;
  if (MMpush(m, MMget(m, 0)) || MMpush(m, NIL) || OBJpushTuple(m, 2)) return -1;
  int32_t cellWord = MMget(m, 0);
  int32_t cell = OTOP(cellWord);
  // The head is looked up after the allocations above, because a collection during them would move
  // it and reset the root.
  int32_t head = OBJtypeRoot(type);
  int32_t oldFirst = OBJfield(m, head, 1);
  OBJsetField(m, cell, 1, oldFirst);
  OBJsetField(m, head, 1, cellWord);
  m->pp++;
  int32_t old = OBJblock(m, oldFirst, 2);
  if (old >= 0) {
    int32_t oldRecord = OBJrecordOf(m, OBJfield(m, old, 0));
    if (oldRecord >= 0) OBJsetPrevCell(oldRecord, cell);
  }
  // Complementing marks the previous cell as a list head: head 100 is stored as -101, and even
  // index 0 turns negative. OBJdelobj relies on the sign.
  OBJsetPrevCell(OTOP(MMget(m, 0)), ~head);
  return 0;
}

// Lists the record on top of the stack among the parent's children. Runs with the no-GC flag up.
int listAsChild(Mmachine* m, int type, intptr_t handle, int parentType, intptr_t parentHandle) {
  int32_t parent = OBJfindTH(m, parentType, parentHandle);
  // A missing parent is only logged. The object is still created, but it is in no children list
  // and will not be deleted along with a parent.
  if (parent < 0) {
    MMechostr(16, "OBJcreate : Father Object %s not found > %x\n", OBJtypeFromInt(parentType),
              static_cast<unsigned>(parentHandle));
    return 0;
  }
  int32_t block = OBJnewHandleBlock(m, handle);
  if (block < 0 || MMpush(m, ITOO(type)) || MMpush(m, PTOO(block)) || OBJpushTuple(m, 2)) return -1;
  if (MMpush(m, OBJfield(m, parent, OBJ_CHILDREN)) || OBJpushTuple(m, 2)) return -1;
  OBJsetField(m, parent, OBJ_CHILDREN, MMget(m, 0));
  m->pp++;
  return 0;
}

}  // namespace

int32_t OBJnewHandleBlock(Mmachine* m, intptr_t handle) {
  int32_t b = MMmallocCLR(m, OBJ_HANDLE_BLOCK_WORDS, TYPEBUF);
  if (b >= 0) memcpy(MMstart(m, b), &handle, sizeof handle);
  return b;
}

intptr_t OBJreadHandleBlock(const Mmachine* m, int32_t word) {
  int32_t b = OBJblock(m, word, MM_POINTER_WORDS);
  // A missing or too short block reads as 0, which the lookup and deletion code treats as no
  // handle.
  if (b < 0) return 0;
  intptr_t handle;
  memcpy(&handle, MMstart(m, b), sizeof handle);
  return handle;
}

intptr_t OBJrecordHandle(const Mmachine* m, int32_t record) {
  return OBJreadHandleBlock(m, OBJfield(m, record, OBJ_HANDLE));
}

int OBJpushTuple(Mmachine* m, int32_t n) {
  // The allocation comes first, while the source words are still on the stack, so a failure leaves
  // them there untouched.
  int32_t b = MMmalloc(m, n, TYPETAB);
  if (b < 0) return -1;
  // Field 0 comes from the deepest word. With n = 2, field 0 is the word at depth 1 and field 1
  // the word on top; pp then rises by one and the tuple overwrites the slot that is left.
  for (int32_t i = 0; i < n; i++) OBJsetField(m, b, i, MMget(m, n - 1 - i));
  m->pp += n - 1;
  MMset(m, 0, PTOO(b));
  return 0;
}

int32_t OBJtypesList(const Mmachine* m) {
  // Before machine set-up fixes the globals there is no list of types.
  return m->globalsBase == 0 ? NIL : MMgetglobal(m, OBJ_GLOBAL_TYPES);
}

// Expects the value on top of the stack and the channel below it; success leaves just the value. A
// -2 answer leaves the stack as it was, while -1 means a push or an allocation failed partway.
int OBJcreate(Mmachine* m, int type, intptr_t handle, int parentType, intptr_t parentHandle) {
  if (!OBJvalidType(type)) {
    MMechostr(8, "Type error ! Type number : %d\n", type);
    return -2;
  }
  if (m->globalsBase == 0) return -2;
  int32_t channel = MMget(m, 1);
  int32_t value = MMget(m, 0);
  if (channel == NIL) MMechostr(8, "Object Channel is nil %x %s\n", static_cast<unsigned>(handle), stringobj[type]);
  // A duplicate is reported but not refused. The new record takes over the lookup key when its
  // keys are entered below.
  if (handle != 0 && OBJfindTH(m, type, handle) >= 0) {
    MMechostr(16, "OBJcreate : Object %s already exist > %x\n", stringobj[type], static_cast<unsigned>(handle));
  }

  // The value becomes the result; a copy of it on top is the record's first field.
  MMset(m, 1, value);
  // A type with 3 reflexes gets 7 + 6 = 13 fields: the value copy and five pushes fill 0 to 5, and
  // the loop adds NIL for 6 to 12.
  int32_t fields = OBJ_REFLEX_FIELDS + 2 * nbreflex[type];
  if (MMpush(m, channel) || MMpush(m, ITOO(type))) return -1;
  int32_t block = OBJnewHandleBlock(m, handle);
  if (block < 0 || MMpush(m, PTOO(block)) || MMpush(m, ITOO(parentType))) return -1;
  block = OBJnewHandleBlock(m, parentHandle);
  if (block < 0 || MMpush(m, PTOO(block))) return -1;
  for (int32_t i = OBJ_CHILDREN; i < fields; i++) {
    if (MMpush(m, NIL)) return -1;
  }
  if (OBJpushTuple(m, fields) || linkRecord(m, type)) return -1;

  if (parentType > 0 && parentHandle != 0) {
    // The parent's record index is held across the allocations of the child entry.
    m->noGC++;
    int k = listAsChild(m, type, handle, parentType, parentHandle);
    m->noGC--;
    if (k) return -1;
    OBJafterHeldIndexes(m);
  }
  // The record is read again from the stack because the collection above may have moved it. If the
  // map rebuild already entered its keys, entering them again changes nothing.
  OBJenterKeys(m, OTOP(MMget(m, 0)), true);
  m->pp++;
  return 0;
}

int32_t OBJfindTP(Mmachine* m, int parentType, intptr_t parentHandle) {
  return walkAll(m, [&](int32_t r) {
    return OBJfield(m, r, OBJ_PARENT_TYPE) == ITOO(parentType) &&
           OBJreadHandleBlock(m, OBJfield(m, r, OBJ_PARENT_HANDLE)) == parentHandle;
  });
}

int32_t OBJfindChn(Mmachine* m, int32_t channel) {
  return walkAll(m, [&](int32_t r) { return OBJfield(m, r, OBJ_CHANNEL) == channel; });
}

int OBJcountT(Mmachine* m, int type) {
  int count = 0;
  OBJwalkType(m, type, [&](int32_t) {
    count++;
    return false;
  });
  return count;
}

int OBJchgchannel(Mmachine* m, int32_t oldChannel, int32_t newChannel) {
  walkAll(m, [&](int32_t r) {
    if (OBJfield(m, r, OBJ_CHANNEL) == oldChannel) OBJsetField(m, r, OBJ_CHANNEL, newChannel);
    return false;
  });
  return 0;
}

int OBJsetHandsys(Mmachine* m, int type, intptr_t oldHandle, intptr_t newHandle) {
  // Searching the list, not the map, gives the newest record with this handle. The old key must be
  // forgotten under the old handle before the new one is entered, or lookups would still answer to
  // it.
  int32_t record = OBJwalkType(m, type, [&](int32_t r) { return OBJrecordHandle(m, r) == oldHandle; });
  if (record < 0) return -1;
  OBJforgetHandle(m, record, type, oldHandle);
  int32_t block = OBJblock(m, OBJfield(m, record, OBJ_HANDLE), MM_POINTER_WORDS);
  if (block >= 0) memcpy(MMstart(m, block), &newHandle, sizeof newHandle);
  OBJenterHandle(m, record, type, newHandle);
  return 0;
}

int OBJecho(Mmachine* m) {
  walkAll(m, [&](int32_t r) {
    MMechostr(16, "objs: %x %d %d\n", static_cast<unsigned>(OBJfield(m, r, OBJ_CHANNEL) >> 1), recordType(m, r),
              static_cast<int>(OBJrecordHandle(m, r)));
    return false;
  });
  return -1;
}

void OBJdelobj(Mmachine* m, int32_t record) {
  int32_t prev;
  // The map gives the previous cell directly, so unlinking needs no walk. A record without an
  // entry is already unlinked.
  if (!OBJprevCell(record, &prev)) return;
  OBJforgetPrevCell(record);
  // The previous cell is either the list head (complemented) or the object cell before this one;
  // both hold the link to this record's cell in their field 1.
  int32_t before = prev < 0 ? ~prev : prev;
  if (OBJblock(m, PTOO(before), 2) < 0) return;
  int32_t cell = OBJblock(m, OBJfield(m, before, 1), 2);
  if (cell < 0 || OBJfield(m, cell, 0) != PTOO(record)) return;
  int32_t next = OBJfield(m, cell, 1);
  OBJsetField(m, before, 1, next);
  int32_t nextCell = OBJblock(m, next, 2);
  if (nextCell < 0) return;
  int32_t nextRecord = OBJrecordOf(m, OBJfield(m, nextCell, 0));
  // The follower inherits the link unchanged, complement included. When the first record under
  // head 50 goes, the next one gets -51.
  if (nextRecord >= 0) OBJsetPrevCell(nextRecord, prev);
}

int OBJdestroy(Mmachine* m, int type, intptr_t handle, int32_t value, int mode) {
  if (type < OBJ_FIRST_TYPE || type >= OBJ_MAX_TYPES || !cbdestroy[type]) return 0;
  if (mode == -1 || (mode == 0 && !recreflex[type])) return 0;
  cbdestroy[type](m, handle, value);
  return 0;
}

int OBJdel(Mmachine* m, int32_t record, int mode) {
  // A record already unlinked (a child deleted before its parent, a destroy callback deleting its
  // own object) is not deleted twice.
  if (!OBJisRegistered(record) || OBJrecordOf(m, PTOO(record)) < 0) return 0;
  // The fields are copied out now because the children and the destroy callback run before the
  // keys are forgotten, and the keys must be removed with the values they were entered under.
  int32_t value = OBJfield(m, record, OBJ_VALUE);
  int32_t channel = OBJfield(m, record, OBJ_CHANNEL);
  int type = recordType(m, record);
  intptr_t handle = OBJrecordHandle(m, record);
  int32_t children = OBJfield(m, record, OBJ_CHILDREN);
  int parentType = OTOI(OBJfield(m, record, OBJ_PARENT_TYPE));
  intptr_t parentHandle = OBJreadHandleBlock(m, OBJfield(m, record, OBJ_PARENT_HANDLE));

  if (channel != NIL && m->globalsBase != 0) MMsetglobal(m, 0, channel);
  // Unlinking comes before any callback, so a nested OBJdel on this record stops at the check
  // above.
  OBJdelobj(m, record);
  // The record index and the children word live in C++ locals that a collection would not update,
  // so blocks must stay put until the end.
  m->noGC++;
  for (int32_t steps = 0; steps <= m->heapTop; steps++) {
    int32_t c = OBJblock(m, children, 2);
    if (c < 0) break;
    // The next cell is read before the child is deleted, because that deletion takes the child's
    // entry out of this same list.
    children = OBJfield(m, c, 1);
    int32_t entry = OBJblock(m, OBJfield(m, c, 0), 2);
    if (entry < 0) continue;
    intptr_t childHandle = OBJreadHandleBlock(m, OBJfield(m, entry, 1));
    if (childHandle == 0) continue;
    int32_t child = OBJfindTH(m, OTOI(OBJfield(m, entry, 0)), childHandle);
    // Children are deleted with mode 1, so their destroy callbacks run even when this object's
    // mode suppresses its own.
    if (child >= 0) OBJdel(m, child, 1);
  }
  if (parentHandle != 0 && parentType != 0) {
    int32_t parent = OBJfindTH(m, parentType, parentHandle);
    if (parent >= 0) unlistChild(m, parent, type, handle);
  }
  // The callback runs after the children are gone but before the keys are forgotten, so it can
  // still find the object by handle or value.
  OBJdestroy(m, type, handle, value, mode);
  OBJforgetKeys(m, record, type, handle, value);
  m->noGC--;
  // noGC is a counter, so in nested deletions only the outermost one can reach a collection here.
  OBJafterHeldIndexes(m);
  return 0;
}

int OBJdelTH(Mmachine* m, int type, intptr_t handle) {
  if (handle == 0) return 0;
  int32_t record = OBJfindTH(m, type, handle);
  if (record >= 0) OBJdel(m, record, 1);
  return 0;
}

int OBJdelTM(Mmachine* m, int type, int32_t value) {
  int32_t record = OBJfindTM(m, type, value);
  if (record >= 0) OBJdel(m, record, 1);
  return 0;
}

int OBJdelChn(Mmachine* m, int32_t channel) {
  // The walk holds cell indexes between deletions, so the flag stays up over the whole loop and
  // the inner OBJdel calls cannot collect.
  m->noGC++;
  for (int type = 0; type < OBJ_MAX_TYPES; type++) {
    OBJwalkType(m, type, [&](int32_t r) {
      if (OBJfield(m, r, OBJ_CHANNEL) == channel) OBJdel(m, r, 1);
      return false;
    });
  }
  m->noGC--;
  OBJafterHeldIndexes(m);
  return 0;
}

void OBJmaybeGC(Mmachine* m) {
  static time_t lastStarted = 0;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Zero means no collection was started from here yet, so the first call goes through. After a
  // start at second 100, a call at 109 returns and one at 110 collects. The monotonic clock keeps
  // wall-clock changes out of this.
  if (lastStarted != 0 && now.tv_sec - lastStarted < MAYBE_GC_INTERVAL_SECONDS) return;
  lastStarted = now.tv_sec;
  MMgc(m);
}

void OBJafterHeldIndexes(Mmachine* m) {
  if (m->noGC == 0 && m->tapeSize > HUGE_TAPE_WORDS) OBJmaybeGC(m);
}
