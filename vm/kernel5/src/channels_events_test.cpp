// Channels over real loopback sockets: a server accepting a raw peer, a channel connecting to one,
// commands both ways, "_connected" and "_closed", the full server, bad frames, failed server
// scripts, control messages and UDP channels.
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "channels_test_fixture.h"
#include "net/net_limits.h"
#include "net/net_test_support.h"
#include "service.h"
#include "timers.h"

using chantest::calls;

namespace {

Mmachine* eventMachine = nullptr;
int endings = 0;

int netEvent(Mmachine*, SSocket* socket, int event, int error) {
  return ZELMNetEvent(eventMachine, socket, event, error);
}
void endMachine(int) { endings++; }

// A raw peer: what it has read so far and whether the machine closed it.
struct Peer {
  int fd = -1;
  std::string got;
  bool closed = false;
  void pump() {
    if (fd < 0 || closed) return;
    char buffer[65536];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return;
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) {
        closed = true;
        return;
      }
      got.append(buffer, static_cast<size_t>(n));
    }
  }
  ~Peer() {
    if (fd >= 0) close(fd);
  }
};

// Keeps the configured forced address across a test.
struct ForcedAddress {
  char saved[sizeof forcedIP];
  ForcedAddress() { memcpy(saved, forcedIP, sizeof saved); }
  ~ForcedAddress() { memcpy(forcedIP, saved, sizeof saved); }
};

// A TCP connection from the loopback address `source` to `destination`:`port`; -1 on failure.
int connectFrom(const char* source, const char* destination, int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, destination, &to.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool called(const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

// Small socket buffers, so that a peer that stops reading soon stops the kernel taking bytes.
constexpr int kSmallBuffer = 4096;
void shrinkReceiveBuffer(int fd) { setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSmallBuffer, sizeof kSmallBuffer); }
void shrinkSendBuffer(SSocket* socket) {
  socket->getTCPSocket()->getSocket().set_option(boost::asio::socket_base::send_buffer_size(kSmallBuffer));
}

// A connection to the loopback port whose receive window stays small.
int connectSmall(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  shrinkReceiveBuffer(fd);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Bytes the kernel holds between the two ends of a loopback connection: not yet sent or acknowledged
// on the sending side, not yet read on the other.
int bytesInKernel(int sender, int receiver) {
  int queued = 0, unread = 0;
  ioctl(sender, SIOCOUTQ, &queued);
  ioctl(receiver, FIONREAD, &unread);
  return queued + unread;
}

// A peer on its own thread that reads nothing until it is released, then reads `expected` bytes.
// A VM thread blocked in a send to it could never release it: it then starts by itself after a
// time-out, and says so.
class SlowReader {
 public:
  SlowReader(int fd, size_t expected) : fd_(fd), expected_(expected), thread_([this] { run(); }) {}
  ~SlowReader() {
    release();
    thread_.join();
    close(fd_);
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    wake_.notify_all();
  }
  bool done() const { return done_.load(); }
  // Valid once done.
  bool releasedInTime() const { return releasedInTime_; }
  const std::string& got() const { return got_; }

 private:
  void run() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      releasedInTime_ = wake_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    }
    got_ = nettest::readPeer(fd_, expected_, 10000);
    done_.store(true);
  }

  int fd_;
  size_t expected_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool released_ = false;
  bool releasedInTime_ = false;
  std::string got_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A body of about 30000 bytes that names its number.
std::string bulkBody(int n) { return "f " + std::to_string(n) + " \"" + std::string(30000, static_cast<char>('a' + n % 26)) + "\""; }

// Where two byte streams first differ, as a message; empty when they are equal.
std::string firstDifference(const std::string& got, const std::string& expected) {
  if (got == expected) return "";
  size_t i = 0;
  while (i < got.size() && i < expected.size() && got[i] == expected[i]) i++;
  return "got " + std::to_string(got.size()) + " bytes of " + std::to_string(expected.size()) +
         ", first difference at byte " + std::to_string(i);
}

}  // namespace

