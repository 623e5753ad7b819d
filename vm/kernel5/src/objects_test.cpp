// Tests of object records, their maps across collections, deletion and reflexes.
#include <cstring>
#include <vector>

#include "objects.h"
#include "vm/interpreter.h"
#include "testsupport/machine_fixture.h"

namespace {

// One run of the destroy callback: the type read back from the object's record, or -1 when the
// value leads to no record, and the handle the callback was given.
struct Destroyed {
  int type;
  intptr_t handle;
};
// Filled in call order, so an index tells which object was destroyed first. It outlives a single
// test, which is why SetUp and some test bodies clear it.
std::vector<Destroyed> destroyed;

// Works back from the value word: first the type that holds it, then the record within that type,
// whose own type field is what gets stored.
int recordDestroy(Mmachine* m, intptr_t handle, int32_t value) {
  int32_t record = OBJfindTM(m, OBJfindTypFromM(m, value), value);
  destroyed.push_back({record >= 0 ? OTOI(MMfetch(m, record, OBJ_TYPE)) : -1, handle});
  return 0;
}

// These messages hold " : " themselves, so they are found in the log text, each after the one
// before, rather than split from it.
bool loggedInOrder(const LogCapture& log, const std::vector<std::string>& messages) {
  std::string text = log.text();
  size_t at = 0;
  for (const std::string& message : messages) {
    at = text.find(" : " + message, at);
    if (at == std::string::npos) return false;
    // Moving on past the start of this match makes an identical message later in the list need an
    // occurrence of its own.
    at += message.size();
  }
  return true;
}

// Gives each test two object types: plain has two reflex slots and is deleted in mode 0 without
// its callback, flagged has no slots and runs its callback in mode 0 as well.
class ObjectsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
    // Emptying the registry before the two registrations gives them the numbers 4 and 5 in each
    // test, even after one that filled the registry.
    OBJinit();
    destroyed.clear();
    plain = OBJregister(2, 0, recordDestroy, "OBJTESTPLAIN");
    flagged = OBJregister(0, 1, recordDestroy, "OBJTESTFLAGGED");
  }

  // Creates an object whose value is a fresh string block; leaves nothing on the stack.
  int create(int type, intptr_t handle, int32_t channel = ITOO(1), int parentType = 0, intptr_t parentHandle = 0) {
    MMpush(&m, channel);
    pushString("value");
    // Taken with channel and value both pushed. The stack grows towards lower indexes, so a pop
    // raises pp: a successful creation consumes the channel (pp + 1) and leaves the value to drop,
    // while a refusal leaves both words to drop.
    int32_t pp = m.pp;
    int k = OBJcreate(&m, type, handle, parentType, parentHandle);
    if (k == 0) {
      EXPECT_EQ(m.pp, pp + 1);
      m.pp += 1;
    } else {
      m.pp += 2;
    }
    return k;
  }
  // Negative when no live object has this key; when several share it, the newest answers.
  int32_t record(int type, intptr_t handle) { return OBJfindTH(&m, type, handle); }
  int32_t valueOf(int type, intptr_t handle) { return MMfetch(&m, record(type, handle), OBJ_VALUE); }

  int plain = -1;
  int flagged = -1;
};

TEST_F(ObjectsTest, RegistryHandsOutTypesFromFourUntilFull) {
  // The first registration after OBJinit gets the first type number, 4, and each later one the
  // next.
  EXPECT_EQ(plain, 4);
  EXPECT_EQ(flagged, 5);
  EXPECT_EQ(OBJtypebyname("OBJTESTFLAGGED"), 5);
  EXPECT_EQ(OBJtypebyname("nothing"), -1);
  EXPECT_STREQ(OBJtypeFromInt(4), "OBJTESTPLAIN");
  EXPECT_EQ(OBJnbreflexByType(plain), 2);
  // A slot keeps 31 characters and the terminator, so this name ends at "thi" and the lookup below
  // has to use the cut form.
  int type = OBJregister(0, 0, nullptr, "a name much longer than the thirty-one characters of a slot");
  EXPECT_EQ(strlen(OBJtypeFromInt(type)), 31u);
  EXPECT_EQ(OBJtypebyname("a name much longer than the thi"), type);
  // Each filler uses up one type number until the table is full. A refused registration does not
  // advance the counter, so the call after the loop is refused as well.
  while (OBJregister(0, 0, nullptr, "filler") >= 0) {
  }
  EXPECT_EQ(OBJregister(0, 0, nullptr, "late"), -1);
}

