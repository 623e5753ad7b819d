// The collector: what survives, where references point afterwards, and corrupted heaps.
#include <gtest/gtest.h>

#include "log.h"
#include "machine.h"
#include "testsupport/machine_fixture.h"

namespace {

class Collector : public MachineTest {
 protected:
  int32_t garbage(int32_t words = 10) { return MMmalloc(&m, words, TYPETAB); }
};

TEST_F(Collector, BlockReferencedOnlyFromARawBlockIsReclaimed) {
  garbage();
  ASSERT_GE(pushString("target"), 0);
  int32_t raw = MMmalloc(&m, 1, TYPEBUF);
  MMstore(&m, raw, 0, MMget(&m, 0));
  MMset(&m, 0, PTOO(raw));
  ASSERT_EQ(MMgc(&m), 0);
  EXPECT_EQ(OTOP(MMget(&m, 0)), 0);
  EXPECT_EQ(m.heapTop, 4);
}

TEST_F(Collector, ReachableCycleSurvivesWithItsReferences) {
  garbage();
  ASSERT_EQ(MMpush(&m, ITOO(1)), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  pushTuple(2);
  ASSERT_EQ(MMpush(&m, ITOO(2)), 0);
  ASSERT_EQ(MMpush(&m, MMget(&m, 1)), 0);
  pushTuple(2);  // b = [2 a], a = [1 NIL] below it
  int32_t a = OTOP(MMget(&m, 1));
  MMstore(&m, a, 1, MMget(&m, 0));  // a = [1 b]: a cycle
  MMset(&m, 1, MMget(&m, 0));       // only b stays a root
  m.pp++;
  ASSERT_EQ(MMgc(&m), 0);
  int32_t b = OTOP(top());
  a = OTOP(MMfetch(&m, b, 1));
  EXPECT_EQ(MMfetch(&m, b, 0), ITOO(2));
  EXPECT_EQ(MMfetch(&m, a, 0), ITOO(1));
  EXPECT_EQ(MMfetch(&m, a, 1), PTOO(b));
  EXPECT_EQ(m.heapTop, 2 * 5);
}

TEST_F(Collector, UnreachableCycleIsReclaimed) {
  ASSERT_EQ(MMpush(&m, NIL), 0);
  pushTuple(1);
  ASSERT_EQ(MMpush(&m, MMget(&m, 0)), 0);
  pushTuple(1);
  MMstore(&m, OTOP(MMget(&m, 1)), 0, MMget(&m, 0));
  m.pp += 2;
  ASSERT_EQ(MMgc(&m), 0);
  EXPECT_EQ(m.heapTop, 0);
}

TEST_F(Collector, EveryRootToAMovedBlockIsRewritten) {
  garbage();
  int32_t s = pushString("shared");
  ASSERT_EQ(MMpush(&m, PTOO(s)), 0);
  ASSERT_EQ(MMpush(&m, ITOO(5)), 0);
  ASSERT_EQ(MMpush(&m, PTOO(s)), 0);
  ASSERT_EQ(MMgc(&m), 0);
  EXPECT_EQ(MMget(&m, 0), PTOO(0));
  EXPECT_EQ(MMget(&m, 1), ITOO(5));
  EXPECT_EQ(MMget(&m, 2), PTOO(0));
  EXPECT_EQ(MMget(&m, 3), PTOO(0));
  EXPECT_EQ(stringAt(0), "shared");
}

TEST_F(Collector, NothingToReclaimChangesNothing) {
  setUpGlobals();
  pushString("a");
  ASSERT_EQ(MMpush(&m, ITOO(1)), 0);
  ASSERT_EQ(MMpush(&m, MMget(&m, 1)), 0);
  pushTuple(2);
  // Link words are stale outside a collection; everything else must stay as it was.
  auto heapWithoutLinks = [&] {
    std::vector<int32_t> words;
    for (int32_t q = 0; q < m.heapTop; q += MMsize(&m, q) + HEADER_WORDS) {
      words.insert(words.end(), {m.tape[q], m.tape[q + 1]});
      words.insert(words.end(), m.tape + q + HEADER_WORDS, m.tape + q + HEADER_WORDS + MMsize(&m, q));
    }
    return words;
  };
  int32_t heapTop = m.heapTop;
  std::vector<int32_t> heap = heapWithoutLinks();
  std::vector<int32_t> stack(m.tapeEnd + m.pp, m.tapeEnd);
  ASSERT_EQ(MMgc(&m), 0);
  EXPECT_EQ(m.heapTop, heapTop);
  EXPECT_EQ(heapWithoutLinks(), heap);
  EXPECT_EQ(std::vector<int32_t>(m.tapeEnd + m.pp, m.tapeEnd), stack);
}

TEST_F(Collector, CompactionKeepsAllocationOrder) {
  std::vector<std::string> names = {"first", "second", "third"};
  for (const auto& n : names) {
    garbage(3);
    pushString(n);
  }
  ASSERT_EQ(MMgc(&m), 0);
  int32_t third = OTOP(MMget(&m, 0)), second = OTOP(MMget(&m, 1)), first = OTOP(MMget(&m, 2));
  EXPECT_EQ(first, 0);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_EQ(stringAt(first), "first");
  EXPECT_EQ(stringAt(second), "second");
  EXPECT_EQ(stringAt(third), "third");
}

TEST_F(Collector, ObjectTypeListCellsAndElementsSurvive) {
  setUpGlobals();
  garbage();
  pushString("object");
  ASSERT_EQ(MMpush(&m, NIL), 0);
  pushTuple(2);  // one cell: [object NIL]
  MMsetglobal(&m, 3, MMpull(&m));
  ASSERT_EQ(MMgc(&m), 0);
  int32_t cell = MMgetglobal(&m, 3);
  ASSERT_TRUE(ISREF(cell));
  EXPECT_EQ(MMfetch(&m, OTOP(cell), 1), NIL);
  EXPECT_EQ(stringAt(OTOP(MMfetch(&m, OTOP(cell), 0))), "object");
  EXPECT_EQ(m.heapTop, 6 + 5);  // the string "object" and one cell
}

TEST_F(Collector, BadRootIsReportedAndSkipped) {
  garbage();
  pushString("kept");
  ASSERT_EQ(MMpush(&m, PTOO(m.tapeSize + 100)), 0);
  LogCapture log(2);
  ASSERT_EQ(MMgc(&m), 0);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"bad pointer firstSpec1\n"});
  EXPECT_EQ(MMget(&m, 0), PTOO(m.tapeSize + 100));
  EXPECT_EQ(stringAt(OTOP(MMget(&m, 1))), "kept");
}

