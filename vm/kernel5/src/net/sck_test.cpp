// The socket interface of the channels: connect, listen, datagrams, the proxy's road and the
// life-socket test, with the kernel's links played by the test.
#include <gtest/gtest.h>

#include <map>

#include "net/host_address.h"
#include "net/net_test_support.h"
#include "net/sck.h"
#include "testsupport/machine_fixture.h"

using namespace nettest;
using boost::asio::ip::address;
using boost::asio::ip::make_address;

namespace {

// Drives the socket interface over real loopback sockets, with a map as the socket registry and
// `recorder` as the event callback. The fixture installs these links before each test and removes
// them afterwards, since the links, proxy settings and own address are globals that would carry
// over. Nothing asynchronous happens on its own: a test must call runUntil to run the context
// before it can expect an event. Plain peer descriptors go through keep(), which leaves their
// closing to TearDown.
std::map<int, SSocket*> registry;
// The start value -99 differs from the 0 that SCKtestLife passes, so a missing call to endMachine
// shows.
int endedWith = -99;
SSocket* byId(int id) {
  auto it = registry.find(id);
  return it == registry.end() ? nullptr : it->second;
}
void endMachine(int code) { endedWith = code; }

class SckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder = Recorder();
    SCKkernelLinks links;
    links.context = &io;
    links.netEvent = record;
    links.getById = byId;
    links.endMachine = endMachine;
    SCKsetKernelLinks(links);
    SCKloopbackIP();
    // All three arguments matter here: a null port or mask would keep what an earlier test had
    // set.
    SCKsetproxy(nullptr, "0", "0.0.0.0");
  }
  void TearDown() override {
    // The links point at `io`, which dies with the fixture, so they are cleared while it still
    // exists.
    SCKsetKernelLinks(SCKkernelLinks());
    SCKloopbackIP();
    registry.clear();
    socklife = 0;
    for (int fd : fds) close(fd);
  }
  // Returns its argument so that a call can wrap the expression that opens the descriptor. A -1
  // from a failed open may be kept too; closing it merely fails.
  int keep(int fd) {
    fds.push_back(fd);
    return fd;
  }

  boost::asio::io_context io;
  std::vector<int> fds;
};

TEST_F(SckTest, ConnectChecksItsTargetAndAnEmptyHostMeansThisMachine) {
  int port = 0;
  int listener = keep(listenPeer(port));
  address resolved;
  int outPort = 0;
  int state = 5;
  std::string portText = std::to_string(port);
  // Pads with blanks to exactly the longest accepted target: for port 40000, 10 characters of host
  // and colon, 241 blanks and 5 digits make 256.
  std::string exact = "127.0.0.1:" + std::string(256 - 10 - portText.size(), ' ') + portText;
  ASSERT_EQ(exact.size(), 256u);
  LogCapture log;
  // One character more makes 257 and is refused. The next two lack a port or exceed 65535. The
  // empty log shows that all three stop before the "Connect to" line.
  EXPECT_EQ(SCKconnect((exact + "0").c_str(), resolved, outPort, state), nullptr);
  EXPECT_EQ(SCKconnect("127.0.0.1", resolved, outPort, state), nullptr);
  EXPECT_EQ(SCKconnect("127.0.0.1:70000", resolved, outPort, state), nullptr);
  EXPECT_EQ(log.text(), "");

  std::unique_ptr<SSocket> first(SCKconnect(exact.c_str(), resolved, outPort, state));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(outPort, port);
  // An empty host resolves to loopback, yet the log keeps the host text as given, hence the two
  // blanks in the second expected line.
  std::unique_ptr<SSocket> second(SCKconnect((":" + portText).c_str(), resolved, outPort, state));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(resolved, make_address("127.0.0.1"));
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"Connect to 127.0.0.1 (127.0.0.1):" + portText + "\n",
                                      "Connect to  (127.0.0.1):" + portText + "\n"}));
  // Both connects finish only while the context runs; each reports FD_WRITE, and argument 0 means
  // without an error.
  ASSERT_TRUE(runUntil(io, [] { return recorder.count(FD_WRITE) >= 2; }));
  for (const Event& e : recorder.events) EXPECT_EQ(e.argument, 0);
  EXPECT_GE(keep(acceptPeer(listener)), 0);
}

