// The scene's frame events (see KQ7SceneEvents.h).
#include "KQ7SceneEvents.h"

#include <cstdint>

#include "KQ7BindingValues.h"
#include "KQ7Entity.h"
#include "KQ7EntityBinders.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

int callSceneReflex(Mmachine* m, SScene* scene, int slot, int value) {
  if (KQ7SCENETYPE < 0 || !m) return 0;
  if (ww->OBJbeginreflex(m, KQ7SCENETYPE, reinterpret_cast<intptr_t>(scene), slot)) return 0;
  if (ww->MMpush(m, ITOO(value))) return 0;
  return ww->OBJcallreflex(m, 1);
}

}  // namespace

int OBJECT_LOADED_EVENT = -1;

void postObjectLoadedEvent(SEntity* entity) {
  if (OBJECT_LOADED_EVENT >= 0) ww->OBJpostEvent(OBJECT_LOADED_EVENT, reinterpret_cast<intptr_t>(entity), 0);
}

int getObjectLoadedEvent(Mmachine* m, intptr_t entity, intptr_t) {
  if (KQ7OBJTYPE < 0 || !m) return 0;
  // Only an entity whose object still holds it is alive and touched: its animations exist now that
  // its mesh is loaded, and get their objects before the callback runs.
  auto* loaded = reinterpret_cast<SEntity*>(entity);
  if (objectValueOf(m, KQ7OBJTYPE, loaded) != NIL) {
    const int32_t channel = objectChannelOf(m, KQ7SCENETYPE, loaded->GetParentScene());
    if (channel != NIL) engineCall(16, EXCEPTION_LINE, [&] { createEntinyAnimationsZelm(m, channel, loaded); });
  }
  if (ww->OBJbeginreflex(m, KQ7OBJTYPE, entity, 0)) return 0;
  return ww->OBJcallreflex(m, 0);
}

int ANIMATION_END_EVENT = -1;

void postAnimationEndEvent(SAnim* animation) {
  if (ANIMATION_END_EVENT >= 0) ww->OBJpostEvent(ANIMATION_END_EVENT, reinterpret_cast<intptr_t>(animation), 0);
}

int getAnimationCallbackEndEvent(Mmachine* m, intptr_t animation, intptr_t) {
  // An animation deleted since it posted has left its object cleared, or its address to another.
  if (KQ7ANIM < 0 || !m || objectValueOf(m, KQ7ANIM, reinterpret_cast<const void*>(animation)) == NIL) return 0;
  if (ww->OBJbeginreflex(m, KQ7ANIM, animation, 0)) return 0;
  return ww->OBJcallreflex(m, 0);
}

int getScenePreRenderEvent(Mmachine* m, SScene* scene, int value) { return callSceneReflex(m, scene, 0, value); }
int getScenePreRenderEvent2(Mmachine* m, SScene* scene, int value) { return callSceneReflex(m, scene, 1, value); }
int getScenePostRenderEvent(Mmachine* m, SScene* scene, int value) { return callSceneReflex(m, scene, 2, value); }
int getScenePreRenderPhysicEvent(Mmachine* m, SScene* scene, int value) {
  return callSceneReflex(m, scene, 3, value);
}

}  // namespace KQ7
