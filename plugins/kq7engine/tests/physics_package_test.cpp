// The physics package "KQ7Phys.pkg": its rows in their order (names, arities, signatures, constant
// values and each body native's flag rule), and what a script reaches through it that a script case
// cannot set up: bodies that have no object, and an impulse hit whose body is gone before its event.
#include <cstring>
#include <string>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Node.h"
#include "KQ7Physics.h"
#include "KQ7PhysicsNatives.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"
#include "engine_fixture.h"
#include "objects.h"

namespace {

using KQ7::BodyFlagRule;

struct Row {
  const char* name;
  intptr_t kind;
  const char* type;
  int value;
  BodyFlagRule flag;
};

constexpr intptr_t C = NATIVE_CONSTANT;
constexpr BodyFlagRule NO = BodyFlagRule::NONE;
constexpr BodyFlagRule ONE = BodyFlagRule::ONE;
constexpr BodyFlagRule ONE_OFF = BodyFlagRule::ONE_NIL_OFF;
constexpr BodyFlagRule POS_OFF = BodyFlagRule::POSITIVE_NIL_OFF;

const char* const SIZED = "fun [KQ7_OBJECT [F F F]] KQ7_PHYSICBODY";
const char* const ROUND = "fun [KQ7_OBJECT F F] KQ7_PHYSICBODY";
const char* const SIZED_EXT = "fun [KQ7_OBJECT [F F F] [F F F] [F F F F]] KQ7_PHYSICBODY";
const char* const ROUND_EXT = "fun [KQ7_OBJECT F F [F F F] [F F F F]] KQ7_PHYSICBODY";
const char* const SETV = "fun [KQ7_PHYSICBODY [F F F]] I";
const char* const GETV = "fun [KQ7_PHYSICBODY] [F F F]";
const char* const JGETI = "fun [KQ7_PHYSICCONTRAINT] I";
const char* const JSETI = "fun [KQ7_PHYSICCONTRAINT I] I";
const char* const JGETF = "fun [KQ7_PHYSICCONTRAINT] F";
const char* const JSETF = "fun [KQ7_PHYSICCONTRAINT F] I";
const char* const JGETV = "fun [KQ7_PHYSICCONTRAINT] [F F F]";
const char* const SETI = "fun [KQ7_PHYSICBODY I] I";
const char* const GETI = "fun [KQ7_PHYSICBODY] I";
const char* const BODY_CB = "fun [KQ7_PHYSICBODY fun [KQ7_PHYSICBODY u0] u1 u0] KQ7_PHYSICBODY";
const char* const OVERLAP_CB =
    "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL fun [KQ7_SCENE u0 KQ7_PHYSICBODY KQ7_PHYSICBODY] u1 u0 ] I";

// Rows 0-130, then 174 and 175: the joints' rows join between the two.
const Row EXPECTED[] = {
    {"KQ7_TYPE_BODY_BOX", C, "I", 1, NO},
    {"KQ7_TYPE_BODY_CONE", C, "I", 2, NO},
    {"KQ7_TYPE_BODY_ELLIPSOID", C, "I", 3, NO},
    {"KQ7_TYPE_BODY_CAPSULE", C, "I", 4, NO},
    {"KQ7_TYPE_BODY_CYLINDER", C, "I", 5, NO},
    {"KQ7_TYPE_BODY_COMPOUND", C, "I", 6, NO},
    {"KQ7_TYPE_BODY_CHAMFERCYLINDRE", C, "I", 7, NO},
    {"KQ7_TYPE_BODY_PYRAMID", C, "I", 8, NO},
    {"KQ7_TYPE_BODY_SHAPE", C, "I", 9, NO},
    {"KQ7_TYPE_BODY_CONCAVE", C, "I", 10, NO},
    {"KQ7_TYPE_BODY_TREE", C, "I", 11, NO},
    {"KQ7_PA_DEFAULT", C, "I", 0, NO},
    {"KQ7_PA_MEDIUM", C, "I", 1, NO},
    {"KQ7_PA_BEST", C, "I", 2, NO},
    {"KQ7_SM_EXACT", C, "I", 0, NO},
    {"KQ7_SM_ADAPTATIVE", C, "I", 1, NO},
    {"KQ7_FM_EXACT", C, "I", 0, NO},
    {"KQ7_FM_ADAPTATIVE", C, "I", 1, NO},
    {"KQ7WorldSetFPS", 2, "fun [KQ7_SCENE I] I", 0, NO},
    {"KQ7WorldGetFPS", 1, "fun [KQ7_SCENE] I", 0, NO},
    {"KQ7WorldSetSize", 3, "fun [KQ7_SCENE [F F F] [F F F]] I", 0, NO},
    {"KQ7WorldSetFrictionModel", 2, "fun [KQ7_SCENE I] I", 0, NO},
    {"KQ7WorldGetFrictionModel", 1, "fun [KQ7_SCENE] I", 0, NO},
    {"KQ7WorldSetPlateformArchitecture", 2, "fun [KQ7_SCENE I] I", 0, NO},
    {"KQ7WorldGetPlateformArchitecture", 1, "fun [KQ7_SCENE] I", 0, NO},
    {"KQ7WorldSetSolverModel", 2, "fun [KQ7_SCENE I] I", 0, NO},
    {"KQ7WorldGetSolverModel", 1, "fun [KQ7_SCENE] I", 0, NO},
    {"KQ7WorldSetEnabled", 2, "fun [KQ7_SCENE I] I", 0, NO},
    {"KQ7WorldGetEnabled", 1, "fun [KQ7_SCENE] I", 0, NO},
    {"KQ7WorldShowLines", 2, "fun [KQ7_SCENE I] I", 0, NO},
    {"KQ7WorldSetGravity", 2, "fun [KQ7_SCENE [F F F]] I", 0, NO},
    {"KQ7WorldGetGravity", 1, "fun [KQ7_SCENE] [F F F]", 0, NO},
    {"KQ7WorldReset", 1, "fun [KQ7_SCENE] I", 0, NO},
    {"KQ7WorldSetBodiesInitialState", 1, "fun [KQ7_SCENE] I", 0, NO},
    {"KQ7BodyCreateBox", 2, SIZED, 0, NO},
    {"KQ7BodyCreateEllipsoid", 2, SIZED, 0, NO},
    {"KQ7BodyCreateCapsule", 3, ROUND, 0, NO},
    {"KQ7BodyCreateChamferCylinder", 3, ROUND, 0, NO},
    {"KQ7BodyCreateCone", 3, ROUND, 0, NO},
    {"KQ7BodyCreateCylinder", 3, ROUND, 0, NO},
    {"KQ7BodyCreatePyramid", 2, SIZED, 0, NO},
    {"KQ7BodyCreateBoxExt", 4, SIZED_EXT, 0, NO},
    {"KQ7BodyCreateEllipsoidExt", 4, SIZED_EXT, 0, NO},
    {"KQ7BodyCreateCapsuleExt", 5, ROUND_EXT, 0, NO},
    {"KQ7BodyCreateChamferCylinderExt", 5, ROUND_EXT, 0, NO},
    {"KQ7BodyCreateConeExt", 5, ROUND_EXT, 0, NO},
    {"KQ7BodyCreateCylinderExt", 5, ROUND_EXT, 0, NO},
    {"KQ7BodyCreatePyramidExt", 4, SIZED_EXT, 0, NO},
    {"KQ7BodyCreateCollisionTree", 2, "fun [KQ7_OBJECT I] KQ7_PHYSICBODY", 0, NO},
    {"KQ7BodyCreateShape", 2, "fun [KQ7_OBJECT F] KQ7_PHYSICBODY", 0, NO},
    {"KQ7BodyCreateConcaveShape", 2, "fun [KQ7_OBJECT F] KQ7_PHYSICBODY", 0, NO},
    {"KQ7BodyGetShapeDefinition", 1, "fun [KQ7_PHYSICBODY] [I F [F F] [F F F] [F F F] [F F F F]]", 0, NO},
    {"KQ7BodySetMass", 2, "fun [KQ7_PHYSICBODY F] I", 0, NO},
    {"KQ7BodyCreateBasicJointUpVector", 2, SETV, 0, NO},
    {"KQ7BodyDestroyBasicJointUpVector", 1, GETI, 0, NO},
    {"KQ7BodyHasBasicJointUpVector", 1, GETI, 0, NO},
    {"KQ7BodySetForce", 2, SETV, 0, NO},
    {"KQ7BodyAddForce", 2, SETV, 0, NO},
    {"KQ7BodyGetForce", 1, GETV, 0, NO},
    {"KQ7BodyAddGlobalForce", 2, SETV, 0, NO},
    {"KQ7BodyAddLocalForce", 2, SETV, 0, NO},
    {"KQ7BodyAddTorque", 2, SETV, 0, NO},
    {"KQ7BodySetTorque", 2, SETV, 0, NO},
    {"KQ7BodySetOmega", 2, SETV, 0, NO},
    {"KQ7BodySetVelocity", 2, SETV, 0, NO},
    {"KQ7BodyAddImpulse", 3, "fun [KQ7_PHYSICBODY [F F F] [F F F]] I", 0, NO},
    {"KQ7BodyMoveTo", 3, "fun [KQ7_PHYSICBODY [F F F] F] I", 0, NO},
    {"KQ7BodyRotateTo", 3, "fun [KQ7_PHYSICBODY [F F F F] F] I", 0, NO},
    {"KQ7BodySetPositionOrientation", 3, "fun [KQ7_PHYSICBODY [F F F] [F F F F]] I", 0, NO},
    {"KQ7BodySetAngularDamping", 2, SETV, 0, NO},
    {"KQ7BodySetCenterOfMass", 2, SETV, 0, NO},
    {"KQ7BodySetMassMatrix", 3, "fun [KQ7_PHYSICBODY F [F F F]] I", 0, NO},
    {"KQ7BodyGetAngularDamping", 1, GETV, 0, NO},
    {"KQ7BodyGetOmega", 1, GETV, 0, NO},
    {"KQ7BodyGetTorque", 1, GETV, 0, NO},
    {"KQ7BodySetConstantForce", 2, SETV, 0, NO},
    {"KQ7BodyAddConstantForce", 2, SETV, 0, NO},
    {"KQ7BodyGetConstantForce", 1, GETV, 0, NO},
    {"KQ7BodySetConstantTorque", 2, SETV, 0, NO},
    {"KQ7BodyAddConstantTorque", 2, SETV, 0, NO},
    {"KQ7BodyGetConstantTorque", 1, GETV, 0, NO},
    {"KQ7BodySetLinearDamping", 2, "fun [KQ7_PHYSICBODY F] I", 0, NO},
    {"KQ7BodySetAutoSleep", 2, SETI, 0, ONE},
    {"KQ7BodySetType", 2, SETI, 0, NO},
    {"KQ7BodySetInitialState", 1, GETI, 0, NO},
    {"KQ7BodySetContiniousCollisionMode", 2, SETI, 0, ONE},
    {"KQ7BodyCalculateOffset", 1, GETV, 0, NO},
    {"KQ7BodyGetLinearDamping", 1, "fun [KQ7_PHYSICBODY] F", 0, NO},
    {"KQ7BodyGetInvMass", 1, "fun [KQ7_PHYSICBODY] [F [F F F]]", 0, NO},
    {"KQ7BodyGetMassMatrix", 1, "fun [KQ7_PHYSICBODY] [F [F F F]]", 0, NO},
    {"KQ7BodyGetAutoSleep", 1, GETI, 0, NO},
    {"KQ7BodyGetSleepingState", 1, GETI, 0, NO},
    {"KQ7BodyGetType", 1, GETI, 0, NO},
    {"KQ7BodyGetContiniousCollisionMode", 1, GETI, 0, NO},
    {"KQ7BodyGetCenterOfMass", 1, GETV, 0, NO},
    {"KQ7BodyGetVelocity", 1, GETV, 0, NO},
    {"KQ7BodyGetPositionOrientation", 1, "fun [KQ7_PHYSICBODY] [[F F F] [F F F F]]", 0, NO},
    {"KQ7BodySetFreeze", 2, SETI, 0, POS_OFF},
    {"KQ7BodyGetFreeze", 1, GETI, 0, NO},
    {"KQ7BodySetSimulation", 2, SETI, 0, POS_OFF},
    {"KQ7BodyGetSimulation", 1, GETI, 0, NO},
    {"KQ7BodySetGravityEnable", 2, SETI, 0, ONE_OFF},
    {"KQ7BodyGetGravityEnable", 1, GETI, 0, NO},
    {"KQ7BodyGetSceneNode", 1, "fun [KQ7_PHYSICBODY] KQ7_OBJECT", 0, NO},
    {"KQ7BodySetIgnoreCollision", 2, SETI, 0, POS_OFF},
    {"KQ7BodyGetIgnoreCollision", 1, GETI, 0, NO},
    {"KQ7BodySetFluid", 2, SETI, 0, ONE},
    {"KQ7BodyGetFluid", 1, GETI, 0, NO},
    {"KQ7BodySetFluidVolumeRatio", 2, "fun [KQ7_PHYSICBODY F] I", 0, NO},
    {"KQ7BodyGetFluidVolumeRatio", 1, "fun [KQ7_PHYSICBODY] F", 0, NO},
    {"KQ7BodyDestroy", 1, GETI, 0, NO},
    {"KQ7BodyShowDebug", 2, SETI, 0, POS_OFF},
    {"KQ7SceneNodeGetBody", 1, "fun [KQ7_OBJECT] KQ7_PHYSICBODY", 0, NO},
    {"KQ7PhysicsMaterialCreate", 2, "fun [KQ7_SCENE S] KQ7_PHYSICMATERIAL", 0, NO},
    {"KQ7PhysicsMaterialDestroy", 1, "fun [KQ7_PHYSICMATERIAL] I", 0, NO},
    {"KQ7PhysicsGetMaterial", 2, "fun [KQ7_SCENE S] KQ7_PHYSICMATERIAL", 0, NO},
    {"KQ7PhysicsGetMaterialName", 1, "fun [KQ7_PHYSICMATERIAL] S", 0, NO},
    {"KQ7BodySetMaterial", 2, "fun [KQ7_PHYSICBODY KQ7_PHYSICMATERIAL] I", 0, NO},
    {"KQ7BodyGetMaterial", 1, "fun [KQ7_PHYSICBODY] KQ7_PHYSICMATERIAL", 0, NO},
    {"KQ7PhysicsMaterialSetDefaultElasticity", 3, "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL F] I", 0, NO},
    {"KQ7PhysicsMaterialSetDefaultFriction", 4, "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL F F] I", 0, NO},
    {"KQ7PhysicsMaterialSetDefaultSoftness", 3, "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL F] I", 0, NO},
    {"KQ7PhysicsMaterialSetDefaultCollidable", 3, "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL I] I", 0, NO},
    {"KQ7PhysicsMaterialSetSurfaceThickness", 3, "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL F] I", 0, NO},
    {"KQ7PhysicsMaterialSetContiniousCollisionMode", 3, "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL I] I", 0, NO},
    {"KQ7CbMaterialCollision", 4,
     "fun [KQ7_PHYSICMATERIAL KQ7_PHYSICMATERIAL fun [KQ7_SCENE u0 KQ7_PHYSICBODY KQ7_PHYSICBODY [F F F] [F F F] "
     "[F F F] F] u1 u0 ] I",
     0, NO},
    {"KQ7CbMaterialOverlapStarted", 4, OVERLAP_CB, 0, NO},
    {"KQ7CbMaterialOverlapEnded", 4, OVERLAP_CB, 0, NO},
    {"KQ7CbBodyLeaveWorld", 3, BODY_CB, 0, NO},
    {"KQ7PhysicsRayCast", 4, "fun [KQ7_SCENE [F F F] [F F F] F] [KQ7_PHYSICBODY F [F F F]]", 0, NO},
    {"KQ7PhysicsRayCastExt", 4, "fun [KQ7_SCENE [F F F] [F F F] F] [[KQ7_PHYSICBODY F [F F F]] r1]", 0, NO},
    {"KQ7PhysicsContraintDestroy", 1, JGETI, 0, NO},
    {"KQ7PhysicsContraintSetCollisionState", 2, JSETI, 0, ONE_OFF},
    {"KQ7PhysicsContraintGetCollisionState", 1, JGETI, 0, NO},
    {"KQ7PhysicsContraintSetStiffness", 2, JSETF, 0, NO},
    {"KQ7PhysicsContraintGetStiffness", 1, JGETF, 0, NO},
    // The closing bracket after the result type is part of these signatures as registered.
    {"KQ7PhysicsContraintCreateBallAndSocket", 5,
     "fun [KQ7_SCENE KQ7_PHYSICBODY KQ7_PHYSICBODY [F F F] I] KQ7_PHYSICCONTRAINT]", 0, NO},
    {"KQ7PhysicsContraintCreateHinge", 6,
     "fun [KQ7_SCENE KQ7_PHYSICBODY KQ7_PHYSICBODY [F F F] [F F F] I] KQ7_PHYSICCONTRAINT]", 0, NO},
    {"KQ7PhysicsContraintCreateSlider", 7,
     "fun [KQ7_SCENE KQ7_PHYSICBODY KQ7_PHYSICBODY [F F F] [F F F] I I] KQ7_PHYSICCONTRAINT]", 0, NO},
    {"KQ7PhysicsContraintCreateVehicle", 2, "fun [KQ7_SCENE KQ7_PHYSICBODY] KQ7_PHYSICCONTRAINT", 0, NO},
    {"KQ7PhysicsContraintSetBallAndSocketLimits", 4, "fun [KQ7_PHYSICCONTRAINT F F F] I", 0, NO},
    {"KQ7PhysicsContraintSetBallAndSocketControlled", 2, JSETI, 0, POS_OFF},
    {"KQ7PhysicsContraintSetBallAndSocketAngularVelocity", 2, JSETF, 0, NO},
    {"KQ7PhysicsContraintSetBallAndSocketYawAngle", 2, JSETF, 0, NO},
    {"KQ7PhysicsContraintSetBallAndSocketPitchAngle", 2, JSETF, 0, NO},
    {"KQ7PhysicsContraintSetBallAndSocketRollAngle", 2, JSETF, 0, NO},
    {"KQ7PhysicsContraintGetBallAndSocketAngle", 1, JGETV, 0, NO},
    {"KQ7PhysicsContraintGetBallAndSocketOmega", 1, JGETV, 0, NO},
    {"KQ7PhysicsContraintGetBallAndSocketForce", 1, JGETV, 0, NO},
    {"KQ7PhysicsContraintSetHingeLimits", 3, "fun [KQ7_PHYSICCONTRAINT F F] I", 0, NO},
    {"KQ7PhysicsContraintGetHingeAngle", 1, JGETF, 0, NO},
    {"KQ7PhysicsContraintGetHingeOmega", 1, JGETF, 0, NO},
    {"KQ7PhysicsContraintGetHingeForce", 1, JGETV, 0, NO},
    {"KQ7PhysicsContraintSetHingeMotorAngle", 4, "fun [KQ7_PHYSICCONTRAINT F F F] I", 0, NO},
    {"KQ7PhysicsContraintSetHingeMotorOmega", 3, "fun [KQ7_PHYSICCONTRAINT F F] I", 0, NO},
    {"KQ7PhysicsContraintSetHingeTorque", 2, JSETF, 0, NO},
    {"KQ7PhysicsContraintSetHingeBrake", 2, JSETF, 0, NO},
    {"KQ7PhysicsContraintSetHingeMotorEnable", 2, JSETI, 0, ONE_OFF},
    {"KQ7PhysicsContraintSetSliderLimits", 3, "fun [KQ7_PHYSICCONTRAINT F F] I", 0, NO},
    {"KQ7PhysicsContraintSetSliderSpring", 3, "fun [KQ7_PHYSICCONTRAINT F F] I", 0, NO},
    {"KQ7PhysicsContraintSetSliderFriction", 2, JSETF, 0, NO},
    {"KQ7PhysicsContraintGetSliderVelocity", 1, JGETF, 0, NO},
    {"KQ7PhysicsContraintGetSliderForce", 1, JGETV, 0, NO},
    {"KQ7PhysicsContraintGetSliderPosition", 1, JGETF, 0, NO},
    {"KQ7PhysicsContraintSetSliderMotorEnable", 2, JSETI, 0, ONE_OFF},
    {"KQ7PhysicsContraintSetSliderMotorVelocity", 3, "fun [KQ7_PHYSICCONTRAINT F F] I", 0, NO},
    {"KQ7PhysicsContraintAddVehicleTire", 11, "fun [KQ7_PHYSICCONTRAINT KQ7_OBJECT F F F F F F F I I] I", 0, NO},
    {"KQ7PhysicsContraintGetVehicleSpeed", 1, JGETF, 0, NO},
    {"KQ7PhysicsContraintSetVehicleSteerAngle", 2, JSETF, 0, NO},
    {"KQ7PhysicsContraintSetVehicleDrivingTorque", 2, JSETF, 0, NO},
    {"KQ7PhysicsContraintSetVehicleBrake", 2, JSETF, 0, NO},
    {"KQ7PhysicsContraintGetVehicleOnAir", 1, JGETI, 0, NO},
    {"KQ7PhysicsContraintGetVehicleTireAngularVelocity", 2, "fun [KQ7_PHYSICCONTRAINT KQ7_OBJECT] F", 0, NO},
    {"KQ7PhysicsContraintGetVehicleTireOnAir", 2, "fun [KQ7_PHYSICCONTRAINT KQ7_OBJECT] I", 0, NO},
    {"KQ7WorldApplyImpulsePoint", 4, "fun [KQ7_SCENE [F F F] F F] I", 0, NO},
    {"KQ7CbBodyImpulseHit", 3, BODY_CB, 0, NO},
};

TEST(PhysicsPackageTableTest, TheRowsAreInTheirOrderWithTheirSignaturesValuesAndFlagRules) {
  ASSERT_EQ(KQ7::natKQ7PhysCount, std::size(EXPECTED));
  EXPECT_EQ(KQ7::natKQ7PhysCount, 176u);
  for (size_t i = 0; i < std::size(EXPECTED); i++) {
    const Row& expected = EXPECTED[i];
    const KQ7::PhysicsRow& row = KQ7::PhysicsRowAt(i);
    const NativeDefinition& definition = KQ7::natKQ7Phys[i];
    SCOPED_TRACE(expected.name);
    EXPECT_STREQ(row.name, expected.name);
    EXPECT_STREQ(definition.name, expected.name);
    EXPECT_EQ(definition.kind, expected.kind);
    EXPECT_STREQ(definition.type, expected.type);
    EXPECT_EQ(row.flag, expected.flag);
    if (expected.kind == C) {
      EXPECT_EQ(static_cast<int32_t>(definition.value), ITOO(expected.value));
    } else {
      EXPECT_NE(definition.value, 0);
    }
  }
}

// A window, the scene "phys" in `s` on an unplugged channel, its world enabled, and frames of
// 1/60 s.
class PhysicsPackageTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(32, 32);
      ASSERT_NE(window, nullptr);
      ASSERT_EQ(compile("typeof chn = Chn;;\n"
                        "typeof s = KQ7_SCENE;;\n"
                        "typeof n = KQ7_OBJECT;;\n"
                        "var seen = \"\";;\n"
                        "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"
                        "fun hitBody(l) = let l -> [[b d v] r] in b;;\n"
                        "fun count(l) = if l == nil then 0 else let l -> [h r] in 1 + count r;;\n"
                        "fun doom(c, u, a, b, p, v, f, x) = set seen = strcat seen \"doom \";\n"
                        "  KQ7SceneDelete c; 0;;\n"),
                0)
          << log->text();
      ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
      ASSERT_EQ(evaluate("set s = KQ7SceneCreate chn \"phys\""), 1) << log->text();
      scene = root().GetScene("phys");
      ASSERT_NE(scene, nullptr);
      scene->SetFrameClock([](bool) { return uint64_t{16667}; });
      ASSERT_EQ(evaluate("KQ7WorldSetEnabled s 1"), 1);
    });
  }
  void TearDown() override {
    onVm([&] {
      evaluate("_killchannel chn");
      root().DeleteRenderWindow(window);
    });
    EngineTest::TearDown();
  }

  // A node of the scene at the position with a box body of the node's own factory, which no
  // object holds; the node gets an object when `bound`, left in `n`.
  KQ7::SBody* bodyWithoutObject(const std::string& name, const Ogre::Vector3& position, bool bound) {
    KQ7::SNode* node = scene->CreateNode(name);
    node->SetPosition(position);
    KQ7::SBody* body = node->CreateBoxBody(Ogre::Vector3(1, 1, 1));
    if (bound) {
      EXPECT_EQ(evaluate("chn"), 1);
      EXPECT_EQ(KQ7::createObject(m, result(), node, scene), 0);
      ww->MMpull(m);
      EXPECT_EQ(evaluate(std::string("set n = KQ7SceneGetNode s \"") + name + "\""), 1);
    }
    return body;
  }
  int32_t value(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result();
  }

  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
};

