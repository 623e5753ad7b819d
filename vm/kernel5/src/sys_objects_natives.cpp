// Object natives of the system package. They find objects of any type through the value map
// (OBJfindTMu0) and read their records with the layout of objects.h.
#include "sys_objects_natives.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "log.h"
#include "machine.h"
#include "objects.h"
#include "string_values.h"
#include "sys_values.h"

const NativeDefinition SCobjectNatives[SC_OBJECT_NATIVE_COUNT] = {
    {"_OBJfather", 2, "fun [u0 u1] u1", NATIVE_FUNCTION(SCOBJfather)},
    {"_OBJinfos", 1, "fun [u0] [Chn I S I I I S [[I I S] r1] I I]", NATIVE_FUNCTION(SCOBJinfos)},
    {"_OBJgetCB", 4, "fun [u0 I u1 u2] [u1 u2]", NATIVE_FUNCTION(SCOBJgetCB)},
    {"_OBJgetFromSys", 2, "fun [u0 u1] u1", NATIVE_FUNCTION(SCOBJgetFromSys)},
    {"_OBJcmp", 2, "fun [u0 u1] I", NATIVE_FUNCTION(SCOBJcmp)},
    {"_OBJsetCB", 5, "fun [u0 I u1 u2 I] I", NATIVE_FUNCTION(SCOBJsetCB)},
    {"_OBJsetCBfromOld", 5, "fun [u0 u1 u1 u2 I] I", NATIVE_FUNCTION(SCOBJsetCBfromOld)},
    {"_OBJsetCBfromOldAll", 5, "fun [u0 u1 u1 u2 I] I", NATIVE_FUNCTION(SCOBJsetCBfromOldAll)},
};

