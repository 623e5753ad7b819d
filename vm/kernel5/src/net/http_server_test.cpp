// Tests of the HTTP server package against real clients on loopback (curl, wget, plain sockets):
// request framing, answers given at once or later, files, limits and statistics.
#include "net/http_server.h"

#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "log.h"
#include "net/host_address.h"
#include "net/net_limits.h"
#include "net/tcp_server_common.h"
#include "net/tcp_server_test_support.h"
#include "partitions.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"

using namespace pkgtest;
using namespace nettest;

namespace {

// Checks the server from the client's side of a real socket and from the script's side of its
// natives. Functions in `behaviours` play the script's callbacks, and the calls are recorded in
// `calls`, where tests read their order and arguments. SetUp installs default accept and request
// behaviours, which a test may replace; the request behaviour keeps the connection in a global so
// that natives can be called on it later. Server and test share one event loop, so a test waits
// with runUntil, which runs that loop, and not with a blocking read. HttpFileTest adds a request
// behaviour that looks files up.
const int32_t REQUEST = callback(3, 1);
// As with REQUEST and CLOSE, the first number is how many arguments the callback takes, and the
// second is what `code % 100` gives in recorded calls.
const int32_t ACCEPT = callback(2, 2);
const int32_t CLOSE = callback(2, 3);
const int32_t CHANNEL = ITOO(1);

class HttpServerTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    ASSERT_EQ(registerWith(ZELMloadHTTPserver), 0);
    // Every connection gets a close callback, and the request callback keeps its connection.
    behaviours[OTOI(ACCEPT)] = [](Mmachine* m, const Call& call) {
      // The three arguments of rflHTTPclose in order; the connection it leaves on the stack serves
      // as the callback's result.
      MMpush(m, call.arg(m, 0));
      MMpush(m, CLOSE);
      MMpush(m, ITOO(5));
      MrflHTTPclose(m);
    };
    keepAndAnswer("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello");
  }
  void TearDown() override {
    OBJdelChn(m, CHANNEL);
    // These two are globals that outlive a test, so a small limit or time-out set by one must not
    // reach the next.
    maxpostsize = HTTP_DEFAULT_MAXPOSTSIZE;
    HTTPidleTimeout = std::chrono::milliseconds(60000);
    PackageTest::TearDown();
  }
  // The request callback keeps its connection in a global and answers `text` (NIL when null).
  void keepAndAnswer(const char* text) {
    std::string answer = text ? text : "";
    bool nil = text == nullptr;
    // The text is captured by value, because the behaviour runs long after this function has
    // returned.
    behaviours[OTOI(REQUEST)] = [answer, nil](Mmachine* m, const Call& call) {
      MMsetglobal(m, KEPT_CONNECTION, call.arg(m, 0));
      if (nil)
        MMpush(m, NIL);
      else
        answerText(m, answer);
    };
  }
  void start() {
    int32_t server = startOnAFreePort(
        port, [&](int p) { return callNative(m, MstartHTTPserver, {CHANNEL, ITOO(p), REQUEST, ITOO(9)}); });
    MMsetglobal(m, KEPT_SERVER, server);
    ASSERT_NE(server, NIL);
    MMpush(m, server);
    MMpush(m, ACCEPT);
    MMpush(m, ITOO(6));
    ASSERT_EQ(MrflHTTPaccept(m), 0);
    m->pp++;
  }
  std::vector<int32_t> stats() {
    int32_t tuple = callNative(m, MgetHTTPstats, {global(KEPT_SERVER)});
    if (tuple == NIL) return {};
    // Connections, bytes received and bytes sent, still as tagged script integers; callers use
    // OTOI for arithmetic.
    return {MMfetch(m, OTOP(tuple), 0), MMfetch(m, OTOP(tuple), 1), MMfetch(m, OTOP(tuple), 2)};
  }
  // Gives 0 when the text was queued and 1 when the connection is closed. The connection is pushed
  // first because the text is the last argument and belongs on top.
  int32_t send(const std::string& text) {
    MMpush(m, global(KEPT_CONNECTION));
    pushText(m, text);
    MHTTPsend(m);
    return MMpull(m);
  }
  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
  // Reads until the server closes (at most the time-out) while the loop runs.
  std::string readAll(int fd) {
    std::string got;
    runUntil([&] {
      char buffer[65536];
      pollfd p{fd, POLLIN, 0};
      // The zero time-out keeps this from blocking: the server that must send the bytes runs on
      // the same loop.
      if (poll(&p, 1, 0) <= 0) return false;
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return true;
      got.append(buffer, static_cast<size_t>(n));
      return false;
    });
    return got;
  }

  int port = 0;
};

