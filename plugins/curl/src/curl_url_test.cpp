// Which URLs name a host, as SCurl::CheckUrl cuts them.
#include <gtest/gtest.h>

#include "curl_request.h"

namespace {

TEST(CurlUrl, AUrlPassesExactlyWhenItNamesAHost) {
  const struct {
    const char* url;
    bool passes;
  } cases[] = {
      {"example.org", true},
      {"http://example.org:8080/a/b?x=1&y=:2", true},
      {"https://h/", true},
      {"host:80", true},
      {"host:80/path", true},
      {"", false},
      {"http://", false},
      {"http://:80/x", false},
      {"file:///x", false},
      {"file:///etc/passwd", false},
      {"http:///path", false},
      {":80", false},
      {"http://?q", false},
  };
  // A mismatch does not stop the loop, and the streamed URL tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(SCurl::CheckUrl(c.url), c.passes) << c.url;
}

}  // namespace
