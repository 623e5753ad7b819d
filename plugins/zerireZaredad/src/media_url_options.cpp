// The open options of a media source (see media_url_options.h).
#include "media_url_options.h"

namespace {

// Eight seconds, in the microseconds FFmpeg counts in.
const char* const NETWORK_TIMEOUT = "8000000";

// A URL reaches the network only: a script must not read the machine's files through a URL outside
// its partitions ("file:", "pipe:", "concat:", a bare path and the like are refused by FFmpeg).
const char* const URL_PROTOCOLS = "http,https,tls,tcp,udp,rtp,rtsp,srtp,crypto";
// A file opened by reference goes through our reader; whatever it names inside (playlists, concat
// lists, image sequences) is opened by no protocol at all.
const char* const FILE_PROTOCOLS = "none";

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

MediaOptions mediaOpenOptions(const std::string& source, bool isUrl, bool& network) {
  MediaOptions options = {{"rw_timeout", NETWORK_TIMEOUT}};
  network = false;
  static const char* const timeoutPrefixes[] = {"//", "\\\\", "rtp:", "udp:", "tcp:", "http:", "https:", "rtsp:"};
  for (const char* prefix : timeoutPrefixes) {
    if (startsWith(source, prefix)) {
      // The RTSP demuxer's socket time-out has the same name as the other protocols' read time-out.
      options.emplace_back("timeout", NETWORK_TIMEOUT);
      network = true;
      break;
    }
  }
  options.emplace_back("protocol_whitelist", isUrl ? URL_PROTOCOLS : FILE_PROTOCOLS);
  return options;
}