TEST_F(ObjectsTest, CreateLeavesTheValueAndBuildsTheRecord) {
  MMpush(&m, ITOO(9));
  int32_t value = PTOO(pushString("v"));
  ASSERT_EQ(OBJcreate(&m, plain, 0x1234, 0, 0), 0);
  EXPECT_EQ(top(), MMget(&m, 0));
  int32_t r = OBJfindTH(&m, plain, 0x1234);
  ASSERT_GE(r, 0);
  EXPECT_EQ(OBJfindTM(&m, plain, top()), r);
  // Seven fixed words, then a callback and a user value for each of plain's two reflex slots: 7 +
  // 2 * 2 = 11. Fields 7 to 10 are the slots and start as nil.
  EXPECT_EQ(MMsize(&m, r), 7 + 2 * 2);
  EXPECT_EQ(MMfetch(&m, r, OBJ_VALUE), top());
  EXPECT_EQ(MMfetch(&m, r, OBJ_CHANNEL), ITOO(9));
  EXPECT_EQ(MMfetch(&m, r, OBJ_TYPE), ITOO(plain));
  EXPECT_EQ(OBJrecordHandle(&m, r), 0x1234);
  EXPECT_EQ(MMfetch(&m, r, OBJ_CHILDREN), NIL);
  for (int i = OBJ_REFLEX_FIELDS; i < 11; i++) EXPECT_EQ(MMfetch(&m, r, i), NIL);
  EXPECT_EQ(OBJcountT(&m, plain), 1);
  // Creating the record allocates, and a collection at that point may move the string block. The
  // word saved before the call can then be out of date, so it is compared just when allocations do
  // not each collect.
  if (!gcEveryAllocation()) {
    EXPECT_EQ(top(), value);
  }
}

TEST_F(ObjectsTest, CreateRefusesBadTypesAndLogsNilChannels) {
  LogCapture log;
  MMpush(&m, ITOO(1));
  pushString("v");
  // A refused creation leaves channel and value on the stack, so the same two words serve both
  // calls and are dropped together afterwards.
  EXPECT_EQ(OBJcreate(&m, 120, 1, 0, 0), -2);
  EXPECT_EQ(OBJcreate(&m, -1, 1, 0, 0), -2);
  m.pp += 2;
  // A nil channel is logged but does not stop the creation: the call returns 0 and the object can
  // be found. The handle appears in the log in hexadecimal.
  ASSERT_EQ(create(plain, 0xab, NIL), 0);
  EXPECT_GE(record(plain, 0xab), 0);
  EXPECT_TRUE(loggedInOrder(log, {"Type error ! Type number : 120\n", "Type error ! Type number : -1\n",
                                  "Object Channel is nil ab OBJTESTPLAIN\n"}));
}

// Handles that use every byte of the pointer width, so that a cut to 32 bits would show.
constexpr intptr_t WIDE = (intptr_t(1) << (sizeof(intptr_t) * 4)) + 1;

