// The engine package and object types: the rows of "KQ7Zelm.pkg" in their order, the fourteen
// types with their reflex counts, the binders and destroy callbacks over real engine objects, the
// engine letting go of the VM objects of what it deletes, the shared look-ups and the slice plane.
#include <OgreNode.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "KQ7Binders.h"
#include "KQ7Lookups.h"
#include "KQ7Material.h"
#include "KQ7Natives.h"
#include "KQ7RenderTargetNatives.h"
#include "KQ7Scene.h"
#include "KQ7SequenceAnimation.h"
#include "KQ7VmObjects.h"
#include "engine_fixture.h"
#include "objects.h"
#include "package_rows.h"

namespace {

using Row = PackageRow;

const char* const CB = "fun [KQ7_BUFFER fun [KQ7_BUFFER u0] u1 u0] KQ7_BUFFER";
constexpr intptr_t T = NATIVE_TYPE;
constexpr intptr_t C = NATIVE_CONSTANT;

// The package as scripts see it: 15 type rows, 69 natives, 67 constants.
const Row EXPECTED[] = {
    {"KQ7_SCENE", T, nullptr, 0}, {"KQ7_VIEWPORT", T, nullptr, 0}, {"KQ7_OBJECT", T, nullptr, 0},
    {"KQ7_TERRAIN", T, nullptr, 0}, {"KQ7_ANIM", T, nullptr, 0}, {"KQ7_ANIMTRACK", T, nullptr, 0},
    {"KQ7_PHYSICBODY", T, nullptr, 0}, {"KQ7_PHYSICCONTRAINT", T, nullptr, 0}, {"KQ7_MATERIAL", T, nullptr, 0},
    {"KQ7_TEXTURE", T, nullptr, 0}, {"KQ7_PHYSICMATERIAL", T, nullptr, 0}, {"KQ7_PHYSICCB", T, nullptr, 0},
    {"KQ7_OVERLAY", T, nullptr, 0}, {"KQ7_FLASH_CONTROL", T, nullptr, 0}, {"KQ7_BUFFER", T, nullptr, 0},
    {"KQ7ResetEngine", 0, "fun [] I", 0},
    {"KQ7BufferCreate", 6, "fun [Chn ObjWin I I I I] KQ7_BUFFER", 0},
    {"KQ7BufferSetProperties", 4, "fun [KQ7_BUFFER I I I] I", 0},
    {"KQ7BufferSetStereoVision", 4, "fun [KQ7_BUFFER I F F] I", 0},
    {"KQ7BufferGetStereoVisionProperties", 1, "fun [KQ7_BUFFER] [I F F]", 0},
    {"KQ7BufferGetStereoMode", 1, "fun [KQ7_BUFFER] I", 0},
    {"KQ7BufferSetStereoMode", 2, "fun [KQ7_BUFFER I] I", 0},
    {"KQ7BufferGetStereoEyeSpacing", 1, "fun [KQ7_BUFFER] F", 0},
    {"KQ7BufferSetStereoEyeSpacing", 2, "fun [KQ7_BUFFER F] I", 0},
    {"KQ7BufferSetStereoRotateView", 2, "fun [KQ7_BUFFER I] I", 0},
    {"KQ7BufferGetStereoRotateView", 1, "fun [KQ7_BUFFER] I", 0},
    {"KQ7BufferSetStereoProjectionCenterOffset", 2, "fun [KQ7_BUFFER F] I", 0},
    {"KQ7BufferSetStereoAspectRatio", 2, "fun [KQ7_BUFFER F] I", 0},
    {"KQ7BufferSetStereoFOVy", 2, "fun [KQ7_BUFFER F] I", 0},
    {"KQ7BufferSetStereoDistortion", 2, "fun [KQ7_BUFFER [F F F F]] I", 0},
    {"KQ7BufferSetStereoChromAbCorrection", 2, "fun [KQ7_BUFFER [F F F F]] I", 0},
    {"KQ7BufferSetStereoProjectionMatrix", 4,
     "fun [KQ7_BUFFER [[F F F F] [F F F F] [F F F F] [F F F F]] [[F F F F] [F F F F] [F F F F] [F F F F]] I] I", 0},
    {"KQ7BufferGetStereoProjectionMatrix", 1,
     "fun [KQ7_BUFFER] [[[F F F F] [F F F F] [F F F F] [F F F F]] [[F F F F] [F F F F] [F F F F] [F F F F]]]", 0},
    {"KQ7BufferGetStereoCustomProjection", 1,
     "fun [KQ7_BUFFER] I", 0},
    {"KQ7BufferSetStereoTimeWarpMatrix", 5,
     "fun [KQ7_BUFFER [[F F F F] [F F F F] [F F F F] [F F F F]] [[F F F F] [F F F F] [F F F F] [F F F F]] [[F F F F] [F F F F] [F F F F] [F F F F]] [[F F F F] [F F F F] [F F F F] [F F F F]]] I", 0},
    {"KQ7BufferSetStereoMeshUvParams", 5, "fun [KQ7_BUFFER [F F] [F F] [F F] [F F]] I", 0},
    {"KQ7BufferSetStereoMeshTextureSize", 3, "fun [KQ7_BUFFER [I I] [I I]] I", 0},
    {"KQ7BufferSetStereoWindow", 5, "fun [KQ7_BUFFER [I I] [I I] I I] I", 0},
    {"KQ7BufferSetStereoMeshes", 3,
     "fun [KQ7_BUFFER [[[[F F F] [[F F] r1] F F] r1] [I r1]] [[[[F F F] [[F F] r1] F F] r1] [I r1]]] I", 0},
    {"KQ7BufferGetStereoTextures", 1, "fun [KQ7_BUFFER] [ObjPtr ObjPtr I]", 0},
    {"KQ7BufferGetStereoViewportSize", 1, "fun [KQ7_BUFFER] [[I I] [I I]]", 0},
    {"KQ7GetAPIVersion", 0, "fun [] [S S]", 0},
    {"KQ7GetGeneralInfo", 0, "fun [] [S S S S S S S S]", 0},
    {"KQ7GetRenderInfo", 0, "fun [] [I I I I I I I I I I]", 0},
    {"KQ7GetQuadBufferEnable", 0, "fun [] I", 0},
    {"KQ7IsShaderProfileSupported", 1, "fun [S] I", 0},
    {"KQ7GetFullscreenVideoMode", 0, "fun [] [S r1]", 0},
    {"KQ7GetMultisamplingMode", 1, "fun [I] [S r1]", 0},
    {"KQ7BufferGetFSAA", 1, "fun [KQ7_BUFFER] I", 0},
    {"KQ7GetRendererInfo", 0, "fun [] [S S]", 0},
    {"KQ7GetRendererList", 0, "fun [] [S r1]", 0},
    {"KQ7GetActiveRenderer", 0, "fun [] I", 0},
    {"KQ7BufferGetAverageFPS", 1, "fun [KQ7_BUFFER] F", 0},
    {"KQ7BufferGetBestFPS", 1, "fun [KQ7_BUFFER] F", 0},
    {"KQ7BufferGetWorstFPS", 1, "fun [KQ7_BUFFER] F", 0},
    {"KQ7BufferGetBestFrametime", 1, "fun [KQ7_BUFFER] F", 0},
    {"KQ7BufferGetWorstFrametime", 1, "fun [KQ7_BUFFER] F", 0},
    {"KQ7BufferGetTriangleCount", 1, "fun [KQ7_BUFFER] I", 0},
    {"KQ7BufferGetBatchCount", 1, "fun [KQ7_BUFFER] I", 0},
    {"KQ7BufferGetLastMouseInfos", 1,
     "fun [KQ7_BUFFER] [KQ7_SCENE KQ7_VIEWPORT KQ7_OBJECT KQ7_MATERIAL I [I [[F F F] [F F F] [F F F]] [[F F] [F F] [F F]]] [F F F] [F F] F]", 0},
    {"KQ7OverlayCreate", 2, "fun [Chn S] KQ7_OVERLAY", 0},
    {"KQ7DebugDisplayProperties", 7, "fun [KQ7_SCENE KQ7_VIEWPORT KQ7_MATERIAL I [I I] [I I] I] I", 0},
    {"KQ7DebugSetText", 2, "fun [KQ7_VIEWPORT S] I", 0},
    {"KQ7DebugSetEnable", 2, "fun [KQ7_VIEWPORT I] I", 0},
    {"KQ7DebugGetEnable", 1, "fun [KQ7_VIEWPORT] I", 0},
    {"KQ7DestroyBuffer", 1, "fun [KQ7_BUFFER] I", 0},
    {"KQ7CbBufferPreRender", 3, CB, 0}, {"KQ7CbBufferPostRender", 3, CB, 0}, {"KQ7CbStereoBeforeUpdate", 3, CB, 0},
    {"KQ7CbStereoUpdateParameters", 3, CB, 0}, {"KQ7CbStereoUpdated", 3, CB, 0},
    {"KQ7BufferUpdate", 1, "fun [KQ7_BUFFER] I", 0},
    {"KQ7BufferWriteContent", 2, "fun [KQ7_BUFFER W] I", 0},
    {"KQ7BufferInjectMouseMove", 4, "fun [KQ7_BUFFER I I I] KQ7_BUFFER", 0},
    {"KQ7BufferInjectMouseClick", 4, "fun [KQ7_BUFFER I I I] KQ7_BUFFER", 0},
    {"KQ7BufferInjectMouseUnClick", 4, "fun [KQ7_BUFFER I I I] KQ7_BUFFER", 0},
    {"KQ7BufferInjectMouseWheel", 4, "fun [KQ7_BUFFER I I I] KQ7_BUFFER", 0},
    {"KQ7BufferInjectTouchAdd", 4, "fun [KQ7_BUFFER I I I] KQ7_BUFFER", 0},
    {"KQ7BufferInjectTouchRemove", 2, "fun [KQ7_BUFFER I] KQ7_BUFFER", 0},
    {"KQ7BufferInjectTouchUpdate", 6, "fun [KQ7_BUFFER I I I I I] KQ7_BUFFER", 0},
    {"KQ7BufferEnableAdvancedRayCast", 2, "fun [KQ7_BUFFER I] KQ7_BUFFER", 0},
    {"KQ7BufferSetAdvancedRayCastMode", 2, "fun [KQ7_BUFFER I] KQ7_BUFFER", 0},
    {"KQ7EnableSlicePlane", 1, "fun [I] I", 0},
    {"KQ7SetSlicePlane", 2, "fun [[F F F] F] I", 0},
    {"KQ7_DIRECTX_RENDERER", C, "I", 0}, {"KQ7_DIRECTX9_RENDERER", C, "I", 0}, {"KQ7_DIRECTX11_RENDERER", C, "I", 1},
    {"KQ7_OPENGL_RENDERER", C, "I", 2}, {"KQ7_VULKAN_RENDERER", C, "I", 4}, {"KQ7_TINY_RENDERER", C, "I", 6},
    {"KQ7_METAL_RENDERER", C, "I", 5}, {"KQ7_LOCAL_TS", C, "I", 0}, {"KQ7_PARENT_TS", C, "I", 1},
    {"KQ7_WORLD_TS", C, "I", 2}, {"KQ7_MATRIX_XYZ", C, "I", 0}, {"KQ7_MATRIX_XZY", C, "I", 1},
    {"KQ7_MATRIX_YXZ", C, "I", 2}, {"KQ7_MATRIX_YZX", C, "I", 3}, {"KQ7_MATRIX_ZXY", C, "I", 4},
    {"KQ7_MATRIX_ZYX", C, "I", 5}, {"KQ7_LL_LOW", C, "I", 4}, {"KQ7_LL_NORMAL", C, "I", 2},
    {"KQ7_LL_BOREME", C, "I", 1}, {"KQ7_FOG_NONE", C, "I", 0}, {"KQ7_FOG_EXP", C, "I", 1},
    {"KQ7_FOG_EXP2", C, "I", 2}, {"KQ7_FOG_LINEAR", C, "I", 3}, {"KQ7_FLASH_SCALE_SHOWALL", C, "I", 0},
    {"KQ7_FLASH_SCALE_NOBORDER", C, "I", 1}, {"KQ7_FLASH_SCALE_EXACTFIT", C, "I", 2}, {"KQ7_FLASH_LOW", C, "I", 0},
    {"KQ7_FLASH_MEDIUM", C, "I", 1}, {"KQ7_FLASH_HIGH", C, "I", 2}, {"KQ7_FLASH_BEST", C, "I", 3},
    {"KQ7_FLASH_AUTOLOW", C, "I", 4}, {"KQ7_FLASH_AUTOHIGH", C, "I", 5}, {"KQ7_SM_NONE", C, "I", 0},
    {"KQ7_SM_ANAGLYPH_RC", C, "I", 1}, {"KQ7_SM_ANAGLYPH_YB", C, "I", 2}, {"KQ7_SM_INTERLACED_V", C, "I", 3},
    {"KQ7_SM_INTERLACED_H", C, "I", 4}, {"KQ7_SM_INTERLACED_CB", C, "I", 5}, {"KQ7_SM_SIDE_BY_SIDE", C, "I", 6},
    {"KQ7_SM_UP_DOWN", C, "I", 7}, {"KQ7_SM_QUAD_BUFFER", C, "I", 8}, {"KQ7_SM_OCULUS", C, "I", 9},
    {"KQ7_SM_OCULUS2", C, "I", 10}, {"KQ7_SM_CARDBOARD", C, "I", 11}, {"KQ7_SM_OPENVR", C, "I", 12},
    {"KQ7_SM_OCULUSM", C, "I", 13}, {"KQ7_SM_OPENXR", C, "I", 14}, {"KQ7_SM_MONO", C, "I", 15},
    {"KQ7_SM_DUALOUTPUT", C, "I", 0}, {"KQ7_FALSE", C, "I", 0}, {"KQ7_TRUE", C, "I", 1},
    {"KQ7_PARTICLE_BB_POINT", C, "I", 1}, {"KQ7_PARTICLE_BB_SELFORIENTED", C, "I", 4},
    {"KQ7_PARTICLE_BB_COMMONORIENTED", C, "I", 8}, {"KQ7_POLY_POINTS", C, "I", 1}, {"KQ7_POLY_SOLID", C, "I", 4},
    {"KQ7_POLY_WIREFRAME", C, "I", 8}, {"KQ7_PROJECTION_PERSPECTIVE", C, "I", 1},
    {"KQ7_PROJECTION_ORTHOGRAPHIC", C, "I", 4}, {"KQ7_EMITTER_BOX", C, "I", 1}, {"KQ7_EMITTER_CYLINDER", C, "I", 4},
    {"KQ7_EMITTER_ELLIPSOID", C, "I", 8}, {"KQ7_EMITTER_HOLLOWELLIPSOID", C, "I", 16},
    {"KQ7_EMITTER_POINT", C, "I", 32}, {"KQ7_EMITTER_RING", C, "I", 64}, {"KQ7_OBJECT_MOUSE_ENABLE", C, "I", 1},
    {"KQ7_OBJECT_MOUSE_FOREGROUND", C, "I", 4},
};

class EnginePackageTest : public EngineTest {
 protected:
  // VM objects as the bindings make them. Their values stay on the machine's stack, where a
  // collection keeps them up to date: a value held here would not be.
  void bindScene(KQ7::SScene* scene) {
    ASSERT_EQ(ww->MMpush(m, NIL), 0);
    ASSERT_EQ(zelm::pushPointer(m, scene), 0);
    ASSERT_EQ(ww->OBJcreate(m, KQ7::KQ7SCENETYPE, reinterpret_cast<intptr_t>(scene), -1, 0), 0);
  }
  void bindNode(KQ7::SNode* node, KQ7::SScene* scene) { ASSERT_EQ(KQ7::createObject(m, NIL, node, scene), 0); }
  // The native pointer held by the value at that depth of the stack.
  void* heldAt(int depth) { return zelm::pointerOf(m, ww->MMget(m, depth)); }
  bool hasObject(int type, const void* object) {
    return ww->OBJfindTH(m, type, reinterpret_cast<intptr_t>(object)) >= 0;
  }
};

// Records the order in which OGRE's scene nodes go.
struct DestructionOrder : Ogre::Node::Listener {
  std::vector<std::string> names;
  void nodeDestroyed(const Ogre::Node* node) override { names.push_back(node->getName()); }
};

TEST(EnginePackageTableTest, TheRowsAreThePackagesInItsOrder) {
  ExpectPackageRows(KQ7::natKQ7Zelm, KQ7::natKQ7ZelmCount, EXPECTED, std::size(EXPECTED));
}

// The three dynamic texture packages, row by row.
const char* const TARGET = "fun [KQ7_OBJECT KQ7_MATERIAL I I I] KQ7_OBJECT";
const char* const SET = "fun [KQ7_OBJECT I] I";
const char* const GET = "fun [KQ7_OBJECT] I";
const Row CUBE_MAP[] = {
    {"KQ7DynamicCubeMapCreate", 2, "fun [KQ7_SCENE S] KQ7_OBJECT", 0},
    {"KQ7DynamicCubeMapSetTargetMaterial", 5, TARGET, 0},
    {"KQ7DynamicCubeMapSetEnable", 2, SET, 0},
    {"KQ7DynamicCubeMapGetEnable", 1, GET, 0},
    {"KQ7DynamicCubeMapSetAutoUpdate", 2, SET, 0},
    {"KQ7DynamicCubeMapGetAutoUpdate", 1, GET, 0},
    {"KQ7DynamicCubeMapUpdate", 1, GET, 0},
    {"KQ7DynamicCubeMapGetTextureSize", 1, GET, 0},
    {"KQ7DynamicCubeMapSetTextureSize", 2, SET, 0},
};
const Row REFLECTION_MAP[] = {
    {"KQ7DynamicReflectionMapCreate", 3, "fun [KQ7_SCENE KQ7_VIEWPORT S] KQ7_OBJECT", 0},
    {"KQ7DynamicReflectionMapSetTargetMaterial", 5, TARGET, 0},
    {"KQ7DynamicReflectionMapSetEnable", 2, SET, 0},
    {"KQ7DynamicReflectionMapGetEnable", 1, GET, 0},
    {"KQ7DynamicReflectionMapGetTextureSize", 1, GET, 0},
    {"KQ7DynamicReflectionMapSetTextureSize", 2, SET, 0},
    {"KQ7DynamicReflectionMapSetRevertClipPlane", 2, SET, 0},
    {"KQ7DynamicReflectionMapGetRevertClipPlane", 1, GET, 0},
};
const Row RENDER_TEXTURE[] = {
    {"KQ7RenderToTextureCreate", 3, "fun [KQ7_SCENE S KQ7_OBJECT] KQ7_OBJECT", 0},
    {"KQ7RenderToTextureSetTargetMaterial", 5, TARGET, 0},
    {"KQ7RenderToTextureSetEnable", 2, SET, 0},
    {"KQ7RenderToTextureGetEnable", 1, GET, 0},
    {"KQ7RenderToTextureSetAutoUpdate", 2, SET, 0},
    {"KQ7RenderToTextureGetAutoUpdate", 1, GET, 0},
    {"KQ7RenderToTextureUpdate", 1, GET, 0},
    {"KQ7RenderToTextureGetTextureSize", 1, GET, 0},
    {"KQ7RenderToTextureSetTextureSize", 2, SET, 0},
    {"KQ7RenderToTextureSetMaterialScheme", 2, "fun [KQ7_OBJECT S] I", 0},
    {"KQ7RenderToTextureAddCompositor", 3, "fun [KQ7_OBJECT S S] I", 0},
    {"KQ7RenderToTextureRemoveCompositor", 2, "fun [KQ7_OBJECT S] I", 0},
    {"KQ7RenderToTextureCompositorSetEnable", 3, "fun [KQ7_OBJECT S I] I", 0},
    {"KQ7RenderToTextureCompositorGetEnable", 2, "fun [KQ7_OBJECT S] I", 0},
};

TEST(EnginePackageTableTest, TheDynamicTexturePackagesHaveTheirRows) {
  const struct {
    const NativeDefinition* table;
    size_t count;
    const Row* expected;
    size_t expectedCount;
  } packages[] = {{KQ7::natKQ7CubeMap, KQ7::natKQ7CubeMapCount, CUBE_MAP, std::size(CUBE_MAP)},
                  {KQ7::natKQ7RefMap, KQ7::natKQ7RefMapCount, REFLECTION_MAP, std::size(REFLECTION_MAP)},
                  {KQ7::natKQ7Rtt, KQ7::natKQ7RttCount, RENDER_TEXTURE, std::size(RENDER_TEXTURE)}};
  EXPECT_EQ(std::size(CUBE_MAP), 9u);
  EXPECT_EQ(std::size(REFLECTION_MAP), 8u);
  EXPECT_EQ(std::size(RENDER_TEXTURE), 14u);
  for (const auto& package : packages) {
    ExpectPackageRows(package.table, package.count, package.expected, package.expectedCount);
  }
}

TEST_F(EnginePackageTest, TheFourteenTypesRegisterInOrderWithTheirReflexes) {
  const std::pair<const char*, int> types[] = {
      {"KQ7_SCENE", 4},          {"KQ7_OBJECT", 2},         {"KQ7_TERRAIN", 0},        {"KQ7_ANIM", 1},
      {"KQ7_ANIMTRACK", 0},      {"KQ7_MATERIAL", 0},       {"KQ7_TEXTURE", 0},        {"KQ7_VIEWPORT", 0},
      {"KQ7_PHYSICMATERIAL", 0}, {"KQ7_PHYSICMATERIALPAIR", 4}, {"KQ7_PHYSICBODY", 1}, {"KQ7_PHYSICCONTRAINT", 0},
      {"KQ7_WIDGET", 24},        {"KQ7_BUFFER", 5}};
  onVm([&] {
    const int first = OBJtypebyname("KQ7_SCENE");
    ASSERT_GE(first, 0);
    EXPECT_EQ(first, KQ7::KQ7SCENETYPE);
    for (size_t i = 0; i < std::size(types); i++) {
      EXPECT_EQ(OBJtypebyname(types[i].first), first + static_cast<int>(i)) << types[i].first;
      EXPECT_EQ(OBJnbreflexByType(first + static_cast<int>(i)), types[i].second) << types[i].first;
    }
    EXPECT_EQ(KQ7::KQ7BUFFER, first + 13);
    EXPECT_EQ(evaluate("KQ7_SM_MONO"), 1);
    EXPECT_EQ(resultInt(), 15);
  });
}

TEST_F(EnginePackageTest, AParentNodesObjectTakesItsChildrensObjectsDeepestFirst) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("s");
    bindScene(scene);
    KQ7::SNode* a = scene->CreateNode("a");
    KQ7::SNode* b = scene->CreateNode("b");
    KQ7::SNode* c = scene->CreateNode("c");
    b->AttachToParent(a);
    c->AttachToParent(b);
    DestructionOrder order;
    for (KQ7::SNode* node : {a, b, c}) node->GetOgreSceneNodePointer()->setListener(&order);
    for (KQ7::SNode* node : {a, b, c}) bindNode(node, scene);
    EXPECT_EQ(heldAt(0), c);
    ww->OBJdelTH(m, KQ7::KQ7OBJTYPE, reinterpret_cast<intptr_t>(a));
    EXPECT_EQ(order.names, (std::vector<std::string>{"c", "b", "a"}));
    for (int depth = 0; depth < 3; depth++) EXPECT_EQ(heldAt(depth), nullptr);
    for (KQ7::SNode* node : {a, b, c}) EXPECT_FALSE(hasObject(KQ7::KQ7OBJTYPE, node));
    EXPECT_EQ(scene->GetNode("b"), nullptr);
  });
}

