// The open options of media sources: network time-outs by prefix, and the protocols a source may
// open.
#include "media_url_options.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Turning the ordered pair list into a map lets the tests ask for options by name and ignore their
// order.
std::map<std::string, std::string> optionsOf(const std::string& source, bool isUrl, bool& network) {
  MediaOptions list = mediaOpenOptions(source, isUrl, network);
  return {list.begin(), list.end()};
}

TEST(MediaOpenOptions, NetworkPrefixesGetBothTimeOutsAndPlainNamesOnlyTheReadOne) {
  struct Case {
    const char* source;
    bool network;
  };
  const Case cases[] = {
      {"rtsp://127.0.0.1:554/x", true}, {"http://127.0.0.1/a.mkv", true}, {"https://h/a", true},
      {"udp://127.0.0.1:9", true},      {"tcp://127.0.0.1:9", true},      {"rtp://127.0.0.1:9", true},
      {"//host/share/a.mkv", true},     {"\\\\host\\share", true},        {"a.mkv", false},
      {"/data/a.mkv", false},           {"HTTP://upper", false},          {"file:///etc/hostname", false},
  };
  for (const Case& c : cases) {
    // Starting from the opposite of the expected value makes the check fail if the call leaves its
    // out-parameter unwritten.
    bool network = !c.network;
    auto options = optionsOf(c.source, true, network);
    EXPECT_EQ(network, c.network) << c.source;
    EXPECT_EQ(options["rw_timeout"], "8000000") << c.source;
    EXPECT_EQ(options.count("timeout"), c.network ? 1u : 0u) << c.source;
    // Without this guard, operator[] would insert an empty "timeout" for local sources.
    if (c.network) {
      EXPECT_EQ(options["timeout"], "8000000") << c.source;
    }
    EXPECT_EQ(options.count("stimeout"), 0u) << c.source;
  }
}

TEST(MediaOpenOptions, UrlsOpenNetworkProtocolsOnlyAndFilesNone) {
  bool network = false;
  std::string urls = optionsOf("http://127.0.0.1/a", true, network)["protocol_whitelist"];
  EXPECT_EQ(urls, "http,https,tls,tcp,udp,rtp,rtsp,srtp,crypto");
  for (const char* local : {"file", "pipe", "concat", "subfile", "data"}) {
    // The added commas make only whole names match, the first and last of the list included.
    EXPECT_EQ(("," + urls + ",").find(std::string(",") + local + ","), std::string::npos) << local;
  }
  EXPECT_EQ(optionsOf("movie.m3u8", false, network)["protocol_whitelist"], "none");
}

}  // namespace