TEST_F(PhysicsPackageTest, BodiesWithoutObjectsAreHitAsNilFoundAsNilAndReplacedWithoutALeftover) {
  onVm([&] {
    bodyWithoutObject("lone", Ogre::Vector3(0, 0, 0), false);
    ASSERT_EQ(evaluate("set n = KQ7SceneNodeCreate s \"far\""), 1);
    scene->GetNode("far")->SetPosition(Ogre::Vector3(5, 0, 0));
    ASSERT_NE(value("KQ7BodyCreateBox n [1.0 1.0 1.0]"), NIL);
    // The nearest hit has no object: its body field is NIL, and the other hit follows it.
    EXPECT_EQ(value("count KQ7PhysicsRayCastExt s [(0.0 -. 3.0) 0.0 0.0] [1.0 0.0 0.0] 20.0"), ITOO(2));
    EXPECT_EQ(value("hitBody KQ7PhysicsRayCastExt s [(0.0 -. 3.0) 0.0 0.0] [1.0 0.0 0.0] 20.0"), NIL);
    EXPECT_EQ(value("let KQ7PhysicsRayCast s [(0.0 -. 3.0) 0.0 0.0] [1.0 0.0 0.0] 20.0 -> [b d v] in b"), NIL);

    KQ7::SBody* held = bodyWithoutObject("held", Ogre::Vector3(0, 0, 10), true);
    ASSERT_EQ(scene->GetNode("held")->GetBody(), held);
    const int bodies = OBJcountT(m, KQ7::KQ7PHYSICBODY);
    EXPECT_EQ(value("KQ7SceneNodeGetBody n"), NIL);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7PHYSICBODY), bodies);
    // A new body takes the place of the unbound one, which goes through its node.
    ASSERT_NE(value("KQ7BodyCreateBox n [2.0 2.0 2.0]"), NIL) << log->text();
    KQ7::SBody* made = scene->GetNode("held")->GetBody();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7PHYSICBODY), bodies + 1);
    EXPECT_EQ(static_cast<const KQ7::SShapeBox*>(made->GetShape())->GetSize(), Ogre::Vector3(2, 2, 2));
    EXPECT_NE(value("KQ7SceneNodeGetBody n"), NIL);
  });
}