class ChannelNetTest : public ChannelTest {
 protected:
  void SetUp() override {
    ChannelTest::SetUp();
    savedLinks_ = SCKgetKernelLinks();
    SCsetChannelLinks(&io_, endMachine);
    EXPECT_EQ(SCKgetKernelLinks().netEvent, ZELMNetEvent);
    SCKkernelLinks links = SCKgetKernelLinks();
    links.netEvent = netEvent;
    SCKsetKernelLinks(links);
    eventMachine = &m;
    endings = 0;
    ZelmRights = 0xFFFFFFFFu;
  }
  void TearDown() override {
    while (ISREF(MMgetglobal(&m, GLOBAL_CHANNELS)))
      SCdestroychannel(&m, Mfield(&m, MMgetglobal(&m, GLOBAL_CHANNELS), 0), 0);
    for (int32_t cell = MMgetglobal(&m, GLOBAL_SERVERS); ISREF(cell); cell = Mfield(&m, cell, 1)) {
      int id = SCgetsrvsocket(&m, Mfield(&m, cell, 0));
      SCKcloseserver(SKGetById(id));
      SKRemoveSocket(id);
    }
    io_.restart();
    io_.poll();
    SCKsetKernelLinks(savedLinks_);
    ChannelTest::TearDown();
  }

  // Runs the socket and timer queues as the VM cycle does, until the condition holds; false after
  // five seconds.
  bool pump(const std::function<bool()>& done, Peer* peer = nullptr) {
    auto& timers = ZelmService::GetInstance()->GetTimerQueue();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      if (peer) peer->pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      io_.restart();
      io_.run_one_for(std::chrono::milliseconds(5));
      for (ZelmTimer* timer : TimerList) timer->SetThrowEvent(true);
      timers.poll();
    }
  }

  int32_t newestChannel() const { return Mfield(&m, MMgetglobal(&m, GLOBAL_CHANNELS), 0); }

  // Starts a server of the test environment on a free port running `script` for each connection.
  // A port found free may still be refused to a listener on every address (a closed connection of
  // an earlier test lingers on it): a few other ports are tried then.
  int startServer(const char* script) {
    for (int attempt = 0; attempt < 5; attempt++) {
      int port = nettest::freePort();
      EXPECT_EQ(MMpush(&m, env()), 0);
      EXPECT_EQ(MMpush(&m, ITOO(port)), 0);
      pushString(script);
      EXPECT_EQ(SCsetserver(&m), 0);
      if (MMpull(&m) != NIL) return port;
    }
    ADD_FAILURE() << "no server could start";
    return 0;
  }

  int32_t waiting(int32_t channel) {
    EXPECT_EQ(MMpush(&m, channel), 0);
    EXPECT_EQ(SCwaitingfifo(&m), 0);
    return OTOI(MMpull(&m));
  }

  void send(int32_t channel, const std::string& body) {
    ASSERT_EQ(MMpush(&m, channel), 0);
    pushComm(body);
    ASSERT_EQ(SCon(&m), 0);
    EXPECT_EQ(MMpull(&m), ITOO(0));
  }

  boost::asio::io_context io_;
  SCKkernelLinks savedLinks_;
};

TEST_F(ChannelNetTest, AServerChannelExchangesCommandsWithARawPeer) {
  int port = startServer("__f 1");
  Peer peer;
  peer.fd = nettest::connectPeer(port);
  ASSERT_GE(peer.fd, 0);
  ASSERT_TRUE(pump([] { return called("_connected"); }));
  EXPECT_EQ(calls, (std::vector<std::string>{"f 1", "_connected"}));
  int32_t channel = newestChannel();
  ASSERT_NE(channel, NIL);
  EXPECT_GE(SCgetsocket(&m, channel), 16384);
  sockaddr_in local{};
  socklen_t len = sizeof local;
  getsockname(peer.fd, reinterpret_cast<sockaddr*>(&local), &len);
  ASSERT_EQ(SCgetsockname(&m, channel), 0);
  EXPECT_EQ(stringAt(OTOP(MMpull(&m))), "127.0.0.1:" + std::to_string(ntohs(local.sin_port)));

  nettest::writePeer(peer.fd, frame("g \"hello\" 1a"));
  ASSERT_TRUE(pump([] { return called("g \"hello\" 26"); }));
  send(newestChannel(), "answer 5");
  ASSERT_TRUE(pump([&] { return peer.got.size() >= 11; }, &peer));
  EXPECT_EQ(peer.got, frame("answer 5"));

  close(peer.fd);
  peer.fd = -1;
  ASSERT_TRUE(pump([] { return called("_closed"); }));
  EXPECT_EQ(MMgetglobal(&m, GLOBAL_CHANNELS), NIL);
}

