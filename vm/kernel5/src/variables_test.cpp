// Variable lists: record layout in both modes, duplicates, counting and searching.
#include "variables.h"

#include "record_sizes.h"
#include "settings.h"
#include "string_values.h"
#include "testsupport/machine_fixture.h"

class Variables : public MachineTest {
 protected:
  void TearDown() override {
    // MMsetRecordSizes derives the sizes from the flag, so the flag is cleared first. Otherwise
    // later tests would get 8-field records.
    ZELM_DEVELOPER = 0;
    MMsetRecordSizes();
    MachineTest::TearDown();
  }
  int32_t pushList() {
    // NIL is the empty list. The returned index is absolute, so it still names this cell when
    // later pushes move the top.
    MMpush(&m, NIL);
    return MMgetPP(&m);
  }
};

TEST_F(Variables, RecordLayout) {
  int32_t slot = pushList();
  ASSERT_EQ(Maddvar(&m, slot, "first", -1), 0);
  ASSERT_EQ(Maddvar(&m, slot, "second", 2), 0);
  int32_t head = MMgetbase(&m, slot, 0);
  EXPECT_EQ(MMsize(&m, OTOP(head)), 6);
  // New records go in front, so the last one added is the head and "first" is reached through
  // VAR_NEXT.
  EXPECT_TRUE(Mnameis(&m, field(head, VAR_NAME), "second"));
  EXPECT_EQ(field(head, VAR_VALUE), 0);
  EXPECT_EQ(field(head, VAR_KIND), ITOO(2));
  EXPECT_EQ(field(head, VAR_TYPE), NIL);
  EXPECT_EQ(field(field(head, VAR_NEXT), VAR_KIND), ITOO(-1));
  EXPECT_EQ(field(field(head, VAR_NEXT), VAR_NEXT), NIL);
  EXPECT_EQ(field(head, VAR_PACKAGE), NIL);
}

TEST_F(Variables, DeveloperRecordsCarryAnId) {
  ZELM_DEVELOPER = 1;
  // Has to follow the flag and precede the first Maddvar, which takes its record size from here.
  MMsetRecordSizes();
  int32_t slot = pushList();
  // The counter is never reset between tests, so ids are compared with its value now: from 4, "a"
  // gets 4 and "b" gets 5.
  int32_t id = varID;
  ASSERT_EQ(Maddvar(&m, slot, "a", -1), 0);
  ASSERT_EQ(Maddvar(&m, slot, "b", -1), 0);
  int32_t head = MMgetbase(&m, slot, 0);
  EXPECT_EQ(MMsize(&m, OTOP(head)), 8);
  EXPECT_EQ(field(head, VAR_ID), ITOO(id + 1));
  EXPECT_EQ(field(field(head, VAR_NEXT), VAR_ID), ITOO(id));
  EXPECT_EQ(field(head, VAR_SPARE), NIL);
}

TEST_F(Variables, DuplicateNamesAreRefused) {
  int32_t slot = pushList();
  ASSERT_EQ(Maddvar(&m, slot, "x", -1), 0);
  int32_t before = MMgetbase(&m, slot, 0);
  // Capturing starts after the successful add, so the one message counted below comes from the
  // refusal.
  LogCapture log;
  EXPECT_EQ(Maddvar(&m, slot, "x", 3), -2);
  EXPECT_EQ(MMgetbase(&m, slot, 0), before);
  // The refused name was not left on the stack.
  EXPECT_EQ(MMgetPP(&m), slot);
  EXPECT_EQ(log.messages().size(), 1u);
}

TEST_F(Variables, CountNthAndSearch) {
  int32_t slot = pushList();
  EXPECT_EQ(Mnbvar(&m, NIL), 0);
  ASSERT_EQ(Maddvar(&m, slot, "T", KIND_TYPE), 0);
  ASSERT_EQ(Maddvar(&m, slot, "f", 1), 0);
  ASSERT_EQ(Maddvar(&m, slot, "v", KIND_VARIABLE), 0);
  // Newest first, the list reads v, f, T, at positions 0, 1 and 2.
  int32_t list = MMgetbase(&m, slot, 0);
  EXPECT_EQ(Mnbvar(&m, list), 3);
  EXPECT_TRUE(Mnameis(&m, field(Mnthvar(&m, list, 0), VAR_NAME), "v"));
  EXPECT_TRUE(Mnameis(&m, field(Mnthvar(&m, list, 2), VAR_NAME), "T"));
  EXPECT_EQ(Mnthvar(&m, list, 3), NIL);
  EXPECT_EQ(Mnthvar(&m, list, -1), NIL);
  // Msearchvar answers a block index and Mnthvar a reference, hence the OTOP.
  EXPECT_EQ(Msearchvar(&m, list, "f"), OTOP(Mnthvar(&m, list, 1)));
  EXPECT_EQ(Msearchvar(&m, list, "g"), -1);
  // The name is in the list, but as a function of one argument, so the search for types passes
  // over it.
  EXPECT_EQ(Msearchvartyp(&m, list, "f"), -1);
  EXPECT_EQ(Msearchvartyp(&m, list, "T"), OTOP(Mnthvar(&m, list, 2)));
}
