// The channel reader: frames reassembled from a stream, bad lengths, received command lines, UDP
// datagrams and control messages.
#include "channels_test_fixture.h"

using chantest::calls;

namespace {
constexpr int kId = 20000;  // a socket id no real socket has
using Calls = std::vector<std::string>;
}  // namespace

TEST_F(ChannelTest, FramesRunTheirCommandsInOrder) {
  openFakeChannel(kId);
  struct Case {
    std::string bytes;
    Calls expected;
  } cases[] = {
      {frame(""), {"empty"}},  // L = 1 runs "__"
      {frame("f 10"), {"f 16"}},
      {frame("f ff"), {"f 255"}},
      {frame("f ffffffff"), {"f -1"}},
      {frame("f 1a") + frame("g \"a\\nb\" 2") + frame("u nil"), {"f 26", "g \"a\nb\" 2", "u nil"}},
      {frame("f 0 0"), {}},
      {frame("f 1\n__f 2\n__f 3"), {"f 1"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    EXPECT_EQ(read(kId, c.bytes), 0);
    EXPECT_EQ(calls, c.expected) << c.bytes;
  }
}

TEST_F(ChannelTest, LinesAfterTheFirstOfAReceivedCommandAreLoggedAndDropped) {
  openFakeChannel(kId);
  LogCapture log;
  EXPECT_EQ(read(kId, frame("f 1\n__f 2")), 0);
  EXPECT_EQ(calls, (Calls{"f 1"}));
  EXPECT_TRUE(log.contains("(!) Only the first line of a received command runs; dropped: __f 2\n")) << log.text();
}

TEST_F(ChannelTest, AFrameSplitIntoSingleBytesArrivesWhole) {
  int32_t channel = openFakeChannel(kId);
  std::string bytes = frame("g \"split\" 5") + frame("f 7");
  for (char c : bytes) ASSERT_EQ(read(kId, std::string(1, c)), 0);
  EXPECT_EQ(calls, (Calls{"g \"split\" 5", "f 7"}));
  EXPECT_EQ(fieldOf(channel, CNX_READER), 0);
  EXPECT_EQ(MMfetch(&m, recordOf(channel), CNX_BLOCK), NIL);
}

TEST_F(ChannelTest, TheLargestFrameIsAccepted) {
  openFakeChannel(kId);
  std::string body = "g \"" + std::string(COMM_BODY_MAX - 7, 'x') + "\" 1";
  ASSERT_EQ(body.size() + 1, static_cast<size_t>(COMM_BODY_MAX));
  EXPECT_EQ(read(kId, frame(body)), 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], body);
}

TEST_F(ChannelTest, ABadLengthAsksToCloseTheConnection) {
  struct Case {
    std::string header;
    std::string message;
  } cases[] = {
      {std::string("\0\0", 2), "Comm : bad message size 4\n"},
      {std::string("\xfe\x7f", 2), "Comm : bad message size 10000\n"},  // L = 32766
  };
  for (const Case& c : cases) {
    int32_t channel = openFakeChannel(kId);
    LogCapture log;
    EXPECT_EQ(read(kId, c.header + frame("f 1")), SC_CLOSE_CONNECTION);
    EXPECT_TRUE(log.contains(c.message)) << log.text();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(fieldOf(channel, CNX_READER), 0);
    SCdestroychannel(&m, slot(channel), 0);
  }
}

TEST_F(ChannelTest, ABodyWithoutNulRunsAsAText) {
  openFakeChannel(kId);
  EXPECT_EQ(read(kId, std::string("\x0a\x00", 2) + "FullServer"), 0);
  EXPECT_EQ(calls, (Calls{"FullServer"}));
  calls.clear();
  // A NUL inside the body ends the text: what follows it never runs.
  EXPECT_EQ(read(kId, frame(std::string("f 1\0__f 2", 9))), 0);
  EXPECT_EQ(calls, (Calls{"f 1"}));
}

TEST_F(ChannelTest, TheFirstReadOrWriteRunsConnectedOnce) {
  int32_t channel = openFakeChannel(kId, CNX_NEW);
  EXPECT_EQ(read(kId, frame("f 1")), 0);
  EXPECT_EQ(read(kId, frame("f 2")), 0);
  EXPECT_EQ(calls, (Calls{"_connected", "f 1", "f 2"}));
  EXPECT_EQ(fieldOf(channel, CNX_STATE), CNX_OPEN);
}

// The commands a peer sent behind a failing one all run, even when the read ends inside one of
// them: dropping the rest of the buffer lost them and left the reader in the middle of a message,
// where the next bytes read as a length that swallowed the rest of the stream.
TEST_F(ChannelTest, AFailingCommandEndsOnlyItselfAndTheStreamStaysInStep) {
  int32_t channel = openFakeChannel(kId);
  std::string rest = frame("f 2") + frame("f 3");
  EXPECT_EQ(read(kId, frame("fail") + frame("f 1") + frame("fail") + rest.substr(0, 5)), MERR_DIVISION);
  EXPECT_EQ(read(kId, rest.substr(5)), 0);
  EXPECT_EQ(calls, (Calls{"fail", "f 1", "fail", "f 2", "f 3"}));
  EXPECT_EQ(fieldOf(channel, CNX_READER), 0);
}

// A read or write stores its result in the machine's error field, but the codes that make the
// machine dead stay: a write event right after a command ran out of memory once hid it for good.
TEST_F(ChannelTest, OutOfMemoryAndAClosedMachineOutliveLaterReadsAndWrites) {
  openFakeChannel(kId);
  struct Case {
    int before;
    int after;
  } cases[] = {{MERR_MEMORY, MERR_MEMORY}, {MERR_CLOSEDMACHINE, MERR_CLOSEDMACHINE}, {0, 0}};
  for (const Case& c : cases) {
    m.error = c.before;
    EXPECT_EQ(read(kId, frame("f 1")), 0);
    EXPECT_EQ(m.error, c.after) << c.before;
    m.error = c.before;
    EXPECT_EQ(SCwrite(&m), 0);
    EXPECT_EQ(m.error, c.after) << c.before;
  }
  // A peer's command that fails ends that command only: the machine's error field stays clear.
  m.error = 0;
  EXPECT_EQ(read(kId, frame("fail")), MERR_DIVISION);
  EXPECT_EQ(m.error, 0);
}

TEST_F(ChannelTest, ACommandThatSwitchesChannelLeavesTheRestOfTheBufferToItsOwnChannel) {
  int32_t other = openFakeChannel(kId + 1);
  int32_t channel = openFakeChannel(kId);
  chantest::switchTarget = other;
  EXPECT_EQ(read(kId, frame("switch") + frame("f 2").substr(0, 3)), 0);
  EXPECT_EQ(fieldOf(channel, CNX_READER), 2);
  EXPECT_EQ(fieldOf(other, CNX_READER), 0);
}

TEST_F(ChannelTest, CommandsReceivedAfterTheirChannelClosedAreDroppedWithOneLine) {
  openFakeChannel(kId);
  LogCapture log(2);
  EXPECT_EQ(read(kId, frame("close") + frame("f 1") + frame("f 2")), 0);
  EXPECT_EQ(calls, Calls{"close"});
  EXPECT_EQ(log.messages(), std::vector<std::string>{"Channel of socket 20000 closed: 12 bytes received after it dropped\n"})
      << log.text();
}

TEST_F(ChannelTest, DatagramsMustHoldExactlyOneFrame) {
  int32_t channel = openFakeChannel(kId, CNX_UDP);
  std::string good = frame("f 3");
  for (const std::string& bytes : {good + "x", good.substr(0, good.size() - 1), good}) {
    EXPECT_EQ(SCread(&m, kId, bytes.data(), static_cast<int>(bytes.size()), "127.0.0.2", 4000), 0);
  }
  EXPECT_EQ(calls, (Calls{"f 3"}));
  EXPECT_EQ(MMpush(&m, NIL), 0);
  SCgetsockname(&m, slot(channel));
  EXPECT_EQ(stringAt(OTOP(top())), "127.0.0.2:4000");
}

TEST_F(ChannelTest, ControlMessagesNeverRunAsCommands) {
  openFakeChannel(kId);
  ZelmSuper = 1;
  // No real socket stands behind the channel: its capacity claim is not trusted.
  EXPECT_EQ(read(kId, frame("@c5") + frame("@k") + frame("@other")), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(OTOI(MMfetch(&m, SCrecord(&m, SCcurrent(&m)), CNX_CAPACITY)), 0);
}

TEST_F(ChannelTest, KillLastFromTheLifeSocketDestroysTheNewestPluggedChannel) {
  int32_t life = openFakeChannel(kId);
  int32_t older = openFakeChannel(kId + 1);
  int32_t newest = openFakeChannel(kId + 2);
  openFakeChannel(-16400);  // unplugged channels are never chosen
  socklife = kId;
  EXPECT_EQ(SCgetlast(&m), kId + 2);
  SCselectcanal(&m, kId);
  LogCapture log;
  EXPECT_EQ(read(kId, frame("@k")), 0);
  EXPECT_TRUE(log.contains("Full machine, destroy 20002\n")) << log.text();
  EXPECT_EQ(calls, (Calls{"_closed"}));
  EXPECT_EQ(SCgetsocket(&m, slot(newest)), -1);
  EXPECT_EQ(SCgetsocket(&m, slot(older)), kId + 1);
  EXPECT_EQ(SCcurrent(&m), slot(life));
}

TEST_F(ChannelTest, GarbageNeverReadsPastABlockOrRunsAPartialCommand) {
  // Random bytes in random pieces, under the sanitizers: the reader either runs what it reassembled,
  // waits for more, or asks to close.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 50; round++) {
    int32_t channel = openFakeChannel(kId);
    std::string bytes;
    for (int i = 0; i < 2000; i++) bytes += static_cast<char>(next() >> 24);
    // Now and then a well-formed frame, so that the reader also completes messages.
    bytes.insert(static_cast<size_t>(next() % 100), frame("f 1"));
    size_t at = 0;
    int r = 0;
    while (at < bytes.size() && r != SC_CLOSE_CONNECTION) {
      size_t piece = 1 + next() % 64;
      r = read(kId, bytes.substr(at, piece));
      at += piece;
    }
    EXPECT_GE(fieldOf(channel, CNX_READER), 0);
    EXPECT_LE(fieldOf(channel, CNX_READER), 2);
    SCdestroychannel(&m, slot(channel), 0);
    m.pp = channel + 1;
  }
}