TEST_F(ChannelNetTest, AnOpenedChannelConnectsAndTalksBothWays) {
  int port = 0;
  int listener = nettest::listenPeer(port);
  ZelmRights = C_RIGHT;
  std::string local = ":" + std::to_string(port);
  struct Case {
    std::string address;
    bool opens;
  } cases[] = {{"127.0.0.1:" + std::to_string(port), false}, {local, true}};
  int32_t opened = NIL;
  for (const Case& c : cases) {
    pushString(c.address);
    pushString("__f 2");
    ASSERT_EQ(MMpush(&m, env()), 0);
    EXPECT_EQ(SCopenchannel(&m), 0);
    EXPECT_EQ(top() != NIL, c.opens) << c.address;
    EXPECT_EQ(SCcurrent(&m), NIL);
    opened = MMpull(&m);
  }
  ASSERT_NE(opened, NIL);
  Peer peer;
  peer.fd = nettest::acceptPeer(listener);
  close(listener);
  ASSERT_GE(peer.fd, 0);
  ASSERT_EQ(MMpush(&m, opened), 0);
  int32_t channelSlot = m.pp;
  send(slot(channelSlot), "early 1");  // queued until the connection completes
  ASSERT_TRUE(pump([&] { return peer.got.size() >= 10; }, &peer));
  EXPECT_EQ(calls, (std::vector<std::string>{"f 2", "_connected"}));
  EXPECT_EQ(peer.got, frame("early 1"));
  nettest::writePeer(peer.fd, frame("f 3") + frame("f 4"));
  ASSERT_TRUE(pump([] { return called("f 4"); }));
  EXPECT_EQ(calls.back(), "f 4");
  nettest::resetPeer(peer.fd);
  peer.fd = -1;
  ASSERT_TRUE(pump([] { return called("_closed"); }));
  EXPECT_EQ(SCgetsocket(&m, slot(channelSlot)), -1);
}

TEST_F(ChannelNetTest, AFullServerSendsTheNoticeAfterASecondAndCloses) {
  int port = startServer("__f 1");
  maxsock = 0;
  Peer peer;
  LogCapture log;
  peer.fd = nettest::connectPeer(port);
  ASSERT_TRUE(pump([&] { return peer.closed; }, &peer));
  EXPECT_EQ(peer.got, std::string("\x0a\x00", 2) + "FullServer");
  EXPECT_EQ(calls, (std::vector<std::string>{"_fullserver"}));
  EXPECT_TRUE(log.contains("Zelm Full\n"));
  EXPECT_EQ(SKGetById(plugged_sock - 1), nullptr);
  EXPECT_EQ(MMgetglobal(&m, GLOBAL_CHANNELS), NIL);
}

