// The node, entity and animation natives of "KQ7Scene.pkg": look-ups by name, plain nodes,
// entities loaded at once, in the background or cloned (with objects for what they bring), and
// the scene's animations (see KQ7SceneNatives.h). Every object made here hangs under the scene's
// object, directly or through a node's, on the channel of the scene's object.
#include <string>
#include <vector>

#include "KQ7Anim.h"
#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Entity.h"
#include "KQ7EntityBinders.h"
#include "KQ7Scene.h"
#include "KQ7SceneNatives.h"
#include "KQ7SequenceAnimation.h"
#include "KQ7Skeleton.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// The arguments of the two entity loaders and of the background one, first to last.
struct EntityRequest {
  SScene* scene = nullptr;
  int32_t channel = NIL;
  std::string group, name, mesh;
};

// Reads scene, group (NIL: "General"), entity name and mesh (a file, or a resource name when
// `byResource`), which lie at depths `first` to `first - 3`; false when a required one is missing.
bool readEntityRequest(Mmachine* m, int first, bool byResource, EntityRequest& request,
                       const char* native = __builtin_FUNCTION()) {
  request.scene = boundSceneArg(m, ww->MMget(m, first), request.channel, native);
  std::string suffix = "General";
  const int32_t group = ww->MMget(m, first - 1);
  if (group != NIL && !textArg(m, group, suffix)) return false;
  if (!request.scene || !textArg(m, ww->MMget(m, first - 2), request.name) ||
      !(byResource ? slashedArg : pathArg)(m, ww->MMget(m, first - 3), request.mesh)) {
    return false;
  }
  request.group = request.scene->GetName() + suffix;
  return true;
}

// The entity's object in place of the native's arguments, with objects for its animations. A
// binding the VM cannot hold ends the native with its code; an engine failure binding the
// animations takes the new object (and the entity) away again.
int leaveEntityObject(Mmachine* m, int arity, int32_t channel, SEntity* entity, SScene* scene,
                      const std::function<int()>& bindMore) {
  for (int i = 0; i < arity; i++) ww->MMpull(m);
  if (const int k = createObject(m, channel, entity, scene)) return k;
  int bound = 0;
  if (!engineCall(16, EXCEPTION_LINE, [&] { bound = bindMore(); }) || bound == -1) {
    ww->OBJdelTM(m, KQ7OBJTYPE, ww->MMget(m, 0));
    ww->MMset(m, 0, NIL);
    return bound == -1 ? -1 : 0;
  }
  return 0;
}

int loadEntity(Mmachine* m, bool byResource, const char* native = __builtin_FUNCTION()) {
  EntityRequest request;
  if (!readEntityRequest(m, 3, byResource, request, native)) return leaveResult(m, 4, NIL);
  SEntity* entity = nullptr;
  if (!engineCall(
          16, EXCEPTION_LINE,
          [&] { entity = request.scene->CreateEntity(request.group, request.name, request.mesh, false); }, native)) {
    return leaveResult(m, 4, NIL);
  }
  return leaveEntityObject(m, 4, request.channel, entity, request.scene,
                           [&] { return createEntinyAnimationsZelm(m, request.channel, entity); });
}

// The value of the object of the node of that name; the scene's root node is found only when
// `withRoot` is set. False when no node bears the name.
bool nodeObjectByName(Mmachine* m, bool withRoot, int32_t& result, const char* native = __builtin_FUNCTION()) {
  std::string name;
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 1), native);
  result = NIL;
  if (!scene || !textArg(m, ww->MMget(m, 0), name)) return true;
  SNode* node = scene->GetNode(name);
  if (!node && withRoot && scene->GetRootNode()->GetName() == name) node = scene->GetRootNode();
  if (!node) return false;
  result = objectValueOf(m, KQ7OBJTYPE, node);
  return true;
}

}  // namespace

int KQ7SceneGetNode(Mmachine* m) {
  int32_t result = NIL;
  nodeObjectByName(m, false, result);
  return leaveResult(m, 2, result);
}

int KQ7SceneGetObject(Mmachine* m) {
  int32_t result = NIL;
  if (!nodeObjectByName(m, true, result)) {
    std::string name;
    textArg(m, ww->MMget(m, 0), name);
    ww->MMechostr(16, "KQ7SceneGetObject : Node is NULL : %s \n", name.c_str());
  }
  return leaveResult(m, 2, result);
}

int KQ7SceneNodeCreate(Mmachine* m) {
  int32_t channel = NIL;
  std::string name;
  SScene* scene = boundSceneArg(m, ww->MMget(m, 1), channel);
  if (!scene || !textArg(m, ww->MMget(m, 0), name)) return leaveResult(m, 2, NIL);
  SNode* node = nullptr;
  if (!engineCall(16, EXCEPTION_LINE, [&] { node = scene->CreateNode(name); })) return leaveResult(m, 2, NIL);
  ww->MMpull(m);
  ww->MMpull(m);
  return createObject(m, channel, node, scene);
}

int KQ7SceneLoadEntity(Mmachine* m) { return loadEntity(m, false); }
int KQ7SceneLoadEntityByResourceName(Mmachine* m) { return loadEntity(m, true); }

