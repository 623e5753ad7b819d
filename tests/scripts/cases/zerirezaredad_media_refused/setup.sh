# Files no media player can play: the first 10 KB of a good media, random bytes, an empty file and
# a folder.
set -euo pipefail
bash "$(dirname "$0")/../../../../plugins/zerireZaredad/testing/make_media.sh" av.mp4
head -c 10240 av.mp4 >truncated.mp4
head -c 65536 /dev/urandom >random.bin
: >empty.mp4
mkdir -p folder.mp4
