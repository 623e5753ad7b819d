# Files no media player can play: the first 10 KB of a good media, noise (the same
# bytes every run, so that every run probes the same input), an empty file and a folder.
set -euo pipefail
bash "$(dirname "$0")/../../../../plugins/zerireZaredad/testing/make_media.sh" av.mp4
head -c 10240 av.mp4 >truncated.mp4
/usr/bin/python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(7).randbytes(65536))' >random.bin
: >empty.mp4
mkdir -p folder.mp4
# A playlist in the partition whose segments name files: a media opened by reference opens nothing
# else, so neither the machine's file nor a good segment beside the playlist is read.
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v mpeg2video -f mpegts good.ts
printf '#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nfile:///etc/hostname\n#EXTINF:1.0,\nfile://%s/good.ts\n#EXTINF:1.0,\ngood.ts\n#EXT-X-ENDLIST\n' "$PWD" >list.m3u8
printf '#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nfile://%s/good.ts\n#EXTINF:1.0,\ngood.ts\n#EXT-X-ENDLIST\n' "$PWD" >good.m3u8
