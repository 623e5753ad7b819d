// The portal texts that need no bus: request paths, parents, filter patterns and URI decoding.
#include "portal_text.h"

#include <gtest/gtest.h>

namespace {

// Checks each text helper against literal inputs and results. Filters and URIs are tables whose
// failures print the input, so a new case is one more row.
TEST(PortalText, RequestPathOfTheUniqueName) {
  EXPECT_EQ(nfdportal::requestPath(":1.42", "zelm7_1"), "/org/freedesktop/portal/desktop/request/1_42/zelm7_1");
  EXPECT_EQ(nfdportal::requestPath(":12.3.4", "t"), "/org/freedesktop/portal/desktop/request/12_3_4/t");
}

TEST(PortalText, ParentIsX11InHexadecimal) {
  EXPECT_EQ(nfdportal::parentText(0), "");
  EXPECT_EQ(nfdportal::parentText(0x2a00005), "x11:2a00005");
}

TEST(PortalText, FilterPatterns) {
  struct Case {
    const char* extensions;
    std::vector<std::string> patterns;
  };
  // Leading, doubled and trailing commas make empty parts, which must not turn into a bare "*."
  // pattern.
  const Case cases[] = {
      {"png", {"*.png"}},          {"png,jpg", {"*.png", "*.jpg"}}, {",png", {"*.png"}},
      {"png,,jpg,", {"*.png", "*.jpg"}}, {"", {}},                 {",", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(nfdportal::filterPatterns(c.extensions), c.patterns) << c.extensions;
}

TEST(PortalText, FileUris) {
  struct Case {
    const char* uri;
    bool ok;
    const char* path;
  };
  // The rows cover both cases of hex digits, a cut and a non-hex escape, an escaped NUL, a foreign
  // host and a URI with no path.
  const Case cases[] = {
      {"file:///tmp/d/a%20b/%C3%A9.png", true, "/tmp/d/a b/\xC3\xA9.png"},
      {"file://localhost/x", true, "/x"},
      {"file:///%41%2f", true, "/A/"},
      {"file:///plain", true, "/plain"},
      {"file://host/x", false, ""},
      {"http://example.org/x", false, ""},
      {"file:/x", false, ""},
      {"file:///bad%4", false, ""},
      {"file:///bad%zz", false, ""},
      {"file:///nul%00", false, ""},
      {"file://", false, ""},
  };
  for (const Case& c : cases) {
    // No row expects this text, so a path that was never written cannot pass for a decoded one.
    std::string path = "unchanged";
    EXPECT_EQ(nfdportal::decodeFileUri(c.uri, path), c.ok) << c.uri;
    // Refused rows hold only a filler path, so theirs is not compared.
    if (c.ok) {
      EXPECT_EQ(path, c.path) << c.uri;
    }
  }
}

}  // namespace
