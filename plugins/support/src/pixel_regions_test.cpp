// The pixel-region registry and ObjBuff blocks: ids are never reused, released memory is refused,
// and a layout must start at the region's base and end inside it.
#include "pixel_regions.h"

#include <cstring>

#include "callback_table.h"
#include "settings.h"
#include "testsupport/machine_fixture.h"

namespace {

TEST(PixelRegions, SameMemoryKeepsItsIdAndReleasedIdsAreNeverGivenAgain) {
  uint8_t a[64] = {}, b[64] = {};
  zelm::PixelRegion first = zelm::registerPixelRegion(a, sizeof a);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(zelm::registerPixelRegion(a, sizeof a), first);
  // The size is part of the match, so a shorter registration at the same base is a region of its
  // own; the release by base below must end both.
  zelm::PixelRegion smaller = zelm::registerPixelRegion(a, 32);
  EXPECT_NE(smaller, first);
  zelm::PixelRegion other = zelm::registerPixelRegion(b, sizeof b);
  zelm::releasePixelRegionsAt(a);
  EXPECT_FALSE(zelm::pixelRegionHolds(first, a, 1));
  EXPECT_FALSE(zelm::pixelRegionHolds(smaller, a, 1));
  EXPECT_TRUE(zelm::pixelRegionHolds(other, b, sizeof b));
  zelm::PixelRegion again = zelm::registerPixelRegion(a, sizeof a);
  // The base and size equal those of the first region, but that one is gone from the registry, so
  // the counter gives an id above every earlier one.
  EXPECT_GT(again, other);
  zelm::releasePixelRegion(other);
  EXPECT_FALSE(zelm::pixelRegionHolds(other, b, 1));
  EXPECT_TRUE(zelm::pixelRegionHolds(again, a, sizeof a));
  zelm::releasePixelRegion(again);
  EXPECT_EQ(zelm::registerPixelRegion(nullptr, 10), 0u);
  EXPECT_EQ(zelm::registerPixelRegion(a, 0), 0u);
}

TEST(PixelRegions, ARegionHoldsOnlyFromItsBaseToItsEnd) {
  uint8_t a[48] = {};
  zelm::PixelRegion r = zelm::registerPixelRegion(a, sizeof a);
  EXPECT_TRUE(zelm::pixelRegionHolds(r, a, 48));
  EXPECT_FALSE(zelm::pixelRegionHolds(r, a, 49));
  EXPECT_FALSE(zelm::pixelRegionHolds(r, a + 1, 4));
  EXPECT_FALSE(zelm::pixelRegionHolds(0, a, 4));
  zelm::releasePixelRegion(r);
}

TEST(PixelRegions, TheSpanOfALayoutIsComputedInSixtyFourBits) {
  zelm::PixelLayout padded{5, 3, 3, 16};
  // Two full strides and a last row without its padding: 32 + 15 = 47 bytes, one less than 3 × 16.
  EXPECT_EQ(padded.span(), 2u * 16 + 15);
  // The stride is 2^32 and the span 2^62, so a product cut to 32 bits anywhere would give a wrong
  // sum.
  zelm::PixelLayout huge{0x40000000, 0x40000000, 4, int64_t(0x40000000) * 4};
  EXPECT_EQ(huge.span(), uint64_t(0x3FFFFFFF) * 0x100000000u + 0x100000000u);
}

// Gives each test a machine and a live region over 48 bytes, which is 3 rows of 16.
class ObjBuffBlocks : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    SCinitCBm(&wcb);
    // Pushing and resolving reach the kernel through the kept table, so it is filled and kept
    // before any test body runs.
    zelm::keepKernel(&m, &wcb);
    region = zelm::registerPixelRegion(pixels, sizeof pixels);
  }
  void TearDown() override {
    // A test may have released the region already; erasing an absent id does nothing.
    zelm::releasePixelRegion(region);
    MachineTest::TearDown();
  }
  zelm::BufferState resolve(const zelm::PixelLayout& layout) {
    uint8_t* out = nullptr;
    // Reads the value on top of the stack, so a test pushes its buffer first and can resolve it
    // repeatedly.
    zelm::BufferState state = zelm::resolveObjBuff(&m, MMget(&m, 0), layout, out);
    if (state == zelm::BufferState::Valid) {
      EXPECT_EQ(out, pixels);
    }
    return state;
  }
  uint8_t pixels[48] = {};
  zelm::PixelRegion region = 0;
};

