// Requests made by scripts in-process against loopback peers: the chunk calls and the final call of
// both forms, the five-chunk bound, killing, synchronous runs, the pool's fall-back, refused schemes,
// what reaches the server, silent servers and headers with line breaks.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "curl_request.h"
#include "curl_request_fixture.h"
#include "curl_service.h"
#include "settings.h"
#include "zelm_main.h"

namespace {

// A server on loopback that takes connections into its backlog and never answers a byte.
class SilentServer {
 public:
  // Binds to port 0, so the kernel picks a free port and getsockname reads it back into port_,
  // which stays 0 if a step fails. Nothing here calls accept: the kernel completes the handshake
  // for the backlog, so a client connects at once, sends its request and then waits. The connect
  // timeout therefore plays no part against this server, only the limits on a stalled transfer.
  SilentServer() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), size) == 0 && listen(fd_, 16) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
      port_ = ntohs(a.sin_port);
    }
  }
  ~SilentServer() { close(fd_); }
  // The destructor closes fd_, so a copy would close the same descriptor number twice.
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int fd_;
  int port_ = 0;
};

// The script callback appends its data, a bar, the code and a semicolon to trace. The 17 bytes of
// the document thus give "hello from nginx\n|-1;", and the end, which carries no data, gives
// "|0;".
TEST_F(CurlRequestTest, ASmallDocumentGivesOneChunkThenAnEmptyFinalCallThatFindsTheObjectGone) {
  request("_CALLcurlRequest " + made(peers.http("/small.txt")) + " @onData 0");
  ASSERT_TRUE(runToEnd()) << log->text();
  EXPECT_EQ(global("trace"), "hello from nginx\n|-1;|0;");
  EXPECT_EQ(number("finalNil"), 1);
  EXPECT_EQ(liveRequests(), 0);
}

