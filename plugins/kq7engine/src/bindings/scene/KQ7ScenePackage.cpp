// The scene package "KQ7Scene.pkg": its one table of rows (the importer's flag constants, then the
// natives of KQ7SceneNatives.cpp, KQ7SceneNodeNatives.cpp, KQ7SceneFileNatives.cpp,
// KQ7SceneClearNative.cpp, KQ7SceneSkyNatives.cpp, KQ7SceneResourceNatives.cpp,
// KQ7ScenePrimitiveNatives.cpp and KQ7SceneNavigationNatives.cpp) and its loader, which binds the
// scene frame events first (see KQ7SceneNatives.h).
#include "KQ7SceneEvents.h"
#include "KQ7SceneNatives.h"

namespace KQ7 {

// The numbers of the four scene frame events. Each stays at -1 until ZELMloadScene stores the
// number it gets from the VM, so code that reads one before the package is loaded sees -1 and not
// an event. They are plain globals of the namespace, not constants, because the numbers are known
// only at run time.
int SCENE_PRE_RENDER_EVENT = -1;
// A second pre-render event with a number of its own: it is bound to getScenePreRenderEvent2,
// while the first goes to getScenePreRenderEvent, so the two handlers stay independent of each
// other.
int SCENE_PRE_RENDER_EVENT2 = -1;
int SCENE_POST_RENDER_EVENT = -1;
// The physics variant has a separate number too. Adding another event takes a global like this one
// and a row in SCENE_EVENTS; without the row the global would keep its -1.
int SCENE_PRE_RENDER_PHYSIC_EVENT = -1;

namespace {

const char* const SCENE_CALLBACK = "fun [KQ7_SCENE fun [KQ7_SCENE u0 I] u1 u0] KQ7_SCENE";

// The event form of a scene reflex handler: the handle is the scene, the parameter the elapsed
// microseconds.
template <int (*Handler)(Mmachine*, SScene*, int)>
int sceneEvent(Mmachine* m, intptr_t scene, intptr_t elapsed) {
  // The handle is turned back into the pointer it was made from, as scene objects carry their
  // SScene pointer as handle. The elapsed time is narrowed to int: with 32 bits that holds about
  // 2147 seconds of microseconds, far more than a frame takes.
  return Handler(m, reinterpret_cast<SScene*>(scene), static_cast<int>(elapsed));
}

// Ties the global that receives an event's number to the function the VM calls for it. Keeping
// both in one row lets the loader fill and bind in a single loop, so a number cannot be paired
// with another event's handler.
struct EventRow {
  // Points to the global and not to a copy of its value, since the loader writes the new number
  // through it.
  int* id;
  // The plain form that OBJdefEvent takes. The reflex handlers have typed parameters, so they are
  // stored here through sceneEvent, whose handler is a template argument: each instance is an
  // ordinary function without any captured state.
  int (*handler)(Mmachine*, intptr_t, intptr_t);
};

// In this order; the entities' loaded event is bound with the buffer events, before any loader.
const EventRow SCENE_EVENTS[] = {
    {&SCENE_PRE_RENDER_EVENT, sceneEvent<getScenePreRenderEvent>},
    {&SCENE_PRE_RENDER_EVENT2, sceneEvent<getScenePreRenderEvent2>},
    {&SCENE_POST_RENDER_EVENT, sceneEvent<getScenePostRenderEvent>},
    {&SCENE_PRE_RENDER_PHYSIC_EVENT, sceneEvent<getScenePreRenderPhysicEvent>},
};

}  // namespace

const NativeDefinition natKQ7Scene[] = {
    {"KQ7CONVERTER_SPLIT_LARGE_MESHES", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7CONVERTER_GEN_SMOOTH_NORMALS", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7CONVERTER_OPTIMIZE_MESHES", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7CONVERTER_OPTIMIZE_SCENEGRAPH", NATIVE_CONSTANT, "I", ITOO(8)},
    {"KQ7CONVERTER_ROTATE_X", NATIVE_CONSTANT, "I", ITOO(16)},
    {"KQ7CONVERTER_GEN_LOD", NATIVE_CONSTANT, "I", ITOO(32)},
    {"KQ7CONVERTER_OPTIMIZE_TEXTURES", NATIVE_CONSTANT, "I", ITOO(64)},
    {"KQ7CONVERTER_OPTIMIZE_TEXTURES_VERYLOW", NATIVE_CONSTANT, "I", ITOO(128)},
    {"KQ7CONVERTER_OPTIMIZE_TEXTURES_LOW", NATIVE_CONSTANT, "I", ITOO(256)},
    {"KQ7CONVERTER_OPTIMIZE_TEXTURES_MEDIUM", NATIVE_CONSTANT, "I", ITOO(512)},
    {"KQ7CONVERTER_OPTIMIZE_TEXTURES_HIGH", NATIVE_CONSTANT, "I", ITOO(1024)},
    {"KQ7CONVERTER_OPTIMIZE_TEXTURES_VERYHIGH", NATIVE_CONSTANT, "I", ITOO(2048)},
    {"KQ7CONVERTER_MERGE_DIRECTORY_ANIMATIONS", NATIVE_CONSTANT, "I", ITOO(4096)},
    {"KQ7CONVERTER_REMOVE_ROOT_XZ_TRANSLATION", NATIVE_CONSTANT, "I", ITOO(8192)},
    {"KQ7CONVERTER_SKELETAL_ANIMATION_IN_PLACE", NATIVE_CONSTANT, "I", ITOO(16384)},
    {"KQ7SceneCreate", 2, "fun [Chn S] KQ7_SCENE", NATIVE_FUNCTION(KQ7SceneCreate)},
    {"KQ7SceneDelete", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneDelete)},
    {"KQ7CbScenePreRender", 3, SCENE_CALLBACK, NATIVE_FUNCTION(KQ7CbScenePreRender)},
    {"KQ7CbScenePreRenderPhysic", 3, SCENE_CALLBACK, NATIVE_FUNCTION(KQ7CbScenePreRenderPhysic)},
    {"KQ7CbScenePreRender2", 3, SCENE_CALLBACK, NATIVE_FUNCTION(KQ7CbScenePreRender2)},
    {"KQ7CbScenePostRender", 3, SCENE_CALLBACK, NATIVE_FUNCTION(KQ7CbScenePostRender)},
    {"KQ7SceneLoadEntity", 4, "fun [KQ7_SCENE S S P] KQ7_OBJECT", NATIVE_FUNCTION(KQ7SceneLoadEntity)},
    {"KQ7SceneLoadEntityByResourceName", 4, "fun [KQ7_SCENE S S S] KQ7_OBJECT",
     NATIVE_FUNCTION(KQ7SceneLoadEntityByResourceName)},
    {"KQ7SceneLoadEntityInBackground", 6, "fun [KQ7_SCENE S S P fun [KQ7_OBJECT u0] u1 u0] KQ7_OBJECT",
     NATIVE_FUNCTION(KQ7SceneLoadEntityInBackground)},
    {"KQ7SceneCloneEntity", 3, "fun [KQ7_SCENE S KQ7_OBJECT] KQ7_OBJECT", NATIVE_FUNCTION(KQ7SceneCloneEntity)},
    {"KQ7SceneCloneAnimation", 3, "fun [KQ7_SCENE KQ7_ANIM S] KQ7_ANIM", NATIVE_FUNCTION(KQ7SceneCloneAnimation)},
    {"KQ7SceneCloneAnimTrack", 4, "fun [KQ7_SCENE KQ7_OBJECT KQ7_ANIM KQ7_ANIMTRACK] KQ7_ANIMTRACK",
     NATIVE_FUNCTION(KQ7SceneCloneAnimTrack)},
    {"KQ7SceneGetNode", 2, "fun [KQ7_SCENE S] KQ7_OBJECT", NATIVE_FUNCTION(KQ7SceneGetNode)},
    {"KQ7SceneGetObject", 2, "fun [KQ7_SCENE S] KQ7_OBJECT", NATIVE_FUNCTION(KQ7SceneGetObject)},
    {"KQ7SceneNodeCreate", 2, "fun [KQ7_SCENE S] KQ7_OBJECT", NATIVE_FUNCTION(KQ7SceneNodeCreate)},
    {"KQ7SceneCreateAnimationSequence", 2, "fun [KQ7_SCENE S] KQ7_ANIM",
     NATIVE_FUNCTION(KQ7SceneCreateAnimationSequence)},
    {"KQ7SceneGetAnimation", 2, "fun [KQ7_SCENE S] KQ7_ANIM", NATIVE_FUNCTION(KQ7SceneGetAnimation)},
    {"KQ7SceneGetAnimations", 1, "fun [KQ7_SCENE] [KQ7_ANIM r1]", NATIVE_FUNCTION(KQ7SceneGetAnimations)},
    {"KQ7SceneGetNumAnimations", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetNumAnimations)},
    {"KQ7SceneLoadFile", 5, "fun [KQ7_SCENE S P KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7SceneLoadFile)},
    {"KQ7SceneLoadFileEx", 6, "fun [KQ7_SCENE S P KQ7_OBJECT I F] I", NATIVE_FUNCTION(KQ7SceneLoadFileEx)},
    {"KQ7SceneConvertFile", 3, "fun [P S I] P", NATIVE_FUNCTION(KQ7SceneConvertFile)},
    {"KQ7SceneConvertFileEx", 4, "fun [P S I F] P", NATIVE_FUNCTION(KQ7SceneConvertFileEx)},
    {"KQ7SceneClear", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneClear)},
    {"KQ7SceneSetSkyBox", 7, "fun [KQ7_SCENE KQ7_MATERIAL F [F F F F] S I I] I", NATIVE_FUNCTION(KQ7SceneSetSkyBox)},
    {"KQ7SceneSetSkyBoxEnable", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SceneSetSkyBoxEnable)},
    {"KQ7SceneGetSkyBoxParameters", 1, "fun [KQ7_SCENE] [KQ7_MATERIAL F [F F F F] I I]",
     NATIVE_FUNCTION(KQ7SceneGetSkyBoxParameters)},
    {"KQ7SceneSetSkyDome", 12, "fun [KQ7_SCENE KQ7_MATERIAL F [F F F F] F F I I I S I I] I",
     NATIVE_FUNCTION(KQ7SceneSetSkyDome)},
    {"KQ7SceneSetSkyDomeEnable", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SceneSetSkyDomeEnable)},
    {"KQ7SceneGetSkyDomeParameters", 1, "fun [KQ7_SCENE] [KQ7_MATERIAL F F F I I I [F F F F] I I]",
     NATIVE_FUNCTION(KQ7SceneGetSkyDomeParameters)},
    {"KQ7SceneSetSkyPlane", 12, "fun [KQ7_SCENE KQ7_MATERIAL F [F F F] F F F I I S I I] I",
     NATIVE_FUNCTION(KQ7SceneSetSkyPlane)},
    {"KQ7SceneSetSkyPlaneEnable", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SceneSetSkyPlaneEnable)},
    {"KQ7SceneGetSkyPlaneParameters", 1, "fun [KQ7_SCENE] [KQ7_MATERIAL F F F I I F [F F F] I I]",
     NATIVE_FUNCTION(KQ7SceneGetSkyPlaneParameters)},
    {"KQ7SceneSetFog", 6, "fun [KQ7_SCENE I I F F F] I", NATIVE_FUNCTION(KQ7SceneSetFog)},
    {"KQ7SceneGetFogMode", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetFogMode)},
    {"KQ7SceneGetFogColor", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetFogColor)},
    {"KQ7SceneGetFogDensity", 1, "fun [KQ7_SCENE] F", NATIVE_FUNCTION(KQ7SceneGetFogDensity)},
    {"KQ7SceneGetFogStart", 1, "fun [KQ7_SCENE] F", NATIVE_FUNCTION(KQ7SceneGetFogStart)},
    {"KQ7SceneGetFogEnd", 1, "fun [KQ7_SCENE] F", NATIVE_FUNCTION(KQ7SceneGetFogEnd)},
    {"KQ7SceneSetAmbientLight", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SceneSetAmbientLight)},
    {"KQ7SceneGetAmbientLight", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetAmbientLight)},
    {"KQ7SceneGetMaterial", 3, "fun [KQ7_SCENE S S] KQ7_MATERIAL", NATIVE_FUNCTION(KQ7SceneGetMaterial)},
    {"KQ7SceneGetTexture", 3, "fun [KQ7_SCENE S S] KQ7_TEXTURE", NATIVE_FUNCTION(KQ7SceneGetTexture)},
    {"KQ7SceneLoadResource", 4, "fun [KQ7_SCENE S P I] I", NATIVE_FUNCTION(KQ7SceneLoadResource)},
    {"KQ7SceneLoadResourceMaterial", 3, "fun [KQ7_SCENE S S] I", NATIVE_FUNCTION(KQ7SceneLoadResourceMaterial)},
    {"KQ7SceneUnloadResource", 3, "fun [KQ7_SCENE S I] I", NATIVE_FUNCTION(KQ7SceneUnloadResource)},
    {"KQ7SceneParseMaterialsFromGroup", 2, "fun [KQ7_SCENE S] [KQ7_MATERIAL r1]",
     NATIVE_FUNCTION(KQ7SceneParseMaterialsFromGroup)},
    {"KQ7SceneParseCompositorsFromGroup", 2, "fun [KQ7_SCENE S] [S r1]",
     NATIVE_FUNCTION(KQ7SceneParseCompositorsFromGroup)},
    {"KQ7SceneParseParticleSystemsFromGroup", 2, "fun [KQ7_SCENE S] [S r1]",
     NATIVE_FUNCTION(KQ7SceneParseParticleSystemsFromGroup)},
    {"KQ7SceneParseSchemeFromGroup", 2, "fun [KQ7_SCENE S] [S r1]", NATIVE_FUNCTION(KQ7SceneParseSchemeFromGroup)},
    {"KQ7SceneSetMaterialsPointSize", 2, "fun [KQ7_SCENE F] KQ7_SCENE", NATIVE_FUNCTION(KQ7SceneSetMaterialsPointSize)},
    {"KQ7SceneSetDefaultIBL", 2, "fun [KQ7_SCENE P] I", NATIVE_FUNCTION(KQ7SceneSetDefaultIBL)},
    {"KQ7PlaneCreate", 6, "fun [KQ7_SCENE S S [F F] [I I] [F F]] KQ7_OBJECT", NATIVE_FUNCTION(KQ7PlaneCreate)},
    {"KQ7SphereCreate", 6, "fun [KQ7_SCENE S S F I I] KQ7_OBJECT", NATIVE_FUNCTION(KQ7SphereCreate)},
    {"KQ7ConeCreate", 6, "fun [KQ7_SCENE S S F F I] KQ7_OBJECT", NATIVE_FUNCTION(KQ7ConeCreate)},
    {"KQ7OctahedronCreate", 6, "fun [KQ7_SCENE S S F F F] KQ7_OBJECT", NATIVE_FUNCTION(KQ7OctahedronCreate)},
    {"KQ7SceneSetNavigationMeshParams", 10, "fun [KQ7_SCENE F F F F F F I F F] KQ7_SCENE",
     NATIVE_FUNCTION(KQ7SceneSetNavigationMeshParams)},
    {"KQ7SceneGetNavigationMeshParams", 1, "fun [KQ7_SCENE] [F F F F F F I F F]",
     NATIVE_FUNCTION(KQ7SceneGetNavigationMeshParams)},
    {"KQ7SceneGetNavigationRandomPosition", 1, "fun [KQ7_SCENE] [F F F]",
     NATIVE_FUNCTION(KQ7SceneGetNavigationRandomPosition)},
    {"KQ7SceneGetNavigationRandomPositionInCircle", 3, "fun [KQ7_SCENE [F F F] F] [F F F]",
     NATIVE_FUNCTION(KQ7SceneGetNavigationRandomPositionInCircle)},
    {"KQ7SceneGetNavigationPosition", 2, "fun [KQ7_SCENE [F F F]] [F F F]",
     NATIVE_FUNCTION(KQ7SceneGetNavigationPosition)},
    {"KQ7SceneUpdateNavigationMesh", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneUpdateNavigationMesh)},
    {"KQ7SceneSetNavigationMeshConnections", 2, "fun [KQ7_SCENE [[[F F F] [F F F] F I] r1]] I",
     NATIVE_FUNCTION(KQ7SceneSetNavigationMeshConnections)},
};
// Taken from the table itself, so a row added or removed above changes the count with it. It has
// to stay below the table, whose size is known only once its initializer is complete.
const size_t natKQ7SceneCount = sizeof natKQ7Scene / sizeof natKQ7Scene[0];

// Registers the events and then the package. The interface pointer ww must be set before this
// runs, as every step goes through it; the second parameter is not used and therefore has no name.
int ZELMloadScene(Mmachine* m, CBmachine*) {
  // The rows are walked from first to last, so the numbers are requested in the table's order. The
  // events are in place before the natives are declared below, which means no script can call one
  // of these natives while the globals still hold -1.
  for (const EventRow& row : SCENE_EVENTS) {
    *row.id = ww->OBJgetUserEvent();
    // Uses the number just stored through the row's pointer. The number has to be requested first,
    // because this call attaches the handler to it.
    ww->OBJdefEvent(*row.id, row.handler);
  }
  // The VM's code for the package is the loader's result, so a failure to declare it reaches the
  // caller. The table has static storage and outlives this call.
  return ww->PKhardpak2(m, "KQ7Scene.pkg", static_cast<int32_t>(natKQ7SceneCount), natKQ7Scene);
}

}  // namespace KQ7
