// The physics package's natives of materials and material pairs, with the pairs' callback setters,
// the bodies' material and leave-world natives, and the ray casts (see KQ7PhysicsNatives.h).
#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Body.h"
#include "KQ7PhysicMaterialID.h"
#include "KQ7PhysicMaterialPair.h"
#include "KQ7PhysicWorld.h"
#include "KQ7PhysicsNatives.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

// Gives scripts their physics materials, the pairs that hold how two materials meet, and the ray
// casts. Creating a material also creates its pairs, so the pair setters never create one: they
// look the pair up through getMaterialPairByWorld and answer NIL when there is none. Each native
// takes its arguments from a PhysicsCall and leaves one result in their place. The engine's
// pointers are turned back into script objects with objectValueOf, which can give NIL. The table
// at the end binds the script names and types to these functions and tells the dispatcher which
// subject to check first.
SMaterialPair* getMaterialPairByWorld(SPhysicWorld* world, int id1, int id2) {
  if (!world) return nullptr;
  for (SMaterialPair* pair : world->GetMaterialPairs()) {
    // A pair is stored once, in whichever order it was created, so both orders are tried: ids 3
    // and 7 find a pair stored as 7 and 3. For a material paired with itself both tests are the
    // same.
    if ((pair->getID1() == id1 && pair->getID2() == id2) || (pair->getID2() == id1 && pair->getID1() == id2)) {
      return pair;
    }
  }
  return nullptr;
}

// A null scene or a scene without a physics world counts as not having the material. The caller
// may pass a null `out` to ask only whether the name exists, and `out` is left untouched whenever
// the answer is false.
bool MaterialIDExists(SScene* scene, std::string name, SMaterialID** out) {
  SPhysicWorld* world = scene ? scene->GetPhysicsWorld() : nullptr;
  if (!world) return false;
  const auto& materials = world->GetMaterialIDs();
  const auto it = materials.find(name);
  if (it == materials.end()) return false;
  if (out) *out = it->second;
  return true;
}

