// The code generator's name index answers as the walks of the list do, for the list and for every
// tail of it, after collections, for repeated and cleared names, and for a list it does not hold.
#include <gtest/gtest.h>

#include <string>

#include "compiler/codegen_index.h"
#include "records.h"
#include "testsupport/machine_fixture.h"
#include "variables.h"

namespace {

class CodegenIndex : public MachineTest {
 protected:
  int32_t slot = 0;

  // A list of `n` records in the slot: names cycle through `distinct` values so that names repeat.
  void buildList(int n, int distinct) {
    ASSERT_EQ(MMpush(&m, NIL), 0);
    slot = m.pp;
    for (int i = 0; i < n; i++) {
      std::string name = "name" + std::to_string(i % distinct);
      ASSERT_EQ(MaddvarNew(&m, slot, name.c_str(), -1), 0);
    }
  }
  int32_t list() const { return MMgetbase(&m, slot, 0); }

  // Every lookup of the index on the list and on a spread of its tails equals the walk's.
  void expectSameAsWalks(int distinct) {
    int32_t whole = list();
    int32_t count = Mnbvar(&m, whole);
    EXPECT_EQ(PKnbvar(&m, whole), count);
    for (int32_t skip = 0; skip <= count; skip += 7) {
      int32_t tail = Mnthvar(&m, whole, skip);
      EXPECT_EQ(PKnthvar(&m, whole, skip), tail) << skip;
      EXPECT_EQ(PKnbvar(&m, tail), Mnbvar(&m, tail)) << skip;
      for (int k = 0; k <= distinct; k++) {
        std::string name = "name" + std::to_string(k);  // the last one is in no record
        EXPECT_EQ(PKsearchvar(&m, tail, name.c_str()), Msearchvar(&m, tail, name.c_str())) << name << " " << skip;
      }
    }
    EXPECT_EQ(PKnthvar(&m, whole, count + 3), NIL);
    EXPECT_EQ(PKsearchvar(&m, whole, nullptr), -1);
  }
};

TEST_F(CodegenIndex, AnswersAsTheWalksOnShortAndLongLists) {
  for (int n : {5, 200}) {
    SCOPED_TRACE(n);
    buildList(n, 13);
    expectSameAsWalks(13);
    MMpull(&m);
  }
}

TEST_F(CodegenIndex, AnswersAsTheWalksAfterACollectionMovedTheRecords) {
  // A block below the records, held until they are indexed and then dropped, so that they move.
  int32_t below = MMmalloc(&m, 500, TYPEBUF);
  ASSERT_GE(below, 0);
  ASSERT_EQ(MMpush(&m, PTOO(below)), 0);
  int32_t held = m.pp;
  buildList(300, 17);
  int32_t before = OTOP(list());
  expectSameAsWalks(17);
  MMsetbase(&m, held, 0, NIL);
  ASSERT_EQ(MMgc(&m), 0);
  ASSERT_NE(OTOP(list()), before);
  expectSameAsWalks(17);
}

TEST_F(CodegenIndex, ARecordWhoseNameWasClearedIsNoLongerFound) {
  buildList(100, 10);
  ASSERT_EQ(PKsearchvar(&m, list(), "name9"), OTOP(Mnthvar(&m, list(), 0)));  // indexed now
  MMstore(&m, OTOP(Mnthvar(&m, list(), 0)), VAR_NAME, NIL);
  EXPECT_EQ(PKsearchvar(&m, list(), "name9"), Msearchvar(&m, list(), "name9"));
  EXPECT_NE(PKsearchvar(&m, list(), "name9"), -1);
}

TEST_F(CodegenIndex, AnotherListIsServedAsWell) {
  buildList(100, 10);
  int32_t first = list();
  EXPECT_EQ(PKsearchvar(&m, first, "name3"), Msearchvar(&m, first, "name3"));
  ASSERT_EQ(MaddvarNew(&m, slot, "newest", -1), 0);  // a head the index does not hold
  EXPECT_EQ(PKsearchvar(&m, list(), "newest"), OTOP(list()));
  EXPECT_EQ(PKnbvar(&m, list()), 101);
  EXPECT_EQ(PKsearchvar(&m, first, "newest"), -1);
}

}  // namespace
