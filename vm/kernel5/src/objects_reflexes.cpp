// Reflexes: the script callbacks stored in an object's record, and the protocol through which
// native event handlers call them (begin, push the event's arguments, call).
#include "log.h"
#include "objects_internal.h"
#include "vm/interpreter.h"

int (*MinterpreterHook)(Mmachine* m) = Minterpreter;

namespace {

int32_t callbackField(int slot) { return OBJ_REFLEX_FIELDS + 2 * slot; }

// True when the record really holds the slot's two fields.
bool hasSlot(const Mmachine* m, int32_t record, int slot) {
  int type = OTOI(OBJfield(m, record, OBJ_TYPE));
  return OBJvalidType(type) && slot >= 0 && slot < nbreflex[type] && callbackField(slot) + 1 < MMsize(m, record);
}

}  // namespace

int OBJaddreflex(Mmachine* m, int type, int slot) {
  if (!OBJvalidType(type)) {
    MMechostr(16, "> OBJaddreflex : The type object is incorrect ! Its number is %d\n", type);
    return -2;
  }
  if (slot < 0 || slot >= nbreflex[type]) {
    MMechostr(16, "> OBJaddreflex : The callback is undefined ! Its number is %d\n", type);
    return -2;
  }
  int32_t record = OBJfindTM(m, type, MMget(m, 2));
  if (record >= 0 && hasSlot(m, record, slot)) {
    OBJsetField(m, record, callbackField(slot) + 1, MMget(m, 0));
    OBJsetField(m, record, callbackField(slot), MMget(m, 1));
  }
  m->pp += 2;
  return 0;
}

int OBJpreparereflex(Mmachine* m, int32_t record, int slot) {
  if (!hasSlot(m, record, slot)) return -1;
  int32_t channel = OBJfield(m, record, OBJ_CHANNEL);
  if (m->globalsBase != 0) MMsetglobal(m, 0, channel);
  // The record's index must hold across the four pushes.
  m->noGC++;
  int k = MMpush(m, channel);
  if (!k) k = MMpush(m, OBJfield(m, record, callbackField(slot)));
  if (!k) k = MMpush(m, OBJfield(m, record, OBJ_VALUE));
  if (!k) k = MMpush(m, OBJfield(m, record, callbackField(slot) + 1));
  m->noGC--;
  return k ? -1 : 0;
}

int OBJbeginreflex(Mmachine* m, int type, intptr_t handle, int slot) {
  int32_t record = OBJfindTH(m, type, handle);
  if (record < 0) return 1;
  if (!hasSlot(m, record, slot) || OBJfield(m, record, callbackField(slot)) == NIL) return -1;
  return OBJpreparereflex(m, record, slot);
}

int OBJcallreflex(Mmachine* m, int n) {
  if (n < 0) return -2;
  // Stack: channel, callback, object value, user value, then the n arguments.
  int32_t channelAt = m->pp + n + 3;
  if (MMpush(m, MMget(m, n + 2))) return -1;
  int32_t errorBefore = m->error;
  int k = MinterpreterHook(m);
  if (m->globalsBase != 0 && channelAt >= m->pp && channelAt < m->globalsBase) {
    MMsetglobal(m, 0, m->tapeEnd[channelAt]);
  }
  if (k != 1) {
    OBJkeepMachineError(m, errorBefore);
    return k;
  }
  // Stack: channel, callback, result; the result is discarded with the other two.
  MMset(m, 1, MMget(m, 0));
  m->pp += 3;
  return 0;
}
