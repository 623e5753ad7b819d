// The tape: value words, the room test, growth and its limit, pointer blocks and the core dump.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "log.h"
#include "machine.h"
#include "testsupport/machine_fixture.h"

namespace {

// Tells from the log whether the collector ran. Searching backwards from position 0 can only match
// at the start of a line, so the text appearing later in a line does not count.
bool collected(const LogCapture& log) {
  for (const auto& line : log.messages()) {
    if (line.rfind("debut GC : ", 0) == 0) return true;
  }
  return false;
}

// Leaves exactly `free` words between the heap top and the stack top with a block that is garbage,
// or live when `keep` pushes a reference to it first (taking one more stack word).
void fillTo(Mmachine& m, int32_t free, bool keep = false) {
  // The placeholder is pushed before the free words are measured, so its own stack word is already
  // counted. Pushing the reference afterwards would take one of the words that were meant to stay
  // free.
  if (keep) {
    ASSERT_EQ(MMpush(&m, NIL), 0);
  }
  // pp is zero or negative, counted from the end of the tape, so tapeSize + pp is the index of the
  // stack top and the difference is the gap between stack and heap.
  int32_t now = m.tapeSize + m.pp - m.heapTop;
  ASSERT_GE(now - free, HEADER_WORDS);
  // The block's header also takes room, so it is subtracted from the payload; otherwise the gap
  // would end up smaller than asked.
  int32_t b = MMmalloc(&m, now - free - HEADER_WORDS, TYPEBUF);
  ASSERT_GE(b, 0);
  if (keep) MMset(&m, 0, PTOO(b));
  ASSERT_EQ(m.tapeSize + m.pp - m.heapTop, free);
}

// The size growth picks: the words in use and a step of half as many, in whole megabytes; a step more
// than the tape when that is no larger.
int32_t grownSize(const Mmachine& m, int32_t extra) {
  int64_t required = static_cast<int64_t>(m.heapTop) + extra + m.reserve - m.pp;
  int64_t step = MMgrowthStep(required);
  int64_t size = (required + step + 0x3FFFF) / 0x40000 * 0x40000;
  return static_cast<int32_t>(size > m.tapeSize ? size : m.tapeSize + step);
}

// The step is half the words in use, rounded up to a whole 0x40000 and held between the two
// bounds. For 0x900000 words, half is 0x480000, already a multiple, so it stays. Two words past
// twice the minimum, half is one word over the minimum and rounds up a whole 0x40000. The last
// case multiplies in 64 bits, as the product may not fit an int32_t.
TEST(GrowthStep, FollowsTheWordsInUseWithinItsBounds) {
  struct Case {
    int64_t required;
    int32_t step;
  } cases[] = {
      {0, MM_MIN_GROWTH_STEP},
      {2 * MM_MIN_GROWTH_STEP - 1, MM_MIN_GROWTH_STEP},
      {2 * MM_MIN_GROWTH_STEP + 2, MM_MIN_GROWTH_STEP + 0x40000},
      {0x900000, 0x480000},
      {2 * MM_GROWTH_STEP, MM_GROWTH_STEP},
      {int64_t{MAX_TAPE_SIZE} * 4, MM_GROWTH_STEP},
  };
  for (const Case& c : cases) EXPECT_EQ(MMgrowthStep(c.required), c.step) << c.required;
}

// Every heap word and every stack word, to compare a tape before and after growth.
struct TapeWords {
  // Both vectors are copies, so they outlive a tape that growth has moved. The heap is read from
  // the start of the tape and the stack from its end, the two places growth must keep each of them
  // relative to.
  std::vector<int32_t> heap, stack;
  explicit TapeWords(const Mmachine& m)
      : heap(m.tape, m.tape + m.heapTop), stack(m.tapeEnd + m.pp, m.tapeEnd) {}
  bool operator==(const TapeWords& o) const { return heap == o.heap && stack == o.stack; }
};

void pushPattern(Mmachine& m, int32_t words) {
  // The value depends on the depth of the stack, so each pushed word differs from its neighbours
  // and a stack moved to the wrong offset would not compare equal.
  for (int32_t i = 0; i < words; i++) MMpushNoGC(&m, ITOO(7 - m.pp));  // never 0, which fresh memory holds
}

// The address space allowed to the process, lowered to what it uses now plus `headroom` bytes.
struct AddressSpaceLimit {
  // Lets a test make the system refuse memory. The previous limits are kept here and come back in
  // the destructor, even when a failed assertion leaves the test early.
  rlimit saved{};
  explicit AddressSpaceLimit(size_t headroom) {
    getrlimit(RLIMIT_AS, &saved);
    FILE* f = fopen("/proc/self/status", "r");
    char line[256];
    long kib = 0;
    while (f && fgets(line, sizeof line, f)) {
      if (sscanf(line, "VmSize: %ld", &kib) == 1) break;
    }
    if (f) fclose(f);
    rlimit low = saved;
    // VmSize is given in units of 1024 bytes. Only the soft limit is lowered: an ordinary process
    // could not raise the hard limit again afterwards.
    low.rlim_cur = static_cast<rlim_t>(kib) * 1024 + headroom;
    setrlimit(RLIMIT_AS, &low);
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved); }
};

