// The lookup maps beside the heap: native handle and script value to record, record to previous
// cell, type to list head. They hold heap indexes, so the collector has them cleared before it moves
// blocks and rebuilt from global 3 after.
#include <map>
#include <unordered_map>

#include "objects_internal.h"

namespace {

using TypeEntries = std::map<int, int32_t>;  // type -> record; ordered, so the first is the lowest type

std::unordered_map<intptr_t, TypeEntries> handleMap;
std::unordered_map<int32_t, TypeEntries> valueMap;
std::unordered_map<int32_t, int32_t> prevCellMap;
int32_t typeRoots[OBJ_MAX_TYPES];
// Records whose key another (newer) record of their type holds in a map. While there are any, a
// holder's deletion looks for the next holder, so that lookups never depend on when the last
// collection ran.
int64_t shadowed = 0;

template <typename Key>
void enter(std::unordered_map<Key, TypeEntries>& map, Key key, int type, int32_t record, bool takeOver) {
  auto [it, fresh] = map[key].insert({type, record});
  if (fresh || it->second == record) return;
  if (takeOver) it->second = record;
  shadowed++;
}

// The newest record of the type's list, other than `except`, whose key `keyOf` gives `key`.
template <typename Key, typename KeyOf>
int32_t newestHolder(const Mmachine* m, int type, Key key, int32_t except, KeyOf keyOf) {
  return OBJwalkType(m, type, [&](int32_t record) { return record != except && keyOf(record) == key; });
}

template <typename Key, typename KeyOf>
void forget(const Mmachine* m, std::unordered_map<Key, TypeEntries>& map, Key key, int type, int32_t record,
            KeyOf keyOf) {
  auto it = map.find(key);
  if (it == map.end()) return;
  auto entry = it->second.find(type);
  if (entry == it->second.end()) return;
  if (entry->second != record) {
    // This record was a shadowed holder of the key: the entry stays with the newer one.
    if (shadowed > 0) shadowed--;
    return;
  }
  int32_t next = shadowed > 0 ? newestHolder(m, type, key, record, keyOf) : -1;
  if (next >= 0) {
    entry->second = next;
    shadowed--;
    return;
  }
  it->second.erase(entry);
  if (it->second.empty()) map.erase(it);
}

template <typename Key>
int32_t lookup(const std::unordered_map<Key, TypeEntries>& map, Key key, int type) {
  auto it = map.find(key);
  if (it == map.end()) return -1;
  auto entry = it->second.find(type);
  return entry == it->second.end() ? -1 : entry->second;
}

template <typename Key>
const TypeEntries* entries(const std::unordered_map<Key, TypeEntries>& map, Key key) {
  auto it = map.find(key);
  return it == map.end() || it->second.empty() ? nullptr : &it->second;
}

int32_t recordType(const Mmachine* m, int32_t record) { return OTOI(OBJfield(m, record, OBJ_TYPE)); }

}  // namespace

int32_t OBJtypeRoot(int type) { return OBJvalidType(type) ? typeRoots[type] : -1; }
void OBJsetTypeRoot(int type, int32_t head) {
  if (OBJvalidType(type)) typeRoots[type] = head;
}

void OBJenterHandle(Mmachine*, int32_t record, int type, intptr_t handle) {
  if (handle != 0) enter(handleMap, handle, type, record, true);
}

void OBJforgetHandle(Mmachine* m, int32_t record, int type, intptr_t handle) {
  if (handle == 0) return;
  forget(m, handleMap, handle, type, record, [m](int32_t r) { return OBJrecordHandle(m, r); });
}

void OBJenterKeys(Mmachine* m, int32_t record, bool takeOver) {
  int type = recordType(m, record);
  intptr_t handle = OBJrecordHandle(m, record);
  if (handle != 0) enter(handleMap, handle, type, record, takeOver);
  int32_t value = OBJfield(m, record, OBJ_VALUE);
  if (value != NIL) enter(valueMap, value, type, record, takeOver);
}

void OBJforgetKeys(Mmachine* m, int32_t record, int type, intptr_t handle, int32_t value) {
  if (value != NIL) {
    forget(m, valueMap, value, type, record, [m](int32_t r) { return OBJfield(m, r, OBJ_VALUE); });
  }
  OBJforgetHandle(m, record, type, handle);
}

bool OBJprevCell(int32_t record, int32_t* prev) {
  auto it = prevCellMap.find(record);
  if (it == prevCellMap.end()) return false;
  *prev = it->second;
  return true;
}
void OBJsetPrevCell(int32_t record, int32_t prev) { prevCellMap[record] = prev; }
void OBJforgetPrevCell(int32_t record) { prevCellMap.erase(record); }
bool OBJisRegistered(int32_t record) { return prevCellMap.count(record) != 0; }

int32_t OBJfindTH(Mmachine*, int type, intptr_t handle) { return lookup(handleMap, handle, type); }
int32_t OBJfindTM(Mmachine*, int type, int32_t value) { return lookup(valueMap, value, type); }

int32_t OBJfindTHu0(Mmachine*, intptr_t handle) {
  const TypeEntries* e = entries(handleMap, handle);
  return e ? e->begin()->second : -1;
}
int32_t OBJfindTMu0(Mmachine*, int32_t value) {
  const TypeEntries* e = entries(valueMap, value);
  return e ? e->begin()->second : -1;
}
int OBJfindTypFromH(Mmachine*, intptr_t handle) {
  const TypeEntries* e = entries(handleMap, handle);
  return e ? e->begin()->first : nexttypobj;
}
int OBJfindTypFromM(Mmachine*, int32_t value) {
  const TypeEntries* e = entries(valueMap, value);
  return e ? e->begin()->first : nexttypobj;
}

void OBJclearHandlerMap() {
  handleMap.clear();
  valueMap.clear();
  prevCellMap.clear();
  for (int32_t& root : typeRoots) root = -1;
  shadowed = 0;
}

void OBJrebuildHandlerMap(Mmachine* m) {
  OBJclearHandlerMap();
  // Each list runs newest first, and the first record met for a key keeps the entry, so the newest
  // object answers lookups whether or not a collection ran since it was made.
  int32_t typeCell = OBJtypesList(m);
  for (int32_t steps = 0; steps <= m->heapTop; steps++) {
    int32_t tc = OBJblock(m, typeCell, 2);
    if (tc < 0) break;
    typeCell = OBJfield(m, tc, 1);
    int32_t head = OBJblock(m, OBJfield(m, tc, 0), 2);
    if (head < 0) continue;
    int type = OTOI(OBJfield(m, head, 0));
    if (!OBJvalidType(type)) continue;
    typeRoots[type] = head;
    int32_t prev = ~head;
    int32_t cell = OBJfield(m, head, 1);
    for (int32_t walked = 0; walked <= m->heapTop; walked++) {
      int32_t c = OBJblock(m, cell, 2);
      if (c < 0) break;
      cell = OBJfield(m, c, 1);
      int32_t record = OBJrecordOf(m, OBJfield(m, c, 0));
      if (record >= 0) {
        prevCellMap[record] = prev;
        OBJenterKeys(m, record, false);
      }
      prev = c;
    }
  }
}

void OBJfindFloatBmp(Mmachine*) {}
