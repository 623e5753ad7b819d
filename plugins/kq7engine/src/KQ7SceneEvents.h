// The scene's four frame events, raised by SScene::PreUpdate and PostUpdate as reflexes of the
// scene's script object (type KQ7_SCENE, KQ7VmObjects.h), synchronously on the VM thread.
#pragma once

#include "plugin_kernel.h"

namespace KQ7 {

class SScene;

// Each runs its reflex of the scene's object with the value as its one argument; nothing when no
// object holds the scene or the reflex has no callback. 0 or the reflex's answer.
int getScenePreRenderEvent(Mmachine* m, SScene* scene, int value);
int getScenePreRenderEvent2(Mmachine* m, SScene* scene, int value);
int getScenePostRenderEvent(Mmachine* m, SScene* scene, int value);
int getScenePreRenderPhysicEvent(Mmachine* m, SScene* scene, int value);

// The user event an entity posts when its deferred load has finished (-1 until registered), and
// its handler: when the entity's object still holds it, objects for its animations, then reflex 0.
extern int OBJECT_LOADED_EVENT;
class SEntity;
void postObjectLoadedEvent(SEntity* entity);
int getObjectLoadedEvent(Mmachine* m, intptr_t entity, intptr_t parameter);

// The user event an animation posts when a frame brings it to its end (-1 until the animation
// package takes it), and its handler: reflex 0 of the animation's object, when it has one.
extern int ANIMATION_END_EVENT;
class SAnim;
void postAnimationEndEvent(SAnim* animation);
int getAnimationCallbackEndEvent(Mmachine* m, intptr_t animation, intptr_t parameter);

}  // namespace KQ7