struct TapeLimit {
  // This initializer runs before the constructor's body, so it holds the old limit and not the one
  // being set.
  int32_t saved = MAX_TAPE_SIZE;
  explicit TapeLimit(int32_t words) { MAX_TAPE_SIZE = words; }
  ~TapeLimit() { MAX_TAPE_SIZE = saved; }
};

// A value is one 32-bit word whose lowest bit tells references from the rest. Integers are
// doubled, so 5 becomes 10 and the range is that of 31 bits, from -1073741824 to 1073741823. A
// block index is doubled plus one, so 7 becomes 15, and index 0 is still a reference.
TEST(Values, Encoding) {
  EXPECT_EQ(ITOO(5), 10);
  EXPECT_EQ(ITOO(-3), -6);
  EXPECT_EQ(OTOI(ITOO(-1073741824)), -1073741824);
  EXPECT_EQ(OTOI(ITOO(1073741823)), 1073741823);
  EXPECT_EQ(PTOO(7), 15);
  EXPECT_EQ(OTOP(PTOO(7)), 7);
  EXPECT_TRUE(ISREF(PTOO(0)));
  EXPECT_FALSE(ISREF(NIL));
  EXPECT_FALSE(ISREF(ITOO(3)));
  EXPECT_EQ(OTOI(0), 0);
  EXPECT_EQ(OTOF(0), 0.0f);
  EXPECT_EQ(FTOO(0.0f), 0);
  // A float must also leave the lowest bit clear, or it would be taken for a reference.
  EXPECT_EQ(FTOO(1.5f) & 1, 0);
  EXPECT_FLOAT_EQ(OTOF(FTOO(1.5f)), 1.5f);
}

class Tape : public MachineTest {};

TEST_F(Tape, CreatedEmpty) {
  EXPECT_EQ(m.tapeSize, TEST_TAPE_WORDS);
  EXPECT_EQ(m.pp, 0);
  EXPECT_EQ(m.globalsBase, 0);
  EXPECT_EQ(m.heapTop, 0);
  EXPECT_EQ(m.reserve, 16);
  EXPECT_EQ(m.error, 0);
  EXPECT_EQ(m.tapeEnd, m.tape + m.tapeSize);
}

TEST_F(Tape, PushUpToTheReserveDoesNotCollect) {
  // When every allocation collects, a collection no longer tells whether room was short, so the
  // test would prove nothing.
  if (gcEveryAllocation()) GTEST_SKIP() << "counts collections";
  // With a reserve of 16 this leaves 17 free words. The first push brings them to exactly 16,
  // which is still enough; the second brings them to 15 and has to collect.
  fillTo(m, MM_RESERVE + 1);
  LogCapture log(8);
  ASSERT_EQ(MMpush(&m, ITOO(1)), 0);
  EXPECT_FALSE(collected(log));
  ASSERT_EQ(MMpush(&m, ITOO(2)), 0);
  EXPECT_TRUE(collected(log));
  EXPECT_EQ(MMget(&m, 0), ITOO(2));
  EXPECT_EQ(MMget(&m, 1), ITOO(1));
}

