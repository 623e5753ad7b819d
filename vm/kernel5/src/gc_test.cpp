// The collector: what survives, where references point afterwards, and corrupted heaps.
#include <gtest/gtest.h>

#include "log.h"
#include "machine.h"
#include "testsupport/machine_fixture.h"

namespace {

// Fixture for tests that build a small heap and stack by hand, run MMgc, and then read the tape
// directly. Block indexes held in locals go stale at a collection, so the tests read them again
// from the stack or globals afterwards.
class Collector : public MachineTest {
 protected:
  // The block's index is returned but not pushed, so no root holds it and the next collection
  // reclaims it. The default 10 words take 13 with the header, which is how far a block allocated
  // after it slides down.
  int32_t garbage(int32_t words = 10) { return MMmalloc(&m, words, TYPETAB); }
};

TEST_F(Collector, BlockReferencedOnlyFromARawBlockIsReclaimed) {
  garbage();
  ASSERT_GE(pushString("target"), 0);
  int32_t raw = MMmalloc(&m, 1, TYPEBUF);
  MMstore(&m, raw, 0, MMget(&m, 0));
  // This overwrites the string's stack slot, leaving the word inside the raw block as its last
  // reference. Marking does not scan raw blocks, so one block of 3 + 1 words remains, at index 0.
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
  // Slot 0 now holds the integer 2, so the reference to a is in slot 1.
  ASSERT_EQ(MMpush(&m, MMget(&m, 1)), 0);
  pushTuple(2);  // b = [2 a], a = [1 NIL] below it
  int32_t a = OTOP(MMget(&m, 1));
  MMstore(&m, a, 1, MMget(&m, 0));  // a = [1 b]: a cycle
  MMset(&m, 1, MMget(&m, 0));       // only b stays a root
  // Raising pp drops the top slot. Slot 1 was overwritten with b first, so a is now reachable
  // through b's second field alone.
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
  // With both roots dropped, the two blocks still refer to each other, but marking starts from the
  // stack and reaches neither.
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
  // An integer lying between references must come through the rewriting unchanged.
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
    // Copies the header, GC word and payload of each block. Including the GC word also checks that
    // the mark bits were cleared again.
    std::vector<int32_t> words;
    for (int32_t q = 0; q < m.heapTop; q += MMsize(&m, q) + HEADER_WORDS) {
      words.insert(words.end(), {m.tape[q], m.tape[q + 1]});
      words.insert(words.end(), m.tape + q + HEADER_WORDS, m.tape + q + HEADER_WORDS + MMsize(&m, q));
    }
    return words;
  };
  int32_t heapTop = m.heapTop;
  std::vector<int32_t> heap = heapWithoutLinks();
  // pp is a negative offset from tapeEnd, so this range is the whole live stack.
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
  // The last string pushed is in slot 0, so the slots run opposite to the heap order.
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
  // Global 3 is the slot that marking treats apart: MMgcfirstSpec marks the list's elements and
  // MMgcfirst its cells afterwards. pushTuple took the string off the stack, so the list alone
  // keeps both blocks.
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
  // The bad word is left as it was, because forwarding skips any target outside the heap.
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
  // Nothing roots this block, so marking never reads its header; the walk in MMgcsecond does. The
  // size is 3ffffffc, and the 3 header words make the 3fffffff in the log.
  m.tape[b] = -8;  // the function-record bit and the largest payload size
  LogCapture log(16);
  EXPECT_EQ(MMgc(&m), -1);
  EXPECT_EQ(m.error, -1);
  EXPECT_TRUE(log.contains("realsize=3fffffff\n"));
}

TEST_F(Collector, HeaderReachingPastTheHeapTopIsCorrupt) {
  pushString("a");
  // A payload of 1000 words at index 0 would end at 1003, far above the heap top. Bit 0 is clear,
  // so marking does not scan the block and MMgcsecond reports it.
  m.tape[0] = (1000 << 1);
  EXPECT_EQ(MMgc(&m), -1);
  EXPECT_EQ(m.error, -1);
}

