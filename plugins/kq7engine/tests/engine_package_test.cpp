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

// Each test runs its body through onVm and binds native objects with these helpers. A binding
// leaves the new VM object on top of the stack, so the depths given to heldAt count back from the
// latest one: after a scene, a node and a material, the material is at 0 and the scene at 2.
class EnginePackageTest : public EngineTest {
 protected:
  // VM objects as the bindings make them. Their values stay on the machine's stack, where a
  // collection keeps them up to date: a value held here would not be.
  void bindScene(KQ7::SScene* scene) {
    // OBJcreate works on the two values pushed first, the NIL and then the native pointer, so
    // their order matters. A failing ASSERT leaves only this helper and not the calling test,
    // which then goes on without the object.
    ASSERT_EQ(ww->MMpush(m, NIL), 0);
    ASSERT_EQ(zelm::pushPointer(m, scene), 0);
    ASSERT_EQ(ww->OBJcreate(m, KQ7::KQ7SCENETYPE, reinterpret_cast<intptr_t>(scene), -1, 0), 0);
  }
  void bindNode(KQ7::SNode* node, KQ7::SScene* scene) { ASSERT_EQ(KQ7::createObject(m, NIL, node, scene), 0); }
  // The native pointer held by the value at that depth of the stack.
  void* heldAt(int depth) { return zelm::pointerOf(m, ww->MMget(m, depth)); }
  // The pointer serves only as a look-up key and is not dereferenced here, so tests may pass the
  // address of an object that has already been deleted. A negative index means that no VM object
  // of that type is registered for it.
  bool hasObject(int type, const void* object) {
    return ww->OBJfindTH(m, type, reinterpret_cast<intptr_t>(object)) >= 0;
  }
};

// Records the order in which OGRE's scene nodes go.
struct DestructionOrder : Ogre::Node::Listener {
  std::vector<std::string> names;
  // OGRE calls this while the node is being destroyed, so the name is copied out at once instead
  // of keeping the node's pointer.
  void nodeDestroyed(const Ogre::Node* node) override { names.push_back(node->getName()); }
};

// The package as scripts see it: the 15 type rows, then the 69 natives, then the 67 constants.
TEST(EnginePackageTableTest, TheRowsHoldTheirFingerprint) {
  ASSERT_EQ(KQ7::natKQ7ZelmCount, 151u);
  std::string kinds;
  for (size_t i = 0; i < KQ7::natKQ7ZelmCount; i++) {
    const intptr_t kind = KQ7::natKQ7Zelm[i].kind;
    // Any kind that is neither the type nor the constant marker counts as a native, so this string
    // checks the grouping of the rows and not what each one holds.
    kinds += kind == NATIVE_TYPE ? 'T' : kind == NATIVE_CONSTANT ? 'C' : 'N';
  }
  // 15 + 69 + 67 gives the 151 rows asserted above. A row moved between groups shows up here
  // readably, which the fingerprint below cannot do.
  EXPECT_EQ(kinds, std::string(15, 'T') + std::string(69, 'N') + std::string(67, 'C'));
  const std::string lines = PackageRowLines(KQ7::natKQ7Zelm, KQ7::natKQ7ZelmCount);
  EXPECT_TRUE(RowsHoldFingerprint(lines, 0x85e5910cfefc2c1aull));
}

// The three dynamic texture packages.
TEST(EnginePackageTableTest, TheDynamicTexturePackagesHoldTheirFingerprints) {
  ASSERT_EQ(KQ7::natKQ7CubeMapCount, 9u);
  ASSERT_EQ(KQ7::natKQ7RefMapCount, 8u);
  ASSERT_EQ(KQ7::natKQ7RttCount, 14u);
  const std::string cubeMap = PackageRowLines(KQ7::natKQ7CubeMap, KQ7::natKQ7CubeMapCount);
  const std::string reflectionMap = PackageRowLines(KQ7::natKQ7RefMap, KQ7::natKQ7RefMapCount);
  const std::string renderToTexture = PackageRowLines(KQ7::natKQ7Rtt, KQ7::natKQ7RttCount);
  EXPECT_TRUE(RowsHoldFingerprint(cubeMap, 0xd81679b80ec903f4ull));
  EXPECT_TRUE(RowsHoldFingerprint(reflectionMap, 0xc90808f11446913full));
  EXPECT_TRUE(RowsHoldFingerprint(renderToTexture, 0x43dd0b851fa491a6ull));
}

