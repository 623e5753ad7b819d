// The natives of "KQ7Entity.pkg" (see KQ7EntityNatives.h): an entity's sub-entities and materials,
// visibility masks, level of detail, minimum pixel size, resource group and skeleton.
#include "KQ7EntityNatives.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <OgreSkeletonManager.h>
#include <OgreSubEntity.h>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Entity.h"
#include "KQ7EntityBinders.h"
#include "KQ7Exception.h"
#include "KQ7LoadScope.h"
#include "KQ7Material.h"
#include "KQ7ObjectNatives.h"
#include "KQ7ResourceChecks.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Reads an entity out of the VM stack, runs one engine operation on it and puts a single answer
// where the arguments were. The last argument sits in slot 0 and the first in slot arity - 1, so
// the arity given to leaveResult or leavePushed has to match the slots read and the count in the
// table at the end. A refused argument answers NIL, and engine work that can throw runs inside
// engineCall or leaveCalled. Materials and skeletons also need VM objects, so those natives first
// obtain the channel of the scene's object through boundEntityArg. The table is what PKhardpak2
// receives when the package loads.
SEntity* entityArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, value, native);
  return node && node->GetNodeType() == SNode::TYPE_ENTITY ? static_cast<SEntity*>(node) : nullptr;
}

// An entity argument, with the line of the natives that name a node of another kind.
SEntity* namedEntityArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  SNode* node = nodeArg(m, value, native);
  // Only the line is written here; entityArg below resolves the value again and makes the
  // decision, so a node of another kind is both named in the log and refused.
  if (node && node->GetNodeType() != SNode::TYPE_ENTITY) ww->MMechostr(16, "Not an Entity type");
  return entityArg(m, value, native);
}

// The entity when its OGRE entity exists and its scene has an object, with that object's channel.
SEntity* boundEntityArg(Mmachine* m, int32_t value, int32_t& channel, const char* native = __builtin_FUNCTION()) {
  SEntity* entity = entityArg(m, value, native);
  // The short circuit keeps GetParentScene off a null entity. NIL in channel stands for a missing
  // entity, a missing OGRE entity and a scene without an object alike, so the next line needs only
  // one test.
  channel = entity && entity->getOgreEntityPointer() ? objectChannelOf(m, KQ7SCENETYPE, entity->GetParentScene()) : NIL;
  return channel == NIL ? nullptr : entity;
}

// The engine material of sub-entity `index`, found in every group of the entity's scene.
SMaterial* subEntityMaterial(SEntity* entity, unsigned int index) {
  // The index is not checked here: callers keep it below getNumSubEntities.
  const Ogre::MaterialPtr& material = entity->getOgreEntityPointer()->getSubEntity(index)->getMaterial();
  if (!material) return nullptr;
  return entity->GetParentScene()->GetMaterial(entity->GetGroupName(), material->getName(), true);
}

// Runs an entity call whose engine exception answers -1 (other exceptions NIL, logged).
template <typename Body>
int32_t minusOneOnEngineException(Body&& body) {
  // Stays NIL when something other than SException escapes the body, because engineCall then ends
  // the lambda before an assignment.
  int32_t answer = NIL;
  engineCall(16, EXCEPTION_LINE, [&] {
    try {
      answer = body();
    } catch (const SException&) {
      answer = ITOO(-1);
    }
  });
  return answer;
}

int KQ7EntityNumOfSubEntities(Mmachine* m) {
  SNode* node = nodeArg(m, ww->MMget(m, 0));
  if (!node) return leaveResult(m, 1, NIL);
  // A live node of another kind has zero sub-entities and answers 0, whereas an object without a
  // node answers NIL.
  if (node->GetNodeType() != SNode::TYPE_ENTITY) return leaveResult(m, 1, ITOO(0));
  int32_t answer = NIL;
  engineCall(16, EXCEPTION_LINE, [&] { answer = ITOO(static_cast<int>(static_cast<SEntity*>(node)->GetNumSubEntities())); });
  return leaveResult(m, 1, answer);
}

