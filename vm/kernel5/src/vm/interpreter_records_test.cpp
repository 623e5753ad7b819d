// Tests of the tuple builder and of the function records natives and compiled code get.
#include "vm/interpreter_records.h"

#include "native_index.h"
#include "record_sizes.h"
#include "testsupport/machine_fixture.h"

namespace {

int nativeNothing(Mmachine*) { return 0; }

using RecordsTest = MachineTest;

TEST_F(RecordsTest, DeftabBuildsATupleFromTheWordsBelowTheCount) {
  int32_t depth = m.pp;
  for (int32_t v : {ITOO(1), ITOO(2), NIL}) ASSERT_EQ(MMpush(&m, v), 0);
  ASSERT_EQ(MMpush(&m, ITOO(3)), 0);
  ASSERT_EQ(MBdeftab(&m), 0);
  EXPECT_EQ(m.pp, depth - 1);
  ASSERT_EQ(MMsize(&m, OTOP(top())), 3);
  EXPECT_EQ(field(top(), 0), ITOO(1));
  EXPECT_EQ(field(top(), 2), NIL);

  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(MBdeftab(&m), 0);
  EXPECT_EQ(m.pp, depth - 2);
  EXPECT_EQ(top(), NIL);
  ASSERT_EQ(MMpush(&m, ITOO(0)), 0);
  ASSERT_EQ(MBdeftab(&m), 0);
  EXPECT_EQ(MMsize(&m, OTOP(top())), 0);
  // A count deeper than the stack is refused and changes nothing.
  ASSERT_EQ(MMpush(&m, ITOO(100)), 0);
  EXPECT_EQ(MBdeftab(&m), -1);
  EXPECT_EQ(top(), ITOO(100));
  EXPECT_EQ(MBdup(&m), 0);
  EXPECT_EQ(top(), MMget(&m, 1));
}

TEST_F(RecordsTest, NativeRecordsCarryTheirEntryAndIndex) {
  ASSERT_EQ(MMpushNativeFunction(&m, nativeNothing, 3), 0);
  int32_t f = top();
  EXPECT_EQ(MMsize(&m, OTOP(f)), SIZEPROG);
  EXPECT_EQ(field(f, FUN_ARGS), ITOO(3));
  EXPECT_EQ(field(f, FUN_LOCALS), NIL);
  EXPECT_EQ(MMreadPointer(&m, OTOP(field(f, FUN_CODE))), reinterpret_cast<void*>(nativeNothing));
  EXPECT_EQ(PKnativeAt(OTOI(field(f, FUN_GLOBALS))), nativeNothing);
  EXPECT_EQ(field(f, FUN_BOUND), NIL);
  EXPECT_EQ(PKnativeAt(PKnativeCount()), nullptr);
  EXPECT_EQ(PKnativeAt(-1), nullptr);
}

}  // namespace

// Only references to blocks below the heap top are heap blocks, whatever their bits; only blocks
// with a function record's header are functions.
TEST_F(RecordsTest, OnlyReferencesBelowTheHeapTopAreBlocks) {
  ASSERT_EQ(MMpushNativeFunction(&m, nativeNothing, 1), 0);
  int32_t function = top();
  int32_t heapTop = m.heapTop;
  struct Word {
    int32_t w;
    bool block;
  };
  const Word words[] = {
      {NIL, false},           {0, false},         {1, true},
      {PTOO(heapTop - 1), true},  {PTOO(heapTop), false}, {PTOO(0x3FFFFFFF), false},
      {ITOO(1), false},       {INT32_MIN, false}, {INT32_MAX, false},
      {function - 1, false},  {function + 1, false}, {FTOO(-1.5f), false},
  };
  for (const Word& w : words) EXPECT_EQ(MMisHeapBlock(&m, w.w), w.block) << std::hex << w.w;
  EXPECT_TRUE(MMisFunction(&m, function));
  EXPECT_FALSE(MMisFunction(&m, function - 1));
  // The raw block of its entry point is a block, and no function.
  int32_t entry = MMfetch(&m, OTOP(function), FUN_CODE);
  EXPECT_TRUE(MMisHeapBlock(&m, entry));
  EXPECT_FALSE(MMisFunction(&m, entry));
  EXPECT_FALSE(MMisTuple(&m, entry));
  // Its words are no tuple to spread: a call could be handed its code block as an argument.
  EXPECT_FALSE(MMisTuple(&m, function));
}

// A tuple of as many fields as a function record has the same size and kind, and stays a tuple;
// the record keeps its mark, and its size, through a collection that moves it.
TEST_F(RecordsTest, FunctionRecordsAreMarkedApartFromTuplesOfTheirSize) {
  ASSERT_GE(MMmalloc(&m, 4, TYPEBUF), 0);  // garbage below both, so that the collection moves them
  for (int32_t i = 0; i < SIZEPROG; i++) ASSERT_EQ(MMpush(&m, ITOO(i)), 0);
  ASSERT_EQ(MMpush(&m, ITOO(SIZEPROG)), 0);
  ASSERT_EQ(MBdeftab(&m), 0);
  ASSERT_EQ(MMpushNativeFunction(&m, nativeNothing, 2), 0);
  ASSERT_EQ(MMgc(&m), 0);
  int32_t function = top();
  int32_t tuple = MMget(&m, 1);
  EXPECT_EQ(MMsize(&m, OTOP(function)), SIZEPROG);
  EXPECT_EQ(MMsize(&m, OTOP(tuple)), SIZEPROG);
  EXPECT_EQ(MMtype(&m, OTOP(function)), TYPETAB);
  EXPECT_TRUE(MMisFunction(&m, function));
  EXPECT_FALSE(MMisFunction(&m, tuple));
  EXPECT_TRUE(MMisTuple(&m, tuple));
  EXPECT_EQ(MMtupleFields(&m, tuple), static_cast<uint32_t>(SIZEPROG));
  EXPECT_EQ(MMtupleFields(&m, function), 0u);
  EXPECT_EQ(field(function, FUN_ARGS), ITOO(2));
  EXPECT_EQ(field(tuple, SIZEPROG - 1), ITOO(SIZEPROG - 1));
  // Words that are no block of values have no fields: NIL, integers, floats, raw blocks, and
  // integers that would read as indexes inside and beyond the tape.
  int32_t entry = field(function, FUN_CODE);
  const int32_t others[] = {NIL, ITOO(0), ITOO(OTOP(tuple)), ITOO(m.tapeSize + 5), ITOO(-7), FTOO(2.5f), entry,
                            PTOO(m.heapTop)};
  for (int32_t w : others) {
    EXPECT_EQ(MMtupleFields(&m, w), 0u) << std::hex << w;
  }
}
