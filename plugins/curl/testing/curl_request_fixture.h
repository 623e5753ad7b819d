// The fixture of the in-process request tests: the machine booted with the HTTP plugin, a current
// channel for the request objects, a tracing callback package, and the loopback peers. Used by the
// request tests and the connection reuse tests.
#pragma once

#include <string>

#include "channels.h"
#include "channels_internal.h"
#include "curl_peers.h"
#include "curl_plugin.h"
#include "curl_request.h"
#include "environments.h"
#include "objects.h"
#include "plugin_fixture.h"
#include "value_builders.h"

// Every call of the callbacks is written to `trace` as "data|code;" (with "headers|" in the second
// form); `calls` counts them.
inline const char* const TRACER =
    "typeof trace = S;;\n"
    "var trace = \"\";;\n"
    "var calls = 0;;\n"
    "var finalNil = 0;;\n"
    "var killAt = 0;;\n"
    "fun onData(r, u, data, code) =\n"
    "  set calls = calls + 1;\n"
    "  set trace = strcat trace strcat strcat data \"|\" strcat itoa code \";\";\n"
    "  if code != -1 then set finalNil = (_SETcurlOption r CURLOPT_TIMEOUT 5) == nil else 0;\n"
    "  if calls == killAt then _KILLcurlRequest r else 0;;\n"
    "fun onData2(r, u, data, headers, code) =\n"
    "  set calls = calls + 1;\n"
    "  set trace = strcat trace strcat strcat data \"|\" strcat strcat headers \"|\" strcat itoa code \";\";\n"
    "  0;;\n"
    "fun count(r, u, data, code) = set calls = calls + 1; 0;;\n";

class CurlRequestTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("scurl");
    ASSERT_TRUE(peers.ready()) << "the loopback peers did not start";
    // Objects belong to a channel: a listed one, current like the channel of a connection.
    ASSERT_EQ(SCmakefifo(m), 0);
    ASSERT_EQ(MMpush(m, MMgetglobal(m, GLOBAL_SYSTEM_ENV)), 0);
    ASSERT_EQ(MMpush(m, NIL), 0);
    ASSERT_EQ(MMpush(m, ITOO(1)), 0);
    ASSERT_EQ(zelm::pushTuple(m, CHN_FIELDS), 0);
    SCsetcurrent(m, MMget(m, 0));
    ASSERT_EQ(SCaddcanal(m), 0);
    ASSERT_EQ(compile(TRACER), 0) << log->text();
  }
  void TearDown() override {
    SCurl::easyInit = curl_easy_init;
    PluginTest::TearDown();
  }

  // Evaluates and answers the request object it leaves.
  int32_t request(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << log->text();
    return result();
  }
  std::string global(const char* name) {
    EXPECT_EQ(evaluate(name), 1);
    return resultString();
  }
  int number(const char* name) {
    EXPECT_EQ(evaluate(name), 1);
    return resultInt();
  }
  std::string quoted(const std::string& url) { return "\"" + url + "\""; }
  // The script text of a new request of the URL.
  std::string made(const std::string& url) { return "(_CRcurlRequest _channel " + quoted(url) + ")"; }
  // Runs events until the trace holds a final call (a code other than -1), or the time is up.
  bool runToEnd(int ms = 20000) {
    return runEventsUntil([&] { return ended(global("trace")); }, ms);
  }
  static bool ended(const std::string& trace) {
    size_t bar = trace.rfind('|');
    return bar != std::string::npos && trace.compare(bar, std::string::npos, "|-1;") != 0;
  }
  bool logHas(const std::string& fragment) { return log->text().find(fragment) != std::string::npos; }
  int liveRequests() { return OBJcountT(m, OBJCURLZELM); }

  CurlPeers peers{2};
};