int KQ7EntityGetMaterialByIndex(Mmachine* m) {
  int32_t channel = NIL;
  SEntity* entity = boundEntityArg(m, ww->MMget(m, 1), channel);
  const int index = intArg(ww->MMget(m, 0));
  // The entity is tested first because the count is read through it. With 3 sub-entities, indexes
  // 0 to 2 pass, while 3 and -1 answer NIL.
  if (!entity || index < 0 || static_cast<unsigned int>(index) >= entity->getOgreEntityPointer()->getNumSubEntities()) {
    return leaveResult(m, 2, NIL);
  }
  SMaterial* material = nullptr;
  // Two failures meet here: the lookup threw, or it ran and found no engine material for the
  // sub-entity.
  if (!engineCall(16, EXCEPTION_LINE, [&] { material = subEntityMaterial(entity, static_cast<unsigned int>(index)); }) ||
      !material) {
    return leaveResult(m, 2, NIL);
  }
  // The material's object is pushed by the binder itself, so the answer goes through leavePushed,
  // which takes the push's status, and not through leaveResult, which takes a ready value.
  return leavePushed(m, 2, [&] {
    return createOrRetrieveZelmMaterialAndSendToVM(m, channel, entity->GetParentScene(), material);
  });
}

// Works in two passes: engine materials are gathered under the guard first, and VM objects are
// made only once the whole set is known. No half-built list has to be undone when a lookup fails.
int KQ7EntityMaterialList(Mmachine* m) {
  const int32_t object = ww->MMget(m, 0);
  if (object == NIL) ww->MMechostr(16, "Entity is NULL\n");
  int32_t channel = NIL;
  SEntity* entity = boundEntityArg(m, object, channel);
  if (!entity) return leaveResult(m, 1, NIL);
  std::vector<SMaterial*> materials;
  bool complete = true;
  if (!engineCall(16, EXCEPTION_LINE, [&] {
        const unsigned int count = entity->getOgreEntityPointer()->getNumSubEntities();
        // One missing material ends the loop and refuses the whole list. With 3 sub-entities and
        // none found for index 1, index 2 is not looked up and the answer is NIL.
        for (unsigned int i = 0; i < count && complete; i++) {
          SMaterial* material = subEntityMaterial(entity, i);
          complete = material != nullptr;
          // Sub-entities that share a material each add an entry, so positions in the vector match
          // sub-entity indexes.
          materials.push_back(material);
        }
      }) ||
      !complete) {
    return leaveResult(m, 1, NIL);
  }
  SScene* scene = entity->GetParentScene();
  return leavePushed(m, 1, [&] {
    return zelm::pushList(m, materials.size(), [&](size_t i) {
      return createOrRetrieveZelmMaterialAndSendToVM(m, channel, scene, materials[i]);
    });
  });
}

// A skeleton whose bones the mesh's vertices or the skeleton's linked animations do not all find
// is refused with its line.
void refuseUnfitSkeleton(const Ogre::Mesh& mesh, const Ogre::Skeleton& skeleton) {
  std::string reason;
  if (SResourceChecks::MeshFitsSkeleton(mesh, skeleton, reason)) return;
  SLoadScope::LogRefusal(skeleton.getName(), reason);
  // Callers rely on this throw to stop before the OGRE entity is re-initialised; attachSkeleton's
  // guard turns it into a NIL answer.
  OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, skeleton.getName() + " refused for " + mesh.getName() + ": " + reason,
              "KQ7EntityAttachSkeleton");
}

