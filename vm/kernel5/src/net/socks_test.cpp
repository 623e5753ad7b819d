// The SOCKS client against real proxies (dante for SOCKS 4 and 5, microsocks for SOCKS 5 with a
// user name and password) started on loopback, and against a scripted fake proxy for the replies
// that real proxies do not give on demand.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "net/host_address.h"
#include "net/net_test_support.h"
#include "net/sck.h"
#include "net/socks.h"
#include "testsupport/machine_fixture.h"

using namespace nettest;
using boost::asio::ip::address;
using boost::asio::ip::make_address;

namespace {

// Destinations live on 127.0.0.2: a connection to the local-connection address never takes the proxy.
const char* const DESTINATION = "127.0.0.2";

// Port 0 in the zeroed address lets the system choose a free port, and `getsockname` reads the
// choice back into `port`, so no test depends on a fixed number.
int listenOn(const char* host, int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, host, &a.sin_addr);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(fd, 16);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Echoes every connection it accepts until it is destroyed.
class EchoServer {
 public:
  // `listenOn` writes `port` from the initializer list. This works because `port` is declared
  // before `listener_`, so its own `= 0` has already run; with the two swapped, the number would
  // be reset.
  EchoServer() : listener_(listenOn(DESTINATION, port)) {
    thread_ = std::thread([this] {
      // Connections are served one at a time: a second client waits in the listen queue until the
      // first one is closed.
      while (!stop_) {
        int fd = acceptPeer(listener_, 100);
        if (fd < 0) continue;
        char buffer[4096];
        while (!stop_) {
          pollfd p{fd, POLLIN, 0};
          // The short time-out brings the loop back to `stop_`, so a client that stays connected
          // but silent does not hold up the destructor.
          if (poll(&p, 1, 100) == 0) continue;
          ssize_t n = read(fd, buffer, sizeof buffer);
          if (n <= 0) break;
          writePeer(fd, std::string(buffer, static_cast<size_t>(n)));
        }
        close(fd);
      }
    });
  }
  // The order matters: the flag ends the loops, the join waits until the thread has stopped using
  // `listener_`, and then the descriptor can be closed.
  ~EchoServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  int port = 0;

 private:
  int listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// One move in a fake proxy's script; `kind` decides which of the other two fields counts.
struct Step {
  enum Kind { READ, WRITE, PAUSE } kind;
  std::string bytes;  // WRITE: what to send
  size_t count;       // READ: how many bytes; PAUSE: milliseconds
};
Step reads(size_t n) { return {Step::READ, "", n}; }
Step writes(std::string b) { return {Step::WRITE, std::move(b), 0}; }
Step pause(size_t ms) { return {Step::PAUSE, "", ms}; }

// Accepts one connection and plays its script; keeps what the client sent.
class FakeProxy {
 public:
  // The thread gets its own copy of the script, because the parameter is gone once the constructor
  // returns. As in `EchoServer`, `port` has to be declared before `listener_`.
  explicit FakeProxy(std::vector<Step> script) : listener_(listenOn("127.0.0.1", port)) {
    thread_ = std::thread([this, script] {
      int fd = acceptPeer(listener_, 5000);
      if (fd < 0) return;
      for (const Step& s : script) {
        if (s.kind == Step::READ) received += readPeer(fd, s.count, 5000);
        if (s.kind == Step::WRITE) writePeer(fd, s.bytes);
        if (s.kind == Step::PAUSE) usleep(static_cast<useconds_t>(s.count * 1000));
      }
      // Holds the connection open past the last step until this read returns, instead of closing
      // straight after the last write. The result is dropped, so a byte sent after the script does
      // not appear in `sent()`.
      readPeer(fd, 1, 300);
      close(fd);
    });
  }
  ~FakeProxy() {
    // `sent()` may have joined the thread already, and a second join would throw.
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  // Waits for the script to end; what the client sent.
  std::string sent() {
    if (thread_.joinable()) thread_.join();
    return received;
  }
  int port = 0;

 private:
  int listener_;
  // The thread writes this without a lock; tests read it through `sent()`, whose join comes first.
  std::string received;
  std::thread thread_;
};

// Takes numbers so that zero bytes and values above 127, such as 0xFF, can stand in a packet; a
// string built from a C literal would stop at the first zero.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The proxy and the SOCKS settings are process-wide, so the fixture sets them before a test and
// puts defaults back after it. Otherwise a result could depend on which test ran before.
class SocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder = Recorder();
    SCKkernelLinks links;
    links.context = &io;
    links.netEvent = record;
    SCKsetKernelLinks(links);
    SCKloopbackIP();
    SOCKSsetVersion(5);
    SOCKSsetAuthentication(0);
    SOCKSsetUsername(nullptr);
    SOCKSsetPassword(nullptr);
  }
  void TearDown() override {
    // Undoes the shortened time-out of the silent proxy test, also when that test stops early at a
    // failed assertion.
    socksTimeout = std::chrono::milliseconds(10000);
    SCKsetproxy(nullptr, "0", "0.0.0.0");
    SCKsetKernelLinks(SCKkernelLinks());
    SOCKSsetVersion(4);
  }
  void useProxy(int port) { SCKsetproxy("127.0.0.1", std::to_string(port).c_str(), "255.255.255.255"); }