TEST_F(SckTest, AnUnresolvedHostIsAnErrorNotTheAnyAddress) {
  LogCapture log;
  address resolved;
  int port = 0, state = 0;
  // The .invalid domain is reserved and never resolves. Exactly one log line means that the
  // connect was given up before its own "Connect to" line.
  EXPECT_EQ(SCKconnect("no-such-host.invalid:80", resolved, port, state), nullptr);
  std::vector<std::string> lines = log.messages();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Error resolving address: no-such-host.invalid with ", 0), 0u);
}

TEST_F(SckTest, TheProxysRoad) {
  EXPECT_TRUE(SCKdirectRoad(make_address("192.168.1.5")));  // no proxy
  SCKsetproxy("10.0.0.1", "1080", "255.255.255.0");
  EXPECT_EQ(proxyPort, 1080);
  EXPECT_TRUE(SCKdirectRoad(make_address("10.0.0.7")));
  EXPECT_FALSE(SCKdirectRoad(make_address("192.168.1.5")));
  EXPECT_TRUE(SCKdirectRoad(make_address("127.0.0.1")));
  EXPECT_FALSE(SCKdirectRoad(make_address("fe80::1")));
  // The null port keeps 1080, while the unreadable mask falls back to 0.0.0.0.
  SCKsetproxy("10.0.0.1", nullptr, "not a mask");
  EXPECT_EQ(proxyMask, address(boost::asio::ip::address_v4::any()));
  EXPECT_EQ(proxyPort, 1080);
  SCKsetproxy("0.0.0.0", nullptr, nullptr);
  EXPECT_TRUE(SCKdirectRoad(make_address("192.168.1.5")));
  SCKsetproxy(nullptr, nullptr, nullptr);
  EXPECT_FALSE(SCKproxyConfigured());
}

TEST_F(SckTest, ServersLogTheirPortAndABusyPortGivesNull) {
  int port = freePort();
  LogCapture log;
  std::unique_ptr<SSocket> server(SCKstartserver(port));
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(server->isAlive());
  // The second server on the port adds two lines, the bind error and the busy message, which makes
  // three with the first server's.
  EXPECT_EQ(SCKstartserver(port), nullptr);
  std::vector<std::string> lines = log.messages();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("create Tcp server ", 0), 0u);
  // The label in the middle is an object address that varies, so only both ends are compared. The
  // tail is " on " plus the digits plus a newline, which is 5 characters and the port's length.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 5 - std::to_string(port).size()), " on " + std::to_string(port) + "\n");
  EXPECT_EQ(lines[1], "SSocketServerTCP bind error : Address already in use\n");
  EXPECT_EQ(lines[2], "Tcp port " + std::to_string(port) + " busy\n");

  int client = keep(connectPeer(port));
  ASSERT_TRUE(runUntil(io, [] { return recorder.count(FD_ACCEPT) > 0; }));
  // The accept event carries the new connection, and the test takes over its ownership.
  std::unique_ptr<SSocket> accepted(recorder.events[0].socket);
  ASSERT_NE(accepted, nullptr);
  address peer;
  int peerPort = 0;
  EXPECT_EQ(SCKgetPoint(accepted.get(), peer, peerPort), accepted.get());
  sockaddr_in local{};
  socklen_t len = sizeof local;
  getsockname(client, reinterpret_cast<sockaddr*>(&local), &len);
  EXPECT_EQ(peerPort, ntohs(local.sin_port));
  EXPECT_EQ(peer, loopback);

  EXPECT_EQ(SCKsendAsync(accepted.get(), "abc", 3), 3);
  // The condition never holds, so this simply runs the context for 50 ms, giving the queued "abc"
  // time to leave before the direct send of "def".
  runUntil(io, [] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(SCKsend(accepted.get(), "def", 3), 3);
  EXPECT_EQ(readPeer(client, 6), "abcdef");
  writePeer(client, "xyz");
  recorder.events.clear();
  ASSERT_TRUE(runUntil(io, [] { return recorder.count(FD_READ) > 0; }));
  std::string out;
  address from = make_address("1.2.3.4");
  int fromPort = 9;
  EXPECT_EQ(SCKrecv(accepted.get(), out, 16384, from, fromPort), 3);
  EXPECT_EQ(out, "xyz");
  EXPECT_TRUE(from.is_unspecified());
  EXPECT_EQ(fromPort, 0);
  EXPECT_EQ(SCKclose(nullptr), 0);
  EXPECT_EQ(SCKcloseserver(nullptr), 0);
}

