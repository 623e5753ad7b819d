# Reads back what the script wrote: pngcheck's view of the fixtures, then for every good file the
# colour equal to ImageMagick's reading without alpha and the layer equal to its extracted alpha
# (16-bit files within one 8-bit level: libpng drops the low byte where ImageMagick rounds).
set -uo pipefail
# The CRCs of the damaged chunk depend on how ImageMagick compressed the source here: only the error
# is compared.
sed -E 's/computed [0-9a-f]{8}, expected [0-9a-f]{8}/computed CRC, expected another/' in/pngcheck.txt
python3 - <<'PY'
import glob, struct
for path in sorted(glob.glob("out/*.layer")):
    w, h = struct.unpack("<ii", open(path[:-len(".layer")] + ".bmp", "rb").read()[18:26])
    line = (w + 3) // 4 * 4
    raw = open(path, "rb").read()
    rows = b"".join(raw[y * line: y * line + w] for y in range(h))
    open(path + ".pgm", "wb").write(b"P5 %d %d 255\n" % (w, h) + rows)
PY
for f in out/*.png.bmp; do
  n=$(basename "$f" .bmp)
  fuzz=0
  case $n in *16.png) fuzz=0.4% ;; esac
  convert "in/$n" -alpha off "out/$n.colour.ref.bmp"
  convert "in/$n" -alpha extract "out/$n.layer.ref.pgm"
  colour=$(compare -metric AE -fuzz $fuzz "out/$n.colour.ref.bmp" "$f" null: 2>&1)
  layer=$(compare -metric AE -fuzz $fuzz "out/$n.layer.ref.pgm" "out/$n.layer.pgm" null: 2>&1)
  echo "$n: colour $colour, layer $layer pixels differ"
done
echo "rgb layer from $(identify -format '%[min] to %[max]' out/rgb.png.layer.pgm)"
