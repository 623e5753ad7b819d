# The TGA files the script loads: ImageMagick's plain and run-length files at 24 bits and at 32
# bits with alpha, its colour-mapped file, and files written here: top-left origin with a long
# image ID and a run crossing a row, a run-length file cut short, width 0 and a 10-byte file.
set -euo pipefail
mkdir -p in out
S="-size 23x17 -seed 5 plasma:fractal -blur 0x1"
A="( -size 23x17 gradient:white-black ) -alpha off -compose CopyOpacity -composite"
# shellcheck disable=SC2086
{
  convert $S -type TrueColor -compress None in/plain24.tga
  convert $S -type TrueColor -compress RLE in/rle24.tga
  convert $S $A -compress None in/plain32.tga
  convert $S $A -compress RLE in/rle32.tga
  convert $S -colors 8 -compress None in/mapped.tga
}
python3 - <<'PY'
import struct
def tga(name, kind, width, height, depth, descriptor, data, ident=b""):
    head = struct.pack("<BBBHHBHHHHBB", len(ident), 0, kind, 0, 0, 0, 0, 0, width, height, depth, descriptor)
    open("in/" + name, "wb").write(head + ident + data)
def px(i):
    return bytes([(i * 7) % 256, (i * 13) % 256, (i * 29) % 256, 128])
# 100 x 3 from the top: 50 raw pixels, a run of 128 crossing into the second row, then raw pixels.
W, H = 100, 3
data = bytes([49]) + b"".join(px(i) for i in range(50)) + b"\xff" + bytes([0, 0, 255, 9])
rest = list(range(178, W * H))
while rest:
    chunk, rest = rest[:128], rest[128:]
    data += bytes([len(chunk) - 1]) + b"".join(px(i) for i in chunk)
tga("topleft.tga", 10, W, H, 32, 0x28, data, ident=bytes(range(200)))
with open("in/topleft.expected", "w") as f:
    for i in range(W * H):
        b, g, r = (0, 0, 255) if 50 <= i < 178 else tuple(px(i)[:3])
        f.write("%d %d %d\n" % (r, g, b))
# 4 x 2 from the top: three pixels, then the file ends.
tga("cut.tga", 10, 4, 2, 24, 0x20, bytes([2]) + bytes([1, 2, 3]) * 3)
tga("width0.tga", 2, 0, 5, 24, 0, b"")
open("in/short.tga", "wb").write(open("in/rle24.tga", "rb").read()[:10])
PY