TEST_F(ObjectsTest, MapsFollowEveryObjectThroughCollections) {
  // Odd handles go to plain and even ones to flagged, ten of each. Multiplying by WIDE puts h into
  // both halves of the pointer-sized handle.
  for (intptr_t h = 1; h <= 20; h++) ASSERT_EQ(create(h % 2 ? plain : flagged, h * WIDE), 0);
  // Garbage between and around the records, so that the collection moves them.
  for (int i = 0; i < 50; i++) ASSERT_GE(MMmalloc(&m, 5, TYPETAB), 0);
  ASSERT_EQ(MMgc(&m), 0);
  // Each object must be reachable both by handle and by value after the move, and both ways must
  // lead to the same record.
  for (intptr_t h = 1; h <= 20; h++) {
    int type = h % 2 ? plain : flagged;
    int32_t r = record(type, h * WIDE);
    ASSERT_GE(r, 0) << h;
    EXPECT_EQ(OBJrecordHandle(&m, r), h * WIDE);
    EXPECT_EQ(OBJfindTM(&m, type, MMfetch(&m, r, OBJ_VALUE)), r);
  }
  // Unlinking through the rebuilt previous cells keeps the lists whole.
  OBJdelTH(&m, plain, 5 * WIDE);
  // Among the plain objects 19 was created last, 1 first and 5 in between, so the deletions cover
  // both ends and the middle. Ten less three leaves 7.
  OBJdelTH(&m, plain, 19 * WIDE);
  OBJdelTH(&m, plain, 1 * WIDE);
  EXPECT_EQ(OBJcountT(&m, plain), 7);
  // A second collection works from the shortened lists; the deleted objects must not come back,
  // nor their neighbours be lost.
  ASSERT_EQ(MMgc(&m), 0);
  EXPECT_EQ(OBJcountT(&m, plain), 7);
  EXPECT_EQ(OBJcountT(&m, flagged), 10);
  EXPECT_LT(record(plain, 5 * WIDE), 0);
  EXPECT_GE(record(plain, 3 * WIDE), 0);
}

TEST_F(ObjectsTest, TheNewestObjectOfAKeyAnswersBeforeAndAfterCollections) {
  LogCapture log;
  ASSERT_EQ(create(plain, 0x77, ITOO(1)), 0);
  // A second object with the same type and handle is accepted with a log line and hides the first.
  // The channels 1 and 2 tell the two records apart.
  ASSERT_EQ(create(plain, 0x77, ITOO(2)), 0);
  EXPECT_TRUE(loggedInOrder(log, {"OBJcreate : Object OBJTESTPLAIN already exist > 77\n"}));
  EXPECT_EQ(MMfetch(&m, record(plain, 0x77), OBJ_CHANNEL), ITOO(2));
  ASSERT_EQ(MMgc(&m), 0);
  // The collection has to keep the order of equal keys; if it turned them round, the older object
  // on channel 1 would answer here.
  EXPECT_EQ(MMfetch(&m, record(plain, 0x77), OBJ_CHANNEL), ITOO(2));
  // Deleting the newest hands the key back to the older object at once.
  OBJdelTH(&m, plain, 0x77);
  ASSERT_GE(record(plain, 0x77), 0);
  EXPECT_EQ(MMfetch(&m, record(plain, 0x77), OBJ_CHANNEL), ITOO(1));
  // The second deletion removes the older object, so the key is then unknown and the type has no
  // objects left.
  OBJdelTH(&m, plain, 0x77);
  EXPECT_LT(record(plain, 0x77), 0);
  EXPECT_EQ(OBJcountT(&m, plain), 0);
}

TEST_F(ObjectsTest, DeletingAShadowedObjectLeavesTheNewestInTheMap) {
  ASSERT_EQ(create(plain, 0x77, ITOO(1)), 0);
  ASSERT_EQ(create(plain, 0x77, ITOO(2)), 0);
  // Channel 1 belongs to the older object, which a lookup by handle does not reach. Removing it
  // must not take away the map entry of the key, which stands for the newer object on channel 2.
  OBJdelChn(&m, ITOO(1));
  ASSERT_GE(record(plain, 0x77), 0);
  EXPECT_EQ(MMfetch(&m, record(plain, 0x77), OBJ_CHANNEL), ITOO(2));
  EXPECT_EQ(OBJcountT(&m, plain), 1);
}