// The last chunk of a body whose length the server announced reaches the script together with the
// end, and only the body of the response that ends the transfer counts: nothing is lost or reordered.
TEST_F(CurlRequestTest, ABodyOfKnownLengthArrivesWholeAndInOrderWhateverResponsesPrecedeIt) {
  // The redirect and the first /auth case each get two responses, and only the second body may
  // show. With CURLAUTH_ANY libcurl first asks without credentials and answers the refusal itself.
  // Without credentials that refusal is the final response, so its body is delivered, and the code
  // is still 0 because an HTTP error status is no transfer error.
  const struct {
    std::string request;
    const char* trace;
  } cases[] = {
      {"_SETcurlOption " + made(peers.http("/redirect")) + " CURLOPT_FOLLOWLOCATION 1", "hello from nginx\n|-1;|0;"},
      {"_SETcurlOption _SETcurlOptionS " + made(peers.echo("/auth")) +
           " CURLOPT_USERPWD \"user:secret\" CURLOPT_HTTPAUTH CURLAUTH_ANY",
       "welcome\n|-1;|0;"},
      {made(peers.echo("/auth")), "who are you?\n|-1;|0;"},
      {made(peers.http("/empty.txt")), "|0;"},
  };
  for (const auto& c : cases) {
    // trace grows over all calls of a test, so each round has to start it afresh.
    ASSERT_EQ(evaluate("set trace = \"\""), 1);
    request("_CALLcurlRequest " + c.request + " @onData 0");
    ASSERT_TRUE(runToEnd()) << c.request << log->text();
    EXPECT_EQ(global("trace"), c.trace) << c.request;
  }
  // Many chunks, at most five waiting: joined, they are the file.
  ASSERT_EQ(compile("typeof body = S;;\nvar body = \"\";;\n"
                    "fun keep(r, u, data, code) = set body = strcat body data; set trace = itoa code; 0;;"),
            0)
      << log->text();
  // keep overwrites trace with the code of each call: chunks leave "-1" there, and "0" appears
  // only with the final call. That makes it the signal to wait for, while body collects the data.
  request("_CALLcurlRequest " + made(peers.http("/big.bin")) + " @keep 0");
  ASSERT_TRUE(runEventsUntil([&] { return global("trace") == "0"; })) << log->text();
  std::ifstream in(peers.folder().at("www/big.bin"), std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();
  // Pins the size of the reference file, so that a file that could not be read does not pass as an
  // equal, empty body.
  EXPECT_EQ(file.str().size(), 2u * 1024 * 1024);
  // Compared through EXPECT_TRUE, so a failure does not print two strings of 2 MiB.
  EXPECT_TRUE(global("body") == file.str());
}

// The only chunk of this body is posted together with the end, so the final record may already be
// queued when the script kills the request from the chunk call. It has to be dropped then. In the
// synchronous form both records are posted before the script sees either.
TEST_F(CurlRequestTest, KillingTheRequestFromTheLastChunkOfAKnownLengthLeavesNoFinalCall) {
  const std::string calls[] = {"_CALLcurlRequest ", "_CALLcurlRequestSync "};
  for (const std::string& call : calls) {
    // killAt = 1 makes the callback kill its object in its first call. calls is reset too, or the
    // second round would count on from the first.
    ASSERT_EQ(evaluate("set trace = \"\"; set calls = 0; set killAt = 1"), 1);
    request(call + made(peers.http("/small.txt")) + " @onData 0");
    ASSERT_TRUE(runEventsUntil([&] { return liveRequests() == 0; })) << call << log->text();
    // The object is already gone here; the extra 200 ms give a final call that was wrongly kept
    // the time to show up in trace.
    runEventsFor(200);
    EXPECT_EQ(global("trace"), "hello from nginx\n|-1;") << call;
  }
}

// onData2 puts the headers between data and code, so a call reads data, bar, headers, bar, code,
// semicolon.
TEST_F(CurlRequestTest, TheSecondFormHandsOverTheHeadersReceivedSoFar) {
  request("_CALLcurlRequest2 " + made(peers.http("/small.txt")) + " @onData2 0");
  ASSERT_TRUE(runToEnd()) << log->text();
  std::string t = global("trace");
  size_t chunkEnd = t.find("|-1;");
  ASSERT_NE(chunkEnd, std::string::npos) << t;
  std::string chunk = t.substr(0, chunkEnd);
  // Skips the four characters of "|-1;", so final holds an empty data part, the headers and the
  // closing "|0;".
  std::string final = t.substr(chunkEnd + 4);
  EXPECT_EQ(chunk.rfind("hello from nginx\n|HTTP/1.1 200 OK\r\n", 0), 0u) << chunk;
  EXPECT_NE(final.find("Content-Length: 17\r\n"), std::string::npos) << final;
  EXPECT_EQ(final.rfind("|0;"), final.size() - 3);
  // nginx sends every header before the body: the final call's headers are the chunk's.
  EXPECT_EQ(final.substr(0, final.size() - 3), "|" + chunk.substr(chunk.find('|') + 1));
}

// A body without bytes makes no record with code -1, so a script cannot count on a chunk call
// before the final one.
TEST_F(CurlRequestTest, AnEmptyBodyGivesOnlyTheFinalCall) {
  request("_CALLcurlRequest " + made(peers.http("/empty.txt")) + " @onData 0");
  ASSERT_TRUE(runToEnd());
  EXPECT_EQ(global("trace"), "|0;");
}

// The top-level name .invalid is reserved and never resolves. Code 6 is libcurl's result for that,
// passed to the script unchanged in a final call without data.
TEST_F(CurlRequestTest, AnUnresolvableHostGivesNoChunkAndCodeSix) {
  request("_CALLcurlRequest " + made("http://no-such-host.invalid/x") + " @onData 0");
  ASSERT_TRUE(runToEnd());
  EXPECT_EQ(global("trace"), "|6;");
  EXPECT_TRUE(log->contains("Curl error (6) : Couldn't resolve host name\n")) << log->text();
}

// Seven pieces are two more than the worker may run ahead. The transfer can only finish if chunk
// records are counted as handled even when there is no callback to give them to.
TEST_F(CurlRequestTest, WithoutACallbackTheTransferRunsThroughAndTheObjectGoes) {
  request("_CALLcurlRequest " + made(peers.echo("/trickle?n=7&ms=1")) + " nil 0");
  ASSERT_TRUE(runEventsUntil([&] { return liveRequests() == 0; })) << log->text();
  EXPECT_TRUE(log->contains("ObjCurl callback not found\n"));
}

TEST_F(CurlRequestTest, NoMoreThanFiveChunksWaitAndAllArriveInOrder) {
  int32_t r = request("_CALLcurlRequest " + made(peers.echo("/trickle?n=7&ms=20")) + " @onData 0");
  SCurl* curl = zelm::objectOf<SCurl>(m, r);
  ASSERT_NE(curl, nullptr);
  // Taken while the object lives. The request is freed after its final call, so the event loop
  // below looks it up by serial and never touches curl again.
  const uint64_t serial = curl->serial();
  // The VM thread handles nothing meanwhile: the worker stops at five records.
  for (int i = 0; i < 200 && curl->pendingChunkCount() < 5; i++) usleep(10000);
  // The two remaining pieces follow at 20 ms steps, so a worker that did not stop at five would
  // have posted six or seven by now. usleep runs no events, hence nothing is handled in between.
  usleep(300000);
  EXPECT_EQ(curl->pendingChunkCount(), 5);
  int most = 0;
  ASSERT_TRUE(runEventsUntil([&] {
    // Sampled at each check of the condition; find gives null once the final call has destroyed
    // the request, and most then keeps its last value.
    if (SCurl* live = SCurl::find(serial)) most = std::max(most, live->pendingChunkCount());
    return ended(global("trace"));
  }));
  EXPECT_LE(most, 5);
  std::string expected;
  // Built piece by piece, so a lost, doubled or swapped chunk changes the string.
  for (int i = 1; i <= 7; i++) expected += "piece " + std::to_string(i) + "\n|-1;";
  EXPECT_EQ(global("trace"), expected + "|0;");
}

// The kill comes from outside a callback while the transfer is under way. The script variable
// victim keeps the object within reach of the later evaluate calls.
TEST_F(CurlRequestTest, KillingADownloadReturnsAtOnceAndNoCallbackRunsAfterIt) {
  CurlPeers big(50);
  ASSERT_TRUE(big.ready());
  ASSERT_EQ(compile("typeof victim = ObjCURL;;\nvar victim = nil;;"), 0);
  ASSERT_EQ(evaluate("set victim = _CALLcurlRequest " + made(big.http("/big.bin")) + " @count 0"), 1) << log->text();
  // Three calls show that data is flowing, so the kill hits a running transfer and not one still
  // waiting to start.
  ASSERT_TRUE(runEventsUntil([&] { return number("calls") >= 3; }));
  ASSERT_EQ(evaluate("_KILLcurlRequest victim"), 1);
  EXPECT_EQ(resultInt(), 0);
  // Read straight after the kill, before any further event is run: each later increase would be a
  // callback that ran after it.
  const int calls = number("calls");
  // The worker notices the kill in whichever libcurl callback comes next. A write callback that
  // takes no more bytes ends the transfer with 23, an aborting progress callback with 42, so both
  // codes are right.
  ASSERT_TRUE(runEventsUntil([&] { return logHas("Curl error (23)") || logHas("Curl error (42)"); }))
      << log->text();
  runEventsFor(200);
  EXPECT_EQ(number("calls"), calls);
  EXPECT_EQ(liveRequests(), 0);
  ASSERT_EQ(evaluate("_KILLcurlRequest victim"), 1);
  EXPECT_EQ(result(), NIL) << "a killed request counts as NIL";
}

// Here the object is destroyed while its own callback is still on the stack. Pieces 2 to 7 must
// not reach the script, whether they were posted already or not.
TEST_F(CurlRequestTest, ACallbackThatKillsItsObjectFromAChunkEndsTheStream) {
  ASSERT_EQ(evaluate("set killAt = 1"), 1);
  request("_CALLcurlRequest " + made(peers.echo("/trickle?n=7&ms=20")) + " @onData 0");
  ASSERT_TRUE(runEventsUntil([&] { return logHas("Curl error (23)") || logHas("Curl error (42)"); }))
      << log->text();
  runEventsFor(200);
  EXPECT_EQ(global("trace"), "piece 1\n|-1;");
  EXPECT_EQ(liveRequests(), 0);
}

// The VM thread is inside the native and handles no record until it returns. Seven pieces exceed
// the bound of five, so a synchronous run that waited for its chunks to be handled would never
// end.
TEST_F(CurlRequestTest, ASynchronousCallReturnsAfterTheTransferAndCallsBackAfterwards) {
  request("_CALLcurlRequestSync " + made(peers.echo("/trickle?n=7&ms=1")) + " @onData 0");
  EXPECT_EQ(global("trace"), "") << "no callback runs inside the native";
  runEventsFor(100);
  std::string expected;
  for (int i = 1; i <= 7; i++) expected += "piece " + std::to_string(i) + "\n|-1;";
  EXPECT_EQ(global("trace"), expected + "|0;");
  EXPECT_EQ(liveRequests(), 0);
}

TEST_F(CurlRequestTest, APoolWithoutWorkersFallsBackToASynchronousRun) {
  // Replaces the pool by one with zero workers, which cannot take the transfer; the request then
  // runs inside the native call itself.
  SService::Kill();
  SService::GetInstance(0);
  request("_CALLcurlRequest2 " + made(peers.http("/small.txt")) + " @onData2 0");
  EXPECT_TRUE(log->contains("SCurl thread error : the pool has no worker thread, call the request synchronously.\n"));
  runEventsFor(100);
  std::string t = global("trace");
  EXPECT_EQ(t.rfind("hello from nginx\n|HTTP/1.1 200 OK", 0), 0u) << t;
  EXPECT_EQ(t.substr(t.size() - 3), "|0;");
  // Puts back a pool of the default size for the tests that follow. The checks above are EXPECTs,
  // which carry on after a failure, so this is reached in that case too.
  SService::Kill();
  SService::GetInstance();
}

// A failure before any transfer starts still ends like the others: no chunk, then one final call,
// here with libcurl's code 2.
TEST_F(CurlRequestTest, AHandleThatCannotBeMadeEndsWithCodeTwo) {
  SCurl::easyInit = []() -> CURL* { return nullptr; };
  request("_CALLcurlRequest " + made(peers.http("/small.txt")) + " @onData 0");
  ASSERT_TRUE(runToEnd());
  EXPECT_EQ(global("trace"), "|2;");
  EXPECT_TRUE(log->contains("Curl error (2) : Failed initialization\n"));
}

TEST_F(CurlRequestTest, ABusyRequestTakesNoSecondCallAndNoOption) {
  ASSERT_EQ(compile("typeof busy = ObjCURL;;\nvar busy = nil;;\n"
                    "fun again(r) = set busy = r; _CALLcurlRequest r @onData 0;;\n"
                    "fun setAfter(r) = _SETcurlOption r CURLOPT_TIMEOUT 1;;"),
            0);
  // The inner call starts the transfer and returns its object, which again stores in busy and
  // tries to call a second time. That second call gives NIL.
  ASSERT_EQ(evaluate("again _CALLcurlRequest " + made(peers.echo("/trickle?n=7&ms=20")) + " @onData 0"), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("ObjCurl request is already running\n"));
  // The setter stores nothing on a busy request, yet returns the object, so chained setters in a
  // script do not turn into NIL.
  ASSERT_EQ(evaluate("(setAfter busy) == busy"), 1);
  EXPECT_EQ(resultInt(), 1) << "a setter leaves the object";
  ASSERT_TRUE(runToEnd());
  // The first nine characters are "piece 1\n|": the refused second call has not disturbed the
  // running transfer.
  EXPECT_EQ(global("trace").substr(0, 9), "piece 1\n|");
}

TEST_F(CurlRequestTest, TheUnloadFreesTheRequestsWhoseObjectsAreStillAlive) {
  // The objects stay in their channel, which the unload does not close: one never called, one whose
  // records the VM thread never handled, one whose transfer still runs.
  auto object = [&](const std::string& expression) { return zelm::objectOf<SCurl>(m, request(expression)); };
  SCurl* idle = object(made(peers.http("/small.txt")));
  SCurl* done = object("_CALLcurlRequest " + made(peers.http("/small.txt")) + " @onData 0");
  SCurl* running = object("_CALLcurlRequest " + made(peers.echo("/trickle?n=7&ms=300")) + " @onData 0");
  ASSERT_TRUE(idle && done && running);
  // Waits up to 5 s without running events. The 10 ms step is far shorter than the 300 ms between
  // pieces, so running is seen with its first chunk alone. For done the count is 1 as well, since
  // the end record holds no place in it.
  for (int i = 0; i < 500 && (done->pendingChunkCount() < 1 || running->pendingChunkCount() < 1); i++) {
    usleep(10000);
  }
  ASSERT_EQ(done->pendingChunkCount(), 1);
  ASSERT_EQ(running->pendingChunkCount(), 1);
  // Copied before the unload frees the requests; afterwards the three pointers must not be used,
  // and only the serials can tell whether a request is still known.
  const uint64_t serials[] = {idle->serial(), done->serial(), running->serial()};
  PluginTest::TearDown();
  for (uint64_t serial : serials) EXPECT_EQ(SCurl::find(serial), nullptr) << serial;
}

TEST_F(CurlRequestTest, SchemesOtherThanTheNetworkOnesAreRefusedHoweverTheUrlArrives) {
  const std::string cases[] = {
      made("file://localhost/etc/passwd"),
      "_SETcurlOptionS " + made(peers.http("/small.txt")) + " CURLOPT_URL \"file:///etc/passwd\"",
      made("dict://127.0.0.1:" + std::to_string(peers.port()) + "/x"),
      made("gopher://127.0.0.1:" + std::to_string(peers.port()) + "/"),
      "_SETcurlOption " + made(peers.http("/tofile")) + " CURLOPT_FOLLOWLOCATION 1",
      "_SETcurlOption " + made(peers.http("/todict")) + " CURLOPT_FOLLOWLOCATION 1",
  };
  // A file URL without a host makes no request at all.
  ASSERT_EQ(evaluate(made("file:///etc/passwd")), 1);
  // With three slashes the host part is empty, so the native returns NIL and there is no request
  // to call.
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("curlobj failed, bad url\n"));
  for (const std::string& c : cases) {
    ASSERT_EQ(evaluate("set trace = \"\""), 1);
    request("_CALLcurlRequest " + c + " @onData 0");
    ASSERT_TRUE(runToEnd()) << c;
    // Code 1 is libcurl's unsupported protocol. No chunk precedes it, so not a byte of the refused
    // target reached the script.
    EXPECT_EQ(global("trace"), "|1;") << c;
  }
}

