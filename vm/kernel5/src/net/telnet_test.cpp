// Tests of the telnet client package: its registration (with the raw TCP server's), the display
// filter, a session with inetutils' telnetd behind socat, and plain loopback peers.
#include "net/telnet.h"

#include "log.h"
#include "net/tcp_server.h"
#include "net/tcp_server_test_support.h"
#include "testsupport/machine_fixture.h"

using namespace pkgtest;
using namespace nettest;

namespace {

const int32_t CONNECTED = callback(2, 1);
const int32_t CLOSED = callback(2, 2);
const int32_t READ = callback(2, 3);
const int32_t WRITE = callback(2, 4);
const int32_t CHANNEL = ITOO(1);

class TelnetTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    ASSERT_EQ(registerWith(IniTELNET), 0);
  }
  void TearDown() override {
    OBJdelChn(m, CHANNEL);
    PackageTest::TearDown();
  }
  // Connects, keeps the connection in a global and sets the four callbacks.
  int32_t connectTo(const std::string& address) {
    int32_t pp = m->pp;
    MMpush(m, CHANNEL);
    Mpushstrbloc(m, address.c_str());
    EXPECT_EQ(TELNETConnect(m), 0);
    int32_t value = MMget(m, 0);
    MMsetglobal(m, KEPT_CONNECTION, value);
    m->pp = pp;
    if (value == NIL) return NIL;
    const std::pair<NativeFunction, int32_t> reflexes[] = {
        {TELNETrflConnect, CONNECTED}, {TELNETrflClose, CLOSED}, {TELNETrflRead, READ}, {TELNETrflWrite, WRITE}};
    for (const auto& r : reflexes) {
      MMpush(m, global(KEPT_CONNECTION));
      MMpush(m, r.second);
      MMpush(m, ITOO(4));
      EXPECT_EQ(r.first(m), 0);
      m->pp++;
    }
    return global(KEPT_CONNECTION);
  }
  std::string fetch() {
    int32_t pp = m->pp;
    MMpush(m, global(KEPT_CONNECTION));
    TELNETGetBuffer(m);
    std::string text = MMget(m, 0) == NIL ? "NIL" : textOf(m, MMget(m, 0));
    m->pp = pp;
    return text;
  }
  int32_t send(const std::string& text) {
    int32_t pp = m->pp;
    pushText(m, text);
    MMpush(m, global(KEPT_CONNECTION));
    TELNETSend(m);
    int32_t result = MMget(m, 0);
    m->pp = pp;
    return result;
  }
};

TEST_F(TelnetTest, RegistrationPutsTheTelnetPackageBeforeTheTcpServer) {
  int telnet = OBJtypebyname("OBJTYPTELNET");
  EXPECT_EQ(telnet, OBJTYPTELNET);
  EXPECT_EQ(OBJnbreflexByType(telnet), 4);
  EXPECT_EQ(TCPserver_type, telnet + 1);
  EXPECT_EQ(TCPcon_type, telnet + 2);
  EXPECT_STREQ(TELNETnatives[5].name, "_TELNETConvertString");
  EXPECT_TRUE(registered("TELNET.pkg", TELNETnatives, TELNET_NATIVE_COUNT));
  EXPECT_TRUE(registered("BTCPSRV.pkg", TCPserverNatives, TCP_SERVER_NATIVE_COUNT));
}

TEST_F(TelnetTest, TheDisplayFilterReplacesCommandAndControlBytes) {
  const std::string in("\xff\xfb\x01\r\nA\x7f\x1b", 8);
  pushText(m, in);
  int32_t text = MMget(m, 0);
  ASSERT_EQ(TELNETConvertString(m), 0);
  EXPECT_EQ(MMget(m, 0), text);  // changed in place
  EXPECT_EQ(textOf(m, MMget(m, 0)), std::string("..\x5f\r\nA\x7f_", 8));
  const std::string bytes = textOf(m, MMget(m, 0));
  EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.begin() + 6), (std::vector<int>{46, 46, 95, 13, 10, 65}));
  m->pp++;
  EXPECT_EQ(callNative(m, TELNETConvertString, {NIL}), NIL);
}

