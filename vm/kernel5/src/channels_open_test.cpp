// Opening unplugged channels, servers and UDP channels without a peer, the machine start natives,
// the rights letters and the natives table.
#include <set>

#include "channels_test_fixture.h"

using chantest::calls;

// Drives the native functions directly: each test pushes arguments onto the machine stack, deepest
// first, calls one native and inspects the single word that replaces them. No peer is involved, so
// refusals and unplugged channels are observed through that word, the log, the recorded script
// calls and the channel list. Two closing tests check the rights letters and the natives table
// without a machine.
class ChannelOpenTest : public ChannelTest {
 protected:
  // Runs `_openchannel` with a NIL address; answers the result.
  int32_t openUnplugged(const char* script) {
    EXPECT_EQ(MMpush(&m, NIL), 0);
    if (script) {
      pushString(script);
    } else {
      EXPECT_EQ(MMpush(&m, NIL), 0);
    }
    EXPECT_EQ(MMpush(&m, env()), 0);
    EXPECT_EQ(SCopenchannel(&m), 0);
    return top();
  }
};

TEST_F(ChannelOpenTest, UnpluggedChannelsCountDownFromTheirFirstId) {
  int first = unplugged_sock;
  int32_t a = openUnplugged("__f 1");
  // The stack grows downward, so later pushes leave this slot alone. The first channel is read
  // back through it because the second open allocates and may collect.
  int32_t aSlot = m.pp;
  int32_t b = openUnplugged(nullptr);
  EXPECT_NE(a, NIL);
  EXPECT_NE(b, NIL);
  EXPECT_EQ(SCgetsocket(&m, slot(aSlot)), first);
  EXPECT_EQ(SCgetsocket(&m, top()), first - 1);
  EXPECT_EQ(SCgetsockname(&m, top()), 0);
  // Pulling the name uncovers the second channel again, which the later checks read as the top.
  EXPECT_EQ(stringAt(OTOP(MMpull(&m))), "unplugged");
  EXPECT_EQ(calls, (std::vector<std::string>{"f 1"}));
  EXPECT_EQ(SCcurrent(&m), NIL);
  EXPECT_EQ(newestListed(), top());
  EXPECT_EQ(SCgetnbsocketu(&m), 2);
}

TEST_F(ChannelOpenTest, TheInitialScriptDecidesTheResult) {
  int32_t other = openFakeChannel(-16000);
  SCsetcurrent(&m, NIL);
  chantest::switchTarget = other;
  // The native answers whichever channel is current after its script, not the one it created, then
  // restores the caller's current channel.
  EXPECT_EQ(openUnplugged("__switch"), slot(other));
  EXPECT_EQ(SCcurrent(&m), NIL);
  LogCapture log;
  EXPECT_EQ(openUnplugged("__fail"), NIL);
  EXPECT_TRUE(log.contains("Script failed\n"));
  EXPECT_EQ(m.error, 0);
  // A failed script leaves its channel listed; only its socket id is reset to -1.
  EXPECT_EQ(SCgetsocket(&m, newestListed()), -1);
}

TEST_F(ChannelOpenTest, AMachineHoldsAtMostFiveHundredUnpluggedChannels) {
  for (int i = 0; i < SC_UNPLUGGED_MAX; i++) {
    ASSERT_NE(openUnplugged(nullptr), NIL) << i;
    // Drops the result word to keep the stack level; the channel still counts because it stays
    // listed.
    m.pp++;
  }
  EXPECT_EQ(openUnplugged(nullptr), NIL);
}

TEST_F(ChannelOpenTest, OpeningAChannelToAHostNeedsItsRights) {
  // A leading ':' requires only C_RIGHT, any other address also D_RIGHT, so each row lacks one it
  // needs.
  struct Case {
    uint32_t rights;
    const char* address;
  } cases[] = {{0, ":1"}, {D_RIGHT, ":1"}, {C_RIGHT, "127.0.0.1:1"}};
  for (const Case& c : cases) {
    ZelmRights = c.rights;
    pushString(c.address);
    pushString("__f 1");
    ASSERT_EQ(MMpush(&m, env()), 0);
    EXPECT_EQ(SCopenchannel(&m), 0);
    EXPECT_EQ(MMpull(&m), NIL) << c.address;
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(ChannelOpenTest, ServersNeedTheirRightAndUdpChannelsAnEnvironment) {
  ZelmRights = ~S_RIGHT;
  ASSERT_EQ(MMpush(&m, env()), 0);
  ASSERT_EQ(MMpush(&m, ITOO(1)), 0);
  pushString("__f 1");
  LogCapture log;
  EXPECT_EQ(SCsetserver(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  EXPECT_TRUE(log.contains("cannot start server : bad rights\n"));
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(MMpush(&m, ITOO(1)), 0);
  pushString("__f 1");
  EXPECT_EQ(SCsetUDP(&m), MERR_SYNTAX);
  ASSERT_EQ(MMpush(&m, env()), 0);
  // With an environment but a NIL port, the native returns NIL and code 0 before starting a socket
  // or running the script.
  ASSERT_EQ(MMpush(&m, NIL), 0);
  pushString("__f 1");
  EXPECT_EQ(SCsetUDP(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ChannelOpenTest, StartingAnotherMachineIsNotImplemented) {
  LogCapture log;
  pushString("a");
  pushString("b c");
  ASSERT_EQ(MMpush(&m, ITOO(0x7F)), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(SCnewmachine(&m), 0);
  EXPECT_EQ(MMpull(&m), ITOO(0));
  EXPECT_TRUE(log.contains("Not implemented")) << log.text();
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(SCnewmachine(&m), 0);
  // A NIL first text returns before any start is attempted, hence NIL rather than the integer 0
  // above.
  EXPECT_EQ(MMpull(&m), NIL);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  ASSERT_EQ(MMpush(&m, ITOO(1)), 0);
  ASSERT_EQ(MMpush(&m, ITOO(100)), 0);
  EXPECT_EQ(SCnewmachineS(&m), 0);
  EXPECT_EQ(MMpull(&m), ITOO(0));
}

TEST(ChannelRights, LettersFollowTheirBits) {
  struct Case {
    // Letters follow ascending bits: 0x14 sets bits 2 and 4, giving D and R; 0xF7 clears bit 3,
    // losing M. Bits above 6 add nothing.
    uint32_t rights;
    const char* letters;
  } cases[] = {{0x7F, "CSDMRWK"}, {0x14, "DR"}, {0, ""}, {0xFFFFFFFFu, "CSDMRWK"}, {0xF7, "CSDRWK"}};
  for (const Case& c : cases) {
    // Seven letters and the terminating NUL fill it exactly.
    char buffer[8];
    SCendcodeRights(buffer, c.rights);
    EXPECT_STREQ(buffer, c.letters);
  }
}

TEST(ChannelNatives, RowsAreUniqueFunctionsWhoseArityMatchesTheirType) {
  std::set<std::string> names;
  for (const NativeDefinition& row : SCchannelNatives) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_NE(row.value, 0) << row.name;
    std::string type = row.type;
    std::string args = type.substr(type.find('[') + 1, type.find(']') - type.find('[') - 1);
    int count = args.empty() ? 0 : 1;
    // Arguments are separated by single spaces, so two spaces between the brackets mean three
    // arguments.
    for (char c : args) count += c == ' ';
    EXPECT_EQ(row.kind, count) << row.name;
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(SC_CHANNEL_NATIVE_COUNT));
}