  // Connects to the echo server through the configured proxy and checks that the tunnel carries
  // exactly what is sent, with none of the proxy's reply bytes in front.
  void expectTunnel(const EchoServer& echo) {
    address resolved;
    int port = 0, state = 0;
    std::string target = std::string(DESTINATION) + ":" + std::to_string(echo.port);
    std::unique_ptr<SSocket> s(SCKconnect(target.c_str(), resolved, port, state));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isAlive());
    EXPECT_EQ(SCKsend(s.get(), "ping", 4), 4);
    std::string got;
    // Answers 0 throughout, since a non-zero result would stop the socket's cycle before the echo
    // has arrived. Data is gathered because it may come in pieces.
    recorder.reply = [&got](SSocket* socket, int event, int) {
      if (event != FD_READ) return 0;
      std::string out;
      address from;
      int fromPort = 0;
      if (SCKrecv(socket, out, 16384, from, fromPort) > 0) got += out;
      return 0;
    };
    EXPECT_TRUE(runUntil(io, [&got] { return got.size() >= 4; }));
    // An exact comparison: a reply byte that the handshake failed to read would stand in front of
    // the echo and show up here.
    EXPECT_EQ(got, "ping");
  }

  boost::asio::io_context io;
};

// The two setters accept different values, so a row holds a result for each: 4 is a version but
// not a flag, 1 is a flag but not a version.
TEST(SocksSettings, VersionAuthenticationAndFieldLimits) {
  struct Case {
    int value;
    int version;
    int authentication;
  } cases[] = {{4, 0, -1}, {5, 0, -1}, {0, -1, 0}, {1, -1, 0}, {6, -1, -1}, {-1, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(SOCKSsetVersion(c.value), c.version) << c.value;
    EXPECT_EQ(SOCKSsetAuthentication(c.value), c.authentication) << c.value;
  }
  // Shows that refused values change nothing: 5 was the last version accepted, though 0, 1, 6 and
  // -1 were tried after it, and 1 was the last flag accepted.
  EXPECT_EQ(socksVer, 5);
  EXPECT_EQ(socks5Authentication, 1);
  // The limit from both sides: 254 characters fit, 255 do not.
  EXPECT_EQ(SOCKSsetUsername(std::string(254, 'u').c_str()), 0);
  EXPECT_EQ(SOCKSsetUsername(std::string(255, 'u').c_str()), -1);
  EXPECT_EQ(SOCKSsetPassword(std::string(255, 'p').c_str()), -1);
  EXPECT_EQ(SOCKSsetUsername(nullptr), 0);
  EXPECT_EQ(SOCKSsetPassword(nullptr), 0);
  // This test runs without the fixture, so it puts the settings back itself.
  SOCKSsetVersion(4);
  SOCKSsetAuthentication(0);
}

TEST_F(SocksTest, Socks4AndSocks5ThroughDante) {
  int port = freePort();
  char dir[] = "/tmp/zelm-dante-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string config = std::string(dir) + "/danted.conf";
  std::ofstream(config) << "logoutput: " << dir << "/danted.log\n"
                        << "internal: 127.0.0.1 port = " << port << "\n"
                        << "external: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n"
                        << "user.privileged: root\nuser.unprivileged: nobody\n"
                        << "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                        << "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n";
  {
    // Lives in an inner block so that the object is gone before the directory with its files is
    // removed below.
    nettest::Program dante({"danted", "-f", config, "-p", std::string(dir) + "/danted.pid", "-N", "1"});
    ASSERT_TRUE(dante.ready(port)) << "danted did not start";
    EchoServer echo;
    useProxy(port);
    // The same proxy serves both versions, so the handshake is what differs between the two
    // passes.
    for (int version : {4, 5}) {
      SOCKSsetVersion(version);
      LogCapture log;
      expectTunnel(echo);
      std::vector<std::string> lines = log.messages();
      // Must stop the test when it fails, because the lines after it index up to `lines[2]`.
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines[1], "using proxy 127.0.0.1 255.255.255.255\n");
      EXPECT_EQ(lines[2].rfind("SCKconnect : socket ", 0), 0u);
      // 11 is the length of the expected ending, a space, nine letters and a newline. The line is
      // checked at its two ends because the part between them is not fixed.
      EXPECT_EQ(lines[2].substr(lines[2].size() - 11), " connected\n");
    }
  }
  std::filesystem::remove_all(dir);
}

