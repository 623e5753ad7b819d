# Reads back what the script wrote: ImageMagick's files equal its own reading without alpha (it
# keeps a bottom-up file's rows as stored and notes the orientation, which -auto-orient applies), the
# top-left file holds its pixels upright with the run carried over the row, and the cut file
# has what is missing as 255.
set -uo pipefail
for n in plain24 rle24 plain32 rle32 topleft; do
  convert "in/$n.tga" -auto-orient -alpha off "out/$n.ref.bmp"
  echo "$n: $(compare -metric AE "out/$n.ref.bmp" "out/$n.tga.bmp" null: 2>&1) pixels differ from ImageMagick's"
done
python3 - <<'PY'
import struct
def pixels(path):
    d = open(path, "rb").read()
    off = struct.unpack("<I", d[10:14])[0]
    w, h = struct.unpack("<ii", d[18:26])
    line = (w * 3 + 3) // 4 * 4
    rows = [d[off + y * line: off + y * line + 3 * w] for y in range(h)][::-1]
    return [(r[3 * x + 2], r[3 * x + 1], r[3 * x]) for r in rows for x in range(w)]
want = [tuple(int(v) for v in l.split()) for l in open("in/topleft.expected")]
print("topleft:", "as written" if pixels("out/topleft.tga.bmp") == want else "differs")
print("cut:", pixels("out/cut.tga.bmp"))
PY