TEST_F(TelnetTest, TelnetdsLoginPromptReachesTheScript) {
  int port = freePort();
  Program socat({"socat", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                 "EXEC:/usr/sbin/telnetd -h,nofork"});
  ASSERT_TRUE(socat.ready(port));
  // The script refuses every option the server offers or asks for, as a plain line client does.
  std::string session;
  behaviours[OTOI(READ)] = [this, &session](Mmachine* m, const Call&) {
    std::string got = fetch();
    if (got != "NIL") session += got;
    std::string refusals;
    for (size_t i = 0; i + 2 < got.size(); i++) {
      unsigned char command = static_cast<unsigned char>(got[i + 1]);
      if (static_cast<unsigned char>(got[i]) != 255 || command < 251) continue;
      refusals += std::string("\xff") + (command <= 252 ? '\xfe' : '\xfc') + got[i + 2];
    }
    if (!refusals.empty()) send(refusals);
    MMpush(m, ITOO(0));
  };
  ASSERT_NE(connectTo("127.0.0.1:" + std::to_string(port)), NIL);
  ASSERT_TRUE(runUntil([&] { return session.find("login: ") != std::string::npos; }, 20000)) << session;
  // Negotiation reaches the script untouched.
  EXPECT_EQ(session.compare(0, 1, "\xff"), 0);
  EXPECT_EQ(countCalls(CONNECTED), 1);
  EXPECT_GE(countCalls(WRITE), 1);
  EXPECT_EQ(calls[0].code, OTOI(CONNECTED));
  EXPECT_EQ(callNative(m, TELNETClose, {global(KEPT_CONNECTION)}), NIL);
  EXPECT_EQ(fetch(), "NIL");
}

TEST_F(TelnetTest, UnfetchedBytesAccumulateAndAPeerCloseEndsTheConnection) {
  int port = 0;
  int listener = keep(listenPeer(port));
  ASSERT_NE(connectTo(":" + std::to_string(port)), NIL);  // an empty host is this machine
  int fd = keep(acceptPeer(listener));
  ASSERT_TRUE(runUntil([&] { return countCalls(CONNECTED) == 1; }));
  writePeer(fd, "0123456789");
  ASSERT_TRUE(runUntil([&] { return countCalls(READ) == 1; }));
  writePeer(fd, std::string("\xff\xfd\x18kl", 5));
  ASSERT_TRUE(runUntil([&] { return countCalls(READ) == 2; }));
  EXPECT_EQ(fetch(), std::string("0123456789\xff\xfd\x18kl", 15));
  EXPECT_EQ(fetch(), "NIL");
  EXPECT_EQ(send("hello"), ITOO(0));
  EXPECT_EQ(readPeer(fd, 5), "hello");
  close(fd);
  fds.pop_back();
  ASSERT_TRUE(runUntil([&] { return countCalls(CLOSED) == 1; }));
  EXPECT_EQ(fetch(), "NIL");
  EXPECT_EQ(send("x"), NIL);
  EXPECT_EQ(callNative(m, TELNETSend, {NIL, NIL}), NIL);
}

TEST_F(TelnetTest, BadOrUnreachableAddressesGiveNil) {
  LogCapture log;
  EXPECT_EQ(connectTo(std::string(257, 'a')), NIL);
  EXPECT_TRUE(log.contains("Invalid address\n"));
  EXPECT_TRUE(log.contains("_TELNETConnect: Connection error\n"));
  EXPECT_EQ(connectTo("127.0.0.1:" + std::to_string(freePort())), NIL);
  EXPECT_EQ(callNative(m, TELNETConnect, {CHANNEL, NIL}), NIL);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
