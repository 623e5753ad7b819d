// The physics package's table, dispatcher and loader (see KQ7PhysicsNatives.h): every native is one
// row of a family run by one dispatcher, which checks the row's subject and keeps engine
// exceptions inside the native.
#include <array>
#include <utility>
#include <vector>

#include "KQ7BindingValues.h"
#include "KQ7Body.h"
#include "KQ7Node.h"
#include "KQ7PhysicWorld.h"
#include "KQ7PhysicsNatives.h"
#include "KQ7Scene.h"
#include "posted_records.h"

namespace KQ7 {

// Joins the families of rows into the one table the kernel registers, and runs every native
// through a common dispatcher. For each row a small function is instantiated that calls `run`,
// which finds the subject, calls the row's body and turns an engine exception into NIL. The table
// is built once and then kept, since the kernel is given a pointer into it. Loading reserves the
// event ids and sets the physics step's callbacks before it registers the package.
int KQ7_MATERIALPAIR_OVERLAP_STARTED_MSG = -1;
int KQ7_MATERIALPAIR_OVERLAP_ENDED_MSG = -1;
int KQ7_MATERIALPAIR_COLLISION_MSG = -1;

int PhysicsCall::arity() const { return static_cast<int>(row.kind); }

// The last argument is on top of the stack: with four arguments, argument 0 is at place 3 and
// argument 3 at place 0. Anything pushed shifts these places, so arguments are read before the
// first push.
int32_t PhysicsCall::arg(int i) const { return ww->MMget(m, arity() - 1 - i); }

int PhysicsCall::answer(int32_t result) const { return leaveResult(m, arity(), result); }

int PhysicsCall::refuse(const char* line, int level) const {
  if (line) ww->MMechostr(level, "%s", line);
  return answer(NIL);
}

// The rules differ on other numbers and on NIL: 5 is on under POSITIVE_NIL_OFF but off under ONE.
// Only ONE can return false, and it then leaves `on` unset.
bool PhysicsCall::flag(int i, bool& on) const {
  const int32_t value = arg(i);
  switch (row.flag) {
    case BodyFlagRule::ONE:
      if (value == NIL) return false;
      on = flagIsOne(value);
      return true;
    case BodyFlagRule::POSITIVE_NIL_OFF: on = flagPositive(value); return true;
    case BodyFlagRule::ONE_NIL_OFF:
    case BodyFlagRule::NONE: on = flagIsOne(value); return true;
  }
  return true;
}

namespace {

// Finds the row's subject; false when the native answers NIL for it.
bool findSubject(PhysicsCall& call) {
  if (call.row.subject == PhysicsSubject::NONE) return true;
  const int32_t value = call.arg(0);
  if (value == NIL) return false;
  // SCENE and NODE succeed only if a physics world is found, so their bodies can use `call.world`
  // untested. BODY fills in the body alone, leaving `scene` and `world` null.
  switch (call.row.subject) {
    case PhysicsSubject::SCENE:
      call.scene = handleArg<SScene>(call.m, value, call.row.name);
      call.world = call.scene ? call.scene->GetPhysicsWorld() : nullptr;
      return call.world != nullptr;
    case PhysicsSubject::BODY:
      call.body = handleArg<SBody>(call.m, value, call.row.name);
      return call.body != nullptr;
    case PhysicsSubject::NODE:
      call.node = handleArg<SNode>(call.m, value, call.row.name);
      call.scene = call.node ? call.node->GetParentScene() : nullptr;
      call.world = call.scene ? call.scene->GetPhysicsWorld() : nullptr;
      return call.world != nullptr;
    case PhysicsSubject::NONE: break;
  }
  return true;
}

int run(Mmachine* m, const PhysicsRow& row) {
  PhysicsCall call{m, row};
  if (!findSubject(call)) return call.answer(NIL);
  // Bodies call the engine before they touch the stack; should one throw after all, its arguments
  // are given back their place before NIL takes it.
  const int32_t entry = ww->MMgetPP(m);
  int k = 0;
  // A false result means the body did not finish, so its `k` is not used and the stack position
  // saved above is restored. Without that, `answer` would count its places from the wrong top.
  if (engineCall(16, EXCEPTION_LINE, [&] { k = row.body(call); })) return k;
  ww->MMsetPP(m, entry);
  return call.answer(NIL);
}

// The kernel calls a native with the machine alone, so the row has to be part of the function
// itself: each row gets its own instance.
template <const PhysicsRow* Rows, size_t I>
int native(Mmachine* m) {
  return run(m, Rows[I]);
}

template <const PhysicsRow* Rows, size_t I>
NativeDefinition definition() {
  const PhysicsRow& row = Rows[I];
  // A row without a body is a constant, and its value takes the place of the function.
  if (!row.body) return {row.name, row.kind, row.type, ITOO(row.value)};
  return {row.name, row.kind, row.type, NATIVE_FUNCTION(native<Rows, I>)};
}

template <const PhysicsRow* Rows, size_t... I>
void addFamily(std::vector<NativeDefinition>& table, std::index_sequence<I...>) {
  (table.push_back(definition<Rows, I>()), ...);
}

// Both vectors grow together and in the same order, which keeps definition i and row i describing
// the same native.
template <const PhysicsRow* Rows, size_t N>
void addFamily(std::vector<NativeDefinition>& table, std::vector<const PhysicsRow*>& rows) {
  addFamily<Rows>(table, std::make_index_sequence<N>());
  for (size_t i = 0; i < N; i++) rows.push_back(&Rows[i]);
}

struct Tables {
  std::vector<NativeDefinition> definitions;
  std::vector<const PhysicsRow*> rows;
};

// Built on the first call, which the globals below make during start-up. The result is const and
// lives until exit, so the pointer kept in natKQ7Phys stays valid.
const Tables& tables() {
  static const Tables built = [] {
    Tables t;
    addFamily<PHYSICS_WORLD_ROWS, PHYSICS_WORLD_ROW_COUNT>(t.definitions, t.rows);
    addFamily<PHYSICS_CREATION_ROWS, PHYSICS_CREATION_ROW_COUNT>(t.definitions, t.rows);
    addFamily<PHYSICS_BODY_ROWS, PHYSICS_BODY_ROW_COUNT>(t.definitions, t.rows);
    addFamily<PHYSICS_MATERIAL_ROWS, PHYSICS_MATERIAL_ROW_COUNT>(t.definitions, t.rows);
    addFamily<PHYSICS_JOINT_ROWS, PHYSICS_JOINT_ROW_COUNT>(t.definitions, t.rows);
    addFamily<PHYSICS_IMPULSE_ROWS, PHYSICS_IMPULSE_ROW_COUNT>(t.definitions, t.rows);
    return t;
  }();
  return built;
}

// The pair callbacks in the step's own form.
template <int (*Handler)(Mmachine*, intptr_t, intptr_t)>
void deliverRecord(Mmachine* m, SMaterialPair* pair, MCOLL* record) {
  Handler(m, reinterpret_cast<intptr_t>(pair), reinterpret_cast<intptr_t>(record));
}

struct EventRow {
  int* id;
  int (*handler)(Mmachine*, intptr_t, intptr_t);
};

// In this order.
const EventRow PHYSICS_EVENTS[] = {
    {&KQ7_MATERIALPAIR_OVERLAP_STARTED_MSG, getMaterialOverlapStartedCallback},
    {&KQ7_MATERIALPAIR_OVERLAP_ENDED_MSG, getMaterialOverlapEndedCallback},
    {&KQ7_MATERIALPAIR_COLLISION_MSG, getMaterialContactCallback},
    {&KQ7_PHYSICS_IMPULSE_HIT_MSG, getPhysicsImpulseHitCallback},
};

}  // namespace

const NativeDefinition* const natKQ7Phys = tables().definitions.data();
const size_t natKQ7PhysCount = tables().definitions.size();

// An index past the end throws std::out_of_range.
const PhysicsRow& PhysicsRowAt(size_t i) { return *tables().rows.at(i); }

int ZELMloadPhysics(Mmachine* m, CBmachine*) {
  for (const EventRow& event : PHYSICS_EVENTS) {
    *event.id = ww->OBJgetUserEvent();
    ww->OBJdefEvent(*event.id, event.handler);
  }
  // The three pair callbacks are also given to the physics step as direct calls, with the same
  // handlers as their events. The impulse hit has only its event.
  SPhysicDelivery& delivery = PhysicDelivery();
  delivery.overlapStarted = deliverRecord<getMaterialOverlapStartedCallback>;
  delivery.contact = deliverRecord<getMaterialContactCallback>;
  delivery.overlapEnded = deliverRecord<getMaterialOverlapEndedCallback>;
  return ww->PKhardpak2(m, "KQ7Phys.pkg", static_cast<int32_t>(natKQ7PhysCount), natKQ7Phys);
}

int ZELMfreePhysics() { return 0; }

}  // namespace KQ7
