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
