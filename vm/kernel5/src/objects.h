// Script objects of registered native types: the type registry, object records rooted in global 3,
// their lookup maps, reflexes and posted events. Natives, plugins and the collector call these.
#pragma once

#include <cstdint>

struct Mmachine;

constexpr int OBJ_MAX_TYPES = 120;        // type numbers 0..119; 0 to 3 are never handed out
constexpr int OBJ_FIRST_TYPE = 4;
constexpr int OBJ_TYPE_NAME_SIZE = 32;    // at most 31 characters and a NUL
constexpr int OBJ_MAX_EVENTS = 512;
constexpr int OBJ_FIRST_USER_EVENT = 22;
constexpr int32_t OBJ_GLOBAL_TYPES = 3;   // machine global holding the list of object-type lists

// Fields of an object record; reflex slot k uses OBJ_REFLEX_FIELDS + 2k (callback) and + 1 (user value).
enum ObjField : int32_t {
  OBJ_VALUE = 0,
  OBJ_CHANNEL = 1,
  OBJ_TYPE = 2,
  OBJ_HANDLE = 3,
  OBJ_PARENT_TYPE = 4,
  OBJ_PARENT_HANDLE = 5,
  OBJ_CHILDREN = 6,
  OBJ_REFLEX_FIELDS = 7,
};
// Handle blocks are raw blocks of this many payload words; the handle fills the first pointer width.
constexpr int32_t OBJ_HANDLE_BLOCK_WORDS = 8;

// Native handles are pointer-sized: they are usually the address of the native object.
using ObjDestroyCallback = int (*)(Mmachine* m, intptr_t handle, int32_t value);
// Event getters receive the two pointer-sized arguments that the poster gave.
using ObjEventGetter = int (*)(Mmachine* m, intptr_t a, intptr_t b);

// Runs the function value on top of the stack (1 when done, a negative VM error code otherwise):
// the interpreter, unless a test puts a recorder in its place.
extern int (*MinterpreterHook)(Mmachine* m);

// Type registry.
int OBJinit();
int OBJregister(int reflexCount, int destroyAlsoInMode0, ObjDestroyCallback destroy, const char* name);
int OBJtypebyname(const char* name);
const char* OBJtypeFromInt(int type);
int OBJnbreflexByType(int type);

// Events.
int OBJdefEvent(int event, ObjEventGetter getter);
int OBJgetUserEvent();
int OBJpostEvent(int event, intptr_t a, intptr_t b);
int OBJevent(ObjEventGetter getter, intptr_t a, intptr_t b);

// Objects. Record results are heap block indexes, valid until the next allocation.
int OBJcreate(Mmachine* m, int type, intptr_t handle, int parentType, intptr_t parentHandle);
int32_t OBJfindTH(Mmachine* m, int type, intptr_t handle);
int32_t OBJfindTM(Mmachine* m, int type, int32_t value);
int32_t OBJfindTHu0(Mmachine* m, intptr_t handle);
int32_t OBJfindTMu0(Mmachine* m, int32_t value);
int OBJfindTypFromH(Mmachine* m, intptr_t handle);
int OBJfindTypFromM(Mmachine* m, int32_t value);
int32_t OBJfindTP(Mmachine* m, int parentType, intptr_t parentHandle);
int32_t OBJfindChn(Mmachine* m, int32_t channel);
int OBJcountT(Mmachine* m, int type);
int OBJchgchannel(Mmachine* m, int32_t oldChannel, int32_t newChannel);
int OBJsetHandsys(Mmachine* m, int type, intptr_t oldHandle, intptr_t newHandle);
int OBJecho(Mmachine* m);
// The native handle held by a record (0 when its handle block is missing).
intptr_t OBJrecordHandle(const Mmachine* m, int32_t record);

// Deletion. Mode 0 runs the destroy callback only for types registered with the flag, -1 never,
// any other mode always.
int OBJdel(Mmachine* m, int32_t record, int mode);
int OBJdelTH(Mmachine* m, int type, intptr_t handle);
int OBJdelTM(Mmachine* m, int type, int32_t value);
int OBJdelChn(Mmachine* m, int32_t channel);
void OBJdelobj(Mmachine* m, int32_t record);
int OBJdestroy(Mmachine* m, int type, intptr_t handle, int32_t value, int mode);
void OBJmaybeGC(Mmachine* m);

// Reflexes.
int OBJaddreflex(Mmachine* m, int type, int slot);
int OBJpreparereflex(Mmachine* m, int32_t record, int slot);
int OBJbeginreflex(Mmachine* m, int type, intptr_t handle, int slot);
int OBJcallreflex(Mmachine* m, int n);

// The maps hold heap indexes: they are dropped before a collection moves blocks and rebuilt after.
void OBJclearHandlerMap();
void OBJrebuildHandlerMap(Mmachine* m);
// Called between the two marking passes; bitmaps need nothing kept alive there.
void OBJfindFloatBmp(Mmachine* m);
