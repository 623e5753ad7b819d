// Socket objects against plain peers on loopback: the readiness cycle, accepts, connects, receives
// and sends, and deleting sockets while completions are pending.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <thread>

#include "log.h"
#include "net/net_limits.h"
#include "net/net_test_support.h"
#include "testsupport/machine_fixture.h"

using namespace nettest;
using boost::asio::ip::tcp;
using boost::asio::ip::udp;

namespace {

class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override { recorder = Recorder(); }
  void TearDown() override {
    for (int fd : fds) close(fd);
  }
  int keep(int fd) {
    fds.push_back(fd);
    return fd;
  }
  // A client connected to a plain peer, after its first FD_WRITE; the peer's end goes to `peer`.
  std::unique_ptr<SSocket> connectedClient(int& peer) {
    int port = 0;
    int listener = keep(listenPeer(port));
    auto client = std::make_unique<SSocket>(SSocket::TCP_CLIENT, io, record, nullptr);
    client->connect_async(loopback, port);
    peer = keep(acceptPeer(listener));
    EXPECT_TRUE(runUntil(io, [] { return recorder.count(FD_WRITE) > 0; }));
    return client;
  }

  boost::asio::io_context io;
  std::vector<int> fds;
};

TEST_F(SocketTest, FreshSocketsOfEveryKindAreNotAliveAndServersRefuseData) {
  for (int kind = 0; kind <= 6; kind++) {
    SSocket s(static_cast<SSocket::socketType>(kind), io, record, nullptr);
    EXPECT_FALSE(s.isAlive()) << kind;
    EXPECT_EQ(s.getParent(), nullptr);
  }
  SSocket server(SSocket::TCP_SERVER, io, record, nullptr);
  std::string out = "untouched";
  int sent = 7;
  udp::endpoint from;
  tcp::endpoint end;
  EXPECT_FALSE(server.send("x", 1, sent));
  EXPECT_EQ(sent, -1);
  EXPECT_FALSE(server.send(std::string("x")));
  EXPECT_EQ(server.recv(10, out), -1);
  EXPECT_EQ(server.recvfrom(10, from, out), -1);
  EXPECT_FALSE(server.sendto(loopback, 9, "x", 1));
  EXPECT_FALSE(server.getEndpoint(end));
  EXPECT_EQ(out, "untouched");
  server.close();
  server.close();
  EXPECT_FALSE(server.isAlive());
}

TEST_F(SocketTest, AsyncConnectIsAnnouncedByTheFirstWrite) {
  int peer = -1;
  auto client = connectedClient(peer);
  ASSERT_FALSE(recorder.events.empty());
  EXPECT_EQ(recorder.events[0].socket, client.get());
  EXPECT_EQ(recorder.events[0].event, FD_WRITE);
  EXPECT_EQ(recorder.events[0].argument, 0);
  EXPECT_TRUE(client->isAlive());
  tcp::endpoint local;
  ASSERT_TRUE(client->getEndpoint(local));
  sockaddr_in peerAddress{};
  socklen_t len = sizeof peerAddress;
  getpeername(peer, reinterpret_cast<sockaddr*>(&peerAddress), &len);
  EXPECT_EQ(local.port(), ntohs(peerAddress.sin_port));
}

TEST_F(SocketTest, PeerCloseGivesReadWithZeroThenRecvZeroAndRecvfromMinusOne) {
  int peer = -1;
  auto client = connectedClient(peer);
  LogCapture log;
  close(peer);
  fds.erase(std::find(fds.begin(), fds.end(), peer));
  ASSERT_TRUE(runUntil(io, [] { return recorder.count(FD_READ) > 0; }));
  EXPECT_EQ(recorder.events.back().argument, 0);
  std::string out = "kept";
  EXPECT_EQ(client->recv(100, out), 0);
  EXPECT_EQ(out, "kept");
  udp::endpoint from;
  EXPECT_EQ(client->recvfrom(100, from, out), -1);
  EXPECT_TRUE(client->isAlive());
  EXPECT_EQ(log.text(), "");
}

TEST_F(SocketTest, ResetGivesMinusOneAndTheRecvError) {
  int peer = -1;
  auto client = connectedClient(peer);
  LogCapture log;
  resetPeer(peer);
  fds.erase(std::find(fds.begin(), fds.end(), peer));
  ASSERT_TRUE(runUntil(io, [] { return recorder.count(FD_READ) > 0; }));
  std::string out;
  EXPECT_EQ(client->recv(100, out), -1);
  EXPECT_FALSE(client->isAlive());
  EXPECT_EQ(log.messages(), std::vector<std::string>{"Socket recv error : Connection reset by peer\n"});
}

TEST_F(SocketTest, ConnectToAClosedPortGivesWriteWithErrorAndADeadSocket) {
  SSocket client(SSocket::TCP_CLIENT, io, record, nullptr);
  client.connect_async(loopback, freePort());
  ASSERT_TRUE(runUntil(io, [] { return !recorder.events.empty(); }));
  EXPECT_EQ(recorder.events[0].event, FD_WRITE);
  EXPECT_EQ(recorder.events[0].argument, 1);
  EXPECT_FALSE(client.isAlive());
}