TEST_F(SckTest, DatagramsGoToNumericAddressesOrThisMachine) {
  int port = freePort();
  std::unique_ptr<SSocket> udp(SCKstartudpserver(port));
  ASSERT_NE(udp, nullptr);
  std::string p = std::to_string(port);
  EXPECT_EQ(SCKsendudp(("127.0.0.1:" + p).c_str(), "one", 3), 0);
  EXPECT_EQ(SCKsendudp(("some-name:" + p).c_str(), "two", 3), 0);
  EXPECT_EQ(SCKsendudpchn(udp.get(), (":" + p).c_str(), "six", 3), 0);
  // Like the channels, the callback reads each datagram inside its FD_READ.
  static std::vector<std::string> got;
  // The vector is static, so it would still hold the datagrams of an earlier run in the same
  // process.
  got.clear();
  recorder.reply = [](SSocket* s, int event, int) {
    if (event != FD_READ) return 0;
    std::string out;
    address from;
    int fromPort = 0;
    if (SCKrecv(s, out, 16384, from, fromPort) == 3 && from == loopback) got.push_back(out);
    return 0;
  };
  ASSERT_TRUE(runUntil(io, [] { return got.size() == 3; }));
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "six"}));

  LogCapture log;
  // With loopback as the own address, a foreign target is refused, and the two functions log
  // slightly different texts.
  EXPECT_EQ(SCKsendudp("10.1.1.1:9", "x", 1), -1);
  EXPECT_EQ(SCKsendudpchn(udp.get(), "10.1.1.1:9", "x", 1), -1);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"do not send udp\n", "do not sendudp\n"}));
  // These three fail on their arguments, a missing port, port -1 and a null socket, before
  // testconnect is asked.
  EXPECT_EQ(SCKsendudp("127.0.0.1", "x", 1), -1);
  EXPECT_EQ(SCKsendudp("127.0.0.1:-1", "x", 1), -1);
  EXPECT_EQ(SCKsendudpchn(nullptr, ":9", "x", 1), -1);
  EXPECT_EQ(testconnect(make_address("10.1.1.1")), 0);
  // Once the own address is no longer loopback, the same target is allowed.
  localzelmIP = make_address("10.0.0.5");
  EXPECT_EQ(testconnect(make_address("10.1.1.1")), 1);
}

TEST_F(SckTest, TestLifeEndsTheMachineOnlyWhenTheLifeSocketDied) {
  EXPECT_EQ(SCKtestLife(), 0);  // no life socket
  // The socket is never connected; setAlive alone plays its life and death.
  SSocket life(SSocket::TCP_CLIENT, io, nullptr, nullptr);
  socklife = 7;
  EXPECT_EQ(SCKtestLife(), 0);  // registered under another id
  registry[7] = &life;
  life.setAlive(true);
  EXPECT_EQ(SCKtestLife(), 0);
  life.setAlive(false);
  LogCapture log(0);
  endedWith = -99;
  EXPECT_EQ(SCKtestLife(), -1);
  EXPECT_EQ(endedWith, 0);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"\n\nBroken LifeSocket\n"});
  EXPECT_EQ(SCKpostclose(7), 0);
}

}  // namespace