TEST_F(CurlRequestTest, AnUploadSendsEveryByteAndAPostWithoutDataSendsNothingFromStandardInput) {
  // Standard input holds bytes: a transfer that read it would send them.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "SECRET", 6), 6);
  // Keeps the real standard input, which is put back below before the result is checked.
  int savedIn = dup(STDIN_FILENO);
  dup2(fds[0], STDIN_FILENO);
  // CURLOPT_POST without post fields makes libcurl ask its read callback for the body, and its
  // default callback reads standard input. The server must see a length of 0, not the six bytes in
  // the pipe.
  request("_CALLcurlRequest _SETcurlOption " + made(peers.echo("/echo")) + " CURLOPT_POST 1 @onData 0");
  ASSERT_TRUE(runToEnd());
  std::string post = global("trace");
  dup2(savedIn, STDIN_FILENO);
  close(savedIn);
  close(fds[0]);
  close(fds[1]);
  EXPECT_NE(post.find("method POST\n"), std::string::npos) << post;
  EXPECT_NE(post.find("body-length 0\n"), std::string::npos) << post;

  ASSERT_EQ(evaluate("set trace = \"\""), 1);
  // The script's \z is a zero byte. The five bytes 61 00 62 00 63 must all arrive, so the body has
  // to travel with its size and not as a text that ends at the first zero.
  request("_CALLcurlRequest _SETcurlOptionS " + made(peers.echo("/echo")) +
          " CURLOPT_UPLOAD \"a\\zb\\zc\" @onData 0");
  ASSERT_TRUE(runToEnd());
  std::string put = global("trace");
  EXPECT_NE(put.find("method PUT\n"), std::string::npos) << put;
  EXPECT_NE(put.find("body-hex 6100620063\n"), std::string::npos) << put;
}