namespace {

// The scene's channel, read again before every binding: the channel is a value that a collection
// may move.
int32_t sceneChannel(Mmachine* m, SScene* scene) { return objectChannelOf(m, KQ7SCENETYPE, scene); }

// A new material is paired with every material of the world, itself included, and each pair gets
// its object under the scene's; the material's object is left last.
int pushNewMaterial(Mmachine* m, SScene* scene, const std::string& name) {
  SPhysicWorld* world = scene->GetPhysicsWorld();
  SMaterialID* material = world->CreatePhysicMaterialID(name);
  // The partners are copied out first, so the loop that creates pairs and script objects does not
  // walk the world's own map meanwhile. With two materials already present, the new one makes
  // three partners and so three pairs.
  std::vector<SMaterialID*> partners;
  for (const auto& entry : world->GetMaterialIDs()) partners.push_back(entry.second);
  for (SMaterialID* partner : partners) {
    SMaterialPair* pair = world->CreatePhysicMaterialPair(material, partner);
    // A nonzero code ends the work at once and is passed up. On success the pair's object is on
    // top of the stack and is pulled again, so the pairs add nothing to the stack however many
    // there are.
    if (const int k = createMaterialPair(m, sceneChannel(m, scene), pair, scene)) return k;
    ww->MMpull(m);
  }
  return createMaterialID(m, sceneChannel(m, scene), material, scene);
}

// Names are unique within a world: asking for one that exists answers the object of the existing
// material and creates no second set of pairs. A NIL or empty name is refused. The dispatcher has
// already found the scene and its world, as the row's subject is SCENE.
int createMaterial(const PhysicsCall& call) {
  std::string name;
  if (!textArg(call.m, call.arg(1), name) || name.empty()) return call.refuse();
  // The new objects are created under the scene's object, so a scene that has none is refused
  // before anything is added to the world.
  if (objectValueOf(call.m, KQ7SCENETYPE, call.scene) == NIL) return call.refuse();
  SMaterialID* existing = call.world->GetPhysicMaterialID(name);
  if (existing) return call.answer(objectValueOf(call.m, KQ7PHYSICSMATERIALTYPE, existing));
  SScene* scene = call.scene;
  return leavePushed(call.m, call.arity(), [&] { return pushNewMaterial(call.m, scene, name); });
}

// Deletion goes through the script object: the kernel is asked to delete it, and the engine's
// material is not touched here. A NIL material answers 0, not NIL, so scripts can tell the two
// results apart.
int destroyMaterial(const PhysicsCall& call) {
  const int32_t material = call.arg(0);
  if (material == NIL) return call.answer(ITOO(0));
  ww->OBJdelTM(call.m, KQ7PHYSICSMATERIALTYPE, material);
  return call.answer(ITOO(1));
}

// The row asks for no subject check, so this native tests its scene and world itself, which lets
// it log a line for a NIL argument. An unknown name is logged too, while an unusable scene or an
// empty name is refused without a line of its own here.
int getMaterial(const PhysicsCall& call) {
  const int32_t sceneValue = call.arg(0), nameValue = call.arg(1);
  if (sceneValue == NIL || nameValue == NIL) return call.refuse("KQ7PhysicsGetMaterial: one of the parameters is NIL!!\n");
  auto* scene = handleArg<SScene>(call.m, sceneValue, call.row.name);
  std::string name;
  if (!scene || !scene->GetPhysicsWorld() || !textArg(call.m, nameValue, name) || name.empty()) return call.refuse();
  SMaterialID* material = nullptr;
  if (!MaterialIDExists(scene, name, &material) || !material) {
    ww->MMechostr(16, "Physic material not found %s\n", name.c_str());
    return call.refuse();
  }
  return call.answer(objectValueOf(call.m, KQ7PHYSICSMATERIALTYPE, material));
}

int getMaterialName(const PhysicsCall& call) {
  const int32_t value = call.arg(0);
  if (value == NIL) return call.refuse("KQ7PhysicsGetMaterialName: one of the parameters is NIL!!\n");
  auto* material = handleArg<SMaterialID>(call.m, value, call.row.name);
  if (!material) return call.refuse();
  // The name is held in a local string, so the push works from this copy and not from the
  // material's memory.
  const std::string name = material->GetName();
  return leavePushed(call.m, call.arity(), [&] { return zelm::pushString(call.m, name); });
}

// A material of another scene belongs to another kit world: its group means nothing to this body.
int setBodyMaterial(const PhysicsCall& call) {
  auto* material = handleArg<SMaterialID>(call.m, call.arg(1), call.row.name);
  if (!material || material->GetParentWorld() != call.body->GetParentNode()->GetParentScene()->GetPhysicsWorld()) {
    return call.refuse();
  }
  call.body->SetMaterialID(material);
  return call.answer(ITOO(1));
}

// NIL stands for several cases here: a NIL body, a body no longer live, a body without a material,
// and a material that has no script object. Only the first logs a line from this function.
int getBodyMaterial(const PhysicsCall& call) {
  const int32_t value = call.arg(0);
  if (value == NIL) return call.refuse("KQ7BodyGetMaterial: one of the parameters is NIL!!\n");
  auto* body = handleArg<SBody>(call.m, value, call.row.name);
  if (!body || !body->GetMaterial()) return call.refuse();
  return call.answer(objectValueOf(call.m, KQ7PHYSICSMATERIALTYPE, body->GetMaterial()));
}

// What a pair setter logs when an argument is NIL, a material is gone, or the two have no pair.
struct PairLines {
  const char* nil;
  const char* gone;
  const char* noPair;
};
// A null line means that case passes in silence. These objects are at namespace scope because
// setPairValue takes them by reference as a template argument, which needs static storage.
constexpr PairLines ELASTICITY_LINES{"One of Paramter is NIL!!\n", "MatID1 is NULL!!\n", "MAtPair is NULL!!\n"};
constexpr PairLines NIL_LINE_ONLY{"One of Paramter is NIL!!\n", nullptr, nullptr};
constexpr PairLines SILENT{nullptr, nullptr, nullptr};

// The pair of the call's two materials (arguments 0 and 1), in the first one's world; values
// arguments 2 and on must not be NIL. Null after the refusal's line.
SMaterialPair* pairOf(const PhysicsCall& call, const PairLines& lines) {
  // The loop runs over the whole arity, so the values are covered with the materials: for
  // friction, with four arguments, it tests 0 to 3. Setters can therefore read their values
  // without testing for NIL again.
  for (int i = 0; i < call.arity(); i++) {
    if (call.arg(i) == NIL) {
      if (lines.nil) ww->MMechostr(16, "%s", lines.nil);
      return nullptr;
    }
  }
  auto* first = handleArg<SMaterialID>(call.m, call.arg(0), call.row.name);
  auto* second = handleArg<SMaterialID>(call.m, call.arg(1), call.row.name);
  if (!first || !second) {
    if (lines.gone) ww->MMechostr(16, "%s", lines.gone);
    return nullptr;
  }
  // Ids are only compared inside one world. Two materials of different worlds could carry ids that
  // match some unrelated pair, so they count as having no pair and get the same line.
  SMaterialPair* pair = first->GetParentWorld() == second->GetParentWorld()
                            ? getMaterialPairByWorld(first->GetParentWorld(), first->getID(), second->getID())
                            : nullptr;
  if (!pair && lines.noPair) ww->MMechostr(16, "%s", lines.noPair);
  return pair;
}

// One body serves the setters that take a single float. The member function and the lines are
// template arguments, so each instance is a plain function that fits the row's function pointer.
template <void (SMaterialPair::*Set)(const float&), const PairLines& Lines>
int setPairValue(const PhysicsCall& call) {
  SMaterialPair* pair = pairOf(call, Lines);
  if (!pair) return call.refuse();
  (pair->*Set)(readFloat(call.arg(2)));
  return call.answer(ITOO(1));
}

int setPairFriction(const PhysicsCall& call) {
  SMaterialPair* pair = pairOf(call, SILENT);
  if (!pair) return call.refuse();
  pair->SetDefaultFriction(readFloat(call.arg(2)), readFloat(call.arg(3)));
  return call.answer(ITOO(1));
}

// Only the integer 1 makes the pair collidable; 0 and 2 both turn it off. NIL never gets this far,
// since pairOf refuses it.
int setPairCollidable(const PhysicsCall& call) {
  SMaterialPair* pair = pairOf(call, NIL_LINE_ONLY);
  if (!pair) return call.refuse();
  pair->SetDefaultCollidable(flagIsOne(call.arg(2)));
  return call.answer(ITOO(1));
}

// The kit's collisions are continuous where its bodies ask for it: the pair has no say.
int noPairCollisionMode(const PhysicsCall& call) { return call.refuse(); }

// A pair callback's setter: its name in its lines, the flag it sets and its reflex slot.
struct PairCallback {
  const char* mat1Line;
  const char* mat2Line;
  void (SMaterialPair::*setFlag)(const bool&);
  int slot;
};
constexpr PairCallback COLLISION{"KQ7CbMaterialCollision error : mat1 is nil...\n",
                                 "KQ7CbMaterialCollision error : mat2 is nil...\n",
                                 &SMaterialPair::SetContactCallbackActivated, 0};
constexpr PairCallback OVERLAP_STARTED{"KQ7CbMaterialOverlapStarted error : mat1 is nil...\n",
                                       "KQ7CbMaterialOverlapStarted error : mat2 is nil...\n",
                                       &SMaterialPair::SetOverlapStartedCallbackActivated, 1};
constexpr PairCallback OVERLAP_ENDED{"KQ7CbMaterialOverlapEnded error : mat1 is nil...\n",
                                     "KQ7CbMaterialOverlapEnded error : mat2 is nil...\n",
                                     &SMaterialPair::SetOverlapEndedCallbackActivated, 2};

// Registers a script callback on the pair's object and switches the matching engine flag. The
// order of the two materials does not matter for finding the pair. A NIL callback turns the flag
// off, yet is still handed to the kernel.
template <const PairCallback& Callback>
int setPairCallback(const PhysicsCall& call) {
  if (call.arg(0) == NIL) return call.refuse(Callback.mat1Line, 0);
  if (call.arg(1) == NIL) return call.refuse(Callback.mat2Line, 0);
  auto* first = handleArg<SMaterialID>(call.m, call.arg(0), call.row.name);
  auto* second = handleArg<SMaterialID>(call.m, call.arg(1), call.row.name);
  if (!first || !second || first->GetParentWorld() != second->GetParentWorld()) return call.refuse();
  SMaterialPair* pair = getMaterialPairByWorld(first->GetParentWorld(), first->getID(), second->getID());
  if (!pair) return call.refuse();
  const int32_t pairValue = objectValueOf(call.m, KQ7PHYSICSMATERIALPAIR, pair);
  // The callback is attached to the pair's object, so without one there is nothing to attach to,
  // and the flag is cleared to keep the pair from reporting events for it.
  if (pairValue == NIL) {
    (pair->*Callback.setFlag)(false);
    return call.refuse();
  }
  (pair->*Callback.setFlag)(call.arg(2) != NIL);
  // The kernel takes the object, the callback and the user value from the top three places and
  // leaves the object; nothing is pushed, so no value goes stale.
  ww->MMset(call.m, 2, pairValue);
  if (ww->OBJaddreflex(call.m, KQ7PHYSICSMATERIALPAIR, Callback.slot)) return call.refuse();
  // The stack held mat1, mat2, callback and user value. The pair has replaced mat2 and the kernel
  // has taken the top two, so mat1 and the pair remain: two places to give back, not the arity of
  // four.
  return leaveResult(call.m, 2, ITOO(1));
}

// Scripts may set it; no body ever leaves the kit's world, so nothing is kept.
int setLeaveWorldCallback(const PhysicsCall& call) { return call.refuse(); }

// The origin and direction tuples of a ray cast; false for a NIL tuple, component or length.
bool readRay(const PhysicsCall& call, Ogre::Vector3& origin, Ogre::Vector3& direction, float& length) {
  return readVector(call.m, call.arg(1), origin) && readVector(call.m, call.arg(2), direction) &&
         readFloatArg(call.arg(3), length);
}

// [body distance [nx ny nz]], the body NIL when it has no object.
int pushHit(Mmachine* m, SBody* body, float distance, const Ogre::Vector3& normal) {
  // The push order fixes the tuple's order. A failed push returns -1 at once, before a tuple is
  // built from too few values.
  if (ww->MMpush(m, objectValueOf(m, KQ7PHYSICBODY, body)) || ww->MMpush(m, floatAnswer(distance))) return -1;
  if (pushVector(m, normal)) return -1;
  return zelm::pushTuple(m, 3);
}

// This overload of PhysicsRayCast answers one body and fills `distance` and `normal`, which are
// read only once a body is known. No hit answers NIL. The cast is finished before anything is
// pushed.
int rayCast(const PhysicsCall& call) {
  Ogre::Vector3 origin, direction, normal;
  float length = 0, distance = 0;
  if (!readRay(call, origin, direction, length)) return call.refuse();
  SBody* body = call.world->PhysicsRayCast(origin, direction, length, distance, normal);
  if (!body) return call.refuse();
  return leavePushed(call.m, call.arity(), [&] { return pushHit(call.m, body, distance, normal); });
}

// The overload without output arguments gives all the hits as records, and each becomes one tuple
// of the list. An empty result answers NIL.
int rayCastAll(const PhysicsCall& call) {
  Ogre::Vector3 origin, direction;
  float length = 0;
  if (!readRay(call, origin, direction, length)) return call.refuse();
  const std::vector<MRAYINFO> hits = call.world->PhysicsRayCast(origin, direction, length);
  if (hits.empty()) return call.refuse();
  return leavePushed(call.m, call.arity(), [&] {
    return zelm::pushList(call.m, hits.size(), [&](size_t i) {
      return pushHit(call.m, hits[i].body, hits[i].distance, hits[i].normal);
    });
  });
}

using S = PhysicsSubject;
using F = BodyFlagRule;
using P = SMaterialPair;

// The shared u0 ties the type of the user value, the fourth argument, to the callback's second
// parameter. The callback's own result, u1, is left free.
const char* const PAIR_COLLISION_CALLBACK =
    "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL fun [KQ7_SCENE u0 KQ7_PHYSICBODY KQ7_PHYSICBODY [F F F] [F F F] [F F "
    "F] F] u1 u0 ] I";
const char* const PAIR_OVERLAP_CALLBACK =
    "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL fun [KQ7_SCENE u0 KQ7_PHYSICBODY KQ7_PHYSICBODY] u1 u0 ] I";
const char* const RAY_CAST = "fun [KQ7_SCENE [F F F] [F F F] F] [KQ7_PHYSICBODY F [F F F]]";
const char* const RAY_CAST_ALL = "fun [KQ7_SCENE [F F F] [F F F] F] [[KQ7_PHYSICBODY F [F F F]] r1]";

}  // namespace

