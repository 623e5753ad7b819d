// The scripts' physics callbacks (see KQ7PhysicsNatives.h): a material pair's collision and
// overlap callbacks, which the physics step runs directly inside the scene's update, and a body's
// impulse hit, run later from the event queue.
#include "KQ7BindingValues.h"
#include "KQ7Body.h"
#include "KQ7Node.h"
#include "KQ7PhysicWorld.h"
#include "KQ7PhysicsNatives.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"
#include "posted_records.h"

namespace KQ7 {

namespace {

// The bodies of a record's two nodes, looked up by name: a node deleted, or a body destroyed, by an
// earlier callback of the same step leaves the record undelivered.
bool recordBodies(const MCOLL* record, SBody*& first, SBody*& second) {
  if (!record || !record->scene) return false;
  SNode* a = record->scene->GetNode(record->firstNode);
  SNode* b = record->scene->GetNode(record->secondNode);
  first = a ? a->GetBody() : nullptr;
  second = b ? b->GetBody() : nullptr;
  return first && second;
}

// Runs reflex `slot` of the pair's object with (scene, user value, first body, second body), then
// the record's contact values when `withContact`. The kernel's preparation pushes the pair's
// object, whose place the scene's object takes; every value is pushed before the next allocation,
// so none is held where a collection could leave it stale.
int runPairCallback(Mmachine* m, intptr_t pairHandle, intptr_t recordHandle, int slot, bool withContact) {
  auto* record = reinterpret_cast<const MCOLL*>(recordHandle);
  SBody *first = nullptr, *second = nullptr;
  if (!m || !recordBodies(record, first, second)) return 0;
  const int32_t entry = ww->MMgetPP(m);
  if (ww->OBJbeginreflex(m, KQ7PHYSICSMATERIALPAIR, pairHandle, slot)) {
    ww->MMsetPP(m, entry);
    return -1;
  }
  ww->MMset(m, 1, objectValueOf(m, KQ7SCENETYPE, record->scene));
  int k = ww->MMpush(m, objectValueOf(m, KQ7PHYSICBODY, first));
  if (!k) k = ww->MMpush(m, objectValueOf(m, KQ7PHYSICBODY, second));
  if (!k && withContact) {
    k = pushVector(m, record->position);
    if (!k) k = pushVector(m, record->normal);
    if (!k) k = pushVector(m, record->force);
    if (!k) k = ww->MMpush(m, floatAnswer(record->normalSpeed));
  }
  if (k) {
    ww->MMsetPP(m, entry);
    return -1;
  }
  return ww->OBJcallreflex(m, withContact ? 6 : 2);
}

}  // namespace

int getMaterialContactCallback(Mmachine* m, intptr_t pair, intptr_t record) {
  return runPairCallback(m, pair, record, 0, true);
}

int getMaterialOverlapStartedCallback(Mmachine* m, intptr_t pair, intptr_t record) {
  return runPairCallback(m, pair, record, 1, false);
}

int getMaterialOverlapEndedCallback(Mmachine* m, intptr_t pair, intptr_t record) {
  return runPairCallback(m, pair, record, 2, false);
}

int getPhysicsImpulseHitCallback(Mmachine* m, intptr_t serial, intptr_t record) {
  zelm::takeRecord<SImpulseHit>(record);
  auto* body = zelm::LiveObject::find<SBody>(static_cast<uint64_t>(serial));
  if (!body || objectValueOf(m, KQ7PHYSICBODY, body) == NIL) return 0;
  if (const int k = ww->OBJbeginreflex(m, KQ7PHYSICBODY, reinterpret_cast<intptr_t>(body), 0)) return k;
  return ww->OBJcallreflex(m, 0);
}

}  // namespace KQ7
