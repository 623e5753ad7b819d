// Label lists: prepend, search, partial removal.
#include "labels.h"

#include "testsupport/machine_fixture.h"

// Builds one list in a stack slot, with a repeated name and a nameless label, then searches and
// shortens it.
class Labels : public MachineTest {};

TEST_F(Labels, NewestLabelShadowsAndRemovalUncovers) {
  ASSERT_EQ(MMpush(&m, NIL), 0);
  int32_t slot = MMgetPP(&m);
  ASSERT_EQ(Maddlabel(&m, slot, "x", 1), 0);
  ASSERT_EQ(Maddlabel(&m, slot, "y", -7), 0);
  ASSERT_EQ(Maddlabel(&m, slot, nullptr, 5), 0);
  // With 3 ahead of 1 under the same name, the search stops at 3 until that cell is removed.
  ASSERT_EQ(Maddlabel(&m, slot, "x", 3), 0);
  EXPECT_EQ(MMgetPP(&m), slot);

  int32_t list = MMgetbase(&m, slot, 0);
  EXPECT_EQ(Msearchlabel(&m, list, "x"), 3);
  EXPECT_EQ(Msearchlabel(&m, list, "y"), -7);
  EXPECT_EQ(Msearchlabel(&m, list, "z"), -1);
  EXPECT_EQ(Msearchlabel(&m, NIL, "x"), -1);
  EXPECT_EQ(field(field(list, LABEL_NEXT), LABEL_NAME), NIL);

  EXPECT_EQ(Mdelnlabel(&m, slot, 0), 0);
  EXPECT_EQ(Msearchlabel(&m, MMgetbase(&m, slot, 0), "x"), 3);
  EXPECT_EQ(Mdelnlabel(&m, slot, 1), 0);
  EXPECT_EQ(Msearchlabel(&m, MMgetbase(&m, slot, 0), "x"), 1);
  // Three cells are left, so the removal stops at the NIL end of the list.
  EXPECT_EQ(Mdelnlabel(&m, slot, 10), 0);
  EXPECT_EQ(MMgetbase(&m, slot, 0), NIL);
}