TEST_F(Tape, PullStopsAtTheGlobalsBase) {
  setUpGlobals();
  int32_t pp = m.pp;
  // At the globals base a pull gives 0 and does not move pp, so surplus pulls can't eat into the
  // globals.
  EXPECT_EQ(MMpull(&m), 0);
  EXPECT_EQ(m.pp, pp);
  ASSERT_EQ(MMpush(&m, ITOO(9)), 0);
  EXPECT_EQ(MMpull(&m), ITOO(9));
  EXPECT_EQ(m.pp, pp);
}

TEST_F(Tape, StackGlobalsAndFrameAccess) {
  setUpGlobals();
  MMsetglobal(&m, 3, ITOO(33));
  EXPECT_EQ(MMgetglobal(&m, 3), ITOO(33));
  // MMgetbase reads relative to any stack position it is given: with the globals base it reaches a
  // global, and with the current pp, as at the end of this test, the same word as MMget.
  EXPECT_EQ(MMgetbase(&m, m.globalsBase, 3), ITOO(33));
  ASSERT_EQ(MMpush(&m, ITOO(1)), 0);
  ASSERT_EQ(MMpush(&m, ITOO(2)), 0);
  EXPECT_EQ(MMget(&m, 1), ITOO(1));
  MMset(&m, 1, ITOO(4));
  EXPECT_EQ(MMgetbase(&m, m.pp, 1), ITOO(4));
}

TEST_F(Tape, WithoutCollectionsShortagesGrowInWholeSteps) {
  // With noGC set, makeRoom goes straight to growth and never calls the collector, which the last
  // check confirms.
  m.noGC = 1;
  LogCapture log(8);
  ASSERT_GE(MMmalloc(&m, 100, TYPEBUF), 0);
  // The prediction includes the new block's header, as MMmallocSlow adds it to the need before
  // asking for room.
  int32_t expected = grownSize(m, TEST_TAPE_WORDS + HEADER_WORDS);
  EXPECT_EQ(expected, MM_MIN_GROWTH_STEP + 0x40000);  // a small heap: the smallest step, in megabytes
  ASSERT_GE(MMmalloc(&m, TEST_TAPE_WORDS, TYPEBUF), 0);
  EXPECT_EQ(m.tapeSize, expected);
  // Exactly the reserve is left, so the next push is one word short and must grow the tape.
  fillTo(m, MM_RESERVE);
  int32_t afterPush = grownSize(m, 1);  // the push's word is stored before the room test
  ASSERT_EQ(MMpush(&m, ITOO(1)), 0);
  EXPECT_EQ(m.tapeSize, afterPush);
  EXPECT_FALSE(collected(log));
}

TEST_F(Tape, GrowthKeepsHeapAndStack) {
  setUpGlobals();
  MMsetglobal(&m, 8, ITOO(88));
  int32_t s = pushString("kept");
  ASSERT_EQ(MMpush(&m, ITOO(77)), 0);
  int32_t size = grownSize(m, 100);
  ASSERT_EQ(MMnewSizeTape(&m, 100), 0);
  EXPECT_EQ(m.tapeSize, size);
  EXPECT_EQ(MMget(&m, 0), ITOO(77));
  EXPECT_EQ(stringAt(OTOP(MMget(&m, 1))), "kept");
  // Heap blocks are addressed by index from the start of the tape, so growth leaves the string's
  // index unchanged even if the tape itself has moved.
  EXPECT_EQ(OTOP(MMget(&m, 1)), s);
  EXPECT_EQ(MMgetglobal(&m, 8), ITOO(88));
}

