# Reads back what the script wrote: every load equals djpeg's BMP of the same file, the grey load
# has equal channels, the save at 90 is byte for byte cjpeg's, the extreme qualities still decode,
# a replaced file is a whole JPEG, and nothing is left beside the saves.
set -uo pipefail
for n in baseline progressive grey restart arithmetic sample444; do
  djpeg -bmp "in/$n.jpg" >"out/$n.ref.bmp"
  echo "$n: $(compare -metric AE "out/$n.ref.bmp" "out/$n.jpg.bmp" null: 2>&1) pixels differ"
done
echo "grey channels: $(python3 -c '
import struct
d = open("out/grey.jpg.bmp", "rb").read()
off = struct.unpack("<I", d[10:14])[0]
w, h = struct.unpack("<ii", d[18:26])
line = (w * 3 + 3) // 4 * 4
px = [d[off + y * line + 3 * x: off + y * line + 3 * x + 3] for y in range(h) for x in range(w)]
print("all equal" if all(p[0] == p[1] == p[2] for p in px) else "differ")')"
cmp -s in/q90.jpg out/q90.jpg && echo "save 90: the bytes of cjpeg -quality 90 -baseline" || echo "save 90: differs"
for q in q0 q500 qnil keep; do
  djpeg out/$q.jpg >/dev/null 2>out/$q.err && echo "$q: $(identify -format '%m %wx%h' out/$q.jpg)" || echo "$q: unreadable"
done
echo "quality 500 is quality 100: $(cmp -s out/q500.jpg <(cjpeg -quality 100 -baseline in/source.ppm) && echo yes || echo no)"
echo "quality 0 is quality 1: $(cmp -s out/q0.jpg <(cjpeg -quality 1 -baseline in/source.ppm) && echo yes || echo no)"
echo "notadir: $(cat out/notadir)"
echo "left in out: $(ls out | grep -v -E '\.(bmp|jpg|err)$|^notadir$' | tr '\n' ' ')"
