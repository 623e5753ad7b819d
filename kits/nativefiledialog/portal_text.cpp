// Texts of the portal exchange (see portal_text.h).
#include "portal_text.h"

#include <cstdio>

namespace nfdportal {

namespace {

// Builds the strings sent to the portal and turns answered URIs into local paths, without a bus or
// shared state. decodeFileUri reads its escapes through hexDigit, whose -1 marks a character that
// is no hex digit.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string requestPath(const std::string& uniqueName, const std::string& token) {
  std::string sender = uniqueName;
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

std::string parentText(uintptr_t x11Window) {
  if (!x11Window) return "";
  char text[32];
  snprintf(text, sizeof text, "x11:%jx", static_cast<uintmax_t>(x11Window));
  return text;
}

std::vector<std::string> filterPatterns(const std::string& extensions) {
  std::vector<std::string> patterns;
  size_t start = 0;
  // "png,,jpg," gives the ranges 0-3, 4-4, 5-8 and 9-9; the empty ones add nothing, and start = 10
  // ends the loop.
  while (start <= extensions.size()) {
    size_t end = extensions.find(',', start);
    if (end == std::string::npos) end = extensions.size();
    if (end > start) patterns.push_back("*." + extensions.substr(start, end - start));
    start = end + 1;
  }
  return patterns;
}

bool decodeFileUri(const std::string& uri, std::string& path) {
  static const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return false;
  size_t slash = uri.find('/', scheme.size());
  if (slash == std::string::npos) return false;
  std::string host = uri.substr(scheme.size(), slash - scheme.size());
  if (!host.empty() && host != "localhost") return false;
  std::string out;
  for (size_t i = slash; i < uri.size(); i++) {
    if (uri[i] != '%') {
      out += uri[i];
      continue;
    }
    // Both digits have to lie inside the text, so a trailing "%4" is refused.
    int high = i + 2 < uri.size() ? hexDigit(uri[i + 1]) : -1;
    int low = high >= 0 ? hexDigit(uri[i + 2]) : -1;
    // An escaped NUL would cut the path short for C callers.
    if (low < 0 || (high == 0 && low == 0)) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Written only on success, so a refused URI leaves the caller's path alone.
  path = out;
  return true;
}

}  // namespace nfdportal
