// The physics package "KQ7Phys.pkg": its rows in their order (names, arities, signatures, constant
// values and each body native's flag rule), and what a script reaches through it that a script case
// cannot set up: bodies that have no object, and an impulse hit whose body is gone before its event.
#include <cstring>
#include <set>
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
#include "package_rows.h"

namespace {

using KQ7::BodyFlagRule;

char flagOf(BodyFlagRule rule) {
  switch (rule) {
    case BodyFlagRule::ONE: return '1';
    case BodyFlagRule::ONE_NIL_OFF: return 'o';
    case BodyFlagRule::POSITIVE_NIL_OFF: return '+';
    case BodyFlagRule::NONE: break;
  }
  return '-';
}

// One line per row: the package's line of it, then the rule by which it reads its integer flag (1
// exactly one, NIL answering NIL; o exactly one, NIL off; + one and above, NIL off; - none).
std::string rowLines() {
  std::string lines;
  for (size_t i = 0; i < KQ7::natKQ7PhysCount; i++) {
    lines += PackageRowLine(KQ7::natKQ7Phys[i]) + "|" + flagOf(KQ7::PhysicsRowAt(i).flag) + "\n";
  }
  return lines;
}

TEST(PhysicsPackageTableTest, TheRowsHoldTheirFingerprint) {
  ASSERT_EQ(KQ7::natKQ7PhysCount, 176u);
  EXPECT_TRUE(RowsHoldFingerprint(rowLines(), 0xb0a6026f9f9d0afdull));
}

// The kernel registers the families' rows, each once, under the row's own name, arity and type: a
// constant with its value, a native with its entry.
TEST(PhysicsPackageTableTest, TheRegisteredRowsAreTheFamiliesRows) {
  std::set<std::string> names;
  for (size_t i = 0; i < KQ7::natKQ7PhysCount; i++) {
    const NativeDefinition& definition = KQ7::natKQ7Phys[i];
    const KQ7::PhysicsRow& row = KQ7::PhysicsRowAt(i);
    SCOPED_TRACE(std::to_string(i) + " " + row.name);
    EXPECT_TRUE(names.insert(definition.name).second) << "registered twice";
    EXPECT_STREQ(definition.name, row.name);
    EXPECT_EQ(definition.kind, row.kind);
    EXPECT_STREQ(definition.type, row.type);
    if (row.body) {
      EXPECT_NE(definition.value, 0);
    } else {
      EXPECT_EQ(definition.kind, NATIVE_CONSTANT);
      EXPECT_EQ(static_cast<int32_t>(definition.value), ITOO(row.value));
    }
  }
}

// The joints' rows join between the ray casts (rows up to 130) and the impulse point's two rows,
// which close the table.
TEST(PhysicsPackageTableTest, TheJointsRowsStandBeforeTheImpulsePointsWhichCloseTheTable) {
  ASSERT_EQ(KQ7::natKQ7PhysCount, 176u);
  EXPECT_STREQ(KQ7::natKQ7Phys[130].name, "KQ7PhysicsRayCastExt");
  EXPECT_STREQ(KQ7::natKQ7Phys[131].name, "KQ7PhysicsContraintDestroy");
  EXPECT_STREQ(KQ7::natKQ7Phys[173].name, "KQ7PhysicsContraintGetVehicleTireOnAir");
  EXPECT_STREQ(KQ7::natKQ7Phys[174].name, "KQ7WorldApplyImpulsePoint");
  EXPECT_STREQ(KQ7::natKQ7Phys[175].name, "KQ7CbBodyImpulseHit");
}

// The closing bracket after the result type is part of these signatures as registered; a tidied
// one would change the type scripts are compiled against.
TEST(PhysicsPackageTableTest, TheJointCreatorsSignaturesKeepTheirClosingBracket) {
  for (const char* name : {"KQ7PhysicsContraintCreateBallAndSocket", "KQ7PhysicsContraintCreateHinge",
                           "KQ7PhysicsContraintCreateSlider"}) {
    const NativeDefinition* found = nullptr;
    for (size_t i = 0; i < KQ7::natKQ7PhysCount; i++) {
      if (std::strcmp(KQ7::natKQ7Phys[i].name, name) == 0) found = &KQ7::natKQ7Phys[i];
    }
    ASSERT_NE(found, nullptr) << name;
    const std::string type = found->type;
    EXPECT_EQ(type.substr(type.rfind(' ') + 1), "KQ7_PHYSICCONTRAINT]") << name;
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