// Gives the entity's mesh the skeleton of that name and re-initialises the OGRE entity when the
// skeleton changes (steps of KQ7EntityAttachSkeleton); throws what OGRE throws.
void replaceSkeleton(SEntity* entity, const std::string& name) {
  Ogre::Entity* ogreEntity = entity->getOgreEntityPointer();
  Ogre::MeshPtr mesh = ogreEntity->getMesh();
  Ogre::SkeletonPtr skeleton = Ogre::SkeletonManager::getSingleton().getByName(name, entity->GetGroupName());
  bool changed = false;
  // A skeleton already loaded can be checked before the mesh is touched. Otherwise the mesh has to
  // be given the name first, as that is what makes OGRE load it, and the check follows.
  if (skeleton && skeleton->isLoaded()) {
    // A skeleton without bones is passed over without an exception: the mesh stays as it was and
    // attachSkeleton carries on to the binding step.
    if (skeleton->getNumBones() == 0 || skeleton->getRootBones().empty()) return;
    refuseUnfitSkeleton(*mesh, *skeleton);
    if (mesh->getSkeleton() != skeleton) {
      mesh->setSkeletonName(name);
      // Ties the mesh to the very skeleton that was found and checked, whichever one the name
      // alone would have led to.
      mesh->_notifySkeleton(skeleton);
    }
    // Also set when the mesh already had this skeleton, so the OGRE entity is rebuilt in that case
    // too.
    changed = true;
  } else if (mesh->getSkeletonName() != name) {
    // Kept for the rollback below. OGRE entities can share one mesh, so a refused skeleton left on
    // it would reach others than this entity.
    const std::string previous = mesh->getSkeletonName();
    mesh->setSkeletonName(name);
    if (mesh->getSkeleton()) {
      try {
        refuseUnfitSkeleton(*mesh, *mesh->getSkeleton());
      } catch (const Ogre::Exception&) {
        mesh->setSkeletonName(previous);
        throw;
      }
    }
    changed = true;
  }
  if (!changed) return;
  // The true forces the rebuild; without it OGRE returns at once for an entity that is already
  // initialised. Reload comes after, so that it works on the rebuilt OGRE entity.
  ogreEntity->_initialise(true);
  entity->Reload();
}

// Common body of both attach natives. The default for native is evaluated at the call site, so log
// lines that use it carry the name of the native that called.
int attachSkeleton(Mmachine* m, bool shared, const char* native = __builtin_FUNCTION()) {
  int32_t channel = NIL;
  const int32_t object = ww->MMget(m, 1);
  SEntity* entity = boundEntityArg(m, object, channel, native);
  std::string name;
  if (!entity || !pathArg(m, ww->MMget(m, 0), name)) return leaveResult(m, 2, NIL);
  // Re-initialising the OGRE entity replaces the skeleton instance and the animation states that a
  // skeleton node or the entity's own animations hold: such an entity keeps what it has.
  if (entity->GetSkeleton() || entity->GetNumAnimations() > 0) {
    ww->MMechostr(16, "KQ7EntityAttachSkeleton : the entity's skeleton or animations are in use\n");
    return leaveResult(m, 2, NIL);
  }
  int bound = 0;
  if (!engineCall(
          16, EXCEPTION_LINE,
          [&] {
            // The skeleton must be in place before the binder runs, since the binder makes the
            // node, bones and animations from what the entity has by then. If the replacement
            // throws, nothing is bound.
            replaceSkeleton(entity, name);
            bound = createSkeletonAnimations(m, entity, shared, channel);
          },
          native)) {
    return leaveResult(m, 2, NIL);
  }
  // The VM could not hold an object. The arguments are still replaced by NIL to keep the stack
  // level, and -1 is then returned as the native's status in place of leaveResult's.
  if (bound == -1) {
    leaveResult(m, 2, NIL);
    return -1;
  }
  return leaveResult(m, 2, objectValueOf(m, KQ7OBJTYPE, entity));
}

int KQ7EntityAttachSkeleton(Mmachine* m) { return attachSkeleton(m, false); }
int KQ7EntityAttachSharedSkeleton(Mmachine* m) { return attachSkeleton(m, true); }

int KQ7EntityGetSkeleton(Mmachine* m) {
  SEntity* entity = entityArg(m, ww->MMget(m, 0));
  // Each link may be missing: the entity, its OGRE entity, its skeleton node or that node's OGRE
  // instance. A null at any of them ends in NIL.
  SSkeleton* skeleton = entity && entity->getOgreEntityPointer() ? entity->GetSkeleton() : nullptr;
  Ogre::SkeletonInstance* instance = skeleton ? skeleton->GetOgreSkeletonPointer() : nullptr;
  if (!instance) return leaveResult(m, 1, NIL);
  const std::string name = instance->getName();
  return leavePushed(m, 1, [&] { return zelm::pushString(m, name); });
}

