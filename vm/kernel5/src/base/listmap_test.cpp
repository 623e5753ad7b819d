// Tests of listmap, which runs a script function per element through nested interpreter runs.
#include <vector>

#include "base/zelm_natives.h"
#include "testsupport/interpreter_fixture.h"

namespace {

std::vector<int32_t> seen;

// Adds one to its argument; allocates first so that the list being mapped moves.
int addOne(Mmachine* m) {
  if (MMmalloc(m, 64, TYPEBUF) < 0) return -1;
  seen.push_back(OTOI(MMget(m, 0)));
  MMset(m, 0, ITOO(OTOI(MMget(m, 0)) + 1));
  return 0;
}

int failing(Mmachine*) { return -7; }

class ListMap : public InterpreterTest {
 protected:
  void pushList(const std::vector<int32_t>& v) {
    for (int32_t x : v) ASSERT_EQ(MMpush(&m, ITOO(x)), 0);
    ASSERT_EQ(MMpush(&m, NIL), 0);
    for (size_t i = 0; i < v.size(); i++) pushTuple(2);
  }
  std::vector<int32_t> ints(int32_t list) const {
    std::vector<int32_t> out;
    for (; list != NIL; list = field(list, 1)) out.push_back(OTOI(field(list, 0)));
    return out;
  }
};

TEST_F(ListMap, MapsInOrder) {
  seen.clear();
  int32_t f = native(addOne, 1);
  ASSERT_EQ(MMpush(&m, slot(f)), 0);
  pushList({1, 2, 3});
  int32_t pp = m.pp;
  EXPECT_EQ(MBlistmap(&m), 0);
  EXPECT_EQ(m.pp, pp + 1);
  EXPECT_EQ(ints(top()), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(ListMap, NilsAndErrors) {
  int32_t f = native(addOne, 1);
  ASSERT_EQ(MMpush(&m, slot(f)), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(MBlistmap(&m), 0);
  EXPECT_EQ(top(), NIL);
  m.pp++;
  ASSERT_EQ(MMpush(&m, NIL), 0);
  pushList({1});
  EXPECT_EQ(MBlistmap(&m), 0);
  EXPECT_EQ(top(), NIL);
  m.pp++;
  int32_t bad = native(failing, 1);
  ASSERT_EQ(MMpush(&m, slot(bad)), 0);
  pushList({1});
  EXPECT_LT(MBlistmap(&m), 0);
}

}  // namespace