TEST_F(Tape, GrowthKeepsEveryHeapWordAndMovesEveryStackWord) {
  int32_t b = MMmalloc(&m, 5000, TYPEBUF);
  ASSERT_GE(b, 0);
  for (int32_t i = 0; i < 5000; i++) MMstore(&m, b, i, i * 7 + 1);
  pushPattern(m, 100);
  // A short stack, then one deeper than the words a growth adds, which overlaps its old place: the
  // largest step, on a tape first grown to hold that stack.
  for (int32_t more : {0, MM_GROWTH_STEP + 1000}) {
    if (more) {
      // The grown tape must already hold the deep stack, so that the growth measured below starts
      // from a stack longer than the words it adds. Moving it then needs a copy that tolerates
      // overlap.
      ASSERT_EQ(MMnewSizeTape(&m, more), 0);
    }
    pushPattern(m, more);
    // Snapshot and predicted size are both taken before the growth, which changes the tape they
    // are read from.
    TapeWords before(m);
    int32_t size = grownSize(m, 0);
    ASSERT_EQ(MMnewSizeTape(&m, 0), 0);
    EXPECT_EQ(m.tapeSize, size);
    EXPECT_EQ(m.tapeEnd, m.tape + m.tapeSize);
    EXPECT_TRUE(TapeWords(m) == before) << "stack of " << -m.pp << " words";
  }
}

TEST_F(Tape, FailedGrowthLeavesTheTapeAsItWas) {
  ASSERT_GE(MMmalloc(&m, 300, TYPEBUF), 0);
  pushPattern(m, 300);
  // This copies the record only, not the tape, which is enough to notice a changed pointer or
  // size. The words themselves are compared through the snapshot.
  const Mmachine saved = m;
  TapeWords before(m);
  auto expectUntouched = [&](const char* why) {
    EXPECT_EQ(m.tape, saved.tape) << why;
    EXPECT_EQ(m.tapeSize, saved.tapeSize) << why;
    EXPECT_EQ(m.tapeEnd, saved.tapeEnd) << why;
    EXPECT_TRUE(TapeWords(m) == before) << why;
  };
  {
    // The limit equals the current size, so growth is refused before any memory is requested.
    TapeLimit limit(TEST_TAPE_WORDS);
    EXPECT_EQ(MMnewSizeTape(&m, 0), -1);
    expectUntouched("past the limit");
  }
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator aborts where memory runs out
  // The capture opens after the first refusal, so the one message expected below belongs to the
  // second.
  LogCapture log(8);
  {
    AddressSpaceLimit limit(MM_MIN_GROWTH_STEP);  // a quarter of the bytes the smallest step adds
    EXPECT_EQ(MMnewSizeTape(&m, 0), -1);
  }
  // The address space limit is lifted before this check, because the comparison copies the whole
  // heap and stack and needs memory of its own.
  expectUntouched("memory refused");
  // The prediction can be made after the attempt, since a failed growth has left every figure it
  // uses unchanged.
  int32_t wanted = grownSize(m, 0);
  char growth[200];
  snprintf(growth, sizeof growth, "\nTry malloc a tape with %d blocks (maximum number of blocks: %d): %dMo\n", wanted,
           MAX_TAPE_SIZE, wanted / 0x40000);
  EXPECT_EQ(log.messages(), std::vector<std::string>{growth});
#endif
}

TEST_F(Tape, ALimitCloserThanAStepIsReachedWhole) {
  // The limit lies a quarter of the smallest step above the current size, so a full step would
  // pass it. What is in use fits below it, so the tape takes the limit as its size. Once there,
  // the next growth has nothing left to take and fails.
  TapeLimit limit(TEST_TAPE_WORDS + MM_MIN_GROWTH_STEP / 4);
  ASSERT_EQ(MMnewSizeTape(&m, 0), 0);
  EXPECT_EQ(m.tapeSize, MAX_TAPE_SIZE);
  EXPECT_EQ(MMnewSizeTape(&m, 0), -1) << "at the limit";
  EXPECT_EQ(m.tapeSize, MAX_TAPE_SIZE);
}

TEST_F(Tape, CollectionLeavingLittleSlackStillGrows) {
  if (gcEveryAllocation()) GTEST_SKIP() << "counts collections";
  // Live data leaving 0x100000 free words after collecting: less than a growth step of slack.
  ASSERT_EQ(MMnewSizeTape(&m, 0), 0);
  // The filling block is kept alive by a reference on the stack, so a collection can win back no
  // more than the 0x100000 words beside it.
  fillTo(m, 0x100000, true);
  ASSERT_GE(MMmalloc(&m, 0x100000 - 50, TYPEBUF), 0);  // garbage that fills the rest
  int32_t before = m.tapeSize;
  LogCapture log(8);
  // After the garbage block 47 words are free, too few for 100 words with header and reserve. The
  // collection brings back 0x100000, which would serve the request, but the slack left is smaller
  // than a growth step, so the tape grows as well.
  ASSERT_GE(MMmalloc(&m, 100, TYPEBUF), 0);
  EXPECT_TRUE(collected(log));
  EXPECT_GT(m.tapeSize, before);
}

