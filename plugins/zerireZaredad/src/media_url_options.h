// The options a media source is opened with: the read time-outs of network sources and the
// protocols FFmpeg may use for the source and for everything it opens from it. MediaPlayer's open
// thread calls it.
#pragma once

#include <string>
#include <utility>
#include <vector>

using MediaOptions = std::vector<std::pair<std::string, std::string>>;

// The options for `source`, a URL given by a script (`isUrl`) or a file read through our own reader;
// `network` tells whether the source counts as a network stream (it then buffers before playing).
MediaOptions mediaOpenOptions(const std::string& source, bool isUrl, bool& network);