TEST_F(Collector, RunsOfLiveAndDeadBlocksCompactInOrder) {
  // Dead runs at both ends and between live runs, empty blocks, and blocks above the word-loop
  // size of the slide; each live scanned block holds the previous live block.
  struct Row {
    int32_t words;
    int32_t kind;
    bool live;
  };
  const std::vector<Row> rows = {
      {4, TYPETAB, false}, {0, TYPEBUF, false}, {2, TYPETAB, true},  {3, TYPEBUF, true},  {0, TYPETAB, true},
      {5, TYPEBUF, false}, {1, TYPETAB, true},  {40, TYPEBUF, false}, {40, TYPETAB, true}, {0, TYPEBUF, false},
      {2, TYPETAB, true},  {35, TYPEBUF, true}, {6, TYPETAB, false}, {3, TYPEBUF, false}, {7, TYPETAB, true},
      {2, TYPETAB, false}, {9, TYPEBUF, false},
  };
  std::vector<size_t> liveRows;
  for (size_t r = 0; r < rows.size(); r++) {
    int32_t b = MMmalloc(&m, rows[r].words, rows[r].kind);
    ASSERT_GE(b, 0);
    // Rows have fewer than 100 words, so r * 100 + i differs for every word and a misplaced one
    // shows up.
    for (int32_t i = 0; i < rows[r].words; i++) MMstore(&m, b, i, ITOO(static_cast<int32_t>(r * 100 + i)));
    // Slot 0 holds the last live block pushed. Dead scanned blocks get this reference too, and it
    // must not affect the result.
    if (rows[r].kind == TYPETAB && rows[r].words > 0 && !liveRows.empty()) MMstore(&m, b, 0, MMget(&m, 0));
    if (!rows[r].live) continue;
    ASSERT_EQ(MMpush(&m, PTOO(b)), 0);
    liveRows.push_back(r);
  }
  ASSERT_EQ(MMgc(&m), 0);
  // Expected start of the next live block: the sum of the live sizes before it. The live rows have
  // 2, 3, 0, 1, 40, 2, 35 and 7 words, so they start at 0, 5, 11, 14, 18, 61, 66 and 104, and the
  // heap ends at 114.
  int32_t at = 0;
  for (size_t k = 0; k < liveRows.size(); k++) {
    const Row& row = rows[liveRows[k]];
    int32_t b = OTOP(MMget(&m, static_cast<int32_t>(liveRows.size() - 1 - k)));
    ASSERT_EQ(b, at) << "row " << liveRows[k];
    EXPECT_EQ(MMsize(&m, b), row.words);
    EXPECT_EQ(MMtype(&m, b), row.kind);
    EXPECT_EQ(m.tape[b + 1], 0);
    for (int32_t i = 0; i < row.words; i++) {
      int32_t expected = ITOO(static_cast<int32_t>(liveRows[k] * 100 + i));
      // The previous live block was pushed just before this one, so its reference, already
      // forwarded, is one slot deeper.
      if (i == 0 && row.kind == TYPETAB && k > 0) expected = MMget(&m, static_cast<int32_t>(liveRows.size() - k));
      EXPECT_EQ(MMfetch(&m, b, i), expected) << "row " << liveRows[k] << " word " << i;
    }
    at += row.words + HEADER_WORDS;
  }
  EXPECT_EQ(m.heapTop, at);
}

TEST_F(Collector, ManyCollectionsUnderChurnKeepALiveList) {
  // A list built while garbage accumulates: every allocation may move what came before.
  ASSERT_EQ(MMpush(&m, NIL), 0);
  for (int i = 0; i < 3000; i++) {
    garbage(7);
    ASSERT_EQ(MMpush(&m, ITOO(i)), 0);
    // The list is read from its slot after the garbage allocation, never from a saved index, since
    // that allocation may have moved it.
    ASSERT_EQ(MMpush(&m, MMget(&m, 1)), 0);
    ASSERT_GE(pushTuple(2), 0);
    // The new cell [i list] replaces the old head in slot 1, then the pop leaves one slot holding
    // the whole list.
    MMset(&m, 1, MMget(&m, 0));
    m.pp++;
  }
  int32_t cell = top();
  for (int i = 2999; i >= 0; i--) {
    ASSERT_TRUE(ISREF(cell));
    ASSERT_EQ(MMfetch(&m, OTOP(cell), 0), ITOO(i));
    cell = MMfetch(&m, OTOP(cell), 1);
  }
  // Reaching NIL after exactly 3000 cells shows that none was lost or repeated.
  EXPECT_EQ(cell, NIL);
  EXPECT_EQ(m.error, 0);
}

}  // namespace
