// Host addressing: the start-up lines and limits, the host table, resolution and address texts.
#include <gtest/gtest.h>

#include "net/host_address.h"
#include "net/net_test_support.h"
#include "testsupport/machine_fixture.h"

using boost::asio::ip::address;
using boost::asio::ip::make_address;

namespace {

class HostTest : public ::testing::Test {
 protected:
  void TearDown() override {
    forcedIP[0] = 0;
    SCKloopbackIP();
  }
};

TEST(CutAddr, SplitsHostAndPort) {
  struct Case {
    const char* text;
    int port;
    const char* host;
  } cases[] = {
      {"example.org:80", 80, "example.org"}, {"example.org", -1, "example.org"}, {":1200", 1200, ""},
      {"h: 12", 12, "h"},                    {"h:-1", -1, "h"},                  {"h:abc", 0, "h"},
      {"h:80:90", 80, "h"},                  {"", -1, ""},
  };
  for (const Case& c : cases) {
    std::string host = "old";
    EXPECT_EQ(cutaddr(c.text, host), c.port) << c.text;
    EXPECT_EQ(host, c.host) << c.text;
  }
}

TEST_F(HostTest, InitSetsTheLimitsFillsTheTableAndLogsWhatItFound) {
  LogCapture log;
  EXPECT_EQ(SCKinit(), 0);
  EXPECT_EQ(maxsock, 1000001);
  EXPECT_EQ(MAXSOCKS, 1000001);
  EXPECT_EQ(MAXSOCKSE, 1000);
  ASSERT_GE(nbIPtab, 1);
  ASSERT_LE(nbIPtab, SCK_HOST_TABLE_SIZE);
  EXPECT_EQ(localzelmIP, hostIPtab[0]);
  std::vector<std::string> lines = log.messages();
  ASSERT_EQ(lines.size(), 4u + static_cast<size_t>(nbIPtab));
  EXPECT_EQ(lines[0], " Zelm Server allows for a maximum of 1000001 sockets.\n");
  EXPECT_EQ(lines[1], "\n> Retrieving local host informations\n");
  EXPECT_EQ(lines[2].substr(0, 6), "Date: ");
  EXPECT_EQ(lines[3], "Hostname: " + SCKhostname() + "\n");
  for (int i = 0; i < nbIPtab; i++)
    EXPECT_EQ(lines[4 + i], "HostIP: " + std::to_string(i) + ":" + hostIPtab[i].to_string() + "\n");
}

TEST_F(HostTest, NthAddressFallsBackToTheFirstEntry) {
  hostIPtab[0] = make_address("10.1.2.3");
  hostIPtab[1] = make_address("10.4.5.6");
  nbIPtab = 2;
  char out[SCK_TEXT_SIZE];
  for (int index : {-1, 2, 1000}) {
    SCKgetnthIP(out, index);
    EXPECT_STREQ(out, "10.1.2.3") << index;
  }
  SCKgetnthIP(out, 1);
  EXPECT_STREQ(out, "10.4.5.6");
  char tiny[4];
  SCKgetnthIP(tiny, 1, sizeof tiny);
  EXPECT_STREQ(tiny, "10.");
  EXPECT_STREQ(SCKgetstringbyip(out, hostIPtab[1], 80), "10.4.5.6:80");
  EXPECT_STREQ(SCKgetstringbyip2(out, make_address("::1")), "::1");
}

TEST_F(HostTest, AddressesFromTexts) {
  LogCapture log;
  EXPECT_EQ(SCKgetIpFromString(nullptr), address(boost::asio::ip::address_v4::any()));
  EXPECT_EQ(SCKgetIpFromString("10.9.8.7"), make_address("10.9.8.7"));
  EXPECT_EQ(SCKgetIpFromString("::1"), make_address("::1"));
  EXPECT_EQ(SCKgetIpFromString("localhost"), make_address("127.0.0.1"));
  EXPECT_EQ(log.text(), "");
  address a;
  EXPECT_FALSE(SCKresolveAddress("no-such-host.invalid", a));
  EXPECT_TRUE(a.is_unspecified());
  std::vector<std::string> lines = log.messages();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Error resolving address: no-such-host.invalid with ", 0), 0u) << lines[0];

  char out[SCK_TEXT_SIZE] = "";
  EXPECT_NE(SCKgetnamebyIP(out, "127.0.0.1"), 0);
  EXPECT_STREQ(out, "127.0.0.1");
  EXPECT_EQ(SCKgethostbyname(out, "localhost"), out);
  EXPECT_STREQ(out, "127.0.0.1");
  EXPECT_EQ(SCKgethostbyname(out, "no-such-host.invalid"), nullptr);
}

TEST_F(HostTest, BindAndLocalConnectionAddressesFollowTheForcedAddress) {
  EXPECT_EQ(SCKbindadress(), address(boost::asio::ip::address_v4::any()));
  EXPECT_EQ(SCKlocalconnection(), make_address("127.0.0.1"));
  snprintf(forcedIP, sizeof forcedIP, "%s", "10.20.30.40");
  EXPECT_EQ(SCKbindadress(), make_address("10.20.30.40"));
  EXPECT_EQ(SCKlocalconnection(), make_address("10.20.30.40"));
  snprintf(forcedIP, sizeof forcedIP, "%s", "no-such-host.invalid");
  LogCapture log;
  EXPECT_EQ(SCKbindadress(), address(boost::asio::ip::address_v4::any()));
  EXPECT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(SCKlocalconnection(), make_address("127.0.0.1"));
}

}  // namespace