TEST_F(HttpServerTest, RegistrationDeclaresTheTableAndBoundsRequests) {
  EXPECT_EQ(OBJtypebyname("HTTPSERVER"), HTTPserver_type);
  EXPECT_EQ(OBJtypebyname("HTTPCON"), HTTPcon_type);
  EXPECT_EQ(OBJnbreflexByType(HTTPserver_type), 2);
  EXPECT_EQ(OBJnbreflexByType(HTTPcon_type), 3);
  const char* names[] = {"HTTPserver",   "HTTPcon",         "startHTTPserver",   "closeHTTPserver", "HTTPsend",
                         "closeHTTPcon", "rflHTTPclose",    "getHTTPstats",      "getHTTPclientIP", "getHTTPbufferSize",
                         "HTTPsendFile", "setHTTPmaxpostsize", "rflHTTPaccept"};
  for (int i = 0; i < HTTP_SERVER_NATIVE_COUNT; i++) EXPECT_STREQ(HTTPserverNatives[i].name, names[i]);
  EXPECT_TRUE(registered("HTTPserver.pkg2.0", HTTPserverNatives, HTTP_SERVER_NATIVE_COUNT));
  // NIL asks for the limit without changing it, which the last line repeats after the limit is
  // switched off.
  EXPECT_EQ(callNative(m, MsetHTTPmaxpostsize, {NIL}), ITOO(HTTP_DEFAULT_MAXPOSTSIZE));
  EXPECT_EQ(callNative(m, MsetHTTPmaxpostsize, {ITOO(0)}), ITOO(0));
  EXPECT_EQ(callNative(m, MsetHTTPmaxpostsize, {NIL}), ITOO(0));
}

TEST_F(HttpServerTest, CurlAndWgetFetchAnAnswerGivenByTheCallback) {
  LogCapture log;
  start();
  EXPECT_TRUE(log.contains("Http server started on port " + std::to_string(port) + "\n"));
  EXPECT_EQ(runBeside("curl -s --max-time 10 " + url("/a?b=c")), "hello");
  EXPECT_EQ(runBeside("wget -q -T 10 -t 1 -O - " + url("/w")), "hello");
  ASSERT_EQ(countCalls(REQUEST), 2);
  // Index 1, since call 0 is the accept callback; text 2 is the request, after the connection and
  // the user value.
  const std::string& first = calls[1].texts.at(2);
  EXPECT_EQ(first.rfind("GET /a?b=c HTTP/1.1\r\n", 0), 0u) << first;
  EXPECT_EQ(first.substr(first.size() - 4), "\r\n\r\n");
  // The 9 that start() gave to startHTTPserver comes back as the callback's second argument.
  EXPECT_EQ(calls[1].words[1], ITOO(9));
  // Each connection was accepted, dispatched and closed once, in that order.
  std::vector<int> order;
  for (const Call& c : calls) order.push_back(c.code % 100);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3, 2, 1, 3}));
  EXPECT_EQ(callNative(m, MgetHTTPclientIP, {global(KEPT_CONNECTION)}) != NIL, true);

  // A second server on the same port is refused.
  EXPECT_EQ(callNative(m, MstartHTTPserver, {CHANNEL, ITOO(port), REQUEST, ITOO(9)}), NIL);
  EXPECT_TRUE(log.contains("Http server Tcp port " + std::to_string(port) + " busy\n"));
  EXPECT_EQ(callNative(m, MstartHTTPserver, {NIL, ITOO(port), REQUEST, ITOO(9)}), NIL);
  EXPECT_EQ(callNative(m, McloseHTTPserver, {global(KEPT_SERVER)}), ITOO(0));
  EXPECT_TRUE(log.contains("HTTPserver: closing server on port " + std::to_string(port) + "\n"));
  EXPECT_EQ(callNative(m, McloseHTTPserver, {NIL}), NIL);
}