TEST_F(EnginePackageTest, TheFourteenTypesRegisterInOrderWithTheirReflexes) {
  // The position in this table is the expected offset from the first type and the number is the
  // expected reflex count. KQ7_MATERIAL, at index 5, must therefore be registered as first + 5; a
  // type inserted in the middle shifts all those after it.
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
    // evaluate returns 1 when the script ran; the value it produced is read separately by
    // resultInt.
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
    // The listeners have to be in place before the deletion, as they are the only record of the
    // order once the nodes are gone.
    for (KQ7::SNode* node : {a, b, c}) node->GetOgreSceneNodePointer()->setListener(&order);
    for (KQ7::SNode* node : {a, b, c}) bindNode(node, scene);
    EXPECT_EQ(heldAt(0), c);
    // Only the object of a is named. Those of b and c must go as a consequence, through the chain
    // a, b, c built by the two attachments.
    ww->OBJdelTH(m, KQ7::KQ7OBJTYPE, reinterpret_cast<intptr_t>(a));
    EXPECT_EQ(order.names, (std::vector<std::string>{"c", "b", "a"}));
    // The values stay on the stack after the deletion, but the native pointer inside them has been
    // cleared.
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
    // -1 is the index of an animation without a VM object, so binding must have changed it.
    EXPECT_NE(sequence->GetZelmIndex(), -1);
    ww->OBJdelTH(m, KQ7::KQ7ANIM, reinterpret_cast<intptr_t>(sequence));
    EXPECT_EQ(scene->GetAnimation("seq"), nullptr);
    EXPECT_EQ(heldAt(0), nullptr);

    KQ7::SMaterial* material = scene->CreateMaterial("General", "m", false);
    ASSERT_EQ(KQ7::createOrRetrieveZelmMaterialAndSendToVM(m, NIL, scene, material), 0);
    ASSERT_EQ(KQ7::createOrRetrieveZelmMaterialAndSendToVM(m, NIL, scene, material), 0);
    // Equal stack values mean that the second call found the first object again instead of making
    // another; the count of one below confirms it.
    EXPECT_EQ(ww->MMget(m, 0), ww->MMget(m, 1));
    EXPECT_EQ(heldAt(0), material);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7MATERIAL), 1);
    // A null material is no error: the call succeeds and pushes NIL.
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
    // Clearing deletes the node and the material natively but keeps the scene, so depths 0 and 1
    // hold null while depth 2 still holds the scene.
    scene->clearOgreScene();
    EXPECT_EQ(heldAt(0), nullptr);
    EXPECT_EQ(heldAt(1), nullptr);
    EXPECT_EQ(heldAt(2), scene);
    // Their destruction finds nothing to delete.
    ww->OBJdelTM(m, KQ7::KQ7OBJTYPE, ww->MMget(m, 1));
    // OBJdelTM takes the VM value itself, which still identifies the object now that its native
    // pointer is null.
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
      // Pushes a second reference to the buffer and then the arguments in script order. The native
      // replaces these four values with its result, and pulling that leaves the original buffer on
      // top for the next call.
      ww->MMpush(m, ww->MMget(m, 0));
      ww->MMpush(m, fullScreen);
      ww->MMpush(m, width);
      ww->MMpush(m, height);
      EXPECT_EQ(KQ7::KQ7BufferSetProperties(m), 0);
      return ww->MMpull(m);
    };
    SDL_Window* sdl = static_cast<SDL_Window*>(const_cast<void*>(window->GetWindowHandle()));
    EXPECT_EQ(setProperties(ITOO(1), ITOO(0), ITOO(-5)), ITOO(1));
    // SDL's desktop full-screen flag includes the plain full-screen bit, so a non-zero result
    // means either mode and the zero expected further down excludes both.
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    // Full screen is asked for with exactly 1, so 2 brings the window back.
    EXPECT_EQ(setProperties(ITOO(2), ITOO(64), ITOO(48)), ITOO(1));
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    // A NIL argument makes the call answer NIL, unlike the zero and negative sizes accepted above.
    EXPECT_EQ(setProperties(ITOO(1), NIL, ITOO(48)), NIL);
    ww->OBJdelTM(m, KQ7::KQ7BUFFER, ww->MMget(m, 0));
    EXPECT_TRUE(root().GetRenderWindowList().empty());
    // The buffer's value is still on the stack though its window is gone, and the native answers
    // NIL for it. The SDL pointer must not be used from here on.
    EXPECT_EQ(setProperties(ITOO(0), ITOO(64), ITOO(48)), NIL);
  });
}

TEST_F(EnginePackageTest, ProtectedAndExistingGroups) {
  onVm([&] {
    for (const char* name : {"KQ7/Internal/DynResource", "KQ7/Internal", "General", "OgreInternal", "OgreAutodetect",
                             "Bootstrap", "Hydrax", "SkyX"}) {
      EXPECT_TRUE(KQ7::checkGroupProtected(name)) << name;
    }
    // Near misses: a shorter prefix, a name one letter short, different case and the empty name.
    // The match is exact about case, as are the group and scene look-ups below.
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
    // The nil distance is read as 0 and becomes the fourth component.
    ASSERT_EQ(evaluate("KQ7SetSlicePlane [0. 1. 0.] nil"), 1) << log->text();
    EXPECT_EQ(resultInt(), 1);
    EXPECT_EQ(root().GetSlicePlane(), Ogre::Vector4(0, 1, 0, 0));
    // A nil inside the normal also counts as 0, so [1. nil 2.] with 3. gives (1, 0, 2, 3): the
    // normal is not normalised and the distance keeps its sign.
    ASSERT_EQ(evaluate("KQ7SetSlicePlane [1. nil 2.] 3."), 1);
    EXPECT_EQ(root().GetSlicePlane(), Ogre::Vector4(1, 0, 2, 3));
    ASSERT_EQ(evaluate("KQ7EnableSlicePlane 1"), 1);
    EXPECT_TRUE(root().GetSlicePlaneState());
    ASSERT_EQ(evaluate("KQ7EnableSlicePlane 0"), 1);
    // The result is 1 for disabling too: it reports success, not the new state.
    EXPECT_EQ(resultInt(), 1);
    EXPECT_FALSE(root().GetSlicePlaneState());
  });
}

}  // namespace