TEST_F(SocksTest, Socks5ThroughMicrosocksWithAndWithoutUserAndPassword) {
  EchoServer echo;
  {
    int port = freePort();
    nettest::Program plain({"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port)});
    ASSERT_TRUE(plain.ready(port)) << "microsocks did not start";
    useProxy(port);
    // Authentication is off here, and a choice of method 2 would then end in class 10, so a
    // working tunnel shows that the proxy chose method 0.
    expectTunnel(echo);
  }
  int port = freePort();
  nettest::Program guarded({"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port), "-u", "zelm", "-P", "s3cret"});
  ASSERT_TRUE(guarded.ready(port));
  useProxy(port);
  address destination = make_address(DESTINATION);

  LogCapture log;
  {
    SSocket s(SSocket::TCP_CLIENT, io, nullptr, nullptr);
    EXPECT_EQ(SOCKSconnect(&s, destination, static_cast<uint16_t>(echo.port)), 10);  // credentials not offered
  }
  SOCKSsetAuthentication(1);
  SOCKSsetUsername("zelm");
  SOCKSsetPassword("wrong");
  {
    // A new socket, because the first attempt left its connection in the middle of a handshake.
    SSocket s(SSocket::TCP_CLIENT, io, nullptr, nullptr);
    EXPECT_EQ(SOCKSconnect(&s, destination, static_cast<uint16_t>(echo.port)), 13);
  }
  // The whole log is compared, so the two attempts must have produced these two messages and
  // nothing else.
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"proxy socks ERROR   : SOCKS 5 : access rejected. Authentication needed\n",
                                      "proxy socks ERROR   : SOCKS 5 : authentication failed\n"}));
  SOCKSsetPassword("s3cret");
  expectTunnel(echo);
  // The capture is still running during the successful login, so this check covers that one as
  // well as the failed one.
  EXPECT_EQ(log.text().find("s3cret"), std::string::npos);
}

TEST_F(SocksTest, Socks4RejectionGivesClassSixWithItsDetail) {
  SOCKSsetVersion(4);
  // 9 bytes is the complete request with its empty user id. Code 91 becomes detail 91 - 90 = 1,
  // the second text of class 6.
  FakeProxy proxy({reads(9), writes(bytes({0, 91, 0, 0, 0, 0, 0, 0}))});
  useProxy(proxy.port);
  LogCapture log;
  SSocket s(SSocket::TCP_CLIENT, io, nullptr, nullptr);
  // The two bytes of 0x1F90 differ, so a port written low byte first would show in the comparison
  // below.
  EXPECT_EQ(SOCKSconnect(&s, make_address("10.1.2.3"), 0x1F90), 6);
  EXPECT_EQ(proxy.sent(), bytes({4, 1, 0x1F, 0x90, 10, 1, 2, 3, 0}));
  EXPECT_EQ(log.messages(),
            std::vector<std::string>{"proxy socks ERROR   : SOCKS 4 : proxy socks has rejected the command request\n"
                                     "\t : request rejected or failed\n"});
}

TEST_F(SocksTest, Socks5MethodRefusalsAndCredentials) {
  // In the last row the login takes 6 bytes (1, length 1, "u", length 2, "pw") and the request 10.
  // Code 5 then selects "Connection refused", and the script ends without a bound address because
  // a refusal is reported before one is read.
  struct Case {
    std::vector<Step> script;
    int authentication;
    int expected;
    std::string sent;
    std::string logged;
  } cases[] = {
      {{reads(4), writes(bytes({5, 0xFF}))}, 0, 9, bytes({5, 2, 0, 2}),
       "proxy socks ERROR   : SOCKS 5 : unable to manage authentication method the proxy socks asked\n"},
      {{reads(4), writes(bytes({5, 1}))}, 0, 9, bytes({5, 2, 0, 2}),
       "proxy socks ERROR   : SOCKS 5 : unable to manage authentication method the proxy socks asked\n"
       "\t : GSSAPI AUTHENTICATION\n"},
      {{reads(4), writes(bytes({5, 2}))}, 0, 10, bytes({5, 2, 0, 2}),
       "proxy socks ERROR   : SOCKS 5 : access rejected. Authentication needed\n"},
      {{reads(4), writes(bytes({5, 2})), reads(6), writes(bytes({1, 0})), reads(10), writes(bytes({5, 5, 0, 1}))},
       1, 16, bytes({5, 2, 0, 2, 1, 1, 'u', 2, 'p', 'w', 5, 1, 0, 1, 10, 1, 2, 3, 0, 80}),
       "proxy socks ERROR   : SOCKS 5 : proxy socks has been unable to process the command request\n"
       "\t : Connection refused\n"},
  };
  for (const Case& c : cases) {
    SOCKSsetAuthentication(c.authentication);
    SOCKSsetUsername("u");
    SOCKSsetPassword("pw");
    EXPECT_EQ(SOCKSsetUsername(std::string(255, 'x').c_str()), -1);  // the previous name stays
    FakeProxy proxy(c.script);
    useProxy(proxy.port);
    LogCapture log;
    SSocket s(SSocket::TCP_CLIENT, io, nullptr, nullptr);
    EXPECT_EQ(SOCKSconnect(&s, make_address("10.1.2.3"), 80), c.expected);
    // Also shows where the client stopped: in the first three rows nothing may follow the 4 bytes
    // of the greeting.
    EXPECT_EQ(proxy.sent(), c.sent) << c.expected;
    EXPECT_EQ(log.messages(), std::vector<std::string>{c.logged});
  }
}

TEST_F(SocksTest, Socks5ReplyIsReadWholeEvenWhenSplit) {
  // One reply for each address kind. After the 4 fixed bytes come 4 + 2 = 6 for IPv4, 1 + 9 + 2 =
  // 12 for the name with its length byte, and 16 + 2 = 18 for IPv6.
  struct Case {
    std::string reply;
  } cases[] = {
      {bytes({5, 0, 0, 1, 127, 0, 0, 9, 0x12, 0x34})},
      {bytes({5, 0, 0, 3, 9}) + "proxy.lan" + bytes({0, 80})},
      {bytes({5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80})},
  };
  for (const Case& c : cases) {
    std::vector<Step> script = {reads(4), writes(bytes({5, 0})), reads(10)};
    // Single bytes with pauses between them make the client gather a reply over several receives,
    // including a split between the head and the address.
    for (char ch : c.reply) {
      script.push_back(writes(std::string(1, ch)));
      script.push_back(pause(5));
    }
    // Plays the part of a server that speaks first. If the client read too much, the start of this
    // would be missing; if too little, reply bytes would precede it.
    script.push_back(writes("hello"));
    FakeProxy proxy(script);
    useProxy(proxy.port);
    SSocket s(SSocket::TCP_CLIENT, io, nullptr, nullptr);
    EXPECT_EQ(SOCKSconnect(&s, make_address("10.1.2.3"), 80), 0);
    std::string out;
    std::string data;
    // The five bytes may arrive in pieces. The limit on attempts ends the loop even when they
    // never add up.
    for (int i = 0; i < 5 && data.size() < 5; i++) {
      if (s.recv(16384, out) <= 0) break;
      data += out;
    }
    EXPECT_EQ(data, "hello");
    proxy.sent();
  }
}

TEST_F(SocksTest, SilentProxyAndRefusedTargetsFailWithinBounds) {
  // Well below the silent proxy's pause of 1000 ms, so the client gives up while the connection is
  // still open, and gets class 8 for the missing method choice.
  socksTimeout = std::chrono::milliseconds(200);
  {
    FakeProxy silent({reads(4), pause(1000)});
    useProxy(silent.port);
    LogCapture log;
    SSocket s(SSocket::TCP_CLIENT, io, nullptr, nullptr);
    EXPECT_EQ(SOCKSconnect(&s, make_address("10.1.2.3"), 80), 8);
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{
                  "proxy socks ERROR   : SOCKS 5 : could not receive authentication methods enumeration from proxy\n"});
  }
  {
    // An IPv6 destination cannot be carried by the requests: an error before anything is sent.
    useProxy(freePort());
    SSocket s(SSocket::TCP_CLIENT, io, nullptr, nullptr);
    // One socket can serve all three attempts because the address is refused before any connect;
    // `isAlive` below confirms that no connection was made.
    EXPECT_EQ(SOCKSconnect(&s, make_address("::1"), 80), 14);
    // Stays in force for the next block too, so the `SCKconnect` attempt there takes the SOCKS 4
    // path.
    SOCKSsetVersion(4);
    EXPECT_EQ(SOCKSconnect(&s, make_address("::1"), 80), 4);
    EXPECT_FALSE(s.isAlive());
    EXPECT_EQ(SOCKSconnect(&s, make_address("10.1.2.3"), 80), 3);  // nothing listens there
  }
  {
    // SCKconnect drops the socket when the tunnel cannot be made.
    useProxy(freePort());
    LogCapture log;
    address resolved;
    int port = 0, state = 0;
    EXPECT_EQ(SCKconnect("127.0.0.2:80", resolved, port, state), nullptr);
    std::vector<std::string> lines = log.messages();
    // Stops the test if the count is wrong, since the checks below go up to `lines[4]`.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Connect to 127.0.0.2 (127.0.0.2):80\n");
    EXPECT_EQ(lines[2].rfind("Socket connect error : ", 0), 0u);
    EXPECT_EQ(lines[3], "proxy socks ERROR   : could not connect socket to proxy\n");
    EXPECT_EQ(lines[4].rfind("SCKconnect : error connecting socket ", 0), 0u);
  }
  // Without a proxy the answer is class 1, whatever the version is set to.
  SCKsetproxy(nullptr, nullptr, nullptr);
  LogCapture log;
  SSocket s(SSocket::TCP_CLIENT, io, nullptr, nullptr);
  EXPECT_EQ(SOCKSconnect(&s, make_address("10.1.2.3"), 80), 1);
  // Written directly, because `SOCKSsetVersion` would refuse 3 and the branch for an unknown
  // version could not be reached.
  socksVer = 3;
  useProxy(freePort());
  EXPECT_EQ(SOCKSconnect(&s, make_address("10.1.2.3"), 80), 2);
  // Classes 1 and 2 are returned without passing through `SOCKSerror`, so the log stays empty.
  EXPECT_EQ(log.text(), "");
}

}  // namespace
