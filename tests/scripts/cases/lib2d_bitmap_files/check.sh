# Reads back what the script wrote: ImageMagick sees BMP3 files of the sources' sizes and pixels,
# the 8-bit loads kept the files' indexes and palettes, the files cut short were refused, the mask
# and icon files are laid out as written, and no temporary file is left.
set -uo pipefail
for f in in/v3_*.bmp in/v5_*.bmp in/p3.bmp in/p5.bmp in/topdown.bmp; do
  n=$(basename "$f")
  kind=$(identify -format '%m %wx%h' "out/$n")
  ae=$(compare -metric AE "$f" "out/$n" null: 2>&1)
  echo "$n: $kind, $ae pixels differ"
done
identify -format '%m %wx%h\n' out/c16.bmp
# 5-bit fields are widened by a shift (31 gives 248) where ImageMagick scales them (255).
echo "c16.bmp: $(compare -metric AE -fuzz 3% in/c16.bmp out/c16.bmp null: 2>&1) pixels differ by more than 3 %"
python3 - <<'PY'
import os
import struct
def rows(path):
    d = open(path, "rb").read()
    off, info = struct.unpack("<I", d[10:14])[0], struct.unpack("<I", d[14:18])[0]
    w, h = struct.unpack("<ii", d[18:26])
    bits = struct.unpack("<H", d[28:30])[0]
    line = (w * bits // 8 + 3) // 4 * 4
    r = [d[off + i * line: off + (i + 1) * line] for i in range(abs(h))]
    return d, info, w, h, bits, line, (r[::-1] if h > 0 else r)
def pixels(path):
    d, info, w, h, bits, line, r = rows(path)
    return [[tuple(row[3 * x: 3 * x + 3]) for x in range(w)] for row in r]
print("c16 top row", pixels("out/c16.bmp")[0], "bottom row", pixels("out/c16.bmp")[1])
print("cut files written:", [n for n in ("cut_rows_all.bmp", "cut_rows_half.bmp") if os.path.exists("out/" + n)])
for name in ("p3.bmp", "p5.bmp"):
    d, info, w, h, bits, line, r = rows("in/" + name)
    raw = open("out/%s.raw" % name, "rb").read()
    ours = [raw[i * line: i * line + w] for i in range(abs(h))]
    print(name, "indexes", "kept" if ours == [x[:w] for x in r] else "changed")
    pal = [int(v) for v in open("out/%s.pal" % name).read().split()]
    colours = struct.unpack("<I", d[46:50])[0] or 256
    entries = d[14 + info: 14 + info + 4 * colours]
    want = []
    for i in range(256):
        e = entries[4 * i: 4 * i + 4] if i < colours else b"\0\0\0\0"
        want += [e[2], e[1], e[0]]
    print(name, "palette", "kept" if pal == want else "changed", len(pal) // 3, "entries")
plain = open("out/nolayer.bmp", "rb").read()
print("no layer writes what _SAVEbitmap writes:", plain == open("out/v3_5x2.bmp", "rb").read())
masked = open("out/masked.bmp", "rb").read()
print("masked: file", len(masked), "bytes, size field", struct.unpack("<I", masked[2:6])[0],
      "mask rows", masked[len(plain):].hex(" "))
layer = open("out/layer.raw", "rb").read()
W, H, s = 9, 2, 16
want = bytearray()
for i in range(s):
    M = max(0, min(H - 1, int(H * (i + 0.5) / s - 0.5)))
    for j in range(s):
        N = max(0, min(W - 1, int((j + 0.5) * W / s - 0.5)))
        want.append(layer[M * 12 + N])
open("want_alpha.gray", "wb").write(bytes(want))
PY
echo "icon: $(stat -c %s out/plain.ico) bytes"
python3 -c '
import struct
d = open("out/plain.ico", "rb").read()
n = struct.unpack("<H", d[4:6])[0]
e = [struct.unpack("<BBBBHHII", d[6 + 16 * i: 22 + 16 * i]) for i in range(n)]
print(n, "entries:", " ".join("%dx%d/%d-bit@%d" % (x[0] or 256, x[1] or 256, x[5], x[7]) for x in e))
' 
identify -format '%m %wx%h %[bit-depth]-bit %[channels]\n' out/plain.ico
for i in 0 1 2 3 4 5 6; do
  printf '%s ' "$(convert "out/one.ico[$i]" -format '%k' info:)"
done
echo "colours in each image of the one-pixel icon"
convert 'out/layer.ico[6]' -alpha extract -depth 8 gray:got_alpha.gray
cmp -s got_alpha.gray want_alpha.gray && echo "16 x 16 alpha samples the layer" || echo "16 x 16 alpha differs"
echo "kept folder: $(test -d out/adir && echo yes)"
echo "left in out: $(ls -A out | grep -v -E '^(v3_|v5_).*\.bmp$|^(p3|p5|c16|topdown|colours100000)\.bmp$|\.raw$|\.pal$|^(nolayer|masked|keep)\.bmp$|^(plain|layer|one)\.ico$|^adir$' | tr '\n' ' ')"