TEST_F(PhysicsPackageTest, ACollisionCallbackThatDeletesTheSceneEndsTheDeliveryAndTheFrame) {
  onVm([&] {
    ASSERT_EQ(evaluate("let KQ7PhysicsMaterialCreate s \"m\" -> mat in\n"
                       "let KQ7BodyCreateBox KQ7SceneNodeCreate s \"ground\" [20.0 1.0 20.0] -> g in\n"
                       "(KQ7BodySetMaterial g mat;\n"
                       " KQ7CbMaterialCollision mat mat @doom 0;\n"
                       " 0)"),
              1)
        << log->text();
    // Two falling boxes touch the ground in the same frame: two records, one callback.
    for (const char* name : {"a", "b"}) {
      ASSERT_EQ(evaluate(std::string("set n = KQ7SceneNodeCreate s \"") + name + "\""), 1);
      scene->GetNode(name)->SetPosition(Ogre::Vector3(name[0] == 'a' ? -3.0f : 3.0f, 1.02f, 0));
      ASSERT_EQ(evaluate("let KQ7BodyCreateBox n [1.0 1.0 1.0] -> b in\n"
                         "(KQ7BodySetMass b 1.0; KQ7BodySetMaterial b KQ7PhysicsGetMaterial s \"m\")"),
                1)
          << log->text();
    }
    for (int i = 0; i < 5 && root().GetScene("phys"); i++) root().Update();
    EXPECT_EQ(root().GetScene("phys"), nullptr);
    ASSERT_EQ(evaluate("seen"), 1);
    EXPECT_EQ(resultString(), "doom ");
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7PHYSICBODY), 0);
    EXPECT_EQ(OBJcountT(m, KQ7::KQ7PHYSICSMATERIALPAIR), 0);
  });
}

}  // namespace