// The second field is the number of arguments, which PhysicsCall uses to find them on the stack,
// so it must agree with the type string beside it. The order is the package's order. The header's
// extern declaration gives this constant array external linkage, which the package table needs. A
// new row also needs the count in the header raised.
constexpr PhysicsRow PHYSICS_MATERIAL_ROWS[PHYSICS_MATERIAL_ROW_COUNT] = {
    {"KQ7PhysicsMaterialCreate", 2, "fun [KQ7_SCENE S] KQ7_PHYSICMATERIAL", createMaterial, S::SCENE, F::NONE, 0},
    {"KQ7PhysicsMaterialDestroy", 1, "fun [KQ7_PHYSICMATERIAL] I", destroyMaterial, S::NONE, F::NONE, 0},
    {"KQ7PhysicsGetMaterial", 2, "fun [KQ7_SCENE S] KQ7_PHYSICMATERIAL", getMaterial, S::NONE, F::NONE, 0},
    {"KQ7PhysicsGetMaterialName", 1, "fun [KQ7_PHYSICMATERIAL] S", getMaterialName, S::NONE, F::NONE, 0},
    {"KQ7BodySetMaterial", 2, "fun [KQ7_PHYSICBODY KQ7_PHYSICMATERIAL] I", setBodyMaterial, S::BODY, F::NONE, 0},
    {"KQ7BodyGetMaterial", 1, "fun [KQ7_PHYSICBODY] KQ7_PHYSICMATERIAL", getBodyMaterial, S::NONE, F::NONE, 0},
    {"KQ7PhysicsMaterialSetDefaultElasticity", 3, "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL F] I",
     setPairValue<&P::SetDefaultElasticity, ELASTICITY_LINES>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsMaterialSetDefaultFriction", 4, "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL F F] I", setPairFriction,
     S::NONE, F::NONE, 0},
    {"KQ7PhysicsMaterialSetDefaultSoftness", 3, "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL F] I",
     setPairValue<&P::SetDefaultSoftness, NIL_LINE_ONLY>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsMaterialSetDefaultCollidable", 3, "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL I] I",
     setPairCollidable, S::NONE, F::NONE, 0},
    {"KQ7PhysicsMaterialSetSurfaceThickness", 3, "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL F] I",
     setPairValue<&P::SetDefaultSurfaceThickness, SILENT>, S::NONE, F::NONE, 0},
    {"KQ7PhysicsMaterialSetContiniousCollisionMode", 3, "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL I] I",
     noPairCollisionMode, S::NONE, F::NONE, 0},
    {"KQ7CbMaterialCollision", 4, PAIR_COLLISION_CALLBACK, setPairCallback<COLLISION>, S::NONE, F::NONE, 0},
    {"KQ7CbMaterialOverlapStarted", 4, PAIR_OVERLAP_CALLBACK, setPairCallback<OVERLAP_STARTED>, S::NONE, F::NONE, 0},
    {"KQ7CbMaterialOverlapEnded", 4, PAIR_OVERLAP_CALLBACK, setPairCallback<OVERLAP_ENDED>, S::NONE, F::NONE, 0},
    {"KQ7CbBodyLeaveWorld", 3, "fun [KQ7_PHYSICBODY fun [KQ7_PHYSICBODY u0] u1 u0] KQ7_PHYSICBODY",
     setLeaveWorldCallback, S::NONE, F::NONE, 0},
    {"KQ7PhysicsRayCast", 4, RAY_CAST, rayCast, S::SCENE, F::NONE, 0},
    {"KQ7PhysicsRayCastExt", 4, RAY_CAST_ALL, rayCastAll, S::SCENE, F::NONE, 0},
};

}  // namespace KQ7