// libcurl trusts CURLOPT_POSTFIELDSIZE and would read that many bytes from the text's memory. A
// size of 100000 for "abc" is therefore cut to 3, while a size of 2 for "abcdef" is obeyed and
// sends "ab".
TEST_F(CurlRequestTest, PostFieldsAreSentNoFurtherThanTheirText) {
  request("_CALLcurlRequest _SETcurlOption _SETcurlOptionS " + made(peers.echo("/echo")) +
          " CURLOPT_POSTFIELDS \"abc\" CURLOPT_POSTFIELDSIZE 100000 @onData 0");
  ASSERT_TRUE(runToEnd());
  std::string t = global("trace");
  EXPECT_NE(t.find("body-hex 616263\n"), std::string::npos) << t;
  ASSERT_EQ(evaluate("set trace = \"\""), 1);
  request("_CALLcurlRequest _SETcurlOption _SETcurlOptionS " + made(peers.echo("/echo")) +
          " CURLOPT_COPYPOSTFIELDS \"abcdef\" CURLOPT_POSTFIELDSIZE 2 @onData 0");
  ASSERT_TRUE(runToEnd());
  t = global("trace");
  EXPECT_NE(t.find("body-hex 6162\n"), std::string::npos) << t;
}

TEST_F(CurlRequestTest, HeadersAndBasicCredentialsReachTheServer) {
  ASSERT_EQ(evaluate("set trace = \"\""), 1);
  // The nil in the middle of the list is an element, not its end: it is skipped, and X-Two after
  // it must still be sent.
  request("_CALLcurlRequest _SETcurlRequestHeader " + made(peers.echo("/echo")) +
          " \"X-One: 1\" :: nil :: \"X-Two: 2\" :: nil @onData 0");
  ASSERT_TRUE(runToEnd());
  std::string t = global("trace");
  EXPECT_NE(t.find("header X-One: 1\n"), std::string::npos) << t;
  EXPECT_NE(t.find("header X-Two: 2\n"), std::string::npos) << t;
  EXPECT_NE(t.find("header User-Agent: ZelmCurl-agent/1.0\n"), std::string::npos) << t;

  ASSERT_EQ(evaluate("set trace = \"\""), 1);
  // Asks without credentials first, to show that the server does refuse; otherwise the "welcome"
  // below would prove nothing.
  request("_CALLcurlRequest2 " + made(peers.echo("/auth")) + " @onData2 0");
  ASSERT_TRUE(runToEnd());
  EXPECT_NE(global("trace").find("HTTP/1.1 401"), std::string::npos);
  ASSERT_EQ(evaluate("set trace = \"\""), 1);
  request("_CALLcurlRequest _SETcurlOptionS " + made(peers.echo("/auth")) +
          " CURLOPT_USERPWD \"user:secret\" @onData 0");
  ASSERT_TRUE(runToEnd());
  EXPECT_EQ(global("trace"), "welcome\n|-1;|0;");
  EXPECT_FALSE(log->contains("secret")) << "credentials are never logged";
}

