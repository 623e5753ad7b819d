// The texts of the portal exchange that need no bus: the predicted request path, the parent
// window's text, the patterns of a filter item and the decoding of the answered file URIs.
// nfd_portal.cpp builds its calls with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nfdportal {

// "/org/freedesktop/portal/desktop/request/SENDER/TOKEN": SENDER is the connection's unique name
// without its ":" and with every "." made "_".
std::string requestPath(const std::string& uniqueName, const std::string& token);
// "" without a window, else "x11:" and the X11 id in hexadecimal.
std::string parentText(uintptr_t x11Window);
// "png,jpg" gives "*.png" and "*.jpg"; empty extensions give nothing.
std::vector<std::string> filterPatterns(const std::string& extensions);
// The local path of a "file://" URI, percent-decoded; false for any other URI, a host other than
// localhost, a malformed escape or an escaped NUL.
bool decodeFileUri(const std::string& uri, std::string& path);

}  // namespace nfdportal