int KQ7EntitySetMaterial(Mmachine* m) {
  SEntity* entity = entityArg(m, ww->MMget(m, 2));
  SMaterial* material = handleArg<SMaterial>(m, ww->MMget(m, 1));
  const int index = intArg(ww->MMget(m, 0));
  if (!entity || !material) return leaveResult(m, 3, NIL);
  bool set = false;
  // The index goes to SetMaterial as read, without a range test here. A false return and an
  // exception both leave set false and answer NIL.
  engineCall(16, EXCEPTION_LINE, [&] { set = entity->SetMaterial(material, index); });
  return leaveResult(m, 3, set ? ITOO(1) : NIL);
}

// Answers the group name without the scene name in front of it. With a scene "main" and a group
// "mainprops", the first 4 characters are dropped and "props" is answered; a group equal to the
// scene name gives an empty string.
int KQ7EntityGetResourceGroup(Mmachine* m) {
  SEntity* entity = entityArg(m, ww->MMget(m, 0));
  if (!entity || !entity->getOgreEntityPointer()) return leaveResult(m, 1, NIL);
  const std::string group = entity->GetGroupName();
  const size_t sceneName = entity->GetParentScene()->GetName().size();
  // Only lengths are compared, which keeps substr from throwing on a start position past the end.
  // The cut relies on group names beginning with the scene's name.
  if (group.size() < sceneName) return leaveResult(m, 1, NIL);
  const std::string suffix = group.substr(sceneName);
  return leavePushed(m, 1, [&] { return zelm::pushString(m, suffix); });
}

int KQ7EntitySetVisibilityFlags(Mmachine* m) {
  SEntity* entity = namedEntityArg(m, ww->MMget(m, 1));
  const int flags = intArg(ww->MMget(m, 0));
  if (!entity) return leaveResult(m, 2, NIL);
  // The cast keeps the bit pattern, so -1 sets all 32 bits.
  return leaveCalled(m, 2, [&] { entity->SetVisibilityFlags(static_cast<Ogre::uint32>(flags)); });
}

int KQ7EntityGetVisibilityFlags(Mmachine* m) {
  SEntity* entity = entityArg(m, ww->MMget(m, 0));
  int32_t answer = NIL;
  if (entity) engineCall(16, EXCEPTION_LINE, [&] { answer = ITOO(static_cast<int32_t>(entity->GetVisibilityFlags())); });
  return leaveResult(m, 1, answer);
}

int KQ7EntitySetVisibilityFlagIndexEnable(Mmachine* m) {
  SEntity* entity = namedEntityArg(m, ww->MMget(m, 2));
  const int32_t index = ww->MMget(m, 1);
  const bool enable = flagIsOne(ww->MMget(m, 0));
  // OTOI is meaningful for a plain integer only, so NIL and references are turned away before the
  // conversion.
  if (!entity || index == NIL || ISREF(index)) return leaveResult(m, 3, NIL);
  return leaveResult(m, 3, minusOneOnEngineException([&] {
    // No range test is made here. A negative index becomes a huge unsigned one (-1 gives
    // 4294967295), and an index the engine rejects with SException answers -1.
    entity->SetVisibilityFlagIndexEnable(static_cast<unsigned int>(OTOI(index)), enable);
    return ITOO(1);
  }));
}

int KQ7EntityGetVisibilityFlagIndexEnable(Mmachine* m) {
  SEntity* entity = entityArg(m, ww->MMget(m, 1));
  const int32_t index = ww->MMget(m, 0);
  if (!entity || index == NIL || ISREF(index)) return leaveResult(m, 2, NIL);
  return leaveResult(m, 2, minusOneOnEngineException([&] {
    return flagAnswer(entity->GetVisibilityFlagIndexEnable(static_cast<unsigned int>(OTOI(index))));
  }));
}