TEST_F(ObjectsTest, ParentsDeleteTheirChildrenFirst) {
  ASSERT_EQ(create(plain, 0x10), 0);
  ASSERT_EQ(create(plain, 0x11, ITOO(1), plain, 0x10), 0);
  // Makes a chain of three: 0x10 is the parent of 0x11, which is the parent of 0x12. The
  // collection that follows checks that the child lists survive a move.
  ASSERT_EQ(create(flagged, 0x12, ITOO(1), plain, 0x11), 0);
  ASSERT_EQ(MMgc(&m), 0);
  EXPECT_EQ(OBJfindTP(&m, plain, 0x10), record(plain, 0x11));
  OBJdelTH(&m, plain, 0x10);
  ASSERT_EQ(destroyed.size(), 3u);
  // Deletion goes down to the deepest child before it destroys anything, so the handles arrive as
  // 0x12, 0x11, 0x10.
  EXPECT_EQ(destroyed[0].handle, 0x12);
  EXPECT_EQ(destroyed[1].handle, 0x11);
  EXPECT_EQ(destroyed[2].handle, 0x10);
  EXPECT_EQ(OBJcountT(&m, plain) + OBJcountT(&m, flagged), 0);
}

TEST_F(ObjectsTest, DeletingAChildUnlistsItFromItsParent) {
  ASSERT_EQ(create(plain, 0x10), 0);
  ASSERT_EQ(create(plain, 0x11, ITOO(1), plain, 0x10), 0);
  ASSERT_EQ(create(plain, 0x12, ITOO(1), plain, 0x10), 0);
  OBJdelTH(&m, plain, 0x11);
  int32_t children = MMfetch(&m, record(plain, 0x10), OBJ_CHILDREN);
  ASSERT_TRUE(ISREF(children));
  // The child list is a chain of two-word cells, entry and next. An entry holds the child's type
  // and a reference to a block with the handle's raw bytes, hence the memcpy: a handle may be
  // wider than one machine word.
  int32_t entry = MMfetch(&m, OTOP(children), 0);
  EXPECT_EQ(MMfetch(&m, OTOP(entry), 0), ITOO(plain));
  intptr_t childHandle;
  memcpy(&childHandle, MMstart(&m, OTOP(MMfetch(&m, OTOP(entry), 1))), sizeof childHandle);
  EXPECT_EQ(childHandle, 0x12);
  EXPECT_EQ(MMfetch(&m, OTOP(children), 1), NIL);
  // Forgets the destruction of 0x11, so that the count covers just the parent and its one
  // remaining child.
  destroyed.clear();
  OBJdelTH(&m, plain, 0x10);
  ASSERT_EQ(destroyed.size(), 2u);
  EXPECT_EQ(destroyed[0].handle, 0x12);
}

TEST_F(ObjectsTest, AnOrphanIsStillFoundAndListedNowhere) {
  LogCapture log;
  // The parent key names no object. The child is created all the same, after a log line, and its
  // record keeps the parent type and handle, so OBJfindTP still finds it by them.
  ASSERT_EQ(create(plain, 0x20, ITOO(1), flagged, 0x999), 0);
  EXPECT_TRUE(loggedInOrder(log, {"OBJcreate : Father Object OBJTESTFLAGGED not found > 999\n"}));
  int32_t r = record(plain, 0x20);
  ASSERT_GE(r, 0);
  EXPECT_EQ(OBJfindTM(&m, plain, MMfetch(&m, r, OBJ_VALUE)), r);
  EXPECT_EQ(MMfetch(&m, r, OBJ_PARENT_TYPE), ITOO(flagged));
  EXPECT_EQ(OBJfindTP(&m, flagged, 0x999), r);
}

TEST_F(ObjectsTest, DeletionModesDecideWhetherTheDestroyCallbackRuns) {
  // Mode 0 runs the callback just for types registered with the flag, mode 1 for both types, mode
  // -1 for neither; mode 2 is tried with plain, where it runs.
  struct Case {
    int mode;
    bool flaggedType;
    bool runs;
  } cases[] = {{0, false, false}, {0, true, true}, {1, false, true}, {1, true, true},
               {-1, false, false}, {-1, true, false}, {2, false, true}};
  for (const Case& c : cases) {
    int type = c.flaggedType ? flagged : plain;
    destroyed.clear();
    ASSERT_EQ(create(type, 0x30), 0);
    // The record goes away in every listed mode, whether or not the callback ran, which lets the
    // next case reuse handle 0x30.
    OBJdel(&m, record(type, 0x30), c.mode);
    EXPECT_EQ(destroyed.size(), c.runs ? 1u : 0u) << "mode " << c.mode;
    EXPECT_LT(record(type, 0x30), 0);
  }
}