int KQ7SceneLoadEntityInBackground(Mmachine* m) {
  EntityRequest request;
  if (!readEntityRequest(m, 5, false, request)) return leaveResult(m, 6, NIL);
  SEntity* entity = nullptr;
  if (!engineCall(16, EXCEPTION_LINE, [&] {
        entity = request.scene->CreateEntity(request.group, request.name, request.mesh, true);
      })) {
    return leaveResult(m, 6, NIL);
  }
  // The object goes on top of the callback and user value, which are copied above it into the
  // object's slot 0; nothing is allocated between reading them and storing them.
  if (const int k = createObject(m, request.channel, entity, request.scene)) {
    const int32_t failed = ww->MMpull(m);
    leaveResult(m, 6, failed);
    return k;
  }
  const int32_t bound = ww->MMgetPP(m);
  if (ww->MMpush(m, ww->MMget(m, 2)) || ww->MMpush(m, ww->MMget(m, 2))) {
    ww->MMsetPP(m, bound);
    ww->OBJdelTM(m, KQ7OBJTYPE, ww->MMpull(m));
    leaveResult(m, 6, NIL);
    return -1;
  }
  const int k = ww->OBJaddreflex(m, KQ7OBJTYPE, 0);
  const int32_t object = ww->MMpull(m);
  leaveResult(m, 6, object);
  // The load finishes at the next frame at the earliest: the callback never runs inside this call.
  if (!engineCall(16, EXCEPTION_LINE, [&] { entity->LoadAsync(); })) {
    ww->OBJdelTM(m, KQ7OBJTYPE, object);
    ww->MMset(m, 0, NIL);
    return 0;
  }
  return k;
}

int KQ7SceneCloneEntity(Mmachine* m) {
  int32_t channel = NIL;
  std::string name;
  SScene* scene = boundSceneArg(m, ww->MMget(m, 2), channel);
  SNode* source = handleArg<SNode>(m, ww->MMget(m, 0));
  if (!scene || !textArg(m, ww->MMget(m, 1), name)) return leaveResult(m, 3, NIL);
  // The clone hangs under the source's parent, which must be a node of this scene.
  if (!source || source->GetNodeType() != SNode::TYPE_ENTITY || source->GetParentScene() != scene) {
    return leaveResult(m, 3, NIL);
  }
  auto* original = static_cast<SEntity*>(source);
  SEntity* clone = nullptr;
  if (!engineCall(16, EXCEPTION_LINE, [&] { clone = scene->CloneEntity(name, original); })) {
    return leaveResult(m, 3, NIL);
  }
  // Without a skeleton node on the source the clone gets a skeleton of its own.
  const bool shared = original->GetSkeleton() && original->GetSkeleton()->IsShared();
  return leaveEntityObject(m, 3, channel, clone, scene, [&] {
    const int k = createEntinyAnimationsZelm(m, channel, clone);
    return k ? k : createSkeletonAnimations(m, clone, shared, channel);
  });
}

int KQ7SceneCloneAnimation(Mmachine* m) { return leaveResult(m, 3, NIL); }

int KQ7SceneCloneAnimTrack(Mmachine* m) {
  ww->MMechostr(2, "DEPRECATED FUNCTION Call: KQ7SceneCloneAnimTrack\n");
  return leaveResult(m, 4, NIL);
}

int KQ7SceneCreateAnimationSequence(Mmachine* m) {
  int32_t channel = NIL;
  std::string name;
  SScene* scene = boundSceneArg(m, ww->MMget(m, 1), channel);
  if (!scene || !textArg(m, ww->MMget(m, 0), name)) return leaveResult(m, 2, NIL);
  SSequenceAnimation* sequence = nullptr;
  if (!engineCall(16, EXCEPTION_LINE, [&] { sequence = scene->CreateAnimationSequence(name); })) {
    return leaveResult(m, 2, NIL);
  }
  return leavePushed(m, 2, [&] {
    if (ww->MMpush(m, channel) || zelm::pushPointer<SAnim>(m, sequence)) return -1;
    return ww->OBJcreate(m, KQ7ANIM, reinterpret_cast<intptr_t>(sequence), KQ7SCENETYPE,
                         reinterpret_cast<intptr_t>(scene));
  });
}

int KQ7SceneGetAnimation(Mmachine* m) {
  std::string name;
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 1));
  if (!scene || !textArg(m, ww->MMget(m, 0), name)) return leaveResult(m, 2, NIL);
  SAnim* animation = scene->GetAnimation(name);
  if (!animation) {
    ww->MMechostr(16, "Animation not found!\n");
    return leaveResult(m, 2, NIL);
  }
  return leaveResult(m, 2, objectValueOf(m, KQ7ANIM, animation));
}

int KQ7SceneGetAnimations(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 0));
  if (!scene) return leaveResult(m, 1, NIL);
  std::vector<SAnim*> animations;
  for (const auto& entry : scene->GetAnimations()) animations.push_back(entry.second);
  return leavePushed(m, 1, [&] {
    return zelm::pushList(m, animations.size(), [&](size_t i) {
      return ww->MMpush(m, objectValueOf(m, KQ7ANIM, animations[i]));
    });
  });
}

int KQ7SceneGetNumAnimations(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 0));
  if (!scene) return leaveResult(m, 1, NIL);
  return leaveResult(m, 1, ITOO(static_cast<unsigned short>(scene->GetNumAnimations())));
}

}  // namespace KQ7