TEST_F(ChannelNetTest, ABadFrameOrAFailedServerScriptClosesTheConnection) {
  struct Case {
    const char* script;
    std::string bytes;
    const char* message;
    std::vector<std::string> expected;
  } cases[] = {
      {"__f 1", std::string("\0\0", 2), "Comm : bad message size 4\n", {"f 1", "_connected", "_closed"}},
      {"__fail", "", nullptr, {"fail"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    int port = startServer(c.script);
    Peer peer;
    LogCapture log;
    peer.fd = nettest::connectPeer(port);
    if (!c.bytes.empty()) {
      ASSERT_TRUE(pump([] { return called("_connected"); }));
      nettest::writePeer(peer.fd, c.bytes + frame("f 9"));
    }
    ASSERT_TRUE(pump([&] { return peer.closed; }, &peer)) << c.script << log.text();
    EXPECT_EQ(calls, c.expected);
    if (c.message) {
      EXPECT_TRUE(log.contains(c.message)) << log.text();
    }
    EXPECT_EQ(SKGetById(plugged_sock - 1), nullptr);
    EXPECT_EQ(MMgetglobal(&m, GLOBAL_CHANNELS), NIL);
  }
}

TEST_F(ChannelNetTest, ACapacityClaimIsTrustedOnlyFromThisHostsOwnAddress) {
  ZelmSuper = 1;
  struct Case {
    const char* forced;
    const char* peer;  // the peer's own address
    const char* server;
    int32_t capacity;
  } cases[] = {
      {"", "127.0.0.1", "127.0.0.1", 7},
      {"", "127.0.0.5", "127.0.0.1", 0},
      {"127.0.0.2", "127.0.0.2", "127.0.0.2", 7},
      {"127.0.0.2", "127.0.0.1", "127.0.0.2", 0},
  };
  ForcedAddress forced;
  for (const Case& c : cases) {
    snprintf(forcedIP, sizeof forcedIP, "%s", c.forced);
    calls.clear();
    int port = startServer("__f 1");
    Peer peer;
    peer.fd = connectFrom(c.peer, c.server, port);
    ASSERT_GE(peer.fd, 0) << c.peer;
    ASSERT_TRUE(pump([] { return called("_connected"); }));
    nettest::writePeer(peer.fd, frame("@c7") + frame("f 2"));
    ASSERT_TRUE(pump([] { return called("f 2"); }));
    EXPECT_EQ(OTOI(MMfetch(&m, SCrecord(&m, newestChannel()), CNX_CAPACITY)), c.capacity) << c.forced << " " << c.peer;
  }
}

TEST_F(ChannelNetTest, AUdpChannelRunsEveryWellFramedDatagram) {
  int port = nettest::freePort();
  ASSERT_EQ(MMpush(&m, env()), 0);
  ASSERT_EQ(MMpush(&m, ITOO(port)), 0);
  pushString("__f 1");
  ASSERT_EQ(SCsetUDP(&m), 0);
  ASSERT_NE(top(), NIL);
  int32_t channelSlot = m.pp;
  EXPECT_TRUE(SCtestudp(&m, slot(channelSlot)));
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The largest legal datagram (L = 32765) runs too; one byte more is no frame.
  std::string longest = "g \"" + std::string(32758, 'w') + "\" 7";
  std::string tooLong = std::string("\xfe\x7f", 2) + "__g \"" + std::string(32761, 'w');
  for (const std::string& d : {frame("f 5") + "x", frame("f 6"), tooLong, frame(longest)}) {
    sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  EXPECT_TRUE(pump([] { return calls.size() >= 3; }));
  close(fd);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1], "f 6");
  EXPECT_EQ(calls[2], "g \"" + std::string(32758, 'w') + "\" 7");
  ASSERT_EQ(SCgetsockname(&m, slot(channelSlot)), 0);
  EXPECT_EQ(stringAt(OTOP(MMpull(&m))).rfind("127.0.0.1:", 0), 0u);
}

TEST_F(ChannelNetTest, LosingTheLifeSocketEndsTheMachine) {
  int port = startServer("__f 1");
  Peer peer;
  peer.fd = nettest::connectPeer(port);
  ASSERT_TRUE(pump([] { return called("_connected"); }));
  socklife = SCgetsocket(&m, newestChannel());
  LogCapture log;
  close(peer.fd);
  peer.fd = -1;
  ASSERT_TRUE(pump([] { return endings > 0; }));
  for (int i = 0; i < 50; i++) {
    io_.restart();
    io_.run_one_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(endings, 1);
  EXPECT_TRUE(log.contains("\n\nBroken LifeSocket\n")) << log.text();
}

TEST_F(ChannelNetTest, EventsOfAnUnregisteredSocketFindNoChannel) {
  SSocket stray(SSocket::TCP_CLIENT, io_, nullptr, nullptr);
  LogCapture log;
  EXPECT_EQ(ZELMNetEvent(&m, &stray, FD_WRITE, 0), 0);
  EXPECT_TRUE(log.contains("(!) There is no channel for socket 0\n")) << log.text();
  EXPECT_EQ(ZELMNetEvent(&m, &stray, FD_CONNECT, 0), 0);
  EXPECT_EQ(ZELMNetEvent(&m, nullptr, FD_READ, 1), -1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ChannelNetTest, ACloseEventReadsWhatIsLeftThenBringsTheChannelDown) {
  int port = startServer("__f 1");
  Peer peer;
  peer.fd = nettest::connectPeer(port);
  ASSERT_TRUE(pump([] { return called("_connected"); }));
  int id = SCgetsocket(&m, newestChannel());
  SSocket* socket = SKGetById(id);
  ASSERT_NE(socket, nullptr);
  nettest::writePeer(peer.fd, frame("f 5"));
  pollfd p{socket->getTCPSocket()->getSocket().native_handle(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  EXPECT_EQ(ZELMNetEvent(&m, socket, FD_CLOSE, 0), -1);
  EXPECT_EQ(calls, (std::vector<std::string>{"f 1", "_connected", "f 5", "_closed"}));
  EXPECT_EQ(SKGetById(id), nullptr);
  EXPECT_TRUE(pump([&] { return peer.closed; }, &peer));
}

TEST_F(ChannelNetTest, ASlowReaderNeverHoldsTheMachineUpAndGetsEveryMessageWholeInOrder) {
  int port = 0;
  int listener = nettest::listenPeer(port);
  shrinkReceiveBuffer(listener);
  ZelmRights = C_RIGHT;
  pushString(":" + std::to_string(port));
  pushString("__f 2");
  ASSERT_EQ(MMpush(&m, env()), 0);
  ASSERT_EQ(SCopenchannel(&m), 0);
  ASSERT_NE(top(), NIL);
  int32_t channelSlot = m.pp;
  shrinkSendBuffer(SKGetById(SCgetsocket(&m, slot(channelSlot))));
  constexpr int kMessages = 24;
  std::string expected;
  // Queued while the connection is made; its first write event hands them all to the socket.
  for (int i = 0; i < kMessages; i++) {
    send(slot(channelSlot), bulkBody(i));
    expected += frame(bulkBody(i));
  }
  EXPECT_EQ(waiting(slot(channelSlot)), kMessages);
  for (int i = kMessages; i < 2 * kMessages; i++) expected += frame(bulkBody(i));
  int fd = nettest::acceptPeer(listener);
  close(listener);
  ASSERT_GE(fd, 0);
  SlowReader reader(fd, expected.size());
  ASSERT_TRUE(pump([&] { return called("_connected") && waiting(slot(channelSlot)) == 0; }));
  for (int i = kMessages; i < 2 * kMessages; i++) send(slot(channelSlot), bulkBody(i));
  EXPECT_FALSE(reader.done());
  reader.release();
  ASSERT_TRUE(pump([&] { return reader.done(); }));
  EXPECT_TRUE(reader.releasedInTime()) << "the machine waited for the peer";
  EXPECT_EQ(firstDifference(reader.got(), expected), "");
}

TEST_F(ChannelNetTest, MessagesHeldByTheFifoLimitFollowAPartlyPendingWriteWithoutMixing) {
  int port = startServer("__f 1");
  int fd = connectSmall(port);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(pump([] { return called("_connected"); }));
  ASSERT_EQ(MMpush(&m, newestChannel()), 0);
  int32_t channelSlot = m.pp;
  int id = SCgetsocket(&m, slot(channelSlot));
  SSocket* socket = SKGetById(id);
  ASSERT_NE(socket, nullptr);
  shrinkSendBuffer(socket);
  int ours = socket->getTCPSocket()->getSocket().native_handle();
  // Of the messages sent past the limit, the first waits and the others are refused.
  constexpr int kSent = 16, kHeld = 1, kRefused = 3;
  std::string expected;
  for (int i = 0; i < kSent + kHeld; i++) expected += frame(bulkBody(i));
  SlowReader reader(fd, expected.size());
  for (int i = 0; i < kSent; i++) send(slot(channelSlot), bulkBody(i));
  // The kernel took what its buffers hold; the rest of those messages waits in the socket's queue.
  ASSERT_TRUE(pump([&] { return bytesInKernel(ours, fd) > 0; }));
  size_t sentBytes = static_cast<size_t>(kSent) * frame(bulkBody(0)).size();
  EXPECT_LT(static_cast<size_t>(bytesInKernel(ours, fd)), sentBytes);

  ASSERT_EQ(MMpush(&m, slot(channelSlot)), 0);
  ASSERT_EQ(MMpush(&m, ITOO(4)), 0);
  ASSERT_EQ(SCsetsizefifo(&m), 0);
  m.pp++;
  {
    LogCapture log(1);
    for (int i = kSent; i < kSent + kHeld + kRefused; i++) send(slot(channelSlot), bulkBody(i));
    EXPECT_EQ(log.messages(), std::vector<std::string>(kHeld + kRefused, "problemSock " + std::to_string(id) + "\n"));
  }
  EXPECT_EQ(waiting(slot(channelSlot)), kHeld);
  EXPECT_EQ(ZELMNetEvent(&m, socket, FD_WRITE, 0), 0);
  EXPECT_EQ(waiting(slot(channelSlot)), 0);
  EXPECT_EQ(fieldOf(channelSlot, CNX_STATE), CNX_OPEN);
  EXPECT_EQ(fieldOf(channelSlot, CNX_SENT), 0);
  EXPECT_FALSE(reader.done());
  reader.release();
  ASSERT_TRUE(pump([&] { return reader.done(); }));
  EXPECT_TRUE(reader.releasedInTime()) << "the machine waited for the peer";
  EXPECT_EQ(firstDifference(reader.got(), expected), "");
}

// Keeps the network limits across a test.
struct SavedLimits {
  NetLimits saved = netLimits;
  ~SavedLimits() { netLimits = saved; }
};

TEST_F(ChannelNetTest, ASilentOrStalledConnectionIsClosedAndItsPartialMessageFreed) {
  SavedLimits limits;
  netLimits.channelFirstFrameSeconds = 1;
  netLimits.channelPartialFrameSeconds = 1;
  int port = startServer("__f 1");
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"the start of a first message", std::string("\xfd\x7f", 2) + "__f"},
      {"a message, then part of another", frame("f 2") + std::string("\xfd\x7f", 2) + "x"},
  };
  for (const Case& c : cases) {
    calls.clear();
    LogCapture log;
    Peer peer;
    peer.fd = nettest::connectPeer(port);
    ASSERT_GE(peer.fd, 0);
    if (!c.bytes.empty()) nettest::writePeer(peer.fd, c.bytes);
    ASSERT_TRUE(pump([] { return called("_connected"); })) << c.what;
    ASSERT_EQ(MMpush(&m, newestChannel()), 0);
    int32_t channelSlot = m.pp;
    ASSERT_TRUE(pump([&] { return peer.closed; }, &peer)) << c.what;
    EXPECT_TRUE(log.contains("Channel 127.0.0.1: no complete message within 1 s, closed\n")) << log.text();
    EXPECT_TRUE(called("_closed")) << c.what;
    EXPECT_EQ(MMfetch(&m, recordOf(channelSlot), CNX_BLOCK), NIL) << c.what;
    m.pp++;
  }
}

TEST_F(ChannelNetTest, AConnectionThatCompletesItsMessagesStaysOpen) {
  SavedLimits limits;
  netLimits.channelFirstFrameSeconds = 1;
  netLimits.channelPartialFrameSeconds = 1;
  int port = startServer("__f 1");
  Peer peer;
  peer.fd = nettest::connectPeer(port);
  ASSERT_GE(peer.fd, 0);
  nettest::writePeer(peer.fd, frame("f 2"));
  ASSERT_TRUE(pump([] { return called("f 2"); }));
  // Idle between messages for more than both limits, then one message in two pieces.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  pump([&] { return peer.closed || std::chrono::steady_clock::now() > until; }, &peer);
  EXPECT_FALSE(peer.closed);
  nettest::writePeer(peer.fd, std::string("\x04\x00", 2) + "f");
  nettest::writePeer(peer.fd, std::string(" 3\0", 3));
  ASSERT_TRUE(pump([] { return called("f 3"); }));
  EXPECT_FALSE(peer.closed);
}

TEST_F(ChannelNetTest, OneAddressHoldsAtMostItsShareOfTheServer) {
  SavedLimits limits;
  netLimits.channelsPerPeer = 2;
  int port = startServer("__f 1");
  Peer first, second, third, other;
  for (Peer* p : {&first, &second}) {
    size_t before = calls.size();
    p->fd = nettest::connectPeer(port);
    ASSERT_TRUE(pump([&] { return calls.size() > before && calls.back() == "_connected"; }));
  }
  LogCapture log;
  third.fd = nettest::connectPeer(port);
  ASSERT_TRUE(pump([&] { return third.closed; }, &third));
  EXPECT_EQ(third.got, std::string("\x0a\x00", 2) + "FullServer");
  EXPECT_TRUE(log.contains("Too many connections from 127.0.0.1\n")) << log.text();
  // Another loopback address still gets in.
  other.fd = connectFrom("127.0.0.2", "127.0.0.1", port);
  ASSERT_GE(other.fd, 0);
  nettest::writePeer(other.fd, frame("f 9"));
  ASSERT_TRUE(pump([] { return called("f 9"); }));
  first.pump();
  EXPECT_FALSE(first.closed);
}

TEST_F(ChannelNetTest, APeerThatDoesNotReadFillsTheFifoAndIsNotReadUntilItDoes) {
  SavedLimits limits;
  netLimits.sendQueueBytes = 65536;
  int port = startServer("__f 1");
  int fd = connectSmall(port);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(pump([] { return called("_connected"); }));
  ASSERT_EQ(MMpush(&m, newestChannel()), 0);
  int32_t channelSlot = m.pp;
  shrinkSendBuffer(SKGetById(SCgetsocket(&m, slot(channelSlot))));
  constexpr int kMessages = 12;
  std::string expected;
  {
    LogCapture log;
    for (int i = 0; i < kMessages; i++) {
      send(slot(channelSlot), bulkBody(i));
      expected += frame(bulkBody(i));
    }
    EXPECT_TRUE(log.contains("UNCOMPLETED WRITE\n"));
  }
  // The socket holds what its bound allows; the FIFO keeps the rest and counts it.
  int held = waiting(slot(channelSlot));
  EXPECT_GE(held, kMessages - 3);
  EXPECT_EQ(fieldOf(channelSlot, CNX_STATE), CNX_STALLED);
  nettest::writePeer(fd, frame("f 5"));
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  pump([&] { return called("f 5") || std::chrono::steady_clock::now() > until; });
  EXPECT_FALSE(called("f 5")) << "a command was read while its answers could not be sent";
  SlowReader reader(fd, expected.size());
  reader.release();
  ASSERT_TRUE(pump([&] { return reader.done() && called("f 5"); }));
  EXPECT_EQ(waiting(slot(channelSlot)), 0);
  EXPECT_EQ(firstDifference(reader.got(), expected), "");
}

// Partly received messages share one budget: the connection whose message would pass it goes, the
// others keep theirs, and a message that comes whole gives its bytes back.
TEST_F(ChannelNetTest, PartlyReceivedMessagesHoldTheChannelBudgetAtMost) {
  SavedLimits limits;
  netLimits.channelBudgetBytes = 3 * 32767;
  int port = startServer("__f 1");
  const std::string head = std::string("\xfd\x7f", 2) + "__f";
  Peer peers[4];
  LogCapture log;
  for (Peer& p : peers) {
    size_t before = calls.size();
    p.fd = nettest::connectPeer(port);
    ASSERT_GE(p.fd, 0);
    nettest::writePeer(p.fd, head);
    ASSERT_TRUE(pump([&] { return calls.size() > before || peers[3].closed; }, &peers[3]));
  }
  ASSERT_TRUE(pump([&] { return peers[3].closed; }, &peers[3]));
  EXPECT_TRUE(log.text().find(": a message of 32765 bytes would pass the budget of partly received messages (98301 bytes), "
                              "closed\n") != std::string::npos)
      << log.text();
  EXPECT_EQ(SCguardFramesHeld(), 3 * 32767);
  // The first completes its message: another may start one.
  nettest::writePeer(peers[0].fd, std::string(32765 - 3, ' '));
  ASSERT_TRUE(pump([] { return SCguardFramesHeld() == 2 * 32767; }));
  Peer late;
  late.fd = nettest::connectPeer(port);
  nettest::writePeer(late.fd, head);
  ASSERT_TRUE(pump([] { return SCguardFramesHeld() == 3 * 32767; }));
  for (Peer& p : peers) p.pump();
  EXPECT_FALSE(peers[1].closed);
  EXPECT_FALSE(peers[2].closed);
}

// A peer that stopped reading and then went away is seen at the failed send, though the machine
// reads nothing from it meanwhile: its channel goes down with what its FIFO held.
TEST_F(ChannelNetTest, APeerGoneWhileItsQueueIsFullBringsItsChannelDown) {
  SavedLimits limits;
  netLimits.sendQueueBytes = 65536;
  int port = startServer("__f 1");
  int fd = connectSmall(port);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(pump([] { return called("_connected"); }));
  ASSERT_EQ(MMpush(&m, newestChannel()), 0);
  int32_t channelSlot = m.pp;
  shrinkSendBuffer(SKGetById(SCgetsocket(&m, slot(channelSlot))));
  for (int i = 0; i < 12; i++) send(slot(channelSlot), bulkBody(i));
  ASSERT_EQ(fieldOf(channelSlot, CNX_STATE), CNX_STALLED);
  // Gone with a reset: what it did not read is lost, and the next send fails.
  linger off{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
  close(fd);
  ASSERT_TRUE(pump([] { return called("_closed"); }));
  EXPECT_EQ(fieldOf(channelSlot, CNX_SOCKET), -1);
}

namespace {

// The messages of a stream of frames, each body without its NUL and the blanks that pad it.
std::vector<std::string> framesOf(const std::string& stream) {
  std::vector<std::string> bodies;
  for (size_t at = 0; at + 2 <= stream.size();) {
    size_t length = static_cast<unsigned char>(stream[at]) | static_cast<unsigned char>(stream[at + 1]) << 8;
    if (at + 2 + length > stream.size()) break;
    std::string body = stream.substr(at + 2, length);
    body.erase(body.find_last_not_of(std::string(" \0", 2)) + 1);
    bodies.push_back(body);
    at += 2 + length;
  }
  return bodies;
}

// Commands "a 0" ... that each answer, in one stream.
std::string answeringCommands(int count) {
  std::string stream;
  char body[32];
  for (int i = 0; i < count; i++) {
    int length = snprintf(body, sizeof body, "a %x", i) + 1;
    stream += static_cast<char>(length);
    stream += '\0';
    stream.append(body, static_cast<size_t>(length));
  }
  return stream;
}

}  // namespace

// A peer that sends its commands and ends its side, as `nc -N` does, reads the answer of every one:
// its channel runs them all, writes out what its socket's queue and its FIFO hold, and only then goes
// down. Small answers wait in the socket's queue; large ones, with the peer not reading at first,
// fill the queue and wait in the FIFO.
TEST_F(ChannelNetTest, APeerThatEndsItsSideReadsEveryAnswerBeforeTheChannelCloses) {
  SavedLimits limits;
  netLimits.sendQueueBytes = 65536;
  constexpr int kCommands = 1000;
  for (size_t answer : {size_t(0), size_t(1000)}) {
    calls.clear();
    chantest::answerBytes = answer;
    int port = startServer("__f 1");
    Peer peer;
    peer.fd = connectSmall(port);
    ASSERT_GE(peer.fd, 0);
    ASSERT_TRUE(pump([] { return called("_connected"); }));
    ASSERT_EQ(MMpush(&m, newestChannel()), 0);
    int32_t channelSlot = m.pp;
    nettest::writePeer(peer.fd, answeringCommands(kCommands));
    shutdown(peer.fd, SHUT_WR);
    ASSERT_TRUE(pump([&] { return called("a 999") || waiting(slot(channelSlot)) > 0; })) << answer;
    ASSERT_TRUE(pump([&] { return peer.closed; }, &peer)) << answer;
    std::vector<std::string> answers = framesOf(peer.got);
    ASSERT_EQ(answers.size(), size_t(kCommands)) << answer;
    for (int i = 0; i < kCommands; i++) ASSERT_EQ(answers[i], "a " + std::to_string(i)) << answer;
    EXPECT_EQ(calls.back(), "_closed") << answer;
    EXPECT_EQ(SCgetsocket(&m, slot(channelSlot)), -1) << answer;
    m.pp++;
  }
}

// One that ends its side and then takes none of its answers is waited for channelpartialframe
// seconds, and closed with a line; one that resets meanwhile goes at once.
TEST_F(ChannelNetTest, APeerThatEndsItsSideAndReadsNothingIsNotWaitedForEver) {
  SavedLimits limits;
  netLimits.sendQueueBytes = 65536;
  netLimits.channelPartialFrameSeconds = 1;
  // Answers within the socket's queue, though more than the kernel's small buffers take.
  chantest::answerBytes = 1000;
  for (bool reset : {false, true}) {
    calls.clear();
    int port = startServer("__f 1");
    Peer peer;
    peer.fd = connectSmall(port);
    ASSERT_GE(peer.fd, 0);
    ASSERT_TRUE(pump([] { return called("_connected"); }));
    shrinkSendBuffer(SKGetById(SCgetsocket(&m, newestChannel())));
    LogCapture log;
    nettest::writePeer(peer.fd, answeringCommands(40));
    shutdown(peer.fd, SHUT_WR);
    const std::string ended = ": its peer ended its side, answers still to send\n";
    ASSERT_TRUE(pump([&] { return log.text().find(ended) != std::string::npos; })) << log.text();
    EXPECT_FALSE(called("_closed"));
    if (reset) {
      nettest::resetPeer(peer.fd);
      peer.fd = -1;
    }
    ASSERT_TRUE(pump([] { return called("_closed"); })) << reset;
    const std::string late = ": its peer ended its side and took nothing of its answers for 1 s, closed\n";
    EXPECT_EQ(log.text().find(late) != std::string::npos, !reset) << log.text();
    EXPECT_EQ(MMgetglobal(&m, GLOBAL_CHANNELS), NIL);
  }
}