TEST_F(Collector, BadFieldIsReportedWithTheTapeSize) {
  ASSERT_EQ(MMpush(&m, PTOO(-50)), 0);
  pushTuple(1);
  LogCapture log(2);
  ASSERT_EQ(MMgc(&m), 0);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"bad pointer firstSpec2 : -50 / tape size " +
                                                     std::to_string(m.tapeSize) + "\n"});
}

TEST_F(Collector, CorruptedHeaderEndsTheMachineWithoutWalkingOn) {
  pushString("a");
  int32_t b = MMmalloc(&m, 2, TYPEBUF);
  m.tape[b] = -8;  // a negative payload size
  LogCapture log(16);
  EXPECT_EQ(MMgc(&m), -1);
  EXPECT_EQ(m.error, -1);
  EXPECT_TRUE(log.contains("realsize=ffffffff\n"));
}

TEST_F(Collector, HeaderReachingPastTheHeapTopIsCorrupt) {
  pushString("a");
  m.tape[0] = (1000 << 1);
  EXPECT_EQ(MMgc(&m), -1);
  EXPECT_EQ(m.error, -1);
}

TEST_F(Collector, ManyCollectionsUnderChurnKeepALiveList) {
  // A list built while garbage accumulates: every allocation may move what came before.
  ASSERT_EQ(MMpush(&m, NIL), 0);
  for (int i = 0; i < 3000; i++) {
    garbage(7);
    ASSERT_EQ(MMpush(&m, ITOO(i)), 0);
    ASSERT_EQ(MMpush(&m, MMget(&m, 1)), 0);
    ASSERT_GE(pushTuple(2), 0);
    MMset(&m, 1, MMget(&m, 0));
    m.pp++;
  }
  int32_t cell = top();
  for (int i = 2999; i >= 0; i--) {
    ASSERT_TRUE(ISREF(cell));
    ASSERT_EQ(MMfetch(&m, OTOP(cell), 0), ITOO(i));
    cell = MMfetch(&m, OTOP(cell), 1);
  }
  EXPECT_EQ(cell, NIL);
  EXPECT_EQ(m.error, 0);
}

}  // namespace