TEST_F(EnginePackageTest, ASequenceAnimationGoesThroughItsSceneAndMaterialsAreBoundOnce) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("s");
    bindScene(scene);
    KQ7::SNode* node = scene->CreateNode("n");
    bindNode(node, scene);
    KQ7::SSequenceAnimation* sequence = scene->CreateAnimationSequence("seq");
    ASSERT_EQ(KQ7::createAnim(m, NIL, sequence, node), 0);
    EXPECT_NE(sequence->GetZelmIndex(), -1);
    ww->OBJdelTH(m, KQ7::KQ7ANIM, reinterpret_cast<intptr_t>(sequence));
    EXPECT_EQ(scene->GetAnimation("seq"), nullptr);
    EXPECT_EQ(heldAt(0), nullptr);

    KQ7::SMaterial* material = scene->CreateMaterial("General", "m", false);
    ASSERT_EQ(KQ7::createOrRetrieveZelmMaterialAndSendToVM(m, NIL, scene, material), 0);
    ASSERT_EQ(KQ7::createOrRetrieveZelmMaterialAndSendToVM(m, NIL, scene, material), 0);
    EXPECT_EQ(ww->MMget(m, 0), ww->MMget(m, 1));
    EXPECT_EQ(heldAt(0), material);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7MATERIAL), 1);
    ASSERT_EQ(KQ7::createOrRetrieveZelmMaterialAndSendToVM(m, NIL, scene, nullptr), 0);
    EXPECT_EQ(ww->MMget(m, 0), NIL);
    // The material's object deletes it through the scene.
    ww->OBJdelTH(m, KQ7::KQ7MATERIAL, reinterpret_cast<intptr_t>(material));
    EXPECT_EQ(scene->GetMaterial("General", "m", false), nullptr);
  });
}