TEST_F(CurlRequestTest, TextFormFieldsReachTheServerAsMultipartFields) {
  // Calls nest from the inside out, so the inner one adds "first" before the outer adds "second",
  // and the server must receive them in that order.
  request("_CALLcurlRequest _ADDcurlFormField _ADDcurlFormField " + made(peers.echo("/echo")) +
          " \"first\" \"one\" \"second\" \"two words\" @onData 0");
  ASSERT_TRUE(runToEnd()) << log->text();
  std::string t = global("trace");
  EXPECT_NE(t.find("field first=one\nfield second=two words\n"), std::string::npos) << t;
}

// Four transfers that a silent server holds take every worker; a fifth waits in the pool's queue and
// is served once the low-speed limit has ended them (the script sets its time alone: the limit of one
// byte a second is the request's own default).
TEST_F(CurlRequestTest, SilentServersHoldTheWorkersOnlyUntilTheLowSpeedLimitEndsThem) {
  SilentServer silent;
  // The silent requests report to a callback and variable of their own. trace then belongs to the
  // fifth request alone, and its end is what runToEnd waits for.
  ASSERT_EQ(compile("var silentEnds = \"\";;\n"
                    "fun silentEnd(r, u, data, code) = set silentEnds = strcat silentEnds strcat itoa code \";\"; 0;;\n"),
            0);
  for (int i = 0; i < SService::WORKERS; i++) {
    request("_CALLcurlRequest _SETcurlOption " + made(silent.url()) + " CURLOPT_LOW_SPEED_TIME 1 @silentEnd 0");
  }
  request("_CALLcurlRequest " + made(peers.http("/small.txt")) + " @onData 0");
  ASSERT_TRUE(runToEnd()) << log->text();
  EXPECT_EQ(global("trace"), "hello from nginx\n|-1;|0;");
  // The expected text fixes the number of workers at four. The order in which the transfers end
  // does not matter, since each adds the same code.
  ASSERT_TRUE(runEventsUntil([&] { return global("silentEnds") == "28;28;28;28;"; })) << global("silentEnds");
  EXPECT_TRUE(log->contains("Curl error (28) : Timeout was reached\n")) << log->text();
  // The defaults are checked by value, as waiting for them would take up to a minute.
  EXPECT_EQ(SCurl::CONNECT_TIMEOUT_S, 30);
  EXPECT_EQ(SCurl::LOW_SPEED_TIME_S, 60);
}

