// Tests of the raw TCP server package with plain loopback clients: one callback per read, queued
// output kept apart from input, closing and the server's statistics.
#include "net/tcp_server.h"

#include "net/tcp_server_common.h"
#include "net/tcp_server_test_support.h"
#include "testsupport/machine_fixture.h"

using namespace pkgtest;
using namespace nettest;

namespace {

const int32_t RECEIVE = callback(3, 1);
const int32_t ACCEPT = callback(2, 2);
const int32_t CLOSE = callback(2, 3);
const int32_t CHANNEL = ITOO(1);

class TcpServerTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    ASSERT_EQ(registerWith(ZELMloadTCPserver), 0);
    behaviours[OTOI(ACCEPT)] = [](Mmachine* m, const Call& call) {
      MMsetglobal(m, KEPT_CONNECTION, call.arg(m, 0));
      MMpush(m, call.arg(m, 0));
      MMpush(m, CLOSE);
      MMpush(m, ITOO(5));
      MrflTCPclose(m);
    };
    int32_t server = startOnAFreePort(
        port, [&](int p) { return callNative(m, MstartTCPServer, {CHANNEL, ITOO(p), RECEIVE, ITOO(9)}); });
    MMsetglobal(m, KEPT_SERVER, server);
    ASSERT_NE(server, NIL);
    MMpush(m, server);
    MMpush(m, ACCEPT);
    MMpush(m, ITOO(6));
    ASSERT_EQ(MrflTCPaccept(m), 0);
    m->pp++;
  }
  void TearDown() override {
    OBJdelChn(m, CHANNEL);
    PackageTest::TearDown();
  }
  int32_t send(const std::string& text) {
    MMpush(m, global(KEPT_CONNECTION));
    pushText(m, text);
    MTCPsend(m);
    return MMpull(m);
  }
  std::vector<int32_t> stats() {
    int32_t tuple = callNative(m, MgetTCPstats, {global(KEPT_SERVER)});
    if (tuple == NIL) return {};
    return {MMfetch(m, OTOP(tuple), 0), MMfetch(m, OTOP(tuple), 1), MMfetch(m, OTOP(tuple), 2)};
  }
  int connectAndWait(int accepted) {
    int fd = keep(connectPeer(port));
    EXPECT_TRUE(runUntil([&] { return countCalls(ACCEPT) == accepted; }));
    return fd;
  }
  bool peerEnded(int fd) {
    return runUntil([&] {
      char byte;
      pollfd p{fd, POLLIN, 0};
      return poll(&p, 1, 0) > 0 && read(fd, &byte, 1) <= 0;
    });
  }

  int port = 0;
};

TEST_F(TcpServerTest, EachReadGivesOneCallbackWithItsBytes) {
  EXPECT_EQ(OBJtypebyname("TCPSERVER"), TCPserver_type);
  EXPECT_EQ(OBJtypebyname("TCPCON"), TCPcon_type);
  int fd = connectAndWait(1);
  writePeer(fd, "abc");
  ASSERT_TRUE(runUntil([&] { return countCalls(RECEIVE) == 1; }));
  writePeer(fd, "defg");
  ASSERT_TRUE(runUntil([&] { return countCalls(RECEIVE) == 2; }));
  EXPECT_EQ(calls[1].texts[2], "abc");
  EXPECT_EQ(calls[2].texts[2], "defg");
  EXPECT_EQ(calls[2].words[1], ITOO(9));
  EXPECT_EQ(textOf(m, callNative(m, MgetTCPclientIP, {global(KEPT_CONNECTION)})), "127.0.0.1");
  EXPECT_EQ(stats(), (std::vector<int32_t>{ITOO(1), ITOO(7), ITOO(0)}));
}

