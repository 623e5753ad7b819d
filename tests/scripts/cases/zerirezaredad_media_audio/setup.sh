# The media this case plays, made from FFmpeg's generated sources, and the folder of its output.
set -euo pipefail
bash "$(dirname "$0")/../../../../plugins/zerireZaredad/testing/make_media.sh" av.mp4
mkdir -p out
