# The JPEG files the script loads and the pictures it saves: cjpeg's files of one picture in the
# usual variants, a grey one, and broken ones (random bytes, empty, a frame header that claims
# 65000 × 65000), with a file where the save expects a folder.
set -euo pipefail
mkdir -p in out
convert -size 61x37 -seed 3 plasma:fractal -blur 0x1 -depth 8 in/source.ppm
convert in/source.ppm -type TrueColor BMP3:in/source.bmp
cjpeg -quality 85 in/source.ppm >in/baseline.jpg
cjpeg -progressive in/source.ppm >in/progressive.jpg
cjpeg -grayscale in/source.ppm >in/grey.jpg
cjpeg -restart 1 in/source.ppm >in/restart.jpg
cjpeg -arithmetic in/source.ppm >in/arithmetic.jpg
cjpeg -sample 1x1 in/source.ppm >in/sample444.jpg
: >in/empty.jpg
python3 - <<'PY'
import random
random.seed(1)
open("in/random.jpg", "wb").write(bytes(random.randrange(256) for _ in range(3000)))
data = bytearray(open("in/baseline.jpg", "rb").read())
at = data.index(b"\xff\xc0")
data[at + 5:at + 9] = (65000).to_bytes(2, "big") * 2
open("in/huge.jpg", "wb").write(data)
PY
cjpeg -quality 90 -baseline in/source.ppm >in/q90.jpg
printf 'previous' >out/keep.jpg
printf x >out/notadir