// The tape grows after a collection only when less than half the live words are left free: a
// step as large as the live data would hold twice the live data at every collection.
TEST_F(Tape, ACollectionGrowsTheTapeOnlyWhenLessThanHalfTheLiveWordsAreFree) {
  if (gcEveryAllocation()) GTEST_SKIP() << "counts collections";
  struct Case {
    int64_t freeTenthsOfLive;
    bool grows;
  } cases[] = {{6, false}, {4, true}};
  for (const Case& c : cases) {
    // Each case starts from a fresh machine, so the tape grown by one case does not change the
    // measurements of the next.
    MMfreemachine(&m);
    ASSERT_EQ(MMinimachine(&m, TEST_TAPE_WORDS), 0);
    // The tape is made large enough for half the live words to exceed the smallest growth step; on
    // a small tape that lower bound would decide instead.
    ASSERT_EQ(MMnewSizeTape(&m, 3 * MM_MIN_GROWTH_STEP), 0);
    const int32_t garbage = 0x10000;
    const int64_t room = static_cast<int64_t>(m.tapeSize) + m.pp - m.heapTop - garbage;
    // Splits the room so that free words stand to live ones as the case says. With 1600 words and
    // 6 tenths, 600 are free beside 1000 live, more than the step of about 500, so nothing grows.
    // With 4 tenths, 457 are free beside 1143, less than about 571, and the tape grows.
    const auto free = static_cast<int32_t>(room * c.freeTenthsOfLive / (10 + c.freeTenthsOfLive));
    fillTo(m, free + garbage, true);                           // the live data
    ASSERT_GE(MMmalloc(&m, free + garbage - 50, TYPEBUF), 0);  // garbage that fills the rest
    const int32_t before = m.tapeSize;
    LogCapture log(8);
    ASSERT_GE(MMmalloc(&m, 100, TYPEBUF), 0);
    EXPECT_TRUE(collected(log)) << c.freeTenthsOfLive;
    EXPECT_EQ(m.tapeSize > before, c.grows) << c.freeTenthsOfLive;
  }
}

TEST_F(Tape, GrowthPastTheLimitFails) {
  TapeLimit limit(TEST_TAPE_WORDS);
  m.noGC = 1;
  LogCapture log(8);
  EXPECT_EQ(MMmalloc(&m, TEST_TAPE_WORDS, TYPEBUF), -1);
  EXPECT_EQ(m.error, -1);
  // The refused request changed neither heap nor stack, so the size it wanted can still be worked
  // out here.
  int32_t wanted = grownSize(m, TEST_TAPE_WORDS + HEADER_WORDS);
  char growth[200];
  snprintf(growth, sizeof growth, "\nTry malloc a tape with %d blocks (maximum number of blocks: %d): %dMo\n", wanted,
           TEST_TAPE_WORDS, wanted / 0x40000);
  // Two lines are expected in this order: growth reports the size it wanted, then outOfMemory
  // reports the block. The second figure is the caller's word count, without the header.
  EXPECT_EQ(log.messages(), (std::vector<std::string>{growth, "size of required block : " +
                                                                  std::to_string(TEST_TAPE_WORDS) + "\n"}));
}