TEST_F(ObjectsTest, ChannelDeletionAndMovesTouchOnlyThatChannel) {
  for (intptr_t h = 1; h <= 6; h++) ASSERT_EQ(create(plain, h, ITOO(h % 2)), 0);
  // Object 7 sits on channel 1 while its parent, object 2, is on channel 0. Deleting channel 1
  // removes 1, 3, 5 and 7 and leaves the parent alone with 4 and 6, all three moved to channel 5
  // before.
  ASSERT_EQ(create(plain, 7, ITOO(1), plain, 2), 0);
  EXPECT_EQ(MMfetch(&m, OBJfindChn(&m, ITOO(1)), OBJ_CHANNEL), ITOO(1));
  OBJchgchannel(&m, ITOO(0), ITOO(5));
  EXPECT_LT(OBJfindChn(&m, ITOO(0)), 0);
  OBJdelChn(&m, ITOO(1));
  EXPECT_EQ(OBJcountT(&m, plain), 3);
  for (intptr_t h : {2, 4, 6}) EXPECT_EQ(MMfetch(&m, record(plain, h), OBJ_CHANNEL), ITOO(5));
  EXPECT_LT(OBJfindChn(&m, ITOO(1)), 0);
}

TEST_F(ObjectsTest, HandlesCanChangeAndLookupsAcrossTypesTakeTheLowest) {
  ASSERT_EQ(create(flagged, 0x40), 0);
  ASSERT_EQ(create(plain, 0x40), 0);
  // Both types hold 0x40 and the lower type number wins, although the flagged object was created
  // first.
  EXPECT_EQ(OBJfindTypFromH(&m, 0x40), plain);
  EXPECT_EQ(OBJfindTHu0(&m, 0x40), record(plain, 0x40));
  // A handle that no type holds gives one more than the last registered type, here 6, and not a
  // negative number.
  EXPECT_EQ(OBJfindTypFromH(&m, 0x41), OBJtypebyname("OBJTESTFLAGGED") + 1);
  EXPECT_EQ(OBJsetHandsys(&m, plain, 0x40, 0x41), 0);
  // The first call already renamed the handle, so no plain object answers to 0x40 any more and the
  // repeat fails.
  EXPECT_EQ(OBJsetHandsys(&m, plain, 0x40, 0x41), -1);
  EXPECT_LT(record(plain, 0x40), 0);
  EXPECT_GE(record(plain, 0x41), 0);
  EXPECT_EQ(OBJfindTypFromH(&m, 0x40), flagged);
  // The maps after the collection must use the changed handle, not the one the object was created
  // with.
  ASSERT_EQ(MMgc(&m), 0);
  EXPECT_GE(record(plain, 0x41), 0);
}

TEST_F(ObjectsTest, EchoListsEveryObject) {
  ASSERT_EQ(create(plain, 0x51, ITOO(3)), 0);
  ASSERT_EQ(create(flagged, 0x52, ITOO(4)), 0);
  LogCapture log;
  EXPECT_EQ(OBJecho(&m), -1);
  // Each line gives channel, type and handle, the handle in decimal: 0x52 is 82 and 0x51 is 81.
  // The object created second comes first.
  std::vector<std::string> expected = {"objs: 4 5 82\n", "objs: 3 4 81\n"};
  EXPECT_EQ(log.messages(), expected);
}

