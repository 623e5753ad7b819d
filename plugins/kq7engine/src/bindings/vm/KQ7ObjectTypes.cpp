// The engine's object types with their destroy callbacks, the buffer events and the buffer reflex
// setters; letting go of the VM object of an engine object that engine code deletes on its own
// (see KQ7VmObjects.h). The plugin entry registers types and events at load.
#include "KQ7VmObjects.h"

#include <cstdint>
#include <exception>

#include "KQ7Anim.h"
#include "KQ7Material.h"
#include "KQ7Node.h"
#include "KQ7ObjectTypes.h"
#include "KQ7Physics.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7SceneEvents.h"
#include "KQ7Terrain.h"
#include "KQ7Texture.h"
#include "KQ7ViewPort.h"
#include "KQ7Widgets.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"
#include "plugin_kernel.h"

namespace KQ7 {

// Links the engine's C++ objects to their VM objects. Two tables drive registration: one gives
// each type its name, reflex count and destroy callback, the other gives each event its handler,
// and the kernel's numbers are written through the row's pointer, so an id stays -1 until then.
// When a VM object is destroyed, destroyWith reads the engine pointer from its block, has the
// matching delete function pass it to its owner, and clears the block. ForgetVmObject covers the
// other direction, where the engine object goes first and only the block needs clearing.
int KQ7SCENETYPE = -1;
int KQ7OBJTYPE = -1;
int KQ7TERRAINTYPE = -1;
int KQ7ANIM = -1;
int KQ7ANIMTRACK = -1;
int KQ7MATERIAL = -1;
int KQ7TEXTURE = -1;
int KQ7VPTYPE = -1;
int KQ7PHYSICSMATERIALTYPE = -1;
int KQ7PHYSICSMATERIALPAIR = -1;
int KQ7PHYSICBODY = -1;
int KQ7PHYSICCONTRAINT = -1;
int KQ7WIDGET = -1;
int KQ7BUFFER = -1;

int BUFFER_PRE_RENDER_EVENT = -1;
int BUFFER_POST_RENDER_EVENT = -1;
int BUFFER_STEREO_UPDATE_PARAMS_EVENT = -1;
int BUFFER_STEREO_UPDATED_EVENT = -1;
int BUFFER_STEREO_BEFORE_UPDATE_EVENT = -1;

// Finds the VM record by the object's address. An unregistered type, no machine, a null object or
// no record just returns, so engine code may call it for objects that no script ever held.
void ForgetVmObject(int type, const void* object) {
  Mmachine* m = mm;
  if (type < 0 || !m || !object) return;
  const int32_t record = ww->OBJfindTH(m, type, reinterpret_cast<intptr_t>(object));
  if (record < 0) return;
  // Field 0 of the record is the block that holds the engine pointer. Once it is cleared, a later
  // destroy callback reads null there and does not delete the object again.
  zelm::clearPointer(m, ww->MMfetch(m, record, 0));
}

namespace {

void logException(const char* what) { ww->MMechostr(16, "An exception has occurred: %s\n", what); }

// A destroy callback: the object of the block, deleted by its owner; no exception reaches the
// kernel, and the block is cleared whatever happened.
template <typename T, void (*Delete)(Mmachine*, T*)>
int destroyWith(Mmachine* m, intptr_t, int32_t value) {
  T* object = static_cast<T*>(zelm::pointerOf(m, value));
  // Null means the engine object went earlier and its block was cleared, so nothing is left to
  // delete.
  if (!object) return 0;
  try {
    Delete(m, object);
  } catch (const Ogre::Exception& e) {
    // Ogre's exception derives from std::exception, so this handler has to stay ahead of the
    // general one to log the description alone.
    logException(e.getDescription().c_str());
  } catch (const std::exception& e) {
    logException(e.what());
  } catch (...) {
    logException("unknown exception");
  }
  // Reached after a caught exception too, so the block cannot keep a pointer to an object that was
  // perhaps half deleted.
  zelm::clearPointer(m, value);
  return 0;
}

void deleteScene(Mmachine*, SScene* scene) {
  if (zelmRoot) zelmRoot->DeleteScene(scene);
}

// Children first, so that a subtree dies from its leaves up; a bone's children belong to its
// skeleton.
void deleteObject(Mmachine* m, SNode* node) {
  if (node->GetNodeType() != SNode::TYPE_BONE) {
    // The map is copied because deleting a child can remove it from this node's own map, which
    // would break a loop over the live one.
    const SNode::NodeMap children = node->GetChildrenNodes();
    // Deleting through the kernel removes the child's VM object as well and runs this function
    // again for the child. With A holding B and B holding C, the order is C, B, A.
    for (const auto& entry : children) ww->OBJdelTH(m, KQ7OBJTYPE, reinterpret_cast<intptr_t>(entry.second));
  }
  if (SScene* scene = node->GetParentScene()) {
    scene->DeleteNode(node);
  } else {
    // A node outside a scene has no owner to ask, so it is deleted directly.
    delete node;
  }
}

void deleteTerrain(Mmachine*, STerrain* terrain) { terrain->GetParentScene()->DeleteTerrain(terrain); }

// A sequence animation belongs to its scene even when it has a node.
void deleteAnim(Mmachine*, SAnim* animation) {
  SScene* scene = animation->GetParentScene();
  SNode* node = animation->GetParentNode();
  // An Ogre exception ends here without a log line; other exceptions go on to destroyWith. An
  // animation with neither node nor scene is left alone.
  try {
    if (node && animation->GetType() != SAnim::ANIM_SEQUENCE) {
      node->DeleteAnimation(animation);
    } else if (scene) {
      scene->DeleteAnimation(animation);
    }
  } catch (const Ogre::Exception&) {
  }
}

void deleteAnimTrack(Mmachine*, SAnimTrack* track) {
  if (SAnim* animation = track->GetParentAnimation()) animation->DeleteAnimationTrack(track);
}

// The owner is reached through the object itself, so the scene, or the window for a viewport, must
// still exist when these run.
void deleteMaterial(Mmachine*, SMaterial* material) { material->GetScene()->DeleteMaterial(material); }
void deleteTexture(Mmachine*, STexture* texture) { texture->GetScene()->DeleteTexture(texture); }
void deleteViewport(Mmachine*, SViewPort* viewport) { viewport->GetParentWindow()->DeleteViewport(viewport); }

void deletePhysicsMaterial(Mmachine*, SMaterialID* material) {
  material->GetParentWorld()->DeletePhysicMaterialID(material);
}

void deletePhysicsMaterialPair(Mmachine*, SMaterialPair* pair) {
  pair->GetParentScene()->GetPhysicsWorld()->DeletePhysicMaterialPair(pair);
}

void deletePhysicsBody(Mmachine*, SBody* body) { body->GetParentNode()->DeleteBody(); }

void deletePhysicsContraint(Mmachine*, SPhysicContraint* constraint) {
  SScene* scene = constraint->GetParentScene();
  // Without a scene or its physics world there is nothing to remove the constraint from, and only
  // the VM block is cleared.
  if (scene && scene->GetPhysicsWorld()) scene->GetPhysicsWorld()->RemovePhysicContraint(constraint);
}

void deleteWidget(Mmachine*, SWidget* widget) {
  if (SWidgetManager* widgets = SWidgetManager::getSingletonPtr()) widgets->DeleteWidget(widget);
}

void deleteBuffer(Mmachine*, SWindow* window) {
  if (zelmRoot) zelmRoot->DeleteRenderWindow(window);
}

using DestroyCallback = int (*)(Mmachine*, intptr_t, int32_t);

// One type's registration. The id points to the global that receives the kernel's number, and
// reflexes is the number of callback slots.
struct TypeRow {
  const char* name;
  int* id;
  int reflexes;
  DestroyCallback destroy;
};

// The reflex count must be greater than the highest slot passed to OBJbeginreflex for the type: a
// scene has 4 for slots 0 to 3, a widget 24 for slots 0 to 23. A new slot needs a larger count
// here.
const TypeRow TYPE_ROWS[] = {
    {"KQ7_SCENE", &KQ7SCENETYPE, 4, destroyWith<SScene, deleteScene>},
    {"KQ7_OBJECT", &KQ7OBJTYPE, 2, destroyWith<SNode, deleteObject>},
    {"KQ7_TERRAIN", &KQ7TERRAINTYPE, 0, destroyWith<STerrain, deleteTerrain>},
    {"KQ7_ANIM", &KQ7ANIM, 1, destroyWith<SAnim, deleteAnim>},
    {"KQ7_ANIMTRACK", &KQ7ANIMTRACK, 0, destroyWith<SAnimTrack, deleteAnimTrack>},
    {"KQ7_MATERIAL", &KQ7MATERIAL, 0, destroyWith<SMaterial, deleteMaterial>},
    {"KQ7_TEXTURE", &KQ7TEXTURE, 0, destroyWith<STexture, deleteTexture>},
    {"KQ7_VIEWPORT", &KQ7VPTYPE, 0, destroyWith<SViewPort, deleteViewport>},
    {"KQ7_PHYSICMATERIAL", &KQ7PHYSICSMATERIALTYPE, 0, destroyWith<SMaterialID, deletePhysicsMaterial>},
    {"KQ7_PHYSICMATERIALPAIR", &KQ7PHYSICSMATERIALPAIR, 4, destroyWith<SMaterialPair, deletePhysicsMaterialPair>},
    {"KQ7_PHYSICBODY", &KQ7PHYSICBODY, 1, destroyWith<SBody, deletePhysicsBody>},
    {"KQ7_PHYSICCONTRAINT", &KQ7PHYSICCONTRAINT, 0, destroyWith<SPhysicContraint, deletePhysicsContraint>},
    {"KQ7_WIDGET", &KQ7WIDGET, 24, destroyWith<SWidget, deleteWidget>},
    {"KQ7_BUFFER", &KQ7BUFFER, 5, destroyWith<SWindow, deleteBuffer>},
};

struct EventRow {
  int* id;
  int (*handler)(Mmachine*, intptr_t, intptr_t);
};

const EventRow EVENT_ROWS[] = {
    {&BUFFER_PRE_RENDER_EVENT, getBufferPreRenderEvent},
    {&BUFFER_POST_RENDER_EVENT, getBufferPostRenderEvent},
    {&BUFFER_STEREO_UPDATE_PARAMS_EVENT, getBufferStereoUpdateParametersEvent},
    {&BUFFER_STEREO_UPDATED_EVENT, getBufferStereoUpdatedEvent},
    {&BUFFER_STEREO_BEFORE_UPDATE_EVENT, getBufferStereoBeforeUpdateEvent},
    {&OBJECT_LOADED_EVENT, getObjectLoadedEvent},
};

}  // namespace

// Until this has run the ids are -1, which the lookup and event code takes as "not registered".
void RegisterObjectTypes() {
  for (const TypeRow& row : TYPE_ROWS) *row.id = ww->OBJregister(row.reflexes, 1, row.destroy, row.name);
}

void RegisterBufferEvents() {
  for (const EventRow& row : EVENT_ROWS) {
    *row.id = ww->OBJgetUserEvent();
    // The handler is bound to the number just obtained, so the id has to be fetched first.
    ww->OBJdefEvent(*row.id, row.handler);
  }
}

}  // namespace KQ7
