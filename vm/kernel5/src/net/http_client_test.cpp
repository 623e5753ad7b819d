// Tests of the HTTP client package against loopback peers: a plain listener that records the exact
// request, nginx serving a large file, and tinyproxy as the HTTP proxy.
#include "net/http_client.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "log.h"
#include "net/host_address.h"
#include "net/net_limits.h"
#include "net/proxy_auth.h"
#include "net/upnp.h"
#include "net/tcp_server_test_support.h"
#include "settings.h"
#include "variables.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"

using namespace pkgtest;
using namespace nettest;

namespace {

// OTOI(ANSWER) is also the key into behaviours, which lets a test put its own reaction in place of
// the fixture's, as the nginx test does to write pieces to disk.
const int32_t ANSWER = callback(4, 1);
// Passed as the first argument of the requests made by get and getEx, and deleted by TearDown
// while the machine still exists.
const int32_t CHANNEL = ITOO(1);

// Accepts one connection, keeps the request (its body too) and answers `reply`.
class OneShotServer {
 public:
  // listenPeer fills port while listener_ is being initialised. This works because port is
  // declared before listener_: its "= 0" has already run and cannot wipe the number afterwards.
  // The thread starts in the body, once request and the other members exist.
  explicit OneShotServer(std::string reply) : listener_(listenPeer(port)) {
    thread_ = std::thread([this, reply] {
      int fd = acceptPeer(listener_, 10000);
      if (fd < 0) return;
      // Reading one byte at a time stops exactly behind the blank line, so no byte of a body is
      // swallowed here and the length read below gets it whole. An empty read ends the wait when
      // the peer stays silent or closes.
      while (request.find("\r\n\r\n") == std::string::npos) {
        std::string got = readPeer(fd, 1, 5000);
        if (got.empty()) break;
        request += got;
      }
      size_t length = request.find("Content-length: ");
      // 16 is the length of "Content-length: ", and stoul stops at the carriage return:
      // "Content-length: 7\r\n" makes it read 7 more bytes. The search is case-sensitive, so it
      // depends on the client's exact spelling; without a match no body is read.
      if (length != std::string::npos) request += readPeer(fd, std::stoul(request.substr(length + 16)));
      writePeer(fd, reply);
      // For a reply that states no length, this close is what tells the client that the answer is
      // over.
      close(fd);
    });
  }
  // The join comes first because the thread may still be accepting on listener_.
  ~OneShotServer() {
    thread_.join();
    close(listener_);
  }
  int port = 0;
  // Filled by the thread and complete before the reply is written, so tests read it only after
  // they have seen the answer end.
  std::string request;