TEST_F(ObjectsTest, ADestroyCallbackMayDeleteItsOwnObject) {
  // The callback looks its type up by name because `type` gets its value only when this
  // registration returns.
  int type = OBJregister(0, 0, [](Mmachine* mm, intptr_t handle, int32_t) {
    destroyed.push_back({0, handle});
    return OBJdelTH(mm, OBJtypebyname("OBJTESTSELF"), handle);
  }, "OBJTESTSELF");
  ASSERT_EQ(create(type, 0x60), 0);
  // The callback asks for the same deletion again from inside the first one. The single entry
  // recorded shows that it is not run a second time.
  OBJdelTH(&m, type, 0x60);
  EXPECT_EQ(destroyed.size(), 1u);
  EXPECT_EQ(OBJcountT(&m, type), 0);
}

// Reflexes, with a stand-in for the interpreter.
struct Run {
  std::vector<int32_t> args;  // what the callback received, first argument first
  int32_t function;
};
std::vector<Run> runs;
int interpreterResult = 1;
int32_t interpreterError = 0;
int argumentsOfRun = 0;

int fakeInterpreter(Mmachine* m) {
  Run run;
  run.function = MMget(m, 0);
  // The function is on top and the last argument right below it, so the first argument lies
  // deepest: with four arguments, indexes 4 down to 1 give them in calling order.
  for (int i = argumentsOfRun; i >= 1; i--) run.args.push_back(MMget(m, i));
  runs.push_back(run);
  // A failed run leaves function and arguments on the stack and puts its code in the machine's
  // error field.
  if (interpreterResult != 1) {
    m->error = interpreterError;
    return interpreterResult;
  }
  // Function and n arguments take n + 1 words; raising pp by n leaves one, which becomes the
  // result 42.
  m->pp += argumentsOfRun;
  MMset(m, 0, ITOO(42));
  return 1;
}

class ReflexTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    runs.clear();
    interpreterResult = 1;
    MinterpreterHook = fakeInterpreter;
  }
  void TearDown() override {
    // The hook is global, so the real interpreter goes back in before the machine is torn down and
    // later tests run.
    MinterpreterHook = Minterpreter;
    ObjectsTest::TearDown();
  }
  // Sets slot `slot` of the object to (callback, user value); leaves nothing on the stack.
  int addReflex(int type, intptr_t handle, int slot, int32_t callback, int32_t user) {
    MMpush(&m, valueOf(type, handle));
    MMpush(&m, callback);
    MMpush(&m, user);
    int k = OBJaddreflex(&m, type, slot);
    // On success callback and user value are consumed and the object's value is left; on failure
    // all three words are.
    m.pp += k == 0 ? 1 : 3;
    return k;
  }
};

TEST_F(ReflexTest, AddReflexChecksTypeAndSlot) {
  ASSERT_EQ(create(plain, 0x70), 0);
  LogCapture log;
  EXPECT_EQ(addReflex(200, 0x70, 0, ITOO(5), ITOO(6)), -2);
  // Plain has slots 0 and 1, so 2 and -1 are both out of range. The number in the log line is the
  // type, 4, not the slot.
  EXPECT_EQ(addReflex(plain, 0x70, 2, ITOO(5), ITOO(6)), -2);
  EXPECT_EQ(addReflex(plain, 0x70, -1, ITOO(5), ITOO(6)), -2);
  EXPECT_TRUE(loggedInOrder(log, {"> OBJaddreflex : The type object is incorrect ! Its number is 200\n",
                                  "> OBJaddreflex : The callback is undefined ! Its number is 4\n",
                                  "> OBJaddreflex : The callback is undefined ! Its number is 4\n"}));
  EXPECT_EQ(addReflex(plain, 0x70, 1, ITOO(5), ITOO(6)), 0);
  // Slot 1 starts at field 7 + 2 * 1 = 9 with its callback, followed by its user value.
  EXPECT_EQ(MMfetch(&m, record(plain, 0x70), 9), ITOO(5));
  EXPECT_EQ(MMfetch(&m, record(plain, 0x70), 10), ITOO(6));
  // An unknown object leaves only its value.
  int32_t pp = m.pp;
  MMpush(&m, ITOO(3));
  MMpush(&m, ITOO(5));
  MMpush(&m, ITOO(6));
  EXPECT_EQ(OBJaddreflex(&m, plain, 0), 0);
  EXPECT_EQ(m.pp, pp - 1);
  EXPECT_EQ(top(), ITOO(3));
}