TEST_F(Tape, RoomForAsksWithoutEndingTheMachine) {
  // The limit is exactly the size growth picks for the later request, so that request can be met
  // while one of MAX_TAPE_SIZE words, which also needs header and reserve, cannot.
  TapeLimit limit(grownSize(m, TEST_TAPE_WORDS + HEADER_WORDS));
  LogCapture log(8);
  EXPECT_EQ(MMroomFor(&m, MAX_TAPE_SIZE), 0) << "past the limit";
  EXPECT_EQ(MMroomFor(&m, -1), 0);
  // MMroomFor asks makeRoom directly and skips outOfMemory, the step that sets the error field and
  // ends the machine. A caller can therefore probe for room and carry on after a refusal.
  EXPECT_EQ(m.error, 0);
  EXPECT_EQ(MMroomFor(&m, TEST_TAPE_WORDS), 1) << "the tape grows for it";
  EXPECT_GE(MMmalloc(&m, TEST_TAPE_WORDS, TYPEBUF), 0);
  EXPECT_EQ(m.error, 0);
  for (const std::string& line : log.messages()) EXPECT_EQ(line.find("size of required block"), std::string::npos);
}

TEST_F(Tape, FailedPushLeavesItsWordAndReportsZero) {
  TapeLimit limit(TEST_TAPE_WORDS);
  m.noGC = 1;
  fillTo(m, MM_RESERVE);
  LogCapture log(8);
  int32_t pp = m.pp;
  EXPECT_EQ(MMpush(&m, ITOO(3)), -1);
  // The word is stored and pp moved before the room test, and a failure does not undo this. A
  // caller that goes on after a failed push has to restore pp itself, as SCcreateappli does. The
  // reported size is 0 because by then the push needs no further words.
  EXPECT_EQ(m.pp, pp - 1);
  EXPECT_EQ(MMget(&m, 0), ITOO(3));
  EXPECT_TRUE(log.contains("size of required block : 0\n"));
}

TEST_F(Tape, AFailedObjectPointerBlockIsLogged) {
  TapeLimit limit(TEST_TAPE_WORDS);
  m.noGC = 1;
  // Only the reserve is left, and with no collection and no growth possible even a pointer block
  // can't be allocated.
  fillTo(m, MM_RESERVE);
  LogCapture log;
  int value = 0;
  EXPECT_EQ(MMstorePointer(&m, &value), -1);
  std::string line = "MMstorePointer: MMmalloc failed with size " + std::to_string(MM_POINTER_WORDS) + "\n";
  EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
}

// Collecting frees enough for the request but less than a growth step of slack, so makeRoom still
// tries to grow. The limit refuses that, and the freed words must then serve the request without
// the error field being set.
TEST_F(Tape, CollectedRoomServesWhenTheTapeCannotGrow) {
  if (gcEveryAllocation()) GTEST_SKIP() << "needs garbage to outlive its allocation";
  TapeLimit limit(TEST_TAPE_WORDS);
  ASSERT_GE(MMmalloc(&m, TEST_TAPE_WORDS / 2, TYPEBUF), 0);  // garbage
  fillTo(m, MM_RESERVE + 8);
  EXPECT_GE(MMmalloc(&m, 100, TYPEBUF), 0);
  EXPECT_EQ(m.error, 0);
  EXPECT_EQ(m.tapeSize, TEST_TAPE_WORDS);
}

TEST_F(Tape, NeedMemoryReportsTheGivenSize) {
  TapeLimit limit(TEST_TAPE_WORDS);
  LogCapture log(2);
  // The second argument is only the number to report; the third is the room really asked for. They
  // differ here so that the message shows which one is printed.
  EXPECT_EQ(MMneedMemory(&m, 1234, TEST_TAPE_WORDS * 2), -1);
  EXPECT_TRUE(log.contains("size of required block : 1234\n"));
  // The earlier failure does not stand in the way: MMneedMemory looks at the room and not at the
  // error field.
  EXPECT_EQ(MMneedMemory(&m, 5, 100), 0);
}