 private:
  int listener_;
  std::thread thread_;
};

class HttpClientTest : public PackageTest {
 protected:
  // HTTPproxy is emptied before registration because ZELMloadHTTP detects the proxy and should not
  // start from a leftover setting. The short resolve time-out keeps the test with an unresolvable
  // name quick.
  void SetUp() override {
    PackageTest::SetUp();
    HTTPproxy[0] = 0;
    ASSERT_EQ(registerWith(ZELMloadHTTP), 0);
    savedTimeout = SCKresolveTimeout;
    SCKresolveTimeout = std::chrono::milliseconds(500);
  }
  // set_proxy applies whatever HTTPproxy holds, so the text is cleared first; that puts the
  // process-wide proxy back to direct connections for the next test. The base class comes last
  // because the channel deletion needs m.
  void TearDown() override {
    OBJdelChn(m, CHANNEL);
    SCKresolveTimeout = savedTimeout;
    HTTPproxy[0] = 0;
    set_proxy();
    PackageTest::TearDown();
  }
  // INETGetURLex2 when headers are given, else INETGetURLex; a null text is NIL.
  int32_t get(const char* url, int flags = 0, const char* method = "GET", const char* headers = nullptr,
              const char* data = nullptr) {
    // The stack pointer is saved before the arguments go on and put back after the result is read,
    // so a call leaves the stack as it found it.
    int32_t pp = m->pp;
    MMpush(m, CHANNEL);
    Mpushstrbloc(m, method);
    Mpushstrbloc(m, url);
    // INETGetURLex2 takes one more argument than INETGetURLex, between the URL and the data, so
    // nothing may be pushed here for the shorter form.
    if (headers) Mpushstrbloc(m, headers);
    Mpushstrbloc(m, data);
    MMpush(m, ITOO(flags));
    MMpush(m, ANSWER);
    MMpush(m, ITOO(3));
    EXPECT_EQ(headers ? DINETGetURLex2(m) : DINETGetURLex(m), 0);
    int32_t result = MMget(m, 0);
    m->pp = pp;
    return result;
  }
  // A plain GET without headers or data, so the client supplies its default header lines.
  int32_t getEx(const char* url, int flags = 0) {
    int32_t pp = m->pp;
    MMpush(m, CHANNEL);
    Mpushstrbloc(m, "GET");
    Mpushstrbloc(m, url);
    MMpush(m, NIL);
    MMpush(m, ITOO(flags));
    MMpush(m, ANSWER);
    MMpush(m, ITOO(3));
    EXPECT_EQ(DINETGetURLex(m), 0);
    int32_t result = MMget(m, 0);
    m->pp = pp;
    return result;
  }
  // The fourth word of a callback is 0 for a piece of data and the end code otherwise. Only the
  // last call is looked at, so a test that makes several requests must clear calls between them.
  bool ended() const { return !calls.empty() && calls.back().words[3] != ITOO(0); }
  // The pieces of data before the end, joined.
  std::string body() const {
    std::string out;
    for (const Call& c : calls)
      if (c.words[3] == ITOO(0)) out += c.texts[2];
    return out;
  }
  // Gives -1 while the request is running, which cannot be mistaken for the end codes 1 (complete)
  // and 2 (failed or cut short).
  int endCode() const { return ended() ? OTOI(calls.back().words[3]) : -1; }
  std::string proxy() {
    int32_t pp = m->pp;
    INETgetProxy(m);
    std::string text = MMget(m, 0) == NIL ? "NIL" : textOf(m, MMget(m, 0));
    m->pp = pp;
    return text;
  }
  // Returns the native's own answer, which is the text as given even when it is not usable as a
  // proxy; proxy() tells what was really applied.
  std::string setProxy(const char* text) {
    int32_t pp = m->pp;
    Mpushstrbloc(m, text);
    INETsetProxy(m);
    std::string answer = MMget(m, 0) == NIL ? "NIL" : textOf(m, MMget(m, 0));
    m->pp = pp;
    return answer;
  }