TEST_F(ObjBuffBlocks, HoldThePointerAtFullWidthThenTheRegion) {
  ASSERT_EQ(zelm::pushObjBuff(&m, pixels, region), 0);
  int32_t block = OTOP(MMget(&m, 0));
  EXPECT_EQ(MMsize(&m, block), zelm::OBJBUFF_WORDS);
  EXPECT_EQ(MMtype(&m, block), TYPEBUF);
  EXPECT_EQ(MMreadPointer(&m, block), pixels);
  EXPECT_EQ(static_cast<zelm::PixelRegion>(MMfetch(&m, block, MM_POINTER_WORDS)), region);
}

TEST_F(ObjBuffBlocks, AreResolvedAgainstTheirRegion) {
  ASSERT_EQ(zelm::pushObjBuff(&m, pixels, region), 0);
  struct Case {
    zelm::PixelLayout layout;
    zelm::BufferState state;
  };
  using S = zelm::BufferState;
  // The region ends at byte 48. 16 x 3 and 12 x 4 single-byte pixels fill it exactly, while 5 x 4
  // pixels of 3 bytes at stride 16 need 3 × 16 + 15 = 63. Rows of 20 bytes at stride 16, or 15 at
  // stride 14, fail on the stride, and a zero side or pixel size fails before any span is
  // computed.
  for (const Case& c :
       {Case{{5, 3, 3, 16}, S::Valid}, Case{{5, 4, 3, 16}, S::Invalid}, Case{{16, 3, 1, 16}, S::Valid},
        Case{{12, 4, 1, 12}, S::Valid}, Case{{12, 4, 3, 36}, S::Invalid}, Case{{5, 3, 4, 16}, S::Invalid},
        Case{{5, 3, 3, 14}, S::Invalid}, Case{{0, 3, 3, 16}, S::Invalid}, Case{{5, 0, 3, 16}, S::Invalid},
        Case{{5, 3, 0, 16}, S::Invalid}}) {
    const zelm::PixelLayout& l = c.layout;
    EXPECT_EQ(resolve(l), c.state) << l.width << " x " << l.height << " x " << l.bytesPerPixel << " / " << l.stride;
  }
  zelm::releasePixelRegion(region);
  // The layout that passed above now fails with the same value on the stack: the block still holds
  // the id, but the registry no longer knows it.
  EXPECT_EQ(resolve({5, 3, 3, 16}), S::Invalid);
}

TEST_F(ObjBuffBlocks, NilEmptyAndForeignBlocksAreTold) {
  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(resolve({1, 1, 1, 1}), zelm::BufferState::Nil);
  // The region is live here, yet the null pointer decides first.
  ASSERT_EQ(zelm::pushObjBuff(&m, nullptr, region), 0);
  EXPECT_EQ(resolve({1, 1, 1, 1}), zelm::BufferState::Empty);
  // A kernel pointer block of the same memory carries no region.
  ASSERT_EQ(MMpush(&m, PTOO(MMstorePointer(&m, pixels))), 0);
  // The block is one word shorter than an ObjBuff, so it is refused before a region id is read
  // from it, although its pointer is a registered base.
  EXPECT_EQ(resolve({1, 1, 1, 1}), zelm::BufferState::Invalid);
  LogCapture log;
  EXPECT_EQ(zelm::objBuffFor(&m, "_BTBLURbitmapBuffer", MMget(&m, 0), {1, 1, 1, 1}), nullptr);
  EXPECT_TRUE(log.contains("_BTBLURbitmapBuffer : invalid ObjBuff\n")) << log.text();
}

TEST_F(ObjBuffBlocks, AnExhaustedHeapPushesNothing) {
  int32_t saved = MAX_TAPE_SIZE;
  // With the tape's growth capped and collection off, the allocation below takes what is left
  // above the reserve, and the next one has to fail.
  MAX_TAPE_SIZE = TEST_TAPE_WORDS;
  m.noGC = 1;
  ASSERT_GE(MMmalloc(&m, m.tapeSize + m.pp - m.heapTop - MM_RESERVE - HEADER_WORDS, TYPEBUF), 0);
  LogCapture log;
  // The stack position is taken after the heap is filled, to show that the failed push leaves it
  // unchanged.
  int32_t pp = m.pp;
  EXPECT_LT(zelm::pushObjBuff(&m, pixels, region), 0);
  EXPECT_EQ(m.pp, pp);
  EXPECT_TRUE(log.contains("MMstorePointer: MMmalloc failed with size " + std::to_string(zelm::OBJBUFF_WORDS) + "\n"))
      << log.text();
  // The cap is not part of the machine, so it is put back for the tests that follow.
  MAX_TAPE_SIZE = saved;
}

}  // namespace
