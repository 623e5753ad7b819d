// SCurl::CheckUrl: whether a URL names a host, found the way scripts' URLs have always been cut:
// scheme, host, port, path and query are split off only to find where the host ends.
#include <string>

#include "curl_request.h"

bool SCurl::CheckUrl(const std::string& u) {
  if (u.empty()) return false;
  const size_t end = u.size();
  size_t query = u.find('?');
  if (query == std::string::npos) query = end;
  size_t hostStart = 0;
  size_t colon = u.find(':');
  if (colon != std::string::npos && end - colon > 2 && u.compare(colon, 3, "://") == 0) hostStart = colon + 3;
  size_t path = u.find('/', hostStart);
  size_t bound = path == std::string::npos ? query : path;
  size_t hostEnd = u.find(':', hostStart);
  if (hostEnd == std::string::npos || hostEnd > bound) hostEnd = bound;
  return hostEnd > hostStart;
}