  std::chrono::milliseconds savedTimeout{0};
};

TEST_F(HttpClientTest, RegistrationDeclaresTheTable) {
  EXPECT_EQ(OBJtypebyname("INET"), ObjInetType);
  EXPECT_EQ(OBJnbreflexByType(ObjInetType), 1);
  EXPECT_TRUE(registered("INET.pkg", INETnatives, INET_NATIVE_COUNT));
  // The constant is looked up by name in the package environment, and the index is checked before
  // it is used to fetch the value.
  int32_t header = Msearchinpak(m, global(KEPT_ENVIRONMENT), "INET_HEADER");
  ASSERT_GE(header, 0);
  EXPECT_EQ(MMfetch(m, header, VAR_VALUE), ITOO(INET_HEADER));
}

TEST_F(HttpClientTest, TheDefaultRequestIsExactAndTheBodyFollowsWithoutTheHeader) {
  LogCapture log;
  OneShotServer server("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nbody bytes");
  std::string url = "http://127.0.0.1:" + std::to_string(server.port);
  ASSERT_NE(getEx(url.c_str()), NIL);
  ASSERT_TRUE(runUntil([&] { return ended(); }));
  // A URL without a path is requested as "/", and the Host line leaves out the port even though
  // the URL names one.
  EXPECT_EQ(server.request, "GET / HTTP/1.0\r\nUser-Agent: ZELM\r\nPragma: no-cache\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(body(), "body bytes");
  // The reply has no Content-Length, so the closing of the connection counts as a normal end.
  EXPECT_EQ(endCode(), 1);
  // The 3 that getEx pushed last comes back as the callback's second word.
  EXPECT_EQ(calls[0].words[1], ITOO(3));
  EXPECT_TRUE(log.contains("** connecting to 127.0.0.1:" + std::to_string(server.port) + ", request: GET\n"));
}

TEST_F(HttpClientTest, HeaderModeStreamsTheWholeAnswerAndPostsCarryTheirLength) {
  OneShotServer server("HTTP/1.0 201 Created\r\n\r\n");
  std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/up/load?x=1";
  LogCapture log;
  ASSERT_NE(get(url.c_str(), INET_HEADER, "POST", "Authorization: Basic c2VjcmV0", "a=1&b=2"), NIL);
  ASSERT_TRUE(runUntil([&] { return ended(); }));
  EXPECT_EQ(server.request,
            "POST /up/load?x=1 HTTP/1.0\r\nAuthorization: Basic c2VjcmV0\r\nHost: 127.0.0.1\r\n"
            "Content-length: 7\r\n\r\na=1&b=2");
  EXPECT_EQ(body(), "HTTP/1.0 201 Created\r\n\r\n");
  // Neither the script's headers nor its data may show up in the log, since they can carry
  // credentials.
  EXPECT_EQ(log.text().find("c2VjcmV0"), std::string::npos);
  EXPECT_EQ(log.text().find("a=1"), std::string::npos);
}

// Completeness is judged by what the answer itself announces: 3 bytes where 16000000 were declared
// give 2, and so does a chunked body that closes before its "0" chunk.
TEST_F(HttpClientTest, AnAnswerCutShortEndsWithCodeTwo) {
  struct Case {
    const char* reply;
    int code;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nabcde", 1},
      {"HTTP/1.0 200 OK\r\nContent-Length: 16000000\r\n\r\nabc", 2},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 1},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", 2},
  };
  for (const Case& c : cases) {
    // Without this, ended() would be true at once from the previous case's final call.
    calls.clear();
    LogCapture log;
    OneShotServer server(c.reply);
    std::string url = "http://127.0.0.1:" + std::to_string(server.port);
    ASSERT_NE(getEx(url.c_str()), NIL);
    ASSERT_TRUE(runUntil([&] { return ended(); })) << c.reply;
    EXPECT_EQ(endCode(), c.code) << c.reply;
    EXPECT_EQ(log.contains("INET: the connection closed before the end of the answer\n"), c.code == 2) << c.reply;
  }
}

TEST_F(HttpClientTest, ARequestToASilentServerEndsAfterTheIdleTimeOut) {
  NetLimits saved = netLimits;
  netLimits.httpClientIdleSeconds = 1;
  int port = 0;
  int listener = listenPeer(port);
  LogCapture log;
  std::string url = "http://127.0.0.1:" + std::to_string(port);
  ASSERT_NE(getEx(url.c_str()), NIL);
  // The connection is accepted and held open without a reply, so the end can only come from the
  // idle limit and not from a close.
  int fd = acceptPeer(listener, 5000);
  ASSERT_TRUE(runUntil([&] { return ended(); }));
  EXPECT_EQ(endCode(), 2);
  EXPECT_TRUE(log.contains("INET: no answer within 1 s, request ended\n")) << log.text();
  close(fd);
  close(listener);
  netLimits = saved;
}

TEST_F(HttpClientTest, AProxysDemandForCredentialsReachesTheScriptLikeAnyAnswer) {
  OneShotServer server("HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\ndenied");
  std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/";
  ASSERT_NE(getEx(url.c_str()), NIL);
  ASSERT_TRUE(runUntil([&] { return ended(); }));
  EXPECT_EQ(body(), "denied");
  // The status does not affect the end code: a 407 that arrives whole ends with 1.
  EXPECT_EQ(endCode(), 1);
  // The channel reader's credentials message is taken and changes nothing; UPnP registers nothing.
  EXPECT_EQ(PROXYHTTP_SetAuthInfos(m, "__@ProxyHttpAuthentication user pass"), 0);
  EXPECT_EQ(PROXYHTTP_IsAuthorized(), 0);
  int32_t env = global(KEPT_ENVIRONMENT);
  MMpush(m, env);
  EXPECT_EQ(IniUPNP(m), 0);
  // The environment is still on top, so IniUPNP left the stack as it was.
  EXPECT_EQ(MMpull(m), env);
}

// Two kinds of failure are kept apart. A request refused on its text gives NIL and no callback at
// all; one that fails on the network gives a request object first and reports through the
// callback. Line breaks in the URL, method or headers belong to the first kind, since they would
// add lines to the request; a lone "\n" is enough.
TEST_F(HttpClientTest, BadRequestsGiveNilAndUnreachableOnesEndWithCodeTwo) {
  struct Case {
    const char* url;
    const char* method;
    const char* headers;
  } refused[] = {
      {"https://127.0.0.1/", "GET", nullptr},
      {"ftp://127.0.0.1/", "GET", nullptr},
      {"http:///path", "GET", nullptr},
      {"http://127.0.0.1:99999/", "GET", nullptr},
      {"http://127.0.0.1/", "", nullptr},
      {"http://127.0.0.1/\r\nX-Injected: 1", "GET", nullptr},
      {"http://127.0.0.1/", "GET /x HTTP/1.0\r\nX:", nullptr},
      {"http://127.0.0.1/", "GET", "A: b\r\n\r\nGET /smuggled HTTP/1.0"},
      {"http://127.0.0.1/", "GET", "A: b\nX-Injected: 1"},
  };
  for (const Case& c : refused) EXPECT_EQ(get(c.url, 0, c.method, c.headers), NIL) << c.url << " " << c.method;
  // 17 characters of prefix plus 1024 make a URL of 1041, which is refused for its length.
  std::string longUrl = "http://127.0.0.1/" + std::string(1024, 'a');
  EXPECT_EQ(getEx(longUrl.c_str()), NIL);
  EXPECT_TRUE(calls.empty());

  // A refused connection and a name that does not resolve start, then end with code 2.
  std::string refusedUrl = "http://127.0.0.1:" + std::to_string(freePort()) + "/";
  for (const char* url : {refusedUrl.c_str(), "http://no-such-host.invalid/"}) {
    calls.clear();
    ASSERT_NE(getEx(url), NIL) << url;
    ASSERT_TRUE(runUntil([&] { return ended(); })) << url;
    EXPECT_EQ(endCode(), 2) << url;
    // The single call is the end itself; no empty piece of data comes before it.
    EXPECT_EQ(calls.size(), 1u);
  }
}

TEST_F(HttpClientTest, StoppingARequestEndsItsCallbacks) {
  int port = 0;
  int listener = keep(listenPeer(port));
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  int32_t request = getEx(url.c_str());
  ASSERT_NE(request, NIL);
  // Storing the request in a global keeps it reachable for the script machine while the test goes
  // on.
  MMsetglobal(m, KEPT_CONNECTION, request);
  int fd = keep(acceptPeer(listener));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(callNative(m, DINETStopURL, {global(KEPT_CONNECTION)}), NIL);
  writePeer(fd, "HTTP/1.0 200 OK\r\n\r\nlate");
  // An io context that has run out of work returns from run_for at once until it is restarted. The
  // 100 ms give the late answer time to reach a callback if one were still attached.
  io.restart();
  io.run_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(MMfetch(m, OTOP(global(KEPT_CONNECTION)), 5) != ITOO(0), true);
}

TEST_F(HttpClientTest, ProxySettingsAreKeptByTheClient) {
  // With http_proxy absent, the client has to build the children's value itself, and the last
  // check can show that the process's own variable was not created.
  ScopedEnv unset("http_proxy", nullptr);
  EXPECT_EQ(setProxy("h"), "h");
  EXPECT_EQ(proxy(), "h:80");
  EXPECT_EQ(setProxy("proxy.example:3128"), "proxy.example:3128");
  EXPECT_EQ(proxy(), "proxy.example:3128");
  EXPECT_EQ(setProxy("http://p.example:8080/"), "http://p.example:8080/");
  EXPECT_EQ(proxy(), "p.example:8080");
  // A text of 256 characters is too long to apply: the native still echoes it, but the proxy set
  // just before is gone and connections are direct.
  EXPECT_EQ(setProxy(std::string(256, 'x').c_str()), std::string(256, 'x'));
  EXPECT_EQ(proxy(), "NIL");
  EXPECT_EQ(setProxy(nullptr), "NIL");
  EXPECT_EQ(proxy(), "NIL");
  EXPECT_EQ(setProxy("h:bad"), "h:bad");
  EXPECT_EQ(proxy(), "NIL");
  setProxy("h");
  EXPECT_EQ(callNative(m, DINETdisableProxy, {}), NIL);
  EXPECT_STREQ(HTTPproxy, "no");
  EXPECT_EQ(proxy(), "NIL");
  // Children get the first proxy applied in their own environment; ours stays as it was.
  EXPECT_STREQ(INETproxyForChildren(), "http://h");
  EXPECT_EQ(getenv("http_proxy"), nullptr);
}

TEST_F(HttpClientTest, TheProxyIsDetectedFromTheEnvironment) {
  ScopedEnv proxyVar("HTTP_PROXY", "127.0.0.1:3128");
  HTTPproxy[0] = 0;
  LogCapture log;
  auto_detect_proxy();
  EXPECT_STREQ(autoHTTPproxy, "127.0.0.1:3128");
  EXPECT_STREQ(autoSOCKSproxy, "no");
  EXPECT_EQ(proxy(), "127.0.0.1:3128");
  EXPECT_TRUE(log.contains("autoHTTPproxy=127.0.0.1:3128\n"));
  EXPECT_TRUE(log.contains("HTTP Connection via 127.0.0.1:3128\n\n"));
  // Destroyed before proxyVar, so the variable's value from before the test is the one restored
  // last.
  ScopedEnv none("HTTP_PROXY", nullptr);
  HTTPproxy[0] = 0;
  auto_detect_proxy();
  EXPECT_STREQ(autoHTTPproxy, "no");
  EXPECT_EQ(proxy(), "NIL");
}

TEST_F(HttpClientTest, ThroughTinyproxyTheRequestLineCarriesTheAbsoluteUrl) {
  TempFolder folder;
  int port = freePort();
  std::ofstream(folder.at("tinyproxy.conf")) << "Port " << port << "\nListen 127.0.0.1\nTimeout 10\nLogFile \""
                                              << folder.at("tinyproxy.log")
                                              << "\"\nLogLevel Info\nMaxClients 10\nAllow 127.0.0.1\n";
  Program tinyproxy({"tinyproxy", "-d", "-c", folder.at("tinyproxy.conf")});
  ASSERT_TRUE(tinyproxy.ready(port));
  setProxy(("127.0.0.1:" + std::to_string(port)).c_str());
  // "h" is never resolved by the client; the name goes to the proxy inside the request line, where
  // the log shows it with the port written out as "h:80".
  ASSERT_NE(getEx("http://h/"), NIL);
  ASSERT_TRUE(runUntil([&] { return ended(); }, 20000));
  EXPECT_EQ(endCode(), 1);
  // The proxy could not reach "h": its own answer comes back like any other.
  EXPECT_NE(body().find("</html>"), std::string::npos) << body();
  std::ifstream logFile(folder.at("tinyproxy.log"));
  std::string logText((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(logText.find("): GET http://h:80/ HTTP/1.0\n"), std::string::npos) << logText;
}

TEST_F(HttpClientTest, ALargeDownloadFromNginxArrivesIntact) {
  TempFolder folder;
  std::filesystem::create_directories(folder.at("www"));
  {
    std::ofstream big(folder.at("www/big.bin"), std::ios::binary);
    // The fixed seed makes the same file on each run, and random words make a lost, repeated or
    // swapped piece change the checksum.
    std::mt19937 random(11);
    std::vector<uint32_t> block(1 << 16);
    for (int i = 0; i < 200; i++) {
      for (uint32_t& w : block) w = random();
      big.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 4));
    }
  }
  int port = freePort();
  std::ofstream(folder.at("nginx.conf"))
      << "daemon off;\nmaster_process off;\nerror_log " << folder.at("error.log") << ";\npid " << folder.at("nginx.pid")
      << ";\nevents { worker_connections 16; }\nhttp {\n access_log off;\n client_body_temp_path "
      << folder.path() << ";\n proxy_temp_path " << folder.path() << ";\n fastcgi_temp_path " << folder.path()
      << ";\n uwsgi_temp_path " << folder.path() << ";\n scgi_temp_path " << folder.path()
      << ";\n server {\n  listen 127.0.0.1:" << port << ";\n  root " << folder.at("www") << ";\n }\n}\n";
  Program nginx({"nginx", "-p", folder.path(), "-c", folder.at("nginx.conf")});
  ASSERT_TRUE(nginx.ready(port));
  std::ofstream got(folder.at("got.bin"), std::ios::binary);
  // Pieces go straight to disk as they arrive. The final call is left out of the file, and a
  // result is pushed in both cases because the callback must return one.
  behaviours[OTOI(ANSWER)] = [&got](Mmachine* m, const Call& call) {
    if (call.words[3] == ITOO(0)) got << call.texts[2];
    MMpush(m, ITOO(0));
  };
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big.bin";
  ASSERT_NE(getEx(url.c_str()), NIL);
  ASSERT_TRUE(runUntil([&] { return ended(); }, 60000));
  EXPECT_EQ(endCode(), 1);
  // Closing flushes the stream; the size and checksum below would otherwise miss buffered bytes.
  got.close();
  // One block is 65536 words of 4 bytes, or 1 << 18 bytes; 200 of them make 52428800.
  EXPECT_EQ(std::filesystem::file_size(folder.at("got.bin")), 200u << 18);
  EXPECT_EQ(runBeside("sha256sum < " + folder.at("www/big.bin")), runBeside("sha256sum < " + folder.at("got.bin")));
}

}  // namespace