TEST_F(EnginePackageTest, WhatTheEngineDeletesLeavesObjectsThatAnswerNothing) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("s");
    bindScene(scene);
    KQ7::SNode* node = scene->CreateNode("n");
    bindNode(node, scene);
    KQ7::SMaterial* material = scene->CreateMaterial("sGeneral", "m", false);
    ASSERT_EQ(KQ7::createMaterial(m, NIL, material, scene), 0);
    scene->clearOgreScene();
    EXPECT_EQ(heldAt(0), nullptr);
    EXPECT_EQ(heldAt(1), nullptr);
    EXPECT_EQ(heldAt(2), scene);
    // Their destruction finds nothing to delete.
    ww->OBJdelTM(m, KQ7::KQ7OBJTYPE, ww->MMget(m, 1));
    ww->OBJdelTM(m, KQ7::KQ7MATERIAL, ww->MMget(m, 0));
    EXPECT_FALSE(hasObject(KQ7::KQ7OBJTYPE, node));
    EXPECT_EQ(root().GetScene("s"), scene);
    ww->OBJdelTM(m, KQ7::KQ7SCENETYPE, ww->MMget(m, 2));
    EXPECT_EQ(root().GetScene("s"), nullptr);
  });
}

TEST_F(EnginePackageTest, BufferPropertiesTakeSizesBelowOneAndFullScreenOnlyForOne) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    ASSERT_EQ(ww->MMpush(m, NIL), 0);
    ASSERT_EQ(zelm::pushPointer(m, window), 0);
    ASSERT_EQ(ww->OBJcreate(m, KQ7::KQ7BUFFER, reinterpret_cast<intptr_t>(window), -1, 0), 0);
    // The buffer stays on top of the stack between the calls.
    auto setProperties = [&](int32_t fullScreen, int32_t width, int32_t height) {
      ww->MMpush(m, ww->MMget(m, 0));
      ww->MMpush(m, fullScreen);
      ww->MMpush(m, width);
      ww->MMpush(m, height);
      EXPECT_EQ(KQ7::KQ7BufferSetProperties(m), 0);
      return ww->MMpull(m);
    };
    SDL_Window* sdl = static_cast<SDL_Window*>(const_cast<void*>(window->GetWindowHandle()));
    EXPECT_EQ(setProperties(ITOO(1), ITOO(0), ITOO(-5)), ITOO(1));
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(setProperties(ITOO(2), ITOO(64), ITOO(48)), ITOO(1));
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(setProperties(ITOO(1), NIL, ITOO(48)), NIL);
    ww->OBJdelTM(m, KQ7::KQ7BUFFER, ww->MMget(m, 0));
    EXPECT_TRUE(root().GetRenderWindowList().empty());
    EXPECT_EQ(setProperties(ITOO(0), ITOO(64), ITOO(48)), NIL);
  });
}

