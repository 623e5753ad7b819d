// MMpushPointer: a null pointer reads back null and its object counts as destroyed; an exhausted heap
// pushes nothing.
#include "mm_pointer.h"

#include "bitmap_natives.h"
#include "callback_table.h"
#include "math_natives.h"
#include "settings.h"
#include "smoothers.h"
#include "testsupport/machine_fixture.h"
#include "toolkit_fixture.h"

namespace {

// Checks the pushed handle block at its two edges, a null pointer and a heap with no room. The
// null case wraps such blocks in real objects and expects their natives to answer NIL, as for
// destroyed ones. The heap case fills a bare machine first and expects an error code with the
// stack untouched.
TEST_F(ToolkitTest, ANullPointerReadsBackNullAndItsObjectsCountAsDestroyed) {
  for (int type : {ObjSmootherType, SObjBTMat}) {
    // This NIL takes the channel's place beneath the block for OBJcreate.
    ASSERT_EQ(MMpush(m, NIL), 0);
    ASSERT_EQ(MMpushPointer(m, static_cast<ISmoother*>(nullptr)), 0);
    int32_t block = OTOP(MMget(m, 0));
    EXPECT_EQ(MMsize(m, block), MM_POINTER_WORDS);
    EXPECT_EQ(MMreadPointer(m, block), nullptr);
    ASSERT_EQ(OBJcreate(m, type, 0, -1, 0), 0);
  }
  // The smoother object lies under the matrix object.
  int32_t smoother = MMget(m, 1), matrix = MMget(m, 0);
  EXPECT_EQ(call(native("_PUSHsmootherValue1"), {smoother, FTOO(2.0f)}), NIL);
  // Drops the native's answer, so that the stack is level for the next call.
  MMpull(m);
  EXPECT_EQ(call(native("_GETsmootherSmoothedValue2"), {smoother}), NIL);
  MMpull(m);
  EXPECT_EQ(call(native("_DSsmoother"), {smoother}), NIL);
  MMpull(m);
  EXPECT_EQ(call(native("_BTGETmatBufferEx"), {matrix}), NIL);
  MMpull(m);
  EXPECT_EQ(call(native("_DSBTmat"), {matrix}), NIL);
  MMpull(m);
}

// Registers its own machine and kernel table with keepKernel, which pushPointer needs to reach the
// VM.
class ExhaustedHeap : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    SCinitCBm(&wcb);
    zelm::keepKernel(&m, &wcb);
  }
};

TEST_F(ExhaustedHeap, PushesNothingAndLogsTheBlockSize) {
  int32_t saved = MAX_TAPE_SIZE;
  // The cap keeps the heap from growing and noGC keeps the collector from freeing room. The cap is
  // global, so it is put back at the end.
  MAX_TAPE_SIZE = TEST_TAPE_WORDS;
  m.noGC = 1;
  int32_t room = m.tapeSize + m.pp - m.heapTop;
  // Takes all the room except the reserve and this block's own header, leaving none for the
  // pointer block.
  ASSERT_GE(MMmalloc(&m, room - MM_RESERVE - HEADER_WORDS, TYPEBUF), 0);
  LogCapture log;
  int value = 0;
  int32_t pp = m.pp;
  EXPECT_LT(MMpushPointer(&m, &value), 0);
  EXPECT_EQ(m.pp, pp);
  EXPECT_TRUE(log.contains("MMstorePointer: MMmalloc failed with size " + std::to_string(MM_POINTER_WORDS) + "\n"))
      << log.text();
  MAX_TAPE_SIZE = saved;
}

}  // namespace