int KQ7EntityGenerateLOD(Mmachine* m) {
  SEntity* entity = entityArg(m, ww->MMget(m, 1));
  // The sign is dropped, so -4 and 4 ask for the same thing.
  const int levels = std::abs(intArg(ww->MMget(m, 0), 0));
  if (!entity) return leaveResult(m, 2, NIL);
  return leaveResult(m, 2, minusOneOnEngineException([&] {
    entity->GenerateLOD(levels);
    return ITOO(1);
  }));
}

int KQ7EntitySetMinPixelSize(Mmachine* m) {
  SEntity* entity = namedEntityArg(m, ww->MMget(m, 1));
  const float size = readFloat(ww->MMget(m, 0));
  if (!entity) return leaveResult(m, 2, NIL);
  return leaveCalled(m, 2, [&] { entity->SetMinPixelSize(size); });
}

int KQ7EntityGetMinPixelSize(Mmachine* m) {
  SEntity* entity = entityArg(m, ww->MMget(m, 0));
  int32_t answer = NIL;
  if (entity) engineCall(16, EXCEPTION_LINE, [&] { answer = floatAnswer(entity->GetMinPixelSize()); });
  return leaveResult(m, 1, answer);
}

}  // namespace

// Each row holds the name, the argument count, the VM type and the function. The count has to
// agree with the type and with the arity the native uses: KQ7EntitySetMaterial is 3, reads slots
// 2, 1 and 0, and leaves its result over 3.
const NativeDefinition natKQ7Entity[] = {
    {"KQ7EntityNumOfSubEntities", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7EntityNumOfSubEntities)},
    {"KQ7EntityGetMaterialByIndex", 2, "fun [KQ7_OBJECT I] KQ7_MATERIAL", NATIVE_FUNCTION(KQ7EntityGetMaterialByIndex)},
    {"KQ7EntityMaterialList", 1, "fun [KQ7_OBJECT] [KQ7_MATERIAL r1]", NATIVE_FUNCTION(KQ7EntityMaterialList)},
    {"KQ7EntityAttachSkeleton", 2, "fun [KQ7_OBJECT P] KQ7_OBJECT", NATIVE_FUNCTION(KQ7EntityAttachSkeleton)},
    {"KQ7EntityAttachSharedSkeleton", 2, "fun [KQ7_OBJECT P] KQ7_OBJECT", NATIVE_FUNCTION(KQ7EntityAttachSharedSkeleton)},
    {"KQ7EntityGetSkeleton", 1, "fun [KQ7_OBJECT] P", NATIVE_FUNCTION(KQ7EntityGetSkeleton)},
    {"KQ7EntitySetMaterial", 3, "fun [KQ7_OBJECT KQ7_MATERIAL I] I", NATIVE_FUNCTION(KQ7EntitySetMaterial)},
    {"KQ7EntityGetResourceGroup", 1, "fun [KQ7_OBJECT] S", NATIVE_FUNCTION(KQ7EntityGetResourceGroup)},
    {"KQ7EntitySetVisibilityFlags", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7EntitySetVisibilityFlags)},
    {"KQ7EntityGetVisibilityFlags", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7EntityGetVisibilityFlags)},
    {"KQ7EntitySetVisibilityFlagIndexEnable", 3, "fun [KQ7_OBJECT I I] I",
     NATIVE_FUNCTION(KQ7EntitySetVisibilityFlagIndexEnable)},
    {"KQ7EntityGetVisibilityFlagIndexEnable", 2, "fun [KQ7_OBJECT I] I",
     NATIVE_FUNCTION(KQ7EntityGetVisibilityFlagIndexEnable)},
    {"KQ7EntityGenerateLOD", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7EntityGenerateLOD)},
    {"KQ7EntitySetMinPixelSize", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7EntitySetMinPixelSize)},
    {"KQ7EntityGetMinPixelSize", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7EntityGetMinPixelSize)},
};
// Computed from the table, so a new row is registered without another edit.
const size_t natKQ7EntityCount = sizeof natKQ7Entity / sizeof natKQ7Entity[0];

int ZELMloadEntity(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Entity.pkg", static_cast<int32_t>(natKQ7EntityCount), natKQ7Entity);
}

// The package keeps only constant data, so there is nothing to release.
int ZELMfreeEntity() { return 0; }

}  // namespace KQ7