TEST_F(HttpServerTest, ABodySentInTwoPiecesDispatchesOnceWhateverTheHeaderCase) {
  start();
  for (const char* header : {"Content-Length", "content-length", "CONTENT-LENGTH"}) {
    calls.clear();
    int fd = keep(connectPeer(port));
    std::string head = std::string("POST /p HTTP/1.0\r\n") + header + ": 10\r\n\r\n";
    int32_t before = OTOI(stats()[1]);
    writePeer(fd, head + "abcd");
    // The server has read the first piece before the second comes.
    ASSERT_TRUE(runUntil([&] { return OTOI(stats()[1]) == before + static_cast<int32_t>(head.size()) + 4; }));
    EXPECT_EQ(countCalls(REQUEST), 0) << header;
    writePeer(fd, "efghij");
    ASSERT_TRUE(runUntil([&] { return countCalls(REQUEST) == 1; })) << header;
    EXPECT_EQ(lastCall(REQUEST).texts[2], head + "abcdefghij");
    EXPECT_EQ(readAll(fd), "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello");
    EXPECT_EQ(countCalls(REQUEST), 1);
  }
}

TEST_F(HttpServerTest, LateBytesAfterTheDispatchNeverDispatchAgain) {
  keepAndAnswer(nullptr);
  start();
  int fd = keep(connectPeer(port));
  writePeer(fd, "GET /one HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(runUntil([&] { return countCalls(REQUEST) == 1; }));
  writePeer(fd, "GET /two HTTP/1.0\r\n\r\nGET /three HTTP/1.0\r\n\r\n");
  // A stopped io_context runs nothing until restart; the 100 ms then give the server time to read
  // the extra bytes.
  io.restart();
  io.run_for(std::chrono::milliseconds(100));
  EXPECT_EQ(countCalls(REQUEST), 1);
  EXPECT_EQ(send("first "), ITOO(0));
  EXPECT_EQ(send("second"), ITOO(0));
  EXPECT_EQ(callNative(m, McloseHTTPcon, {global(KEPT_CONNECTION)}), ITOO(0));
  EXPECT_EQ(readAll(fd), "first second");
  EXPECT_EQ(countCalls(CLOSE), 1);
  // The connection is closed now: its natives say so.
  EXPECT_EQ(send("late"), ITOO(1));
  EXPECT_EQ(callNative(m, McloseHTTPcon, {global(KEPT_CONNECTION)}), ITOO(1));
  EXPECT_EQ(callNative(m, MHTTPsend, {NIL, NIL}), ITOO(1));
  EXPECT_EQ(callNative(m, McloseHTTPcon, {NIL}), ITOO(1));
}

TEST_F(HttpServerTest, AClientThatShutsItsSideDownStillGetsTheAnswer) {
  keepAndAnswer(nullptr);
  start();
  int fd = keep(connectPeer(port));
  writePeer(fd, "GET / HTTP/1.0\r\n\r\n");
  // Ends only the client's sending side, which the server sees as a read of 0 bytes while it can
  // still send.
  shutdown(fd, SHUT_WR);
  ASSERT_TRUE(runUntil([&] { return countCalls(REQUEST) == 1; }));
  io.restart();
  io.run_for(std::chrono::milliseconds(100));
  EXPECT_EQ(countCalls(CLOSE), 0);
  EXPECT_EQ(send("HTTP/1.0 204 No Content\r\n\r\n"), ITOO(0));
  callNative(m, McloseHTTPcon, {global(KEPT_CONNECTION)});
  EXPECT_EQ(readAll(fd), "HTTP/1.0 204 No Content\r\n\r\n");
}

TEST_F(HttpServerTest, StatisticsCountRequestAndAnswerBytes) {
  keepAndAnswer("HTTP/1.0 200 OK\r\n\r\nxx");  // 21 bytes
  keepAndAnswer("HTTP/1.0 200 OK\r\n\r\nx");   // 20 bytes
  start();
  int fd = keep(connectPeer(port));
  std::string request = "GET /stats HTTP/1.0\r\nHost: h\r\nX-Pad: 1234\r\n\r\n";
  // The request is 45 bytes long, so five z go in before the final blank line, at the end of the
  // X-Pad value, to make 50.
  request.insert(request.size() - 4, std::string(50 - request.size(), 'z'));
  ASSERT_EQ(request.size(), 50u);
  writePeer(fd, request);
  EXPECT_EQ(readAll(fd), "HTTP/1.0 200 OK\r\n\r\nx");
  EXPECT_EQ(stats(), (std::vector<int32_t>{ITOO(1), ITOO(50), ITOO(20)}));
  EXPECT_EQ(callNative(m, MgetHTTPstats, {NIL}), NIL);
}

TEST_F(HttpServerTest, EmptyAnswerClosesAtOnceAndBufferSizeFollowsTheQueue) {
  keepAndAnswer("");
  start();
  int fd = keep(connectPeer(port));
  writePeer(fd, "GET / HTTP/1.0\r\n\r\n");
  // Empty text is still an answer, unlike NIL: it clears the pending state, and the connection
  // closes with nothing sent.
  EXPECT_EQ(readAll(fd), "");
  EXPECT_EQ(countCalls(CLOSE), 1);

  keepAndAnswer(nullptr);
  fd = keep(connectPeer(port));
  writePeer(fd, "GET / HT");
  // The first request was 18 bytes and this piece is 8, which shows that the server has read it
  // but cannot dispatch it yet.
  ASSERT_TRUE(runUntil([&] { return OTOI(stats()[1]) == 18 + 8; }));
  EXPECT_EQ(callNative(m, MgetHTTPbufferSize, {NIL}), NIL);
  writePeer(fd, "TP/1.0\r\n\r\n");
  ASSERT_TRUE(runUntil([&] { return countCalls(REQUEST) == 2; }));
  // The request bytes have left the buffer and no answer is queued, so the count is 0.
  EXPECT_EQ(callNative(m, MgetHTTPbufferSize, {global(KEPT_CONNECTION)}), ITOO(0));
  callNative(m, McloseHTTPcon, {global(KEPT_CONNECTION)});
  EXPECT_EQ(readAll(fd), "");
}

TEST_F(HttpServerTest, OverlongRequestsAreRefusedBeforeTheCallback) {
  start();
  EXPECT_EQ(callNative(m, MsetHTTPmaxpostsize, {ITOO(100)}), ITOO(100));
  // The first case passes the limit with the bytes received; the other two send 40 and 57 bytes,
  // below 100, and are refused for the length they announce.
  struct Case {
    std::string bytes;
    std::string message;
  } cases[] = {
      {std::string(101, 'a'), "POST overflow: 101/100\n"},
      {"POST / HTTP/1.0\r\nContent-Length: 500\r\n\r\n", "POST overflow: 500/100\n"},
      // The number as it was sent, however large.
      {"POST / HTTP/1.0\r\nContent-Length: 99999999999999999999\r\n\r\n", "POST overflow: 99999999999999999999/100\n"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    int fd = keep(connectPeer(port));
    writePeer(fd, c.bytes);
    EXPECT_EQ(readAll(fd), "");
    EXPECT_TRUE(log.contains(c.message)) << log.text();
  }
  EXPECT_EQ(countCalls(REQUEST), 0);
  EXPECT_EQ(countCalls(CLOSE), 3);

  // Without a limit the header still has one, and a silent client is timed out.
  callNative(m, MsetHTTPmaxpostsize, {ITOO(0)});
  int fd = keep(connectPeer(port));
  // No blank line ever comes, and the total passes the header limit by the 16 bytes of the request
  // line.
  writePeer(fd, "GET / HTTP/1.0\r\n" + std::string(HTTP_HEADER_LIMIT, 'h'));
  EXPECT_EQ(readAll(fd), "");
  // Must be set before connecting, since the wait armed at accept already uses it.
  HTTPidleTimeout = std::chrono::milliseconds(100);
  fd = keep(connectPeer(port));
  writePeer(fd, "GET / HTTP/1.0\r\n");
  EXPECT_EQ(readAll(fd), "");
  EXPECT_EQ(countCalls(REQUEST), 0);
  EXPECT_EQ(countCalls(CLOSE), 5);
}

// Keeps the network limits across a test.
struct SavedLimits {
  NetLimits saved = netLimits;
  // A destructor restores the limits even when a failed ASSERT leaves the test early.
  ~SavedLimits() { netLimits = saved; }
};

TEST_F(HttpServerTest, BodiesPastTheirCommonBudgetAreRefusedAndTheirShareComesBack) {
  SavedLimits limits;
  netLimits.httpBodyBudgetBytes = 1000;
  start();
  // Two bodies announced and not yet sent hold 900 bytes of the budget.
  int first = keep(connectPeer(port));
  writePeer(first, "POST / HTTP/1.0\r\nContent-Length: 600\r\n\r\nxx");
  // All 600 announced bytes are held although only two have arrived.
  ASSERT_TRUE(runUntil([&] { return SRVbodiesHeld() == 600; }));
  int second = keep(connectPeer(port));
  writePeer(second, "POST / HTTP/1.0\r\nContent-Length: 300\r\n\r\n");
  ASSERT_TRUE(runUntil([&] { return SRVbodiesHeld() == 900; }));
  {
    LogCapture log;
    int third = keep(connectPeer(port));
    writePeer(third, "POST / HTTP/1.0\r\nContent-Length: 200\r\n\r\n");
    EXPECT_EQ(readAll(third), "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(log.contains("HTTPserver: body of 200 bytes refused, 900 held of 1000\n")) << log.text();
  }
  // A request without a body still passes; a completed body and a closed connection give back
  // their share.
  int plain = keep(connectPeer(port));
  writePeer(plain, "GET / HTTP/1.0\r\n\r\n");
  EXPECT_NE(readAll(plain).find("hello"), std::string::npos);
  // With the two sent earlier this completes the 600; the dispatch gives the share back and leaves
  // the 300 of the second.
  writePeer(first, std::string(598, 'b'));
  ASSERT_TRUE(runUntil([&] { return SRVbodiesHeld() == 300; }));
  // This body never arrives, so its share can only come back through the close.
  close(second);
  ASSERT_TRUE(runUntil([&] { return SRVbodiesHeld() == 0; }));
  // The first body and the plain request; the refused one and the closed one never reached the
  // callback.
  EXPECT_EQ(countCalls(REQUEST), 2);
}

TEST_F(HttpServerTest, AHeaderTrickledInIsClosedAtItsDeadlineAndOneAddressHoldsFewConnections) {
  SavedLimits limits;
  netLimits.httpHeaderSeconds = 1;
  netLimits.httpConnectionsPerPeer = 2;
  start();
  int slow = keep(connectPeer(port));
  int other = keep(connectPeer(port));
  ASSERT_TRUE(runUntil([&] { return countCalls(ACCEPT) == 2; }));
  {
    LogCapture log;
    int refused = keep(connectPeer(port));
    EXPECT_EQ(readAll(refused), "");
    EXPECT_TRUE(log.contains("HTTPserver: too many connections from 127.0.0.1, refused\n")) << log.text();
  }
  EXPECT_EQ(countCalls(ACCEPT), 2);
  LogCapture log;
  // One byte at a time, each well within the idle time-out.
  bool closed = false;
  std::string header = "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n";
  // 33 bytes sent four times over at up to 100 ms each allow about 13 seconds, well past the
  // deadline of one second; repeating the text never forms a blank line.
  for (size_t i = 0; i < header.size() * 4 && !closed; i++) {
    // MSG_NOSIGNAL makes a send on a closed connection return an error instead of ending the test
    // with SIGPIPE.
    if (::send(slow, &header[i % header.size()], 1, MSG_NOSIGNAL) != 1) closed = true;
    runUntil([&] { return countCalls(CLOSE) > 0; }, 100);
    closed = closed || countCalls(CLOSE) > 0;
  }
  EXPECT_TRUE(closed);
  EXPECT_TRUE(log.contains("HTTPserver: request header not complete in time, connection closed\n")) << log.text();
  // This client was silent for longer than the header time and is still served, since its deadline
  // starts at its first byte.
  writePeer(other, "GET / HTTP/1.0\r\n\r\n");
  EXPECT_NE(readAll(other).find("hello"), std::string::npos);
}

// The accept callback is replaced to get hold of the connection before any request exists. The
// server is still reading then, so McloseHTTPcon closes without waiting for an answer.
TEST_F(HttpServerTest, CloseBeforeTheRequestEndsClosesAtOnce) {
  behaviours[OTOI(ACCEPT)] = [](Mmachine* m, const Call& call) {
    MMsetglobal(m, KEPT_CONNECTION, call.arg(m, 0));
    MMpush(m, NIL);
  };
  start();
  int fd = keep(connectPeer(port));
  ASSERT_TRUE(runUntil([&] { return countCalls(ACCEPT) == 1; }));
  EXPECT_EQ(callNative(m, McloseHTTPcon, {global(KEPT_CONNECTION)}), ITOO(0));
  EXPECT_EQ(readAll(fd), "");
  EXPECT_EQ(send("x"), ITOO(1));
}

// At namespace scope because the link functions below capture nothing and could not reach locals.
std::vector<std::string> commandsRun;
bool supervisor = false;

TEST_F(HttpServerTest, TooManyPendingAnswersCloseTheConnectionAndTellTheMachine) {
  ServerKernelLinks saved = SRVkernelLinks();
  ServerKernelLinks links = saved;
  links.isSupervisor = [] { return supervisor; };
  links.execCommand = [](Mmachine*, const char* command) {
    commandsRun.push_back(command);
    return 0;
  };
  SRVsetKernelLinks(links);
  keepAndAnswer(nullptr);
  start();
  // The first pending connection makes a count of 1, which is allowed; the second makes 2 and is
  // closed.
  maxsock = 1;
  LogCapture log;
  int first = keep(connectPeer(port));
  writePeer(first, "GET / HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(runUntil([&] { return countCalls(REQUEST) == 1; }));
  int second = keep(connectPeer(port));
  writePeer(second, "GET / HTTP/1.0\r\n\r\n");
  EXPECT_EQ(readAll(second), "");
  EXPECT_TRUE(log.contains("HTTP Full\n"));
  EXPECT_EQ(commandsRun, std::vector<std::string>{"_fullserver"});
  // The supervisor takes every connection.
  supervisor = true;
  int third = keep(connectPeer(port));
  writePeer(third, "GET / HTTP/1.0\r\n\r\n");
  // The count includes the second request: its callback ran before the connection was closed as
  // too many.
  ASSERT_TRUE(runUntil([&] { return countCalls(REQUEST) == 3; }));
  EXPECT_EQ(countCalls(CLOSE), 1);
  EXPECT_EQ(commandsRun.size(), 1u);
  SRVsetKernelLinks(saved);
}

// Serves files by request path the usual way: the path goes through the partitions' lookup, and
// only what it finds is streamed.
class HttpFileTest : public HttpServerTest {
 protected:
  void SetUp() override {
    HttpServerTest::SetUp();
    SPdesallocpackdir();
    SPregistPart(folder.at("cache").c_str(), "0", 0);
    SPregistPart(folder.at("www").c_str(), "0", 1);
    std::filesystem::create_directories(folder.at("cache"));
    folder.write("www/index.txt", "index");
    // Lies beside the two partition folders, one level above the files in www, as the target for
    // paths that climb out.
    folder.write("secret.txt", "secret");
    SPinitpack();
    behaviours[OTOI(REQUEST)] = [](Mmachine* m, const Call& call) {
      const std::string& request = call.texts[2];
      // Skips the space and the leading slash: in `GET /index.txt` the space is at 3, so the name
      // starts at 5.
      size_t from = request.find(' ') + 2;
      std::string name = request.substr(from, request.find(' ', from) - from);
      char path[SP_PATH_SIZE];
      MMsetglobal(m, KEPT_CONNECTION, call.arg(m, 0));
      if (SPfindfile(Firstpack, name.c_str(), nullptr, path) != 0) {
        answerText(m, "HTTP/1.0 404 Not Found\r\n\r\n");
        return;
      }
      MMpush(m, call.arg(m, 0));
      pushText(m, "HTTP/1.0 200 OK\r\n\r\n");
      MHTTPsend(m);
      m->pp++;
      MMpush(m, call.arg(m, 0));
      Mpushstrbloc(m, path);
      EXPECT_EQ(MHTTPsendFile(m), 0);
      EXPECT_EQ(MMpull(m), ITOO(0));
      // NIL keeps the connection pending so the file can stream on. Returned text, even empty,
      // would make writeAnswer close once the queue was sent.
      MMpush(m, NIL);
    };
  }
  void TearDown() override {
    SPdesallocpackdir();
    HttpServerTest::TearDown();
  }
  TempFolder folder;
};

TEST_F(HttpFileTest, ABigFileArrivesWhole) {
  {
    std::ofstream big(folder.at("www/big.bin"), std::ios::binary);
    std::mt19937 random(7);
    // 65536 words of 4 bytes make 262144 bytes, and 400 blocks make 104857600, the `400u << 18`
    // checked below.
    std::vector<uint32_t> block(1 << 16);
    for (int i = 0; i < 400; i++) {
      for (uint32_t& w : block) w = random();
      big.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 4));
    }
  }
  start();
  LogCapture log(0);
  std::string got = runBeside("curl -s --max-time 120 -o " + folder.at("got.bin") + " -w '%{http_code}' " +
                                  url("/big.bin"),
                              120000);
  EXPECT_EQ(got, "200");
  EXPECT_EQ(runBeside("sha256sum < " + folder.at("www/big.bin")), runBeside("sha256sum < " + folder.at("got.bin")));
  EXPECT_EQ(std::filesystem::file_size(folder.at("got.bin")), 400u << 18);
  EXPECT_EQ(log.text(), "");  // no line per chunk at the levels that always pass
  EXPECT_EQ(runBeside("wget -q -T 10 -t 1 -O - " + url("/index.txt")), "index");
}

TEST_F(HttpFileTest, RequestPathsNeverLeaveThePartitions) {
  start();
  for (const char* path : {"/../secret.txt", "/%2e%2e%2fsecret.txt", "/..%2fsecret.txt", "/www/../secret.txt"}) {
    // Without --path-as-is curl would resolve the plain dots itself and the server would never see
    // them.
    std::string got = runBeside(std::string("curl -s --max-time 10 --path-as-is ") + url(path));
    EXPECT_EQ(got.find("secret"), std::string::npos) << path;
  }
  EXPECT_EQ(runBeside("curl -s --max-time 10 " + url("/index.txt")), "index");
}

TEST_F(HttpFileTest, OnlyReadableRegularFilesAreStreamedOnce) {
  // Replaces the file lookup, so that the test calls HTTPsendFile itself on a pending connection.
  keepAndAnswer(nullptr);
  start();
  int fd = keep(connectPeer(port));
  writePeer(fd, "GET / HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(runUntil([&] { return countCalls(REQUEST) == 1; }));
  LogCapture log;
  auto sendFile = [&](const std::string& path) {
    MMpush(m, global(KEPT_CONNECTION));
    Mpushstrbloc(m, path.c_str());
    MHTTPsendFile(m);
    return MMpull(m);
  };
  EXPECT_EQ(sendFile(folder.at("missing")), NIL);
  EXPECT_EQ(sendFile(folder.at("www")), NIL);
  EXPECT_TRUE(log.contains("Cannot Open file " + folder.at("missing") + "\n"));
  EXPECT_EQ(callNative(m, MHTTPsendFile, {global(KEPT_CONNECTION), NIL}), NIL);
  // The failed attempts left no file on the connection, so one can still be sent.
  EXPECT_EQ(sendFile(folder.at("www/index.txt")), ITOO(0));
  // No header was queued, so the client gets the bare file, and its end closes the connection.
  EXPECT_EQ(readAll(fd), "index");
}

}  // namespace
