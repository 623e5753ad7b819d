// Tests of the object natives on objects of test types.
#include "sys_objects_natives.h"

#include "log.h"
#include "objects.h"
#include "sys_values.h"
#include "testsupport/machine_fixture.h"

namespace {

class ObjectNativesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
    OBJinit();
    twoSlots = OBJregister(2, 0, nullptr, "OBJTESTTWO");
    noSlots = OBJregister(0, 0, nullptr, "OBJTESTNONE");
    // Values live in globals 7 and 8's neighbourhood: slots below the globals that tests index.
    base = m.pp;
  }
  // Creates an object whose value is a fresh tuple; answers the stack slot that keeps the value.
  int32_t create(int type, intptr_t handle, int parentType = 0, intptr_t parentHandle = 0) {
    MMpush(&m, ITOO(5));
    MMpush(&m, ITOO(static_cast<int32_t>(handle)));
    pushTuple(1);
    EXPECT_EQ(OBJcreate(&m, type, handle, parentType, parentHandle), 0);
    return m.pp;
  }
  int32_t value(int32_t slot) const { return m.tapeEnd[slot]; }
  int32_t call(int (*native)(Mmachine*), std::vector<int32_t> args) {
    for (int32_t a : args) MMpush(&m, a);
    int32_t depth = m.pp + static_cast<int32_t>(args.size()) - 1;
    EXPECT_EQ(native(&m), 0);
    EXPECT_EQ(m.pp, depth);
    return MMpull(&m);
  }
  int32_t callbackOf(int32_t slot, int k) { return MMfetch(&m, OBJfindTMu0(&m, value(slot)), OBJ_REFLEX_FIELDS + 2 * k); }
  int32_t userOf(int32_t slot, int k) { return MMfetch(&m, OBJfindTMu0(&m, value(slot)), OBJ_REFLEX_FIELDS + 2 * k + 1); }

  int twoSlots = -1;
  int noSlots = -1;
  int32_t base = 0;
};

TEST_F(ObjectNativesTest, CompareByHandle) {
  int32_t a = create(twoSlots, 0x100);
  int32_t b = create(twoSlots, 0x200);
  int32_t c = create(noSlots, 0x100);
  EXPECT_EQ(call(SCOBJcmp, {value(a), value(a)}), ITOO(0));
  EXPECT_EQ(call(SCOBJcmp, {value(a), value(b)}), ITOO(-1));
  EXPECT_EQ(call(SCOBJcmp, {value(b), value(a)}), ITOO(1));
  EXPECT_EQ(call(SCOBJcmp, {value(a), value(c)}), ITOO(0));
  LogCapture log;
  EXPECT_EQ(call(SCOBJcmp, {value(a), NIL}), NIL);
  EXPECT_EQ(call(SCOBJcmp, {value(a), ITOO(77)}), NIL);
  EXPECT_TRUE(log.contains("ZELMobjCmp error : argument is nil\n"));
  EXPECT_TRUE(log.contains("ZELMobjCmp error : no OBJ found for one entry\n"));
}

TEST_F(ObjectNativesTest, SetAndGetCallbacks) {
  int32_t a = create(twoSlots, 0x300);
  EXPECT_EQ(call(SCOBJsetCB, {value(a), ITOO(1), ITOO(40), ITOO(41), ITOO(0)}), ITOO(0));
  EXPECT_EQ(callbackOf(a, 1), ITOO(40));
  EXPECT_EQ(userOf(a, 1), ITOO(41));
  // Mode 2: the user value only; mode 1: the callback only.
  EXPECT_EQ(call(SCOBJsetCB, {value(a), ITOO(1), ITOO(50), ITOO(51), ITOO(2)}), ITOO(0));
  EXPECT_EQ(callbackOf(a, 1), ITOO(40));
  EXPECT_EQ(userOf(a, 1), ITOO(51));
  EXPECT_EQ(call(SCOBJsetCB, {value(a), ITOO(1), ITOO(60), ITOO(61), ITOO(1)}), ITOO(0));
  EXPECT_EQ(callbackOf(a, 1), ITOO(60));
  EXPECT_EQ(userOf(a, 1), ITOO(51));

  int32_t pair = call(SCOBJgetCB, {value(a), ITOO(1), NIL, NIL});
  EXPECT_EQ(SCtupleField(&m, pair, 0), ITOO(60));
  EXPECT_EQ(SCtupleField(&m, pair, 1), ITOO(51));

  LogCapture log;
  for (int32_t slot : {ITOO(2), ITOO(-1), NIL}) {
    int32_t failed = call(SCOBJgetCB, {value(a), slot, NIL, NIL});
    ASSERT_EQ(SCtupleSize(&m, failed), 2);
    EXPECT_EQ(SCtupleField(&m, failed, 0), NIL);
    EXPECT_EQ(SCtupleField(&m, failed, 1), NIL);
  }
  EXPECT_TRUE(log.contains("ZELMobjGetCB error :bad given callback number : 2\n"));
  EXPECT_TRUE(log.contains("ZELMobjGetCB error : at least an argument is nil\n"));
  EXPECT_EQ(call(SCOBJsetCB, {value(a), ITOO(2), ITOO(1), ITOO(1), ITOO(0)}), NIL);
  EXPECT_TRUE(log.contains("ZELMobjSetCBfromNum error : bad given callback number : 2 (0, 1)\n"));
  EXPECT_EQ(call(SCOBJsetCB, {ITOO(9), ITOO(0), ITOO(1), ITOO(1), ITOO(0)}), NIL);
  EXPECT_TRUE(log.contains("ZELMobjSetCBfromNum error : no OBJ found for this entry 18\n"));
}