// The VM thread is blocked inside the native, so only another thread can set ZelmQuit, and the
// transfer itself has to notice it. The request's own limit would end it with 28 after 60 s; code
// 42 shows that the flag did.
TEST_F(CurlRequestTest, ASynchronousRequestEndsWhenTheProgramIsAskedToEnd) {
  SilentServer silent;
  std::thread signal([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ZelmQuit = 1;
  });
  evaluate("_CALLcurlRequestSync " + made(silent.url()) + " @onData 0");
  // Joined before the flag is cleared: a late write by the thread would otherwise leave ZelmQuit
  // set for the tests that follow.
  signal.join();
  ZelmQuit = 0;
  EXPECT_TRUE(log->contains("Curl error (42) : Operation was aborted by an application callback\n")) << log->text();
}

TEST_F(CurlRequestTest, AHeaderWithALineBreakIsRefused) {
  // The script reads \13 and \10 as decimal codes, carriage return and line feed. The pair and
  // each character alone count as a break, also at the very end of a line.
  const char* lines[] = {"X-A: 1\\13\\10X-Injected: 1", "X-A: 1\\10", "X-A: 1\\13"};
  for (const char* line : lines) {
    // The good line before the bad one does not help: one refused line makes the native return NIL
    // for the whole list.
    ASSERT_EQ(evaluate(std::string("_SETcurlRequestHeader ") + made(peers.echo("/echo")) + " \"X-Good: 1\" :: \"" +
                       line + "\" :: nil"),
              1);
    EXPECT_EQ(result(), NIL) << line;
  }
  EXPECT_TRUE(log->contains("_SETcurlRequestHeader : header refused: it holds a line break\n"));
  // CURLOPT_HTTPHEADER reaches the same headers through another native, so it needs the same
  // check.
  ASSERT_EQ(evaluate("_SETcurlOptionList " + made(peers.echo("/echo")) + " CURLOPT_HTTPHEADER \"X-A: 1\\10X-B: 2\" :: nil"), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("_SETcurlOptionList : header refused: it holds a line break\n"));
}

