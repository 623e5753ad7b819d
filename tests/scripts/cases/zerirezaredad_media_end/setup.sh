# A one-second media without audio, made from FFmpeg's generated sources.
set -euo pipefail
bash "$(dirname "$0")/../../../../plugins/zerireZaredad/testing/make_media.sh" short.mkv
