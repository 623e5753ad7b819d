// The binders (see KQ7Binders.h).
#include "KQ7Binders.h"

#include "KQ7Anim.h"
#include "KQ7Node.h"
#include "KQ7Physics.h"
#include "KQ7Scene.h"
#include "KQ7Terrain.h"
#include "KQ7VmObjects.h"
#include "KQ7Widgets.h"

namespace KQ7 {

namespace {

// The steps every binder shares: channel and handle block on the stack, then the object. The block
// is known as an object of class T, the class its natives read (see handleArg).
template <typename T>
int bind(Mmachine* m, int32_t channel, int type, T* object, int parentType, const void* parent) {
  // The channel goes on first, so the handle block lands above it and OBJcreate finds the two in
  // the order it takes them.
  if (ww->MMpush(m, channel)) return -1;
  if (zelm::pushPointer<T>(m, object)) {
    // The channel's slot is overwritten with NIL, so a caller that pulls one value after the call,
    // as bindAnimation does, keeps its stack level on failure too.
    ww->MMset(m, 0, NIL);
    return -1;
  }
  // The engine addresses, cast to integers, serve as keys: OBJfindTH is later asked for an object
  // with the same type and the same cast.
  return ww->OBJcreate(m, type, reinterpret_cast<intptr_t>(object), parentType, reinterpret_cast<intptr_t>(parent));
}

}  // namespace

int createObject(Mmachine* m, int32_t channel, SNode* node, SScene* scene) {
  const int k = bind(m, channel, KQ7OBJTYPE, node, KQ7SCENETYPE, scene);
  // With a null scene a failed binding leaves the node undeleted.
  if (k == -1 && scene) scene->DeleteNode(node);
  return k;
}

int createTerrain(Mmachine* m, int32_t channel, STerrain* terrain, SScene* scene) {
  const int k = bind(m, channel, KQ7TERRAINTYPE, terrain, KQ7SCENETYPE, scene);
  if (k == -1 && scene) scene->DeleteTerrain(terrain);
  return k;
}

int createBone(Mmachine* m, int32_t channel, SNode* bone, SScene*, SNode* parent) {
  // The scene argument is not used, and a failed binding leaves the bone as it is, unlike
  // createObject.
  return bind(m, channel, KQ7OBJTYPE, bone, KQ7OBJTYPE, parent);
}

int createBody(Mmachine* m, int32_t channel, SNode* node) {
  // The VM object is keyed by the SBody, not by the node, which is dereferenced here and so must
  // not be null.
  return bind(m, channel, KQ7PHYSICBODY, node->GetBody(), KQ7OBJTYPE, node);
}

int createPhysicContraint(Mmachine* m, int32_t channel, SPhysicContraint* constraint) {
  // The parent body is preferred; a constraint that has just a son body hangs under that one.
  SBody* parent = constraint->GetParentBody() ? constraint->GetParentBody() : constraint->GetSonBody();
  if (!parent) return ww->MMpush(m, NIL);
  return bind(m, channel, KQ7PHYSICCONTRAINT, constraint, KQ7PHYSICBODY, parent);
}

int createAnim(Mmachine* m, int32_t channel, SAnim* animation, SNode* node) {
  const int k = bind(m, channel, KQ7ANIM, animation, KQ7OBJTYPE, node);
  // The index is set only on success, since bindAnimation's callers take -1 as "no VM object yet"
  // and skip animations with another value.
  if (k != -1) animation->SetZelmIndex(k);
  return k;
}

int createAnimTrack(Mmachine* m, int32_t channel, SAnimTrack* track, SAnim* animation) {
  const int k = bind(m, channel, KQ7ANIMTRACK, track, KQ7ANIM, animation);
  // This is the mark bindAnimation tests before it binds a track, so a failed track stays at -1.
  if (k != -1) track->SetZelmIndex(k);
  return k;
}

int createMaterial(Mmachine* m, int32_t channel, SMaterial* material, SScene* scene) {
  return bind(m, channel, KQ7MATERIAL, material, KQ7SCENETYPE, scene);
}

int createTexture(Mmachine* m, int32_t channel, STexture* texture, SScene* scene) {
  return bind(m, channel, KQ7TEXTURE, texture, KQ7SCENETYPE, scene);
}

int createMaterialID(Mmachine* m, int32_t channel, SMaterialID* material, SScene* scene) {
  return bind(m, channel, KQ7PHYSICSMATERIALTYPE, material, KQ7SCENETYPE, scene);
}

int createMaterialPair(Mmachine* m, int32_t channel, SMaterialPair* pair, SScene* scene) {
  return bind(m, channel, KQ7PHYSICSMATERIALPAIR, pair, KQ7SCENETYPE, scene);
}

int createWidget(Mmachine* m, int32_t channel, SWidget* widget, int parentType, const void* parent) {
  const int k = bind(m, channel, KQ7WIDGET, widget, parentType, parent);
  if (k == -1) {
    // Without a widget manager the widget is not deleted, and -1 is still answered.
    if (SWidgetManager* widgets = SWidgetManager::getSingletonPtr()) widgets->DeleteWidget(widget);
  }
  return k;
}

int createOrRetrieveZelmMaterialAndSendToVM(Mmachine* m, int32_t channel, SScene* scene, SMaterial* material) {
  if (!material) return ww->MMpush(m, NIL);
  // A negative record means that nothing is bound at this address, and control falls through to
  // createMaterial.
  const int32_t record = ww->OBJfindTH(m, KQ7MATERIAL, reinterpret_cast<intptr_t>(material));
  if (record >= 0) {
    // Field 0 of a record is the object's script value, whose block leads back to the engine
    // pointer.
    const int32_t value = ww->MMfetch(m, record, 0);
    // A record whose block was cleared designated an earlier material at this address.
    if (zelm::pointerOf(m, value) == material) return ww->MMpush(m, value);
  }
  return createMaterial(m, channel, material, scene);
}

}  // namespace KQ7