// The text options that libcurl writes into the request line or a header refuse a line break as the
// header natives do; the request goes out with its earlier value, and nothing of the refused text.
TEST_F(CurlRequestTest, ATextOptionOfTheRequestLineOrAHeaderWithALineBreakIsRefused) {
  // refused keeps the setter's answer, then sends the same request anyway and returns that answer.
  // One evaluation thus shows both the refusal and what the server received.
  ASSERT_EQ(compile("fun refused(r, option, text) =\n"
                    "  let _SETcurlOptionS r option text -> answer in (_CALLcurlRequest r @onData 0; answer);;\n"),
            0)
      << log->text();
  const char* options[] = {"CURLOPT_USERAGENT", "CURLOPT_REFERER", "CURLOPT_COOKIE",
                           "CURLOPT_CUSTOMREQUEST", "CURLOPT_RANGE", "CURLOPT_ACCEPT_ENCODING"};
  const char* breaks[] = {"\\13\\10", "\\10", "\\13"};
  for (const char* option : options) {
    for (const char* lineBreak : breaks) {
      ASSERT_EQ(evaluate("set trace = \"\""), 1);
      ASSERT_EQ(evaluate(std::string("refused ") + made(peers.echo("/echo")) + " " + option + " \"0-1" + lineBreak +
                         "X-Injected: 1\""),
                1);
      EXPECT_EQ(result(), NIL) << option << " " << lineBreak;
      EXPECT_TRUE(log->contains("_SETcurlOptionS : header refused: it holds a line break\n")) << option;
      ASSERT_TRUE(runToEnd()) << option;
      std::string t = global("trace");
      EXPECT_EQ(t.find("X-Injected"), std::string::npos) << option << " " << lineBreak << "\n" << t;
      // The default agent is still there, so for CURLOPT_USERAGENT the refused text has not
      // replaced or blanked the earlier value.
      EXPECT_NE(t.find("header User-Agent: ZelmCurl-agent/1.0\n"), std::string::npos) << option << "\n" << t;
    }
  }
  // A text without a break is taken.
  ASSERT_EQ(evaluate("set trace = \"\""), 1);
  request("_CALLcurlRequest _SETcurlOptionS " + made(peers.echo("/echo")) + " CURLOPT_USERAGENT \"zelm-test/2\" @onData 0");
  ASSERT_TRUE(runToEnd());
  EXPECT_NE(global("trace").find("header User-Agent: zelm-test/2\n"), std::string::npos) << global("trace");
}

