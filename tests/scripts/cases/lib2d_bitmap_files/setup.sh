# The BMP files the script loads: ImageMagick's BMP3 and 124-byte-header files of every small size,
# 100-colour palette files of both header sizes and RLE, and files written here (16 bits, top-down,
# 32 bits and the broken ones).
set -euo pipefail
mkdir -p in out
for w in 1 2 3 4 5 6 7 8 9; do
  for h in 1 2; do
    convert -size ${w}x${h} -define gradient:direction=east gradient:'#102030-#f0a0d0' -fx 'i%2 ? u : u*0.5' \
      -type TrueColor BMP3:in/v3_${w}x${h}.bmp
    convert in/v3_${w}x${h}.bmp -type TrueColor BMP:in/v5_${w}x${h}.bmp
  done
done
python3 - <<'PY'
import struct
# 100 distinct colours, 10 x 10.
with open("in/colours.ppm", "wb") as f:
    f.write(b"P6 10 10 255\n")
    for i in range(100):
        f.write(bytes([(i * 37) % 256, (i * 11) % 256, 255 - i]))

def bmp(name, width, height, bits, rows, compression=0, colours=0, palette=b"", offset=None, size=None):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0, 0, 0, colours, 0)
    off = 54 + len(palette) if offset is None else offset
    data = b"".join(rows)
    head = struct.pack("<2sIHHI", b"BM", 54 + len(palette) + len(data) if size is None else size, 0, 0, off)
    with open("in/" + name, "wb") as f:
        f.write(head + info + palette + data)

def pad(row):
    return row + b"\0" * (-len(row) % 4)

# 16 bits, 5-5-5 with red high: red, green, blue, white on one row, black and grey below.
px16 = [[0x7C00, 0x03E0, 0x001F, 0x7FFF], [0, 0x4210, 0x4210, 0]]
bmp("c16.bmp", 4, 2, 16, [pad(b"".join(struct.pack("<H", v) for v in r)) for r in reversed(px16)])
# Top-down 24 bits: first file row is the top row (red), then blue.
bmp("topdown.bmp", 3, -2, 24, [pad(b"\0\0\xff" * 3), pad(b"\xff\0\0" * 3)])
bmp("c32.bmp", 2, 2, 32, [b"\1\2\3\4" * 2] * 2)
ok = [pad(bytes([10, 20, 30]) * 3)] * 3
bmp("cut_header.bmp", 3, 3, 24, ok)
raw = open("in/cut_header.bmp", "rb").read()
open("in/cut_header.bmp", "wb").write(raw[:30])
open("in/cut_rows_all.bmp", "wb").write(raw[:54])
open("in/cut_rows_half.bmp", "wb").write(raw[:54 + 18])
bmp("height0.bmp", 3, 0, 24, [])
bmp("widthneg.bmp", -5, 3, 24, ok)
bmp("huge.bmp", 2**31 - 1, 2**31 - 1, 24, ok)
bmp("colours100000.bmp", 3, 3, 8, [pad(b"\1\2\3")] * 3, colours=100000, palette=b"\0\0\xff\0" * 4)
bmp("offset_beyond.bmp", 3, 3, 24, ok, offset=100000)
PY
convert in/colours.ppm -type Palette -compress None BMP3:in/p3.bmp
convert in/colours.ppm -type Palette -compress None BMP:in/p5.bmp
convert in/colours.ppm -type Palette -compress RLE BMP3:in/rle.bmp
mkdir -p in/adir.bmp out/adir
# A file the save must replace without harm, and a directory that cannot hold the save.
printf 'previous' >out/keep.bmp
