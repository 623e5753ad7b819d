// The check that tells a string block from every other word, corrupted headers and lengths included.
#include "base/base_support.h"

#include "testsupport/machine_fixture.h"

namespace {

class StringCheck : public MachineTest {};

TEST_F(StringCheck, OnlyARawBlockWhoseLengthLeavesRoomForTheNulIsAString) {
  m.noGC = 1;  // the blocks below have no root: no collection may take them
  int32_t s = pushString("abcdef");  // 6 bytes and the NUL: 2 words behind the length word
  int32_t scanned = MMmalloc(&m, 3, TYPETAB);
  int32_t empty = MMmalloc(&m, 0, TYPEBUF);
  int32_t raw = MMmalloc(&m, 3, TYPEBUF);
  ASSERT_GE(raw, 0);
  EXPECT_EQ(MBstring(&m, PTOO(s)), s);
  for (int32_t w : {NIL, ITOO(5), PTOO(m.heapTop), PTOO(-5), PTOO(scanned), PTOO(empty)}) {
    EXPECT_EQ(MBstring(&m, w), -1) << w;
  }
  // Length words of the 3-word raw block: the bytes and their NUL must fit the 8 bytes after it.
  struct Row {
    int32_t length;
    bool string;
  };
  for (const Row& r : {Row{0, true}, Row{7, true}, Row{8, false}, Row{-1, false}, Row{INT32_MAX, false}}) {
    MMsetsizestr(&m, raw, r.length);
    EXPECT_EQ(MBstring(&m, PTOO(raw)), r.string ? raw : -1) << r.length;
  }
  // Headers no block can have.
  MMsetsizestr(&m, raw, 0);
  for (int32_t header : {INT32_MIN, -2, 0}) {
    m.tape[raw] = header;
    EXPECT_EQ(MBstring(&m, PTOO(raw)), -1) << header;
  }
}

}  // namespace
