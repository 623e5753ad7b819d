// The scene package "KQ7Scene.pkg": its table (KQ7ScenePackage.cpp) and loader, called once by the
// plugin entry among the binding loaders; the scene natives (KQ7SceneNatives.cpp) and the node,
// entity and animation natives (KQ7SceneNodeNatives.cpp), the primitives and the navigation mesh. Each leaves its result in its first
// argument's place.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

// The scene frame events, bound to the scene's four reflex handlers but never posted: the scene's
// frame step calls the handlers itself. -1 until the loader ran.
extern int SCENE_PRE_RENDER_EVENT;
extern int SCENE_PRE_RENDER_EVENT2;
extern int SCENE_POST_RENDER_EVENT;
extern int SCENE_PRE_RENDER_PHYSIC_EVENT;

extern const NativeDefinition natKQ7Scene[];
extern const size_t natKQ7SceneCount;
int ZELMloadScene(Mmachine* m, CBmachine* table);

// Scenes and their render callbacks.
int KQ7SceneCreate(Mmachine* m);
int KQ7SceneDelete(Mmachine* m);
int KQ7CbScenePreRender(Mmachine* m);
int KQ7CbScenePreRenderPhysic(Mmachine* m);
int KQ7CbScenePreRender2(Mmachine* m);
int KQ7CbScenePostRender(Mmachine* m);

// Nodes, entities and animations.
int KQ7SceneLoadEntity(Mmachine* m);
int KQ7SceneLoadEntityByResourceName(Mmachine* m);
int KQ7SceneLoadEntityInBackground(Mmachine* m);
int KQ7SceneCloneEntity(Mmachine* m);
int KQ7SceneCloneAnimation(Mmachine* m);
int KQ7SceneCloneAnimTrack(Mmachine* m);
int KQ7SceneGetNode(Mmachine* m);
int KQ7SceneGetObject(Mmachine* m);
int KQ7SceneNodeCreate(Mmachine* m);
int KQ7SceneCreateAnimationSequence(Mmachine* m);
int KQ7SceneGetAnimation(Mmachine* m);
int KQ7SceneGetAnimations(Mmachine* m);
int KQ7SceneGetNumAnimations(Mmachine* m);

// Model files loaded into a scene or converted into engine files (KQ7SceneFileNatives.cpp), and
// the scene emptied for reuse (KQ7SceneClearNative.cpp).
int KQ7SceneLoadFile(Mmachine* m);
int KQ7SceneLoadFileEx(Mmachine* m);
int KQ7SceneConvertFile(Mmachine* m);
int KQ7SceneConvertFileEx(Mmachine* m);
int KQ7SceneClear(Mmachine* m);

// Primitives (KQ7ScenePrimitiveNatives.cpp).
int KQ7PlaneCreate(Mmachine* m);
int KQ7SphereCreate(Mmachine* m);
int KQ7ConeCreate(Mmachine* m);
int KQ7OctahedronCreate(Mmachine* m);

// The navigation mesh (KQ7SceneNavigationNatives.cpp).
int KQ7SceneSetNavigationMeshParams(Mmachine* m);
int KQ7SceneGetNavigationMeshParams(Mmachine* m);
int KQ7SceneGetNavigationRandomPosition(Mmachine* m);
int KQ7SceneGetNavigationRandomPositionInCircle(Mmachine* m);
int KQ7SceneGetNavigationPosition(Mmachine* m);
int KQ7SceneUpdateNavigationMesh(Mmachine* m);
int KQ7SceneSetNavigationMeshConnections(Mmachine* m);
// Sky, fog and ambient light (KQ7SceneSkyNatives.cpp).
int KQ7SceneSetSkyBox(Mmachine* m);
int KQ7SceneSetSkyBoxEnable(Mmachine* m);
int KQ7SceneGetSkyBoxParameters(Mmachine* m);
int KQ7SceneSetSkyDome(Mmachine* m);
int KQ7SceneSetSkyDomeEnable(Mmachine* m);
int KQ7SceneGetSkyDomeParameters(Mmachine* m);
int KQ7SceneSetSkyPlane(Mmachine* m);
int KQ7SceneSetSkyPlaneEnable(Mmachine* m);
int KQ7SceneGetSkyPlaneParameters(Mmachine* m);
int KQ7SceneSetFog(Mmachine* m);
int KQ7SceneGetFogMode(Mmachine* m);
int KQ7SceneGetFogColor(Mmachine* m);
int KQ7SceneGetFogDensity(Mmachine* m);
int KQ7SceneGetFogStart(Mmachine* m);
int KQ7SceneGetFogEnd(Mmachine* m);
int KQ7SceneSetAmbientLight(Mmachine* m);
int KQ7SceneGetAmbientLight(Mmachine* m);

// Materials, textures and resource scripts (KQ7SceneResourceNatives.cpp).
int KQ7SceneGetMaterial(Mmachine* m);
int KQ7SceneGetTexture(Mmachine* m);
int KQ7SceneLoadResource(Mmachine* m);
int KQ7SceneLoadResourceMaterial(Mmachine* m);
int KQ7SceneUnloadResource(Mmachine* m);
int KQ7SceneParseMaterialsFromGroup(Mmachine* m);
int KQ7SceneParseCompositorsFromGroup(Mmachine* m);
int KQ7SceneParseParticleSystemsFromGroup(Mmachine* m);
int KQ7SceneParseSchemeFromGroup(Mmachine* m);
int KQ7SceneSetMaterialsPointSize(Mmachine* m);
int KQ7SceneSetDefaultIBL(Mmachine* m);

}  // namespace KQ7
