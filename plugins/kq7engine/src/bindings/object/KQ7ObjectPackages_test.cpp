// The rows of the object, camera, entity and log packages, walked against the lists they keep:
// names, arities, type signatures and constants, in their order.
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "KQ7CameraNatives.h"
#include "KQ7EntityNatives.h"
#include "KQ7LogNatives.h"
#include "KQ7ObjectNatives.h"

namespace {

// One expected table row, written with plain numbers. Which fields are compared depends on `kind`,
// see expectRows.
struct Row {
  // Also serves as the trace label, so a failed check tells which row it belongs to.
  const char* name;
  // NATIVE_CONSTANT for a constant, NATIVE_TYPE for a type, otherwise the number of arguments of a
  // native.
  intptr_t kind;
  // The signature, compared character by character, spaces included; null for a row that must have
  // none.
  const char* type;
  // Compared for constants only, before tagging with ITOO. Native rows carry 0 as a filler,
  // because their table value is an address that cannot be written down here.
  int value;
};

// A short name that keeps the constant rows readable.
constexpr intptr_t C = NATIVE_CONSTANT;

// Rows are compared by index, so their order counts as much as their content: the 22 constants
// come first, then the natives. The constants are not sorted by value, for instance the navigation
// roles run 1, 4, 2, 3, 5, 6. In a signature a nested tuple is one argument: "fun [KQ7_OBJECT F [F
// F F] I] I" has an object, a float, a vector and an integer, so its arity is 4. The same goes for
// a callback type, which makes KQ7CbObjectCharacterEvent a native of 3.
const Row OBJECT_ROWS[] = {
    {"KQ7_TYPE_NODE", C, "I", 0},
    {"KQ7_TYPE_ENTITY", C, "I", 1},
    {"KQ7_TYPE_CAMERA", C, "I", 2},
    {"KQ7_TYPE_LIGHT", C, "I", 3},
    {"KQ7_TYPE_SKELETON", C, "I", 4},
    {"KQ7_TYPE_BONE", C, "I", 5},
    {"KQ7_TYPE_PARTICLE", C, "I", 6},
    {"KQ7_TYPE_CUBE_MAP", C, "I", 7},
    {"KQ7_TYPE_REFLECTION_MAP", C, "I", 8},
    {"KQ7_TYPE_RENDER_TO_TEXTURE", C, "I", 9},
    {"KQ7_TYPE_LINE_ENTITY", C, "I", 10},
    {"KQ7_TYPE_VIRTUAL_POINTER", C, "I", 11},
    {"KQ7_NAVIGATION_MESH", C, "I", 1},
    {"KQ7_NAVIGATION_CONVEX_OBSTACLE", C, "I", 4},
    {"KQ7_NAVIGATION_BOX_OBSTACLE", C, "I", 2},
    {"KQ7_NAVIGATION_CYLINDER_OBSTACLE", C, "I", 3},
    {"KQ7_NAVIGATION_STEER_CHARACTER", C, "I", 5},
    {"KQ7_NAVIGATION_CHARACTER", C, "I", 6},
    {"KQ7_CHARACTER_STOPPED", C, "I", 0},
    {"KQ7_CHARACTER_MOVING", C, "I", 1},
    {"KQ7_CHARACTER_TARGET_REACHED", C, "I", 2},
    {"KQ7_CHARACTER_JUMP", C, "I", 3},
    {"KQ7ObjectRotate", 4, "fun [KQ7_OBJECT F [F F F] I] I", 0},
    {"KQ7ObjectShowBoundingBox", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7ObjectRotateYaw", 3, "fun [KQ7_OBJECT F I] I", 0},
    {"KQ7ObjectSetDirection", 3, "fun [KQ7_OBJECT [F F F] I] I", 0},
    {"KQ7ObjectGetDirection", 1, "fun [KQ7_OBJECT] [F F F]", 0},
    {"KQ7ObjectGetDerivedDirection", 1, "fun [KQ7_OBJECT] [F F F]", 0},
    {"KQ7ObjectGetDirectionAxis", 2, "fun [KQ7_OBJECT [F F F]] [F F F]", 0},
    {"KQ7ObjectGetDerivedDirectionAxis", 2, "fun [KQ7_OBJECT [F F F]] [F F F]", 0},
    {"KQ7ObjectLookAt", 3, "fun [KQ7_OBJECT [F F F] I] I", 0},
    {"KQ7ObjectSetVisible", 3, "fun [KQ7_OBJECT I I] I", 0},
    {"KQ7ObjectGetVisible", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectGetName", 1, "fun [KQ7_OBJECT] S", 0},
    {"KQ7ObjectSetOrientation", 2, "fun [KQ7_OBJECT [F F F F]] I", 0},
    {"KQ7ObjectAddOrientation", 2, "fun [KQ7_OBJECT [F F F F]] I", 0},
    {"KQ7ObjectResetToInitialOrientation", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectSetPosition", 2, "fun [KQ7_OBJECT [F F F]] I", 0},
    {"KQ7ObjectTranslate", 3, "fun [KQ7_OBJECT [F F F] I] I", 0},
    {"KQ7ObjectSetScale", 2, "fun [KQ7_OBJECT [F F F]] I", 0},
    {"KQ7ObjectGetOrientation", 1, "fun [KQ7_OBJECT] [F F F F]", 0},
    {"KQ7ObjectGetInitialOrientation", 1, "fun [KQ7_OBJECT] [F F F F]", 0},
    {"KQ7ObjectGetGlobalOrientation", 1, "fun [KQ7_OBJECT] [F F F F]", 0},
    {"KQ7ObjectSetGlobalOrientation", 2, "fun [KQ7_OBJECT [F F F F]] I", 0},
    {"KQ7ObjectGetPosition", 1, "fun [KQ7_OBJECT] [F F F]", 0},
    {"KQ7ObjectGetInitialPosition", 1, "fun [KQ7_OBJECT] [F F F]", 0},
    {"KQ7ObjectGetGlobalPosition", 1, "fun [KQ7_OBJECT] [F F F]", 0},
    {"KQ7ObjectSetGlobalPosition", 2, "fun [KQ7_OBJECT [F F F]] I", 0},
    {"KQ7ObjectGetScale", 1, "fun [KQ7_OBJECT] [F F F]", 0},
    {"KQ7ObjectGetInitialScale", 1, "fun [KQ7_OBJECT] [F F F]", 0},
    {"KQ7ObjectGetMatrix", 1, "fun [KQ7_OBJECT] [F F F F F F F F F F F F F F F F]", 0},
    {"KQ7ObjectGetWorldMatrix", 1, "fun [KQ7_OBJECT] [F F F F F F F F F F F F F F F F]", 0},
    {"KQ7ObjectGetGlobalScale", 1, "fun [KQ7_OBJECT] [F F F]", 0},
    {"KQ7ObjectSetGlobalScale", 2, "fun [KQ7_OBJECT [F F F]] I", 0},
    {"KQ7ObjectRotateRoll", 3, "fun [KQ7_OBJECT F I] I", 0},
    {"KQ7ObjectRotatePitch", 3, "fun [KQ7_OBJECT F I] I", 0},
    {"KQ7ObjectNbOfChild", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectRemoveAllChildren", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectGetChildren", 1, "fun [KQ7_OBJECT] [KQ7_OBJECT r1]", 0},
    {"KQ7ObjectDestroy", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectSetInitialState", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectResetToInitialState", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectGetSceneRoot", 1, "fun [KQ7_SCENE] KQ7_OBJECT", 0},
    {"KQ7ObjectGetParent", 1, "fun [KQ7_OBJECT] KQ7_OBJECT", 0},
    {"KQ7ObjectGetScene", 1, "fun [KQ7_OBJECT] KQ7_SCENE", 0},
    {"KQ7ObjectLink", 2, "fun [KQ7_OBJECT KQ7_OBJECT] I", 0},
    {"KQ7ObjectGetPositionInObjectRef", 2, "fun [KQ7_OBJECT KQ7_OBJECT] [F F F]", 0},
    {"KQ7ObjectGetOrientationInObjectRef", 2, "fun [KQ7_OBJECT KQ7_OBJECT] [F F F F]", 0},
    {"KQ7ObjectGetScaleInObjectRef", 2, "fun [KQ7_OBJECT KQ7_OBJECT] [F F F]", 0},
    {"KQ7ObjectUnlink", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectSetAutoTracking", 5, "fun [KQ7_OBJECT KQ7_OBJECT I [F F F] [F F F]] I", 0},
    {"KQ7ObjectSetCastShadows", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7ObjectGetBoundingBoxInfo", 2, "fun [KQ7_OBJECT I] [[F F F] [F F F] [F F F F]]", 0},
    {"KQ7ObjectGetWorldBoundingBoxInfo", 2, "fun [KQ7_OBJECT I] [[F F F] [F F F] [F F F F]]", 0},
    {"KQ7ObjectGetCastShadows", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectSetMouseForeGround", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7ObjectSetMouseClick", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7ObjectGetMouseForeGround", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectGetMouseClick", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectSetFlags", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7ObjectGetFlags", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectSetRenderOverlay", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7ObjectSetRenderQueue", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7ObjectGetPolygonCount", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectGetVerticesCount", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectGetInfo", 3, "fun [KQ7_VIEWPORT I I] [KQ7_OBJECT KQ7_MATERIAL I]", 0},
    {"KQ7ObjectGetInfoEx", 3, "fun [KQ7_VIEWPORT I I] [KQ7_OBJECT KQ7_MATERIAL I F I [F F F] [F F F] [F F F] [F F] [F F] [F F] [F F F] [F F]]", 0},
    {"KQ7ObjectGetScreenCoord", 2, "fun [KQ7_OBJECT KQ7_VIEWPORT] [F F]", 0},
    {"KQ7ObjectGetScreenPixelCoord", 2, "fun [KQ7_OBJECT KQ7_VIEWPORT] [I I]", 0},
    {"KQ7ObjectGetNodeFacingOrientation", 4, "fun [KQ7_OBJECT KQ7_OBJECT [F F F] [I I I]] [F F F F]", 0},
    {"KQ7ObjectSetRenderingDistance", 2, "fun [KQ7_OBJECT F] I", 0},
    {"KQ7ObjectGetRenderingDistance", 1, "fun [KQ7_OBJECT] F", 0},
    {"KQ7ObjectGetAnimation", 2, "fun [KQ7_OBJECT S] KQ7_ANIM", 0},
    {"KQ7ObjectCreateNodesAnimation", 3, "fun [KQ7_OBJECT S F] KQ7_ANIM", 0},
    {"KQ7ObjectSetInheritOrientation", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7ObjectGetInheritOrientation", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectResetOrientation", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectSetAsStaticGeometry", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7ObjectGetAsStaticGeometry", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectGetType", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectSetNavigationType", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7ObjectGetNavigationType", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectSetNavigationSize", 3, "fun [KQ7_OBJECT F F] I", 0},
    {"KQ7ObjectGetNavigationSize", 1, "fun [KQ7_OBJECT] [F F]", 0},
    {"KQ7ObjectSetCharacterSize", 3, "fun [KQ7_OBJECT F F] I", 0},
    {"KQ7ObjectGetCharacterSize", 1, "fun [KQ7_OBJECT] [F F]", 0},
    {"KQ7ObjectSetCharacterPositionAuto", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7ObjectSetCharacterLookingDirection", 2, "fun [KQ7_OBJECT [F F F]] I", 0},
    {"KQ7ObjectSetCharacterVelocity", 2, "fun [KQ7_OBJECT [F F F]] I", 0},
    {"KQ7ObjectGetCharacterVelocity", 1, "fun [KQ7_OBJECT] [F F F]", 0},
    {"KQ7ObjectSetCharacterRandomSpeedRange", 3, "fun [KQ7_OBJECT F F] I", 0},
    {"KQ7ObjectSetCharacterSpeed", 2, "fun [KQ7_OBJECT F] I", 0},
    {"KQ7ObjectGetCharacterSpeed", 1, "fun [KQ7_OBJECT] F", 0},
    {"KQ7ObjectSetCharacterDestination", 3, "fun [KQ7_OBJECT [F F F] I] I", 0},
    {"KQ7CbObjectCharacterEvent", 3, "fun [KQ7_OBJECT fun [KQ7_OBJECT u0 I] u1 u0] KQ7_OBJECT", 0},
    {"KQ7ObjectStopCharacter", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7ObjectResumeCharacter", 1, "fun [KQ7_OBJECT] I", 0},
};

// The two spellings of the focal length natives stand next to each other with equal arity and
// signature; that they lead to the same function is tested separately below. KQ7CameraSetViewport
// takes the viewport before the camera, unlike the other setters, whose first argument is the
// camera object. The projection matrix is one argument made of four tuples of four floats, so its
// setter has arity 2.
const Row CAMERA_ROWS[] = {
    {"KQ7CameraCreate", 2, "fun [KQ7_SCENE S] KQ7_OBJECT", 0},
    {"KQ7CameraLookAt", 2, "fun [KQ7_OBJECT [F F F]] I", 0},
    {"KQ7CameraGetDirection", 1, "fun [KQ7_OBJECT] [F F F]", 0},
    {"KQ7CameraGetDerivedDirection", 1, "fun [KQ7_OBJECT] [F F F]", 0},
    {"KQ7CameraGetDerivedUp", 1, "fun [KQ7_OBJECT] [F F F]", 0},
    {"KQ7CameraSetViewport", 2, "fun [KQ7_VIEWPORT KQ7_OBJECT] I", 0},
    {"KQ7CameraSetFocalLenght", 2, "fun [KQ7_OBJECT F] I", 0},
    {"KQ7CameraSetFocalLength", 2, "fun [KQ7_OBJECT F] I", 0},
    {"KQ7CameraGetFocalLenght", 1, "fun [KQ7_OBJECT] F", 0},
    {"KQ7CameraGetFocalLength", 1, "fun [KQ7_OBJECT] F", 0},
    {"KQ7CameraSetFOVy", 2, "fun [KQ7_OBJECT F] I", 0},
    {"KQ7CameraGetFOVy", 1, "fun [KQ7_OBJECT] F", 0},
    {"KQ7CameraSetLODbias", 2, "fun [KQ7_OBJECT F] I", 0},
    {"KQ7CameraGetLODbias", 1, "fun [KQ7_OBJECT] F", 0},
    {"KQ7CameraSetAspectRatio", 2, "fun [KQ7_OBJECT F] I", 0},
    {"KQ7CameraGetAspectRatio", 1, "fun [KQ7_OBJECT] F", 0},
    {"KQ7CameraSetAutoAspectRatio", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7CameraSetFrustumOffset", 3, "fun [KQ7_OBJECT F F] I", 0},
    {"KQ7CameraGetFrustumOffset", 1, "fun [KQ7_OBJECT] [F F]", 0},
    {"KQ7CameraSetPolygonMode", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7CameraGetPolygonMode", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7CameraSetNearClipDistance", 2, "fun [KQ7_OBJECT F] I", 0},
    {"KQ7CameraGetNearClipDistance", 1, "fun [KQ7_OBJECT] F", 0},
    {"KQ7CameraSetFarClipDistance", 2, "fun [KQ7_OBJECT F] I", 0},
    {"KQ7CameraGetFarClipDistance", 1, "fun [KQ7_OBJECT] F", 0},
    {"KQ7CameraGetViewport", 1, "fun [KQ7_OBJECT] KQ7_VIEWPORT", 0},
    {"KQ7CameraGetNumRenderedFaces", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7CameraSetProjectionType", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7CameraGetProjectionType", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7CameraSetOrthoWindow", 3, "fun [KQ7_OBJECT F F] I", 0},
    {"KQ7CameraGetOrthoWindow", 1, "fun [KQ7_OBJECT] [F F]", 0},
    {"KQ7CameraSetProjectionMatrix", 2, "fun [KQ7_OBJECT [[F F F F] [F F F F] [F F F F] [F F F F]]] I", 0},
    {"KQ7CameraGetProjectionMatrix", 1, "fun [KQ7_OBJECT] [[F F F F] [F F F F] [F F F F] [F F F F]]", 0},
    {"KQ7CameraGetTriangleCount", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7CameraGetBatchCount", 1, "fun [KQ7_OBJECT] I", 0},
};

// The expected rows of the entity package, 15 natives and no constants. An index counts as an
// argument of its own: KQ7EntitySetVisibilityFlagIndexEnable takes object, index and switch, arity
// 3, and its getter takes object and index, arity 2.
const Row ENTITY_ROWS[] = {
    {"KQ7EntityNumOfSubEntities", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7EntityGetMaterialByIndex", 2, "fun [KQ7_OBJECT I] KQ7_MATERIAL", 0},
    {"KQ7EntityMaterialList", 1, "fun [KQ7_OBJECT] [KQ7_MATERIAL r1]", 0},
    {"KQ7EntityAttachSkeleton", 2, "fun [KQ7_OBJECT P] KQ7_OBJECT", 0},
    {"KQ7EntityAttachSharedSkeleton", 2, "fun [KQ7_OBJECT P] KQ7_OBJECT", 0},
    {"KQ7EntityGetSkeleton", 1, "fun [KQ7_OBJECT] P", 0},
    {"KQ7EntitySetMaterial", 3, "fun [KQ7_OBJECT KQ7_MATERIAL I] I", 0},
    {"KQ7EntityGetResourceGroup", 1, "fun [KQ7_OBJECT] S", 0},
    {"KQ7EntitySetVisibilityFlags", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7EntityGetVisibilityFlags", 1, "fun [KQ7_OBJECT] I", 0},
    {"KQ7EntitySetVisibilityFlagIndexEnable", 3, "fun [KQ7_OBJECT I I] I", 0},
    {"KQ7EntityGetVisibilityFlagIndexEnable", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7EntityGenerateLOD", 2, "fun [KQ7_OBJECT I] I", 0},
    {"KQ7EntitySetMinPixelSize", 2, "fun [KQ7_OBJECT F] I", 0},
    {"KQ7EntityGetMinPixelSize", 1, "fun [KQ7_OBJECT] F", 0},
};

// The only table here with a type row. It comes first and has no signature, which is why
// expectRows has a branch for null. The callback native takes a channel, a function, a user value
// and an integer, arity 4.
const Row LOG_ROWS[] = {
    {"KQ7Logs", NATIVE_TYPE, nullptr, 0},
    {"KQ7CbLogs", 4, "fun [Chn fun [S u0] u1 u0 I] I", 0},
};

// Compares a package table with its expected rows, index by index. The function returns void
// because ASSERT_EQ needs that; a fatal failure ends this function but not the test that called
// it.
void expectRows(const NativeDefinition* table, size_t count, const Row* expected, size_t expectedCount) {
  // The loop runs to `count` and indexes both arrays, so with unequal lengths it could read past
  // the end of the expected rows. A missing or extra row is therefore reported as two differing
  // counts and not by name.
  ASSERT_EQ(count, expectedCount);
  for (size_t i = 0; i < count; i++) {
    const NativeDefinition& row = table[i];
    // Adds the expected name to each failure in this pass of the loop and is withdrawn at its end.
    // Without it a failed arity check would show two numbers and no hint of the row.
    SCOPED_TRACE(expected[i].name);
    // The checks from here on are EXPECT, not ASSERT, so one run lists all differing rows. Two
    // natives that changed places are reported at both positions.
    EXPECT_STREQ(row.name, expected[i].name);
    EXPECT_EQ(row.kind, expected[i].kind);
    // A row expected to have no signature must hold a null pointer; an empty string fails as well.
    if (expected[i].type) {
      EXPECT_STREQ(row.type, expected[i].type);
    } else {
      EXPECT_EQ(row.type, nullptr);
    }
    // The table stores a constant as the VM sees it, tagged by ITOO and in a field of pointer
    // width. It is narrowed to 32 bits and compared with the tagged expectation: for
    // KQ7_NAVIGATION_BOX_OBSTACLE the row says 2 and the check is against ITOO(2).
    if (expected[i].kind == C) {
      EXPECT_EQ(static_cast<int32_t>(row.value), ITOO(expected[i].value));
    } else if (expected[i].kind >= 0) {
      EXPECT_NE(row.value, 0);
    }
  }
}

// 22 constants and 95 natives make the 117 rows.
TEST(ObjectPackagesTableTest, TheObjectRowsAreTheConstantsThenTheNinetyFiveNatives) {
  // The literal is a second guard beside the comparison of the two tables: a row added to both of
  // them alike still fails here until the number is raised as well.
  EXPECT_EQ(KQ7::natKQ7ObjCount, 117u);
  expectRows(KQ7::natKQ7Obj, KQ7::natKQ7ObjCount, OBJECT_ROWS, std::size(OBJECT_ROWS));
}

// The first part compares the rows, the second proves that each pair of spellings shares one
// function.
TEST(ObjectPackagesTableTest, TheCameraRowsKeepTheirTwoAliasesOnTheSameNatives) {
  EXPECT_EQ(KQ7::natKQ7CameraCount, 35u);
  expectRows(KQ7::natKQ7Camera, KQ7::natKQ7CameraCount, CAMERA_ROWS, std::size(CAMERA_ROWS));
  // Looks a row up by name, so the alias checks do not depend on positions in the table. The name
  // is wrapped in std::string because == on two char pointers would compare addresses and not
  // text.
  auto value = [](const char* name) {
    for (size_t i = 0; i < KQ7::natKQ7CameraCount; i++) {
      if (std::string(KQ7::natKQ7Camera[i].name) == name) return KQ7::natKQ7Camera[i].value;
    }
    // Two names that are both absent would compare equal as 0 and 0. The row comparison above has
    // then already recorded the missing names as failures, so the test cannot pass that way.
    return intptr_t{0};
  };
  // expectRows only requires a value that is not zero, so it would accept two separate functions
  // behind the two spellings; equal addresses rule that out.
  EXPECT_EQ(value("KQ7CameraSetFocalLenght"), value("KQ7CameraSetFocalLength"));
  EXPECT_EQ(value("KQ7CameraGetFocalLenght"), value("KQ7CameraGetFocalLength"));
}

// Two small packages share this test. A failed count is not fatal, so the log rows are still
// compared when the entity rows differ.
TEST(ObjectPackagesTableTest, TheEntityAndLogRows) {
  EXPECT_EQ(KQ7::natKQ7EntityCount, 15u);
  expectRows(KQ7::natKQ7Entity, KQ7::natKQ7EntityCount, ENTITY_ROWS, std::size(ENTITY_ROWS));
  // One type row and one native make the two rows.
  EXPECT_EQ(KQ7::natKQ7LogCount, 2u);
  expectRows(KQ7::natKQ7Log, KQ7::natKQ7LogCount, LOG_ROWS, std::size(LOG_ROWS));
}

}  // namespace