TEST_F(CurlRequestTest, TheKernelsProxySettingCarriesRequestsUnlessTheScriptSaysOtherwise) {
  // HTTPproxy is a global buffer shared with the other tests; its text is copied here and written
  // back at the end.
  const std::string saved = HTTPproxy;
  const struct {
    std::string setting;
    const char* tag;
    const char* options;
    bool proxied;
  } cases[] = {
      {"127.0.0.4:" + std::to_string(peers.port()), "kernel", "", true},
      {"127.0.0.4:" + std::to_string(peers.port()), "script", "_SETcurlOptionS ", false},
      {"no", "no", "", false},
      {"", "empty", "", false},
  };
  for (const auto& c : cases) {
    snprintf(HTTPproxy, sizeof HTTPproxy, "%s", c.setting.c_str());
    ASSERT_EQ(evaluate("set trace = \"\""), 1);
    // The local variable hides the fixture's method of the same name, hence this->. Each tag goes
    // into the query of its URL and marks that case's request in the proxy's log.
    std::string made = this->made(peers.http(std::string("/small.txt?via=") + c.tag));
    // The options field serves only as a flag; the call itself is spelled out here. The proxy
    // option set by the script takes precedence over the kernel's setting.
    if (*c.options) made = "(_SETcurlOptionS " + made + " CURLOPT_PROXY \"\")";
    request("_CALLcurlRequest " + made + " @onData 0");
    ASSERT_TRUE(runToEnd()) << c.tag;
    EXPECT_EQ(global("trace"), "hello from nginx\n|-1;|0;") << c.tag;
    // The document arrives the same way with or without the proxy, so only the proxy's log can
    // tell the routes apart. It grows over the cases, and the distinct tags keep an earlier entry
    // from counting for a later one.
    std::ifstream in(peers.folder().at("tinyproxy.log"));
    std::stringstream proxyLog;
    proxyLog << in.rdbuf();
    EXPECT_EQ(proxyLog.str().find(std::string("via=") + c.tag) != std::string::npos, c.proxied) << c.tag;
  }
  snprintf(HTTPproxy, sizeof HTTPproxy, "%s", saved.c_str());
}

}  // namespace
