# The PNG files the script loads, each plain and interlaced: RGB, RGBA, grey at every depth, grey
# with alpha, palettes with and without transparency, 16-bit RGBA; a 16-bit grey file with a
# background chunk and broken files (not a PNG, cut in half, a bad IDAT checksum). pngcheck sees
# every good file as the kind it is meant to be.
set -euo pipefail
mkdir -p in out
S="-size 23x17 -seed 5 plasma:fractal -blur 0x1"
A="( -size 23x17 gradient:white-black ) -alpha off -compose CopyOpacity -composite"
X="-define png:exclude-chunk=bKGD,date,tIME"
make() {  # name, format, then what makes the picture
  name=$1 format=$2
  shift 2
  convert "$@" $X -interlace none "$format:in/$name.png"
  convert "$@" $X -interlace PNG "$format:in/il_$name.png"
}
# shellcheck disable=SC2086
{
  make rgb PNG24 $S -type TrueColor
  make rgba PNG32 $S $A
  for d in 1 2 4 8 16; do
    make grey$d PNG $S -colorspace Gray -depth $d -define png:bit-depth=$d -define png:color-type=0
  done
  make palette PNG8 $S -colors 12
  make palette_trns PNG8 $S -colors 12 -fuzz 10% -transparent "$(convert $S -colors 12 -format '%[pixel:p{0,0}]' info:)"
  make rgba16 PNG64 $S $A -depth 16
  convert $S -colorspace Gray -depth 8 gray:in/grey.raw
}
python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def png(name, chunks):
    open("in/" + name, "wb").write(b"\x89PNG\r\n\x1a\n" + b"".join(chunk(k, d) for k, d in chunks))
# 16-bit grey, 3 x 2, with and without a background of grey 0x1234.
rows = b"".join(b"\0" + b"".join(struct.pack(">H", v) for v in (0x0102, 0x8000, 0xFFFF)) for _ in range(2))
head = struct.pack(">IIBBBBB", 3, 2, 16, 0, 0, 0, 0)
png("bkgd16.png", [(b"IHDR", head), (b"bKGD", struct.pack(">H", 0x1234)), (b"IDAT", zlib.compress(rows)), (b"IEND", b"")])
png("nobkgd16.png", [(b"IHDR", head), (b"IDAT", zlib.compress(rows)), (b"IEND", b"")])
# 8-bit grey with alpha (ImageMagick writes it at 16 bits), plain and Adam7, by hand.
W, H = 23, 17
grey = open("in/grey.raw", "rb").read()
pixel = lambda x, y: bytes([grey[y * W + x], (x * 11 + y * 13) % 256])
def rows(xs, ys):
    return b"".join(b"\0" + b"".join(pixel(x, y) for x in xs) for y in ys if xs)
head = struct.pack(">IIBBBBB", W, H, 8, 4, 0, 0, 0)
png("greyalpha.png", [(b"IHDR", head), (b"IDAT", zlib.compress(rows(range(W), range(H)))), (b"IEND", b"")])
passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
data = b"".join(rows(range(x0, W, dx), range(y0, H, dy)) for x0, y0, dx, dy in passes)
png("il_greyalpha.png", [(b"IHDR", head[:-1] + b"\1"), (b"IDAT", zlib.compress(data)), (b"IEND", b"")])
good = open("in/rgba.png", "rb").read()
open("in/cut.png", "wb").write(good[:len(good) // 2])
at = good.index(b"IDAT")
n = struct.unpack(">I", good[at - 4:at])[0]
bad = bytearray(good)
bad[at + 4 + n] ^= 0xFF
open("in/badcrc.png", "wb").write(bytes(bad))
open("in/text.png", "wb").write(b"this is no picture at all\n")
PY
for f in in/*.png; do (pngcheck "$f" || true) | sed -E 's/, -?[0-9.]+%\)/)/; s|^OK: in/|OK: |'; done >in/pngcheck.txt
