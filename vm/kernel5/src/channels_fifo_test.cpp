// The waiting FIFO and its natives, capacity, and the channel registry without sockets.
#include "channels_test_fixture.h"
#include "net/net_limits.h"

using chantest::calls;

namespace {
constexpr int kUnregisteredOpen = 20000;  // an open channel's id that no socket has
}  // namespace

class ChannelFifoTest : public ChannelTest {
 protected:
  // Runs `_on` with a Comm of the body; answers the native's result.
  int32_t on(int32_t channelValue, const std::string& body) {
    EXPECT_EQ(MMpush(&m, channelValue), 0);
    pushComm(body);
    EXPECT_EQ(SCon(&m), 0);
    return MMpull(&m);
  }
  // Runs a native of one argument; answers its result.
  int32_t unary(NativeFunction native, int32_t value) {
    EXPECT_EQ(MMpush(&m, value), 0);
    EXPECT_EQ(native(&m), 0);
    return MMpull(&m);
  }
};

TEST_F(ChannelFifoTest, AnUnpluggedChannelKeepsItsMessagesForEver) {
  int32_t channel = openFakeChannel(-16384);
  int32_t current = openFakeChannel(-16385);
  EXPECT_EQ(on(slot(channel), "f 1"), ITOO(0));
  EXPECT_EQ(on(slot(channel), "g \"abc\" 2"), ITOO(0));
  EXPECT_EQ(SCcurrent(&m), slot(current));
  EXPECT_EQ(unary(SCwaitingfifo, slot(channel)), ITOO(2));
  EXPECT_EQ(unary(SCsizewaitingfifo, slot(channel)), ITOO(4 + 10));
  EXPECT_EQ(unary(SCwaitingfifo, NIL), NIL);
  EXPECT_EQ(unary(SCsizewaitingfifo, slot(current)), ITOO(0));
  EXPECT_TRUE(calls.empty());
}