TEST_F(EnginePackageTest, ProtectedAndExistingGroups) {
  onVm([&] {
    for (const char* name : {"KQ7/Internal/DynResource", "KQ7/Internal", "General", "OgreInternal", "OgreAutodetect",
                             "Bootstrap", "Hydrax", "SkyX"}) {
      EXPECT_TRUE(KQ7::checkGroupProtected(name)) << name;
    }
    for (const char* name : {"KQ7", "KQ7/Interna", "general", "KQ7/internal/x", ""}) {
      EXPECT_FALSE(KQ7::checkGroupProtected(name)) << name;
    }
    EXPECT_TRUE(KQ7::checkGroupExists("General"));
    EXPECT_FALSE(KQ7::checkGroupExists("general"));
    KQ7::SScene* scene = root().CreateScene("s");
    EXPECT_EQ(KQ7::getSceneByName("s"), scene);
    EXPECT_EQ(KQ7::getSceneByName("S"), nullptr);
  });
}

TEST_F(EnginePackageTest, TheSlicePlaneTakesTheScriptsNormalAndDistance) {
  onVm([&] {
    root().CreateScene("s");
    ASSERT_EQ(evaluate("KQ7SetSlicePlane [0. 1. 0.] nil"), 1) << log->text();
    EXPECT_EQ(resultInt(), 1);
    EXPECT_EQ(root().GetSlicePlane(), Ogre::Vector4(0, 1, 0, 0));
    ASSERT_EQ(evaluate("KQ7SetSlicePlane [1. nil 2.] 3."), 1);
    EXPECT_EQ(root().GetSlicePlane(), Ogre::Vector4(1, 0, 2, 3));
    ASSERT_EQ(evaluate("KQ7EnableSlicePlane 1"), 1);
    EXPECT_TRUE(root().GetSlicePlaneState());
    ASSERT_EQ(evaluate("KQ7EnableSlicePlane 0"), 1);
    EXPECT_EQ(resultInt(), 1);
    EXPECT_FALSE(root().GetSlicePlaneState());
  });
}

}  // namespace