TEST_F(ObjectNativesTest, SetFromOldCallback) {
  int32_t a = create(twoSlots, 0x400);
  for (int k : {0, 1}) call(SCOBJsetCB, {value(a), ITOO(k), ITOO(7), ITOO(k), ITOO(0)});
  EXPECT_EQ(call(SCOBJsetCBfromOld, {value(a), ITOO(7), ITOO(8), ITOO(80), ITOO(0)}), ITOO(1));
  EXPECT_EQ(callbackOf(a, 0), ITOO(8));
  EXPECT_EQ(callbackOf(a, 1), ITOO(7));
  call(SCOBJsetCB, {value(a), ITOO(0), ITOO(7), ITOO(0), ITOO(0)});
  EXPECT_EQ(call(SCOBJsetCBfromOldAll, {value(a), ITOO(7), ITOO(9), ITOO(90), ITOO(1)}), ITOO(2));
  EXPECT_EQ(callbackOf(a, 0), ITOO(9));
  EXPECT_EQ(callbackOf(a, 1), ITOO(9));
  EXPECT_EQ(userOf(a, 1), ITOO(1));
  int32_t none = create(noSlots, 0x401);
  EXPECT_EQ(call(SCOBJsetCBfromOldAll, {value(none), NIL, ITOO(1), ITOO(1), ITOO(0)}), ITOO(0));
  LogCapture log;
  EXPECT_EQ(call(SCOBJsetCBfromOld, {NIL, NIL, ITOO(1), ITOO(1), ITOO(0)}), NIL);
  EXPECT_TRUE(log.contains("ZELMobjSetCBfromOld error : object is nil\n"));
}

TEST_F(ObjectNativesTest, FatherInfosAndLookupFromHandle) {
  intptr_t parentHandle = reinterpret_cast<intptr_t>(&base) | (intptr_t(1) << (sizeof(intptr_t) * 8 - 24));
  int32_t parent = create(twoSlots, parentHandle);
  int32_t first = create(noSlots, 0x501, twoSlots, parentHandle);
  int32_t second = create(noSlots, 0x502, twoSlots, parentHandle);
  call(SCOBJsetCB, {value(parent), ITOO(1), ITOO(3), ITOO(3), ITOO(0)});

  EXPECT_EQ(call(SCOBJfather, {value(first), NIL}), value(parent));
  EXPECT_EQ(call(SCOBJfather, {value(parent), NIL}), NIL);

  int32_t infos = call(SCOBJinfos, {value(parent)});
  ASSERT_EQ(SCtupleSize(&m, infos), 10);
  EXPECT_EQ(SCtupleField(&m, infos, 0), ITOO(5));
  EXPECT_EQ(SCtupleField(&m, infos, 1), ITOO(twoSlots));
  std::string name;
  EXPECT_TRUE(SCreadString(&m, SCtupleField(&m, infos, 2), name));
  EXPECT_EQ(name, "OBJTESTTWO");
  int32_t handleWord = SCtupleField(&m, infos, 3);
  EXPECT_FALSE(ISREF(handleWord));
  EXPECT_EQ(SCtupleField(&m, infos, 4), ITOO(0));
  EXPECT_EQ(SCtupleField(&m, infos, 8), ITOO(2));
  EXPECT_EQ(SCtupleField(&m, infos, 9), ITOO(1));
  // Children, newest first: (handle, type, type name).
  int32_t list = SCtupleField(&m, infos, 7);
  int32_t head = SCtupleField(&m, list, 0);
  EXPECT_EQ(SCtupleField(&m, head, 0), SChandleToWord(0x502));
  EXPECT_EQ(SCtupleField(&m, head, 1), ITOO(noSlots));
  int32_t next = SCtupleField(&m, SCtupleField(&m, list, 1), 0);
  EXPECT_EQ(SCtupleField(&m, next, 0), SChandleToWord(0x501));
  EXPECT_EQ(SCtupleField(&m, SCtupleField(&m, list, 1), 1), NIL);

  int32_t childInfos = call(SCOBJinfos, {value(second)});
  EXPECT_EQ(SCtupleField(&m, childInfos, 4), handleWord);
  EXPECT_EQ(SCtupleField(&m, childInfos, 5), ITOO(twoSlots));
  EXPECT_EQ(SCtupleField(&m, childInfos, 7), NIL);

  // The handle word finds its object again.
  EXPECT_EQ(call(SCOBJgetFromSys, {handleWord, NIL}), value(parent));
  LogCapture log;
  EXPECT_EQ(call(SCOBJgetFromSys, {ITOO(123456), NIL}), NIL);
  EXPECT_TRUE(log.contains("ZELMobjGetFromSys error : no OBJ found for this entry\n"));
  int32_t nothing = call(SCOBJinfos, {NIL});
  ASSERT_EQ(SCtupleSize(&m, nothing), 10);
  for (int i = 0; i < 10; i++) EXPECT_EQ(SCtupleField(&m, nothing, i), NIL);
  EXPECT_TRUE(log.contains("ZELMobjInfos error : object is nil\n"));
}

}  // namespace