namespace {

constexpr int INFOS_FIELDS = 10;
constexpr int MODE_CALLBACK_ONLY = 1;
constexpr int MODE_USER_VALUE_ONLY = 2;

struct HandleTable {
  std::mutex lock;
  std::unordered_map<intptr_t, int32_t> numbers;
  std::vector<intptr_t> handles{0};  // entry 0 is the null handle
};
HandleTable& handleTable() {
  static HandleTable table;
  return table;
}

int32_t callbackField(int slot) { return OBJ_REFLEX_FIELDS + 2 * slot; }

// The reflex slots that the record really holds.
int slotCount(const Mmachine* m, int32_t record) {
  int type = OTOI(MMfetch(m, record, OBJ_TYPE));
  int declared = OBJnbreflexByType(type);
  int held = (MMsize(m, record) - OBJ_REFLEX_FIELDS) / 2;
  return declared < held ? declared : held;
}

// The handle in a handle block field (0 when there is no block).
bool handleField(const Mmachine* m, int32_t word, intptr_t* handle) {
  if (!ISREF(word) || OTOP(word) >= m->heapTop) return false;
  int32_t block = OTOP(word);
  if (MMsize(m, block) < MM_POINTER_WORDS) return false;
  void* p = MMreadPointer(m, block);
  *handle = reinterpret_cast<intptr_t>(p);
  return true;
}

// Mode 1 the callback only, mode 2 the user value only, any other both.
void setSlot(Mmachine* m, int32_t record, int slot, int32_t callback, int32_t user, int32_t mode) {
  if (mode != ITOO(MODE_USER_VALUE_ONLY)) MMstore(m, record, callbackField(slot), callback);
  if (mode != ITOO(MODE_CALLBACK_ONLY)) MMstore(m, record, callbackField(slot) + 1, user);
}

// Stack: object, old callback, new callback, new user value, mode. Leaves the count changed.
int setFromOld(Mmachine* m, bool all) {
  MMechostr(16, "ZELMobjSetCBfromOld entering\n");
  int32_t mode = MMget(m, 0);
  int32_t user = MMget(m, 1);
  int32_t callback = MMget(m, 2);
  int32_t old = MMget(m, 3);
  int32_t object = MMget(m, 4);
  m->pp += 4;
  if (object == NIL) {
    MMechostr(16, "ZELMobjSetCBfromOld error : object is nil\n");
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  int32_t record = OBJfindTMu0(m, object);
  if (record < 0) {
    MMechostr(16, "ZELMobjSetCBfromOld error : no OBJ found for this entry %d\n", object);
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  int changed = 0;
  int slots = slotCount(m, record);
  for (int slot = 0; slot < slots && (all || changed == 0); slot++) {
    if (MMfetch(m, record, callbackField(slot)) != old) continue;
    setSlot(m, record, slot, callback, user, mode);
    changed++;
  }
  MMset(m, 0, ITOO(changed));
  return 0;
}

struct Child {
  intptr_t handle;
  int type;
};

}  // namespace

int32_t SChandleToWord(intptr_t handle) {
  if (handle == 0) return ITOO(0);
  HandleTable& table = handleTable();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.numbers.find(handle);
  if (found != table.numbers.end()) return ITOO(found->second);
  int32_t number = static_cast<int32_t>(table.handles.size());
  table.handles.push_back(handle);
  table.numbers.emplace(handle, number);
  return ITOO(number);
}

bool SCwordToHandle(int32_t word, intptr_t* handle) {
  if (word == NIL || ISREF(word)) return false;
  int32_t number = OTOI(word);
  HandleTable& table = handleTable();
  std::lock_guard<std::mutex> hold(table.lock);
  if (number < 0 || static_cast<size_t>(number) >= table.handles.size()) return false;
  *handle = table.handles[static_cast<size_t>(number)];
  return true;
}

int SCOBJfather(Mmachine* m) {
  MMechostr(16, "ZELMobjFather entering\n");
  m->pp++;
  int32_t object = MMget(m, 0);
  if (object == NIL) {
    MMechostr(16, "ZELMobjFather error : object is nil\n");
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  int32_t record = OBJfindTMu0(m, object);
  if (record < 0) {
    MMechostr(16, "ZELMobjFather error : no OBJ found for this entry\n");
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  intptr_t parentHandle = 0;
  if (!handleField(m, MMfetch(m, record, OBJ_PARENT_HANDLE), &parentHandle)) {
    MMechostr(16, "ZELMobjFather error : father object not found\n");
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  int parentType = OTOI(MMfetch(m, record, OBJ_PARENT_TYPE));
  int32_t parent = OBJfindTH(m, parentType, parentHandle);
  MMset(m, 0, parent < 0 ? NIL : MMfetch(m, parent, OBJ_VALUE));
  return 0;
}

int SCOBJcmp(Mmachine* m) {
  MMechostr(16, "ZELMobjCmp entering\n");
  int32_t second = MMpull(m);
  int32_t first = MMget(m, 0);
  if (first == NIL || second == NIL) {
    MMechostr(16, "ZELMobjCmp error : argument is nil\n");
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  int32_t a = OBJfindTMu0(m, first);
  int32_t b = OBJfindTMu0(m, second);
  if (a < 0 || b < 0) {
    MMechostr(16, "ZELMobjCmp error : no OBJ found for one entry\n");
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  intptr_t ha = OBJrecordHandle(m, a);
  intptr_t hb = OBJrecordHandle(m, b);
  MMset(m, 0, ITOO(ha == hb ? 0 : ha < hb ? -1 : 1));
  return 0;
}

int SCOBJgetCB(Mmachine* m) {
  MMechostr(16, "ZELMobjGetCB entering\n");
  int32_t slotWord = MMget(m, 2);
  int32_t object = MMget(m, 3);
  m->pp += 4;
  int32_t callback = NIL;
  int32_t user = NIL;
  int32_t record = -1;
  if (object == NIL || slotWord == NIL) {
    MMechostr(16, "ZELMobjGetCB error : at least an argument is nil\n");
  } else if ((record = OBJfindTMu0(m, object)) < 0) {
    MMechostr(16, "ZELMobjGetCB error : no OBJ found for this entry\n");
  } else if (OTOI(slotWord) < 0 || OTOI(slotWord) >= slotCount(m, record)) {
    MMechostr(16, "ZELMobjGetCB error :bad given callback number : %d\n", OTOI(slotWord));
  } else {
    callback = MMfetch(m, record, callbackField(OTOI(slotWord)));
    user = MMfetch(m, record, callbackField(OTOI(slotWord)) + 1);
  }
  if (MMpush(m, callback) || MMpush(m, user)) return -1;
  return SCpushTuple(m, 2);
}

int SCOBJinfos(Mmachine* m) {
  MMechostr(16, "ZELMobjInfos entering\n");
  int32_t object = MMpull(m);
  int32_t record = object == NIL ? -1 : OBJfindTMu0(m, object);
  if (object == NIL) MMechostr(16, "ZELMobjInfos error : object is nil\n");
  if (record < 0) return SCpushNilTuple(m, INFOS_FIELDS);

  // Everything is read before the first allocation moves the record.
  int32_t channel = MMfetch(m, record, OBJ_CHANNEL);
  int type = OTOI(MMfetch(m, record, OBJ_TYPE));
  intptr_t handle = OBJrecordHandle(m, record);
  intptr_t parentHandle = 0;
  handleField(m, MMfetch(m, record, OBJ_PARENT_HANDLE), &parentHandle);
  int parentType = OTOI(MMfetch(m, record, OBJ_PARENT_TYPE));
  int slots = slotCount(m, record);
  int set = 0;
  for (int slot = 0; slot < slots; slot++) {
    if (MMfetch(m, record, callbackField(slot)) != NIL) set++;
  }
  std::vector<Child> children;
  int32_t cell = MMfetch(m, record, OBJ_CHILDREN);
  for (int32_t steps = 0; cell != NIL && steps <= m->heapTop; steps++) {
    int32_t entry = SCtupleField(m, cell, 0);
    intptr_t childHandle = 0;
    if (SCtupleSize(m, entry) >= 2 && handleField(m, SCtupleField(m, entry, 1), &childHandle)) {
      children.push_back({childHandle, OTOI(SCtupleField(m, entry, 0))});
    }
    cell = SCtupleField(m, cell, 1);
  }

  if (MMpush(m, channel) || MMpush(m, ITOO(type)) || Mpushstrbloc(m, OBJtypeFromInt(type)) ||
      MMpush(m, SChandleToWord(handle)) || MMpush(m, SChandleToWord(parentHandle)) || MMpush(m, ITOO(parentType)) ||
      Mpushstrbloc(m, OBJtypeFromInt(parentType)) || MMpush(m, NIL)) {
    return -1;
  }
  for (size_t k = children.size(); k-- > 0;) {
    const Child& c = children[k];
    if (MMpush(m, SChandleToWord(c.handle)) || MMpush(m, ITOO(c.type)) || Mpushstrbloc(m, OBJtypeFromInt(c.type)) ||
        SCpushTuple(m, 3)) {
      return -1;
    }
    // [child tuple, list so far] makes the new head cell.
    int32_t tuple = MMget(m, 0);
    MMset(m, 0, MMget(m, 1));
    MMset(m, 1, tuple);
    if (SCpushTuple(m, 2)) return -1;
  }
  if (MMpush(m, ITOO(slots)) || MMpush(m, ITOO(set))) return -1;
  return SCpushTuple(m, INFOS_FIELDS);
}

int SCOBJgetFromSys(Mmachine* m) {
  MMechostr(16, "ZELMobjGetFromSys entering\n");
  m->pp++;
  int32_t word = MMget(m, 0);
  if (word == NIL) {
    MMechostr(16, "ZELMobjGetFromSys error : given argument is nil\n");
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  intptr_t handle = 0;
  int32_t record = SCwordToHandle(word, &handle) ? OBJfindTHu0(m, handle) : -1;
  if (record < 0) {
    MMechostr(16, "ZELMobjGetFromSys error : no OBJ found for this entry\n");
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  MMset(m, 0, MMfetch(m, record, OBJ_VALUE));
  return 0;
}

int SCOBJsetCB(Mmachine* m) {
  MMechostr(16, "ZELMobjSetCBfromNum entering\n");
  int32_t mode = MMget(m, 0);
  int32_t user = MMget(m, 1);
  int32_t callback = MMget(m, 2);
  int32_t slot = OTOI(MMget(m, 3));
  int32_t object = MMget(m, 4);
  m->pp += 4;
  if (object == NIL) {
    MMechostr(16, "ZELMobjSetCBfromNum error : object is nil\n");
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  int32_t record = OBJfindTMu0(m, object);
  if (record < 0) {
    MMechostr(16, "ZELMobjSetCBfromNum error : no OBJ found for this entry %d\n", object);
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  int slots = slotCount(m, record);
  if (slot < 0 || slot >= slots) {
    MMechostr(16, "ZELMobjSetCBfromNum error : bad given callback number : %d (0, %d)\n", slot, slots - 1);
    return _scErrSet(m, 0, __LINE__, __FILE__, __func__, 16, 2, 0);
  }
  setSlot(m, record, slot, callback, user, mode);
  MMset(m, 0, ITOO(0));
  return 0;
}

int SCOBJsetCBfromOld(Mmachine* m) { return setFromOld(m, false); }

int SCOBJsetCBfromOldAll(Mmachine* m) { return setFromOld(m, true); }
