// Connections kept between requests: sequential requests of one thread share one, settings that
// libcurl matches on (TLS verification, proxy) or that it cannot see (RESOLVE addresses) keep them
// apart, and killed transfers, a restarted pool and the unload leave nothing behind. nginx's access
// log names the connection of each request.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "curl_request_fixture.h"
#include "curl_service.h"
#include "settings.h"

namespace {

const char* const SMALL = "hello from nginx\n|-1;|0;";

// A pool of one worker, so that sequential requests run on one thread (the unload ends it).
class CurlReuseTest : public CurlRequestTest {
 protected:
  void SetUp() override {
    CurlRequestTest::SetUp();
    SService::Kill();
    SService::GetInstance(1);
  }

  // Runs one request to its end and answers its trace.
  std::string run(const std::string& call) {
    EXPECT_EQ(evaluate("set trace = \"\""), 1);
    request(call);
    EXPECT_TRUE(runToEnd()) << log->text();
    return global("trace");
  }
  std::string get(const std::string& url, const char* call = "_CALLcurlRequest ") {
    return run(call + made(url) + " @onData 0");
  }
  // nginx's connection number for the request whose query was "tag=TAG", "" when nginx logged none
  // within two seconds (it logs once the response is sent).
  std::string connectionOf(const std::string& tag) {
    const std::string key = "?tag=" + tag;
    for (int i = 0; i < 200; i++) {
      std::ifstream in(peers.folder().at("nginx-access.log"));
      std::string line;
      while (std::getline(in, line)) {
        if (line.size() > key.size() && line.compare(line.size() - key.size(), key.size(), key) == 0) {
          return line.substr(0, line.find(' '));
        }
      }
      usleep(10000);
    }
    return "";
  }
};

TEST_F(CurlReuseTest, SequentialRequestsOfOneThreadShareOneConnection) {
  const struct {
    const char* call;
    const char* tag;
  } cases[] = {{"_CALLcurlRequest ", "pool"}, {"_CALLcurlRequestSync ", "sync"}};
  for (const auto& c : cases) {
    const std::string tag = c.tag;
    EXPECT_EQ(get(peers.http("/small.txt?tag=" + tag + "1"), c.call), SMALL) << tag;
    EXPECT_EQ(get(peers.http("/small.txt?tag=" + tag + "2"), c.call), SMALL) << tag;
    const std::string first = connectionOf(tag + "1");
    EXPECT_NE(first, "") << tag;
    EXPECT_EQ(connectionOf(tag + "2"), first) << tag;
  }
  // Each thread keeps its own connections.
  EXPECT_NE(connectionOf("pool1"), connectionOf("sync1"));
}

TEST_F(CurlReuseTest, AVerifyingRequestNeverTakesAConnectionMadeWithoutVerification) {
  auto unverified = [&](const std::string& tag) {
    return run("_CALLcurlRequest _SETcurlOption _SETcurlOption " + made(peers.https("/small.txt?tag=" + tag)) +
               " CURLOPT_SSL_VERIFYPEER 0 CURLOPT_SSL_VERIFYHOST 0 @onData 0");
  };
  EXPECT_EQ(unverified("off1"), SMALL);
  EXPECT_EQ(unverified("off2"), SMALL);
  // Connections over TLS are kept too, for requests that do not verify either.
  EXPECT_EQ(connectionOf("off2"), connectionOf("off1"));
  // The self-signed server is refused by a request that verifies: it connected afresh.
  EXPECT_EQ(get(peers.https("/small.txt?tag=on")), "|60;");
  EXPECT_EQ(unverified("off3"), SMALL);
}

TEST_F(CurlReuseTest, ARequestThroughTheProxyAndADirectOneKeepApart) {
  const std::string saved = HTTPproxy;
  snprintf(HTTPproxy, sizeof HTTPproxy, "127.0.0.4:%d", peers.port());
  EXPECT_EQ(get(peers.http("/small.txt?tag=proxied")), SMALL);
  snprintf(HTTPproxy, sizeof HTTPproxy, "%s", saved.c_str());
  EXPECT_EQ(get(peers.http("/small.txt?tag=direct")), SMALL);
  EXPECT_NE(connectionOf("direct"), connectionOf("proxied"));
  std::ifstream in(peers.folder().at("tinyproxy.log"));
  std::stringstream proxyLog;
  proxyLog << in.rdbuf();
  EXPECT_NE(proxyLog.str().find("tag=proxied"), std::string::npos);
  EXPECT_EQ(proxyLog.str().find("tag=direct"), std::string::npos);
}

TEST_F(CurlReuseTest, ARequestWithItsOwnAddressesNeitherTakesNorLeavesAConnection) {
  const std::string port = std::to_string(peers.port());
  auto resolved = [&](const std::string& host, const std::string& tag) {
    return run("_CALLcurlRequest _SETcurlOptionList " + made("http://" + host + ":" + port + "/small.txt?tag=" + tag) +
               " CURLOPT_RESOLVE \"" + host + ":" + port + ":127.0.0.1\" :: nil @onData 0");
  };
  EXPECT_EQ(get(peers.http("/small.txt?tag=plain1")), SMALL);
  EXPECT_EQ(resolved("127.0.0.1", "own"), SMALL);
  EXPECT_NE(connectionOf("own"), connectionOf("plain1"));
  EXPECT_EQ(get(peers.http("/small.txt?tag=plain2")), SMALL);
  EXPECT_EQ(connectionOf("plain2"), connectionOf("plain1"));
  // A name only the RESOLVE list knows: a later request without the list must not reach the address
  // through a connection the list made.
  EXPECT_EQ(resolved("zelm.invalid", "named"), SMALL);
  EXPECT_EQ(get("http://zelm.invalid:" + port + "/small.txt?tag=unnamed"), "|6;");
}

TEST_F(CurlReuseTest, ARequestsMaxconnectsBoundsTheConnectionsItsThreadKeeps) {
  auto unverified = [&](const std::string& tag, const char* maxConnects) {
    return run("_CALLcurlRequest _SETcurlOption _SETcurlOption _SETcurlOption " +
               made(peers.https("/small.txt?tag=" + tag)) + " CURLOPT_SSL_VERIFYPEER 0 CURLOPT_SSL_VERIFYHOST 0 " +
               "CURLOPT_MAXCONNECTS " + maxConnects + " @onData 0");
  };
  // Two kept connections fit the default bound; a bound of one closes the older as the request ends.
  EXPECT_EQ(get(peers.http("/small.txt?tag=first")), SMALL);
  EXPECT_EQ(unverified("roomy", "2"), SMALL);
  EXPECT_EQ(get(peers.http("/small.txt?tag=second")), SMALL);
  EXPECT_EQ(connectionOf("second"), connectionOf("first"));
  // libcurl ages idle connections in whole milliseconds and, on a tie, may close the one just
  // returned; a pause makes "first" plainly the older.
  usleep(20000);
  EXPECT_EQ(unverified("tight", "1"), SMALL);
  EXPECT_EQ(connectionOf("tight"), connectionOf("roomy"));
  EXPECT_EQ(get(peers.http("/small.txt?tag=third")), SMALL);
  EXPECT_NE(connectionOf("third"), connectionOf("first"));
}

TEST_F(CurlReuseTest, AKilledTransferLeavesTheKeptConnectionsUsable) {
  EXPECT_EQ(get(peers.http("/small.txt?tag=before")), SMALL);
  ASSERT_EQ(evaluate("set calls = 0; set killAt = 1"), 1);
  request("_CALLcurlRequest " + made(peers.echo("/trickle?n=7&ms=20")) + " @onData 0");
  ASSERT_TRUE(runEventsUntil([&] { return logHas("Curl error (23)") || logHas("Curl error (42)"); })) << log->text();
  ASSERT_EQ(evaluate("set killAt = 0"), 1);
  EXPECT_EQ(get(peers.http("/small.txt?tag=after")), SMALL);
  EXPECT_EQ(connectionOf("after"), connectionOf("before"));
  EXPECT_EQ(liveRequests(), 0);
}

TEST_F(CurlReuseTest, ConnectionsEndWithTheirWorkerAndANewPoolConnectsAfresh) {
  EXPECT_EQ(get(peers.http("/small.txt?tag=old")), SMALL);
  SService::Kill();
  SService::GetInstance(1);
  EXPECT_EQ(get(peers.http("/small.txt?tag=new")), SMALL);
  EXPECT_NE(connectionOf("new"), connectionOf("old"));
}

TEST_F(CurlReuseTest, TheProgramsEndStopsARunningTransferBesideKeptConnections) {
  // Connections kept on the VM thread and on the worker, and a transfer still running when the
  // program ends: its channel closes, which hands the request to its transfer, then the unload (the
  // fixture's tear-down) joins the worker and closes both caches.
  EXPECT_EQ(get(peers.http("/small.txt?tag=sync"), "_CALLcurlRequestSync "), SMALL);
  EXPECT_EQ(get(peers.http("/small.txt?tag=pool")), SMALL);
  ASSERT_EQ(evaluate("set trace = \"\""), 1);
  request("_CALLcurlRequest " + made(peers.echo("/trickle?n=7&ms=300")) + " @onData 0");
  ASSERT_TRUE(runEventsUntil([&] { return !global("trace").empty(); })) << log->text();
  EXPECT_EQ(global("trace"), "piece 1\n|-1;");
  ASSERT_EQ(OBJdelChn(m, SCcurrent(m)), 0);
  EXPECT_EQ(liveRequests(), 0);
}

}  // namespace
