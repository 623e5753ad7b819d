# The media this case plays, made from FFmpeg's generated sources.
set -euo pipefail
bash "$(dirname "$0")/../../../../plugins/zerireZaredad/testing/make_media.sh" av.mp4
