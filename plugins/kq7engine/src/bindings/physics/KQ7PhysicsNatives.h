// The physics package "KQ7Phys.pkg": the rows of its natives by family (constants, world and impulse
// point in KQ7PhysicsWorldNatives.cpp, body creation in KQ7PhysicsCreationNatives.cpp, bodies in
// KQ7PhysicsBodyNatives.cpp, materials, pairs and ray casts in KQ7PhysicsMaterialNatives.cpp, joints
// in KQ7PhysicsJointNatives.cpp), the functions that run the scripts' physics callbacks
// (KQ7PhysicsDelivery.cpp), and the package's table and loader (KQ7PhysicsPackage.cpp), which the
// plugin entry calls once among the binding loaders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

class SScene;
class SNode;
class SBody;
class SPhysicWorld;
class SMaterialID;
class SMaterialPair;

// What the dispatcher checks of a native's first argument before its body runs; each answers NIL
// silently when the check fails.
enum class PhysicsSubject {
  NONE,   // the body checks its arguments itself
  SCENE,  // a live scene with a physics world
  BODY,   // a live body
  NODE,   // a live node whose scene has a physics world
};

// How a body native reads its integer flag (argument 1): exactly 1 is on, or 1 and above; NIL
// either answers NIL or counts as off.
enum class BodyFlagRule { NONE, ONE, ONE_NIL_OFF, POSITIVE_NIL_OFF };

struct PhysicsRow;

// One call of a native: its arguments in place, what the dispatcher found for its subject, and the
// way it answers.
struct PhysicsCall {
  Mmachine* m;
  const PhysicsRow& row;
  SScene* scene = nullptr;
  SPhysicWorld* world = nullptr;
  SBody* body = nullptr;
  SNode* node = nullptr;

  int arity() const;
  // Argument i, 0 the first.
  int32_t arg(int i) const;
  // The result in the first argument's place. 0.
  int answer(int32_t result) const;
  // NIL in the first argument's place, after the line (at `level`) when there is one. 0.
  int refuse(const char* line = nullptr, int level = 16) const;
  // The flag argument `i` under the row's rule; false when NIL is to answer NIL.
  bool flag(int i, bool& on) const;
};

using PhysicsBody = int (*)(const PhysicsCall& call);

struct PhysicsRow {
  const char* name;
  // The native's number of arguments, or NATIVE_CONSTANT.
  intptr_t kind;
  const char* type;
  PhysicsBody body;
  PhysicsSubject subject;
  BodyFlagRule flag;
  // A constant's value as scripts see it.
  int value;
};

constexpr PhysicsRow constantRow(const char* name, int value) {
  return {name, NATIVE_CONSTANT, "I", nullptr, PhysicsSubject::NONE, BodyFlagRule::NONE, value};
}

// The families in the package's order: constants and world natives, body creation, bodies,
// materials with their pairs and the leave-world callback, ray casts, the joints, and the impulse
// point with its callback setter, which close the table.
constexpr size_t PHYSICS_WORLD_ROW_COUNT = 34;
constexpr size_t PHYSICS_CREATION_ROW_COUNT = 18;
constexpr size_t PHYSICS_BODY_ROW_COUNT = 61;
constexpr size_t PHYSICS_MATERIAL_ROW_COUNT = 18;
constexpr size_t PHYSICS_JOINT_ROW_COUNT = 43;
constexpr size_t PHYSICS_IMPULSE_ROW_COUNT = 2;
extern const PhysicsRow PHYSICS_WORLD_ROWS[PHYSICS_WORLD_ROW_COUNT];
extern const PhysicsRow PHYSICS_CREATION_ROWS[PHYSICS_CREATION_ROW_COUNT];
extern const PhysicsRow PHYSICS_BODY_ROWS[PHYSICS_BODY_ROW_COUNT];
extern const PhysicsRow PHYSICS_MATERIAL_ROWS[PHYSICS_MATERIAL_ROW_COUNT];
extern const PhysicsRow PHYSICS_JOINT_ROWS[PHYSICS_JOINT_ROW_COUNT];
extern const PhysicsRow PHYSICS_IMPULSE_ROWS[PHYSICS_IMPULSE_ROW_COUNT];

// The package's rows in their order (row i of natKQ7Phys is PhysicsRowAt(i)), as the kernel
// registers them.
const PhysicsRow& PhysicsRowAt(size_t i);
extern const NativeDefinition* const natKQ7Phys;
extern const size_t natKQ7PhysCount;
int ZELMloadPhysics(Mmachine* m, CBmachine* table);
int ZELMfreePhysics();

// The events of the material pairs' callbacks, which the physics step runs directly, and of the
// impulse hit, which is posted.
extern int KQ7_MATERIALPAIR_OVERLAP_STARTED_MSG;
extern int KQ7_MATERIALPAIR_OVERLAP_ENDED_MSG;
extern int KQ7_MATERIALPAIR_COLLISION_MSG;

// The scripts' callbacks of a pair's record (handle: the pair, parameter: the record) and of a
// body's impulse hit (handle: the body's live-object serial, parameter: the posted record).
int getMaterialContactCallback(Mmachine* m, intptr_t pair, intptr_t record);
int getMaterialOverlapStartedCallback(Mmachine* m, intptr_t pair, intptr_t record);
int getMaterialOverlapEndedCallback(Mmachine* m, intptr_t pair, intptr_t record);
int getPhysicsImpulseHitCallback(Mmachine* m, intptr_t serial, intptr_t record);

// The first pair of the world with the two material groups in either order, or null.
SMaterialPair* getMaterialPairByWorld(SPhysicWorld* world, int id1, int id2);
// True, with the material in `out`, when the scene's physics world has a material of that name.
bool MaterialIDExists(SScene* scene, std::string name, SMaterialID** out);

}  // namespace KQ7