TEST_F(ReflexTest, BeginReflexPushesChannelCallbackValueAndUserValue) {
  ASSERT_EQ(create(plain, 0x71, ITOO(8)), 0);
  int32_t pp = m.pp;
  // Two results that push nothing: 1 when no object has the handle, -1 when the object exists but
  // its slot is still unset.
  EXPECT_EQ(OBJbeginreflex(&m, plain, 0x72, 0), 1);
  EXPECT_EQ(OBJbeginreflex(&m, plain, 0x71, 0), -1);
  EXPECT_EQ(m.pp, pp);
  ASSERT_EQ(addReflex(plain, 0x71, 0, ITOO(5), ITOO(6)), 0);
  // Cleared first, so that finding the channel there afterwards shows that OBJbeginreflex stored
  // it.
  MMsetglobal(&m, 0, NIL);
  ASSERT_EQ(OBJbeginreflex(&m, plain, 0x71, 0), 0);
  EXPECT_EQ(m.pp, pp - 4);
  EXPECT_EQ(MMget(&m, 3), ITOO(8));
  EXPECT_EQ(MMget(&m, 2), ITOO(5));
  EXPECT_EQ(MMget(&m, 1), valueOf(plain, 0x71));
  EXPECT_EQ(MMget(&m, 0), ITOO(6));
  EXPECT_EQ(MMgetglobal(&m, 0), ITOO(8));
}

TEST_F(ReflexTest, CallReflexRunsTheCallbackAndDiscardsItsResult) {
  ASSERT_EQ(create(plain, 0x73, ITOO(8)), 0);
  ASSERT_EQ(addReflex(plain, 0x73, 1, ITOO(5), ITOO(6)), 0);
  int32_t pp = m.pp;
  ASSERT_EQ(OBJbeginreflex(&m, plain, 0x73, 1), 0);
  MMpush(&m, ITOO(100));
  MMpush(&m, ITOO(200));
  // The callback gets the object's value and the user value pushed by OBJbeginreflex, then the two
  // words pushed here.
  argumentsOfRun = 4;
  // Overwrites the channel global between the two calls; the check for 8 shows that OBJcallreflex
  // sets it again before it returns.
  MMsetglobal(&m, 0, ITOO(99));
  EXPECT_EQ(OBJcallreflex(&m, 2), 0);
  EXPECT_EQ(m.pp, pp);
  EXPECT_EQ(MMgetglobal(&m, 0), ITOO(8));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].function, ITOO(5));
  std::vector<int32_t> args = {valueOf(plain, 0x73), ITOO(6), ITOO(100), ITOO(200)};
  EXPECT_EQ(runs[0].args, args);
}

TEST_F(ReflexTest, AFailedCallbackLeavesOnlyMachineEndingErrors) {
  ASSERT_EQ(create(plain, 0x74), 0);
  ASSERT_EQ(addReflex(plain, 0x74, 0, ITOO(5), ITOO(6)), 0);
  struct Case {
    // The code goes back to the caller in each case, but -4, -10 and -2 are cleared from the
    // machine's error field while -1 and -12 stay in it.
    int32_t code;
    int32_t errorAfter;
  } cases[] = {{-4, 0}, {-10, 0}, {-2, 0}, {-1, -1}, {-12, -12}};
  for (const Case& c : cases) {
    m.error = 0;
    int32_t pp = m.pp;
    ASSERT_EQ(OBJbeginreflex(&m, plain, 0x74, 0), 0);
    interpreterResult = c.code;
    interpreterError = c.code;
    argumentsOfRun = 2;
    EXPECT_EQ(OBJcallreflex(&m, 0), c.code);
    EXPECT_EQ(m.error, c.errorAfter) << c.code;
    // Puts the stack back to the same depth for the next case, whatever the failed run left on it.
    m.pp = pp;
  }
}

}  // namespace