TEST_F(Tape, AllocationAndBlockAccess) {
  int32_t b = MMmallocCLR(&m, 4, TYPETAB);
  ASSERT_GE(b, 0);
  // The reference on the stack keeps the block alive. Its index is read back afterwards because
  // the push may collect and move it.
  ASSERT_EQ(MMpush(&m, PTOO(b)), 0);
  b = OTOP(MMget(&m, 0));
  EXPECT_EQ(MMsize(&m, b), 4);
  EXPECT_EQ(MMtype(&m, b), 1);
  EXPECT_EQ(m.tape[b + 1], 0);
  for (int i = 0; i < 4; i++) EXPECT_EQ(MMfetch(&m, b, i), 0);
  MMstore(&m, b, 2, ITOO(42));
  EXPECT_EQ(MMfetch(&m, b, 2), ITOO(42));
  EXPECT_EQ(MMstart(&m, b), m.tape + b + 3);

  int32_t empty = MMmallocCLR(&m, 0, TYPEBUF);
  b = OTOP(MMget(&m, 0));
  // The next block starts right after the first: 3 header words and 4 words of content make b + 7.
  // An empty block still takes its header, so the heap top ends 3 words further.
  EXPECT_EQ(empty, b + 7);
  EXPECT_EQ(m.tape[empty], 0);
  EXPECT_EQ(m.heapTop, empty + 3);
  EXPECT_EQ(MMmalloc(&m, -1, TYPEBUF), -1);
}

TEST_F(Tape, FetchOutsideTheHeapIsReportedAndReadsNothing) {
  LogCapture log(2);
  // The heap is empty, so index 5000 lies past its top and -4 before its start. Both are logged
  // and answered with NIL instead of being read from the tape.
  EXPECT_EQ(MMfetch(&m, 5000, 0), NIL);
  EXPECT_EQ(MMfetch(&m, -4, 0), NIL);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"bad pointer MMfetch: 5000 on tape top heap 0\n",
                                                      "bad pointer MMfetch: -4 on tape top heap 0\n"}));
}

TEST_F(Tape, PointerBlocksKeepTheFullWidthAcrossACollection) {
  int value = 0;
  ASSERT_EQ(MMpush(&m, ITOO(0)), 0);
  // The unreferenced block lies lower in the heap, so the collection can slide the pointer block
  // down over it. The index must be read again from the stack afterwards.
  ASSERT_GE(MMmalloc(&m, 50, TYPEBUF), 0);  // garbage below, so the block moves
  ASSERT_EQ(MMpushPointer(&m, &value), 0);
  int32_t before = OTOP(MMget(&m, 0));
  EXPECT_EQ(MMsize(&m, before), MM_POINTER_WORDS);
  EXPECT_EQ(MMtype(&m, before), TYPEBUF);
  ASSERT_EQ(MMgc(&m), 0);
  int32_t after = OTOP(MMget(&m, 0));
  EXPECT_LE(after, before);
  EXPECT_EQ(MMreadPointer(&m, after), &value);
  MMwritePointer(&m, after, nullptr);
  EXPECT_EQ(MMreadPointer(&m, after), nullptr);
  // An index past the heap top reads as a null pointer, so callers need no range check of their
  // own.
  EXPECT_EQ(MMreadPointer(&m, 99999), nullptr);
  MMwritePointer(&m, after, &value);
  // Taking the pointer also clears it in the block, so whoever receives it first is the only one
  // to get it. Values that are not references give null without the heap being looked at.
  EXPECT_EQ(MMtakePointer(&m, MMget(&m, 0)), &value);
  EXPECT_EQ(MMtakePointer(&m, MMget(&m, 0)), nullptr) << "a pointer is taken once";
  EXPECT_EQ(MMtakePointer(&m, NIL), nullptr);
  EXPECT_EQ(MMtakePointer(&m, ITOO(3)), nullptr);
}

TEST_F(Tape, CoreDumpHoldsTheRecordAndTheWholeTape) {
  char dir[] = "/tmp/zelm-core-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // MMcore writes to a fixed name in the current directory, so the test moves into a fresh one to
  // avoid overwriting an existing dump.
  ASSERT_EQ(chdir(dir), 0);
  EXPECT_EQ(MMcore(&m), 0);
  FILE* f = fopen("core.mgm", "rb");
  ASSERT_NE(f, nullptr);
  fseek(f, 0, SEEK_END);
  // The file holds the record followed by tapeSize words of 4 bytes, including the unused gap
  // between heap and stack.
  EXPECT_EQ(ftell(f), static_cast<long>(sizeof(Mmachine) + static_cast<size_t>(m.tapeSize) * 4));
  fclose(f);
  unlink("core.mgm");
  ASSERT_EQ(chdir(cwd), 0);
  rmdir(dir);
}

}  // namespace
