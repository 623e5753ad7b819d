# The pictures the script reads (an 8-bit grey PNG of ImageMagick's, a file that is no picture, a
# truncated PNG and one whose header claims 30000 x 30000 pixels over a few bytes of data) and the
# files that the saves must replace or leave as they were.
set -euo pipefail
mkdir -p in out
convert -size 16x8 gradient:black-white -colorspace Gray -depth 8 -define png:color-type=0 in/grey.png
printf 'not a picture' >in/notimage.png
convert -size 64x64 xc:red in/red.png
head -c 60 in/red.png >in/truncated.png
python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
ihdr = struct.pack(">IIBBBBB", 30000, 30000, 8, 2, 0, 0, 0)
idat = zlib.compress(b"\0" + b"\x10" * 30)
open("in/huge.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat) + chunk(b"IEND", b""))
PY
printf 'previous' >out/keep.png
printf 'previous' >out/keep.xyz
