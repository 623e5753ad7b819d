// The proxy natives on a test machine: what each proxy text, mask, version and authentication text
// leaves in the socket layer's settings, and the automatic texts.
#include "sys_proxy_natives.h"

#include <gtest/gtest.h>

#include "base/native_test_support.h"
#include "net/http_client.h"
#include "net/sck.h"
#include "net/socks.h"
#include "settings.h"
#include "testsupport/temp_folder.h"

namespace {

class ProxyNatives : public NativeTest {
 protected:
  void TearDown() override {
    SCdefinesocks2(nullptr, nullptr);
    SOCKSsetVersion(5);
    SOCKSsetAuthentication(0);
    NativeTest::TearDown();
  }
  void pushText(const char* text) {
    if (text) {
      pushStr(text);
    } else {
      pushNil();
    }
  }
  void defineSocks(const char* proxy, const char* mask) {
    pushText(proxy);
    pushText(mask);
    EXPECT_EQ(call(SCdefinesocks, 2), ITOO(0));
  }
};

TEST_F(ProxyNatives, ProxyTextsSetHostPortAndMask) {
  defineSocks("127.0.0.7:1234", "255.0.0.0");
  EXPECT_EQ(proxyIp.to_string(), "127.0.0.7");
  EXPECT_EQ(proxyPort, 1234);
  EXPECT_EQ(proxyMask.to_string(), "255.0.0.0");
  EXPECT_TRUE(SCKproxyConfigured());

  defineSocks("127.0.0.8", nullptr);
  EXPECT_EQ(proxyIp.to_string(), "127.0.0.8");
  EXPECT_EQ(proxyPort, 1080) << "a host without a port uses 1080";
  EXPECT_EQ(proxyMask.to_string(), "255.255.255.0");

  defineSocks("NO", "255.255.0.0");
  EXPECT_FALSE(SCKproxyConfigured()) << "\"no\" in any case removes the proxy";
  EXPECT_EQ(proxyPort, 1080);
  EXPECT_EQ(proxyMask.to_string(), "255.255.0.0") << "and still sets the mask";

  defineSocks("127.0.0.9:99", "255.255.255.255");
  defineSocks(nullptr, nullptr);
  EXPECT_FALSE(SCKproxyConfigured());
  EXPECT_EQ(proxyMask.to_string(), "255.255.255.0");
}

TEST_F(ProxyNatives, VersionAndAuthenticationTexts) {
  struct Case {
    const char* text;
    int version;
    int authentication;
  };
  const Case cases[] = {
      {"5", 5, 0}, {"5x", 4, 0}, {"4", 4, 0}, {nullptr, 4, 0}, {"YESplease", 4, 1}, {"yes", 4, 1}, {"ye", 4, 0},
      {"no", 4, 0},
  };
  for (const Case& c : cases) {
    SOCKSsetVersion(5);
    SOCKSsetAuthentication(1);
    pushText(c.text);
    EXPECT_EQ(call(SCdefinesocksVersion, 1), ITOO(0));
    pushText(c.text);
    EXPECT_EQ(call(SCdefinesocksAuthentication, 1), ITOO(0));
    const char* shown = c.text ? c.text : "NIL";
    EXPECT_EQ(socksVer, c.version) << shown;
    EXPECT_EQ(socks5Authentication, c.authentication) << shown;
  }
}

TEST_F(ProxyNatives, HttpProxyDropsItsArgumentsAndTheDetectedTextsAreAnswered) {
  pushStr("a");
  pushNil();
  pushStr("c");
  EXPECT_EQ(call(SCdefineproxy, 3), ITOO(0));

  char savedHttp[sizeof HTTPproxy];
  memcpy(savedHttp, HTTPproxy, sizeof HTTPproxy);
  {
    ScopedEnv unset("HTTP_PROXY", nullptr);
    auto_detect_proxy();
    int32_t t = call(SCautodetectproxy, 0);
    EXPECT_EQ(str(field(t, 0)), "no");
    EXPECT_EQ(str(field(t, 1)), "no");
    EXPECT_EQ(str(field(t, 2)), "255.255.255.0");
  }
  {
    ScopedEnv set("HTTP_PROXY", "127.0.0.1:3128");
    auto_detect_proxy();
    EXPECT_EQ(str(field(call(SCautodetectproxy, 0), 0)), "127.0.0.1:3128");
  }
  ScopedEnv unset("HTTP_PROXY", nullptr);
  auto_detect_proxy();
  memcpy(HTTPproxy, savedHttp, sizeof HTTPproxy);
}

}  // namespace