TEST_F(SocketTest, ReadStopsTheCycleWhenTheCallbackAsksAndRecvIsCutAt16384) {
  int peer = -1;
  auto client = connectedClient(peer);
  writePeer(peer, std::string(100000, 'z'));
  ASSERT_TRUE(runUntil(io, [] { return recorder.count(FD_READ) > 0; }));
  size_t seen = recorder.events.size();
  // The callback answered 1 on FD_READ: the socket stays idle, no FD_WRITE follows.
  runUntil(io, [] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(recorder.events.size(), seen);
  std::string out;
  int sent = -1;
  EXPECT_TRUE(client->send("", 0, sent));
  EXPECT_EQ(sent, 0);
  int got = client->recv(100000, out);
  EXPECT_GT(got, 0);
  EXPECT_LE(got, 16384);
  EXPECT_EQ(out.size(), static_cast<size_t>(got));
}

TEST_F(SocketTest, AcceptArrivesBeforeTheNewSocketsFirstWrite) {
  int port = freePort();
  SSocket server(SSocket::TCP_SERVER, io, record, nullptr);
  ASSERT_TRUE(server.bind(loopback, port));
  EXPECT_TRUE(server.isAlive());
  keep(connectPeer(port));
  ASSERT_TRUE(runUntil(io, [] { return recorder.count(FD_WRITE) > 0; }));
  ASSERT_GE(recorder.events.size(), 2u);
  Event accepted = recorder.events[0];
  EXPECT_EQ(accepted.event, FD_ACCEPT);
  EXPECT_EQ(accepted.argument, 0);
  ASSERT_NE(accepted.socket, nullptr);
  std::unique_ptr<SSocket> connection(accepted.socket);
  EXPECT_EQ(connection->getParent(), &server);
  EXPECT_EQ(connection->getType(), SSocket::TCP_ACCEPTED);
  EXPECT_TRUE(connection->isAlive());
  EXPECT_EQ(recorder.events[1].socket, connection.get());
  EXPECT_EQ(recorder.events[1].event, FD_WRITE);
  tcp::endpoint remote;
  ASSERT_TRUE(connection->getEndpoint(remote));
  EXPECT_EQ(remote.address(), loopback);
}

TEST_F(SocketTest, BusyBindLogsAtLevelTwoAndAQuickRestartOnTheSamePortWorks) {
  int port = freePort();
  {
    SSocket first(SSocket::TCP_SERVER, io, record, nullptr);
    ASSERT_TRUE(first.bind(loopback, port));
    SSocket second(SSocket::TCP_SERVER, io, record, nullptr);
    LogCapture log(0);  // level 2 passes any echo mask
    EXPECT_FALSE(second.bind(loopback, port));
    EXPECT_FALSE(second.isAlive());
    EXPECT_EQ(log.messages(), std::vector<std::string>{"SSocketServerTCP bind error : Address already in use\n"});
    // Leave a connection closed by the server's side, so that its port lingers in TIME_WAIT.
    int client = keep(connectPeer(port));
    ASSERT_TRUE(runUntil(io, [] { return recorder.count(FD_ACCEPT) > 0; }));
    delete recorder.events[0].socket;
    readPeer(client, 1, 1000);
  }
  SSocket again(SSocket::TCP_SERVER, io, record, nullptr);
  EXPECT_TRUE(again.bind(loopback, port));
}

TEST_F(SocketTest, DeletingASocketInsideItsOwnCallbackOrWhileWaitingRaisesNothingMore) {
  int peer = -1;
  connectedClient(peer).release();  // deleted by its callback below
  // Its wait for reading is pending: data arrives, the callback deletes the socket.
  recorder.reply = [](SSocket* s, int, int) {
    delete s;
    return 0;
  };
  writePeer(peer, "data");
  ASSERT_TRUE(runUntil(io, [] { return recorder.count(FD_READ) > 0; }));
  size_t seen = recorder.events.size();
  runUntil(io, [] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(recorder.events.size(), seen);

  // Deleted from outside while its connect and its first wait are pending.
  recorder = Recorder();
  int port = 0;
  keep(listenPeer(port));
  auto* pending = new SSocket(SSocket::TCP_CLIENT, io, record, nullptr);
  pending->connect_async(loopback, port);
  delete pending;
  SSocket server(SSocket::TCP_SERVER, io, record, nullptr);
  ASSERT_TRUE(server.bind(loopback, freePort()));
  server.close();
  runUntil(io, [] { return false; }, std::chrono::milliseconds(100));
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(SocketTest, SendAsyncSendsEveryAcceptedByteInOrder) {
  int peer = -1;
  auto client = connectedClient(peer);
  std::string big(3 << 20, 0);  // within the queue's bound
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>(i * 7 + i / 4096);
  std::string tail = "and then the tail";
  std::string received;
  std::atomic<bool> finished{false};
  std::thread reader([&] {
    received = readPeer(peer, big.size() + tail.size(), 10000);
    finished = true;
  });
  EXPECT_EQ(client->send_async(big.data(), big.size()), static_cast<long>(big.size()));
  EXPECT_EQ(client->send_async(tail.data(), tail.size()), static_cast<long>(tail.size()));
  big[0] = static_cast<char>(big[0] + 1);  // the pending sends own their copies
  runUntil(io, [&] { return finished.load(); }, std::chrono::milliseconds(15000));
  big[0] = static_cast<char>(big[0] - 1);
  reader.join();
  ASSERT_EQ(received.size(), big.size() + tail.size());
  EXPECT_TRUE(received == big + tail);
  EXPECT_TRUE(client->isAlive());
}

TEST_F(SocketTest, TheSendQueueIsBoundedAndADrainedQueueRaisesAWriteEvent) {
  NetLimits saved = netLimits;
  netLimits.sendQueueBytes = 65536;
  int peer = -1;
  auto client = connectedClient(peer);
  int writesBefore = recorder.count(FD_WRITE);
  std::string piece(10000, 'p');
  size_t taken = 0;
  long n;
  while ((n = client->send_async(piece.data(), piece.size())) > 0) taken += static_cast<size_t>(n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(taken, 65536u) << "the last piece is cut at the bound";
  EXPECT_TRUE(client->getTCPSocket()->sendRefused());
  std::string received;
  std::thread reader([&] { received = readPeer(peer, taken, 10000); });
  EXPECT_TRUE(runUntil(io, [&] { return recorder.count(FD_WRITE) > writesBefore; }));
  EXPECT_FALSE(client->getTCPSocket()->sendRefused());
  EXPECT_LE(client->getTCPSocket()->queuedBytes(), 32768u);
  runUntil(io, [&] { return client->getTCPSocket()->queuedBytes() == 0; });
  reader.join();
  EXPECT_EQ(received, std::string(taken, 'p'));
  netLimits = saved;
}

TEST_F(SocketTest, AFailedAcceptIsReportedAndTheServerGoesOnAccepting) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' own checks need descriptors, and this test leaves the process none.
  GTEST_SKIP();
#endif
  int port = freePort();
  SSocket server(SSocket::TCP_SERVER, io, record, nullptr);
  ASSERT_TRUE(server.bind(loopback, port));
  int client = keep(connectPeer(port));
  ASSERT_GE(client, 0);
  LogCapture log;
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  int lowestFree = dup(0);
  close(lowestFree);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  bool failed = runUntil(io, [] { return recorder.count(FD_ACCEPT) > 0; });
  setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_TRUE(failed);
  EXPECT_EQ(recorder.events[0].socket, nullptr);
  EXPECT_EQ(recorder.events[0].argument, 1);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"Socket error : Too many open files\n"});
  ASSERT_TRUE(runUntil(io, [] { return recorder.count(FD_ACCEPT) > 1; }));
  Event second = recorder.events.back();
  EXPECT_EQ(second.argument, 0);
  ASSERT_NE(second.socket, nullptr);
  delete second.socket;
}

// A blocking connect that a signal interrupts goes on waiting for the peer: the peer's accept queue
// is full, so the connect waits for the queue to empty while a signal without restart arrives.
TEST_F(SocketTest, ABlockingConnectOutlastsASignal) {
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGUSR1, &quiet, &saved), 0);
  int port = 0;
  int listener = keep(listenPeer(port));
  ASSERT_EQ(listen(listener, 0), 0);
  std::vector<int> queued;
  for (int i = 0; i < 4; i++) {
    int fd = keep(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  SSocket client(SSocket::TCP_MANUAL, io, nullptr, nullptr);
  std::atomic<int> connected{-1};
  std::thread connecting([&] { connected = client.connect(loopback, port) ? 1 : 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pthread_kill(connecting.native_handle(), SIGUSR1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Emptying the queue lets the waiting connect through at the peer's next retry.
  for (int i = 0; i < 50 && connected == -1; i++) {
    int fd = acceptPeer(listener, 100);
    if (fd >= 0) keep(fd);
  }
  connecting.join();
  sigaction(SIGUSR1, &saved, nullptr);
  EXPECT_EQ(connected, 1);
  EXPECT_TRUE(client.isAlive());
}

TEST_F(SocketTest, UdpServerReceivesDatagramsThroughItsCycle) {
  int port = freePort();
  SSocket server(SSocket::UDP_SERVER, io, record, nullptr);
  ASSERT_TRUE(server.bind(loopback, port));
  SSocket sender(SSocket::UDP_CLIENT, io, nullptr, nullptr);
  ASSERT_TRUE(sender.sendto(loopback, port, "hello", 5));
  ASSERT_TRUE(runUntil(io, [] { return recorder.count(FD_READ) > 0; }));
  udp::endpoint from;
  std::string out;
  EXPECT_EQ(server.recvfrom(from, out), 5);
  EXPECT_EQ(out, "hello");
  EXPECT_EQ(from.address(), loopback);
}

}  // namespace
