// The loaded event of deferred entities reaches reflex 0 of the entity's KQ7_OBJECT once, on the
// VM thread, with the OGRE entity made by then. The scene natives of the bindings come later: the
// test makes the objects and sets the reflex itself.
#include <thread>

#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"
#include "KQ7ZELM.h"
#include "engine_fixture.h"
#include "test_meshes.h"
#include "natives.h"
#include "plugin_kernel.h"

namespace {

const char* const GROUP = "E05Loaded";
std::thread::id callbackThread;
bool madeAtCallback = false;

KQ7::SEntity* entityNamed(Mmachine* m, int32_t name) {
  KQ7::SScene* scene = KQ7::SRoot::getSingleton().GetScene("s");
  KQ7::SNode* node = scene ? scene->GetNode(ww->MMstartstr(m, OTOP(name))) : nullptr;
  return node && node->GetNodeType() == KQ7::SNode::TYPE_ENTITY ? static_cast<KQ7::SEntity*>(node) : nullptr;
}

// fun [Chn S] KQ7_OBJECT: a new object holding the entity of that name of the scene "s".
int CRtestEntity(Mmachine* m) {
  int32_t name = ww->MMpull(m);
  ww->MMpull(m);
  KQ7::SEntity* entity = entityNamed(m, name);
  if (!entity) return ww->MMpush(m, NIL);
  if (int k = zelm::pushPointer<KQ7::SNode>(m, entity)) return k;
  return ww->OBJcreate(m, KQ7::KQ7OBJTYPE, reinterpret_cast<intptr_t>(entity), 0, 0);
}

int CBtestLoaded(Mmachine* m) { return ww->OBJaddreflex(m, KQ7::KQ7OBJTYPE, 0); }

// fun [S] I: notes the thread of the call and whether the entity of that name has its OGRE entity.
int NOTEtestLoaded(Mmachine* m) {
  KQ7::SEntity* entity = entityNamed(m, ww->MMget(m, 0));
  callbackThread = std::this_thread::get_id();
  madeAtCallback = entity && entity->getOgreEntityPointer();
  ww->MMset(m, 0, ITOO(1));
  return 0;
}

const NativeDefinition testEntityRows[] = {
    {"_CRtestEntity", 2, "fun [Chn S] KQ7_OBJECT", NATIVE_FUNCTION(CRtestEntity)},
    {"_CBtestLoaded", 3, "fun [KQ7_OBJECT fun [KQ7_OBJECT u0] u1 u0] KQ7_OBJECT", NATIVE_FUNCTION(CBtestLoaded)},
    {"_NOTEtestLoaded", 1, "fun [S] I", NATIVE_FUNCTION(NOTEtestLoaded)},
};

class EntityLoadedTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  KQ7::SWindow* window = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(32, 32);
      openTestMeshes(GROUP);
      Ogre::MaterialManager::getSingleton().create("E05/Quad", GROUP);
      Ogre::MaterialManager::getSingleton().create("E05/Line", GROUP);
      scene = root().CreateScene("s");
      ASSERT_EQ(ww->PKhardpak2(m, "testentity.pkg", sizeof testEntityRows / sizeof testEntityRows[0], testEntityRows),
                0);
      ASSERT_EQ(compile("var loads = 0;;\n"
                        "typeof objects = [KQ7_OBJECT r1];;\n"
                        "fun loaded(o, name) = set loads = loads + 1; _NOTEtestLoaded name;;\n"
                        "fun watch(name) = set objects = (_CBtestLoaded _CRtestEntity _channel name @loaded name)::objects;"
                        " 0;;\n"),
                0)
          << log->text();
    });
  }
  int loads() {
    EXPECT_EQ(evaluate("loads"), 1);
    return resultInt();
  }
};

TEST_F(EntityLoadedTest, OneLoadedEventAfterTheFrameThatLoads) {
  onVm([&] {
    const std::thread::id vmThread = std::this_thread::get_id();
    KQ7::SEntity* e = scene->CreateEntity(GROUP, "later", "two_parts.mesh", true);
    ASSERT_EQ(evaluate("watch \"later\""), 1) << log->text();
    e->LoadAsync();
    runEventsFor(100);
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(e->getOgreEntityPointer(), nullptr);
    root().Update();
    EXPECT_NE(e->getOgreEntityPointer(), nullptr);
    ASSERT_TRUE(runEventsUntil([&] { return loads() == 1; }, 5000));
    EXPECT_EQ(callbackThread, vmThread);
    EXPECT_TRUE(madeAtCallback);
    e->loadingComplete(e->GetMesh().get());
    root().Update();
    runEventsFor(100);
    EXPECT_EQ(loads(), 1);

    // The mesh is loaded now: the next deferred entity finishes inside LoadAsync, and its event
    // still comes from the event queue, once.
    KQ7::SEntity* now = scene->CreateEntity(GROUP, "now", "two_parts.mesh", true);
    ASSERT_EQ(evaluate("watch \"now\""), 1);
    now->LoadAsync();
    EXPECT_NE(now->getOgreEntityPointer(), nullptr);
    EXPECT_EQ(loads(), 1);
    ASSERT_TRUE(runEventsUntil([&] { return loads() == 2; }, 5000));
    root().Update();
    runEventsFor(100);
    EXPECT_EQ(loads(), 2);
  });
}

}  // namespace