TEST_F(TcpServerTest, QueuedOutputIsSentBeforeTheCloseAndNeverMixedWithInput) {
  int fd = connectAndWait(1);
  EXPECT_EQ(send("0123456789"), ITOO(0));
  EXPECT_EQ(readPeer(fd, 10), "0123456789");
  // A queue the client does not read yet stays apart from what the client sends.
  std::string big(32 << 20, 'q');
  EXPECT_EQ(send(big), ITOO(0));
  EXPECT_GT(OTOI(callNative(m, MgetTCPbufferSize, {global(KEPT_CONNECTION)})), 0);
  writePeer(fd, "in");
  ASSERT_TRUE(runUntil([&] { return countCalls(RECEIVE) == 1; }));
  EXPECT_EQ(calls.back().texts[2], "in");
  EXPECT_EQ(callNative(m, McloseTCPcon, {global(KEPT_CONNECTION)}), ITOO(0));
  std::string got;
  ASSERT_TRUE(runUntil([&] {
    char buffer[65536];
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
    return n <= 0;
  }));
  EXPECT_EQ(got.size(), big.size());
  EXPECT_EQ(got, big);
  EXPECT_EQ(countCalls(CLOSE), 1);
  EXPECT_EQ(OTOI(stats()[2]), 10 + (32 << 20));
  EXPECT_EQ(send("late"), ITOO(1));
  EXPECT_EQ(callNative(m, McloseTCPcon, {global(KEPT_CONNECTION)}), ITOO(1));
  EXPECT_EQ(callNative(m, MTCPsend, {NIL, NIL}), ITOO(1));
}

TEST_F(TcpServerTest, APeerCloseCallsTheCloseCallbackOnce) {
  int fd = connectAndWait(1);
  close(fd);
  fds.clear();
  ASSERT_TRUE(runUntil([&] { return countCalls(CLOSE) == 1; }));
  io.restart();
  io.run_for(std::chrono::milliseconds(50));
  EXPECT_EQ(countCalls(CLOSE), 1);
  EXPECT_EQ(countCalls(RECEIVE), 0);
}

TEST_F(TcpServerTest, BeyondTheCapacityAReadClosesItsConnection) {
  static std::vector<std::string> commands;
  ServerKernelLinks saved = SRVkernelLinks();
  ServerKernelLinks links = saved;
  links.execCommand = [](Mmachine*, const char* command) {
    commands.push_back(command);
    return 0;
  };
  SRVsetKernelLinks(links);
  maxsock = 0;
  LogCapture log;
  int fd = connectAndWait(1);
  writePeer(fd, "abc");
  EXPECT_TRUE(peerEnded(fd));
  EXPECT_EQ(countCalls(RECEIVE), 1);
  EXPECT_EQ(countCalls(CLOSE), 1);
  EXPECT_TRUE(log.contains("TCP Full\n"));
  EXPECT_EQ(commands, std::vector<std::string>{"_fullserver"});
  SRVsetKernelLinks(saved);
}

TEST_F(TcpServerTest, ClosingTheServerDeletesItsConnectionsWithoutTheirCloseCallbacks) {
  LogCapture log;
  int first = connectAndWait(1);
  int second = connectAndWait(2);
  EXPECT_EQ(callNative(m, McloseTCPserver, {global(KEPT_SERVER)}), ITOO(0));
  EXPECT_TRUE(log.contains("TCPserver: closing server on port " + std::to_string(port) + "\n"));
  EXPECT_EQ(countCalls(CLOSE), 0);
  EXPECT_TRUE(peerEnded(first));
  EXPECT_TRUE(peerEnded(second));
  EXPECT_EQ(stats(), (std::vector<int32_t>{ITOO(0), NIL, NIL}));
  EXPECT_EQ(send("x"), ITOO(1));
  EXPECT_EQ(connectPeer(port), -1);
  EXPECT_EQ(callNative(m, McloseTCPserver, {NIL}), NIL);
  EXPECT_EQ(callNative(m, MgetTCPstats, {NIL}), NIL);
}

}  // namespace

// The new server value is pushed, so that a collection may run over it, before its fields are
// written: it must never hold words left in the free space, which the collector would follow.
TEST_F(TcpServerTest, ANewServerValueHoldsNoLeftOverWords) {
  const int32_t stray = PTOO(m->tapeSize + 100);
  for (int32_t i = m->heapTop; i < m->tapeSize + m->pp - 1; i++) m->tape[i] = stray;
  LogCapture log;
  int saved = MMgcEveryAlloc;
  MMgcEveryAlloc = 1;
  int port = 0;
  int32_t server = startOnAFreePort(
      port, [&](int p) { return callNative(m, MstartTCPServer, {CHANNEL, ITOO(p), RECEIVE, ITOO(9)}); });
  MMgcEveryAlloc = saved;
  EXPECT_NE(server, NIL);
  EXPECT_EQ(m->error, 0);
  EXPECT_EQ(log.text().find("bad pointer"), std::string::npos) << log.text();
}