TEST_F(ChannelFifoTest, DestroyedChannelsAndNilArgumentsDropTheMessage) {
  int32_t channel = openFakeChannel(-16384);
  SCdestroychannel(&m, slot(channel), 0);
  EXPECT_EQ(on(slot(channel), "f 1"), ITOO(0));
  EXPECT_EQ(unary(SCwaitingfifo, slot(channel)), ITOO(0));
  EXPECT_EQ(on(NIL, "f 1"), NIL);
  ASSERT_EQ(MMpush(&m, slot(channel)), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(SCon(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
}

TEST_F(ChannelFifoTest, AChannelWithoutRecordHasNoFifo) {
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(MMpush(&m, env()), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(MMpush(&m, ITOO(0)), 0);
  pushTuple(CHN_FIELDS);
  LogCapture log;
  EXPECT_EQ(on(top(), "f 1"), ITOO(0));
  EXPECT_TRUE(log.contains("no FIFO\n"));
  EXPECT_EQ(unary(SCwaitingfifo, top()), ITOO(0));
}

TEST_F(ChannelFifoTest, ATooBigCommandIsNotQueued) {
  int32_t channel = openFakeChannel(-16384);
  int32_t block = MMmallocCLR(&m, 1, TYPEBUF);  // the too-big value: L = 0
  ASSERT_GE(block, 0);
  ASSERT_EQ(MMpush(&m, slot(channel)), 0);
  ASSERT_EQ(MMpush(&m, PTOO(block)), 0);
  LogCapture log;
  EXPECT_EQ(SCon(&m), 0);
  EXPECT_TRUE(log.contains("Comm : message too big, not sent\n"));
  EXPECT_EQ(unary(SCwaitingfifo, slot(channel)), ITOO(0));
}

TEST_F(ChannelFifoTest, TheFifoLimitIsInWordsAndHoldsMessagesBack) {
  int32_t channel = openFakeChannel(kUnregisteredOpen);
  struct Case {
    int32_t size;
    int32_t limit;
  } cases[] = {{ITOO(7), ITOO(1)}, {ITOO(400), ITOO(100)}, {NIL, NIL}};
  for (const Case& c : cases) {
    ASSERT_EQ(MMpush(&m, slot(channel)), 0);
    ASSERT_EQ(MMpush(&m, c.size), 0);
    EXPECT_EQ(SCsetsizefifo(&m), 0);
    EXPECT_EQ(MMpull(&m), slot(channel));
    EXPECT_EQ(MMfetch(&m, recordOf(channel), CNX_LIMIT), c.limit);
  }
  ASSERT_EQ(MMpush(&m, slot(channel)), 0);
  ASSERT_EQ(MMpush(&m, ITOO(4)), 0);
  SCsetsizefifo(&m);
  m.pp++;
  LogCapture log(1);
  EXPECT_EQ(on(slot(channel), "f 1"), ITOO(0));
  EXPECT_TRUE(log.contains("problemSock " + std::to_string(kUnregisteredOpen) + "\n")) << log.text();
  EXPECT_EQ(unary(SCwaitingfifo, slot(channel)), ITOO(1));
  // Past the limit, further messages are refused with the same line.
  EXPECT_EQ(on(slot(channel), "g 2"), ITOO(0));
  EXPECT_EQ(log.messages().size(), 2u) << log.text();
  EXPECT_EQ(unary(SCwaitingfifo, slot(channel)), ITOO(1));
}

TEST_F(ChannelFifoTest, AFifoWithoutLimitHoldsTheChannelBudgetAtMost) {
  netLimits.channelBudgetBytes = 40;
  int32_t channel = openFakeChannel(-16384);
  LogCapture log;
  for (int i = 0; i < 10; i++) EXPECT_EQ(on(slot(channel), "f \"abcdefgh\""), ITOO(0));
  netLimits = NetLimits();
  // Each message takes four words: the third passes the ten words and waits, the rest are refused.
  EXPECT_EQ(unary(SCwaitingfifo, slot(channel)), ITOO(3));
  EXPECT_TRUE(log.contains("problemSock -16384\n")) << log.text();
}

TEST_F(ChannelFifoTest, ReduceCapacityOnlyLowers) {
  maxsock = 10;
  struct Case {
    int32_t n;
    int32_t result;
    int after;
  } cases[] = {{ITOO(11), NIL, 10}, {ITOO(-1), NIL, 10}, {NIL, NIL, 10}, {ITOO(10), ITOO(10), 10}, {ITOO(3), ITOO(3), 3}, {ITOO(0), ITOO(0), 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(unary(SCreduceCapacity, c.n), c.result);
    EXPECT_EQ(maxsock, c.after);
  }
}

TEST_F(ChannelFifoTest, CapacityAboveTheLimitAsksTheSenderToKillItsNewestChannel) {
  int32_t a = openFakeChannel(-16384);
  int32_t b = openFakeChannel(-16385);
  maxsock = 5;
  MMstore(&m, recordOf(a), CNX_CAPACITY, ITOO(3));
  MMstore(&m, recordOf(b), CNX_CAPACITY, ITOO(2));
  EXPECT_EQ(SCchecksum(&m), 0);
  EXPECT_EQ(unary(SCwaitingfifo, slot(b)), ITOO(0));
  MMstore(&m, recordOf(b), CNX_CAPACITY, ITOO(3));
  LogCapture log;
  EXPECT_EQ(SCchecksum(&m), 0);
  EXPECT_TRUE(log.contains("capacity reached 6/4\n")) << log.text();
  EXPECT_TRUE(log.contains("send killLast\n"));
  EXPECT_EQ(unary(SCwaitingfifo, slot(b)), ITOO(1));
  EXPECT_EQ(unary(SCsizewaitingfifo, slot(b)), ITOO(3));
}

TEST_F(ChannelFifoTest, TheIndexFindsEveryListedChannelAndForgetsDestroyedOnes) {
  std::vector<int32_t> slots;
  std::vector<int> ids;
  for (int i = 0; i < 40; i++) {
    ids.push_back(i % 2 ? 16384 + i * 307 : -16384 - i);
    slots.push_back(openFakeChannel(ids.back()));
  }
  EXPECT_EQ(SCgetnbsocket(&m), 20);
  EXPECT_EQ(SCgetnbsocketu(&m), 20);
  for (size_t i = 0; i < ids.size(); i++) EXPECT_EQ(channelIndexFind(&m, ids[i]), slot(slots[i]));
  SCdestroychannel(&m, slot(slots[3]), 0);
  SCdestroychannel(&m, slot(slots[3]), 0);
  EXPECT_EQ(SCgetsocket(&m, slot(slots[3])), -1);
  EXPECT_EQ(Mfield(&m, slot(slots[3]), CHN_ENV), NIL);
  LogCapture log;
  EXPECT_EQ(SCselectcanal(&m, ids[3]), -1);
  EXPECT_EQ(SCcurrent(&m), NIL);
  EXPECT_TRUE(log.contains(">>> channelIndexFind could not find socket id : " + std::to_string(ids[3]) + "\n"));
  EXPECT_TRUE(log.contains("(!) There is no channel for socket " + std::to_string(ids[3]) + "\n"));
  EXPECT_EQ(SCselectcanal(&m, ids[4]), 0);
  EXPECT_EQ(SCcurrent(&m), slot(slots[4]));
  EXPECT_EQ(SCgetnbsocket(&m), 19);
  EXPECT_EQ(SCchanneldown(&m), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"_closed"}));
}

TEST_F(ChannelFifoTest, ChannelDownWithoutChannelIsAnError) {
  EXPECT_EQ(SCchanneldown(&m), MERR_SYNTAX);
}
