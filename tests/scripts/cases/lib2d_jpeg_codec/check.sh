# Reads back what the script wrote: the first stream is cjpeg's at quality 75, the round trip
# keeps the picture within the usual loss, each quality set is the one cjpeg is given, and the
# grey stream decodes to equal channels of djpeg's grey.
set -uo pipefail
same() { cmp -s "$1" <(cjpeg -quality "$2" -baseline in/plasma.ppm) && echo "cjpeg -quality $2" || echo "not cjpeg -quality $2"; }
echo "first stream: $(same out/first.jpg 75)"
psnr=$(compare -metric PSNR in/plasma.bmp out/round.bmp null: 2>&1)
python3 -c "import sys; print('round trip: at least 38 dB' if float(sys.argv[1]) >= 38 else 'round trip: ' + sys.argv[1] + ' dB')" "$psnr"
for q in 0 -5 nil; do echo "q$q: $(same out/q$q.jpg 1)"; done
echo "q150: $(same out/q150.jpg 99)"
echo "q40: $(same out/q40.jpg 40)"
djpeg -pnm in/grey.jpg >out/grey.ref.pgm
python3 - <<'PY'
raw = open("out/grey.raw", "rb").read()
ref = open("out/grey.ref.pgm", "rb").read().split(b"\n", 3)[3]
w, h, line = 640, 480, 640 * 3
ours = [raw[y * line + 3 * x: y * line + 3 * x + 3] for y in range(h) for x in range(w)]
print("grey:", "djpeg's grey in all three channels" if all(p == bytes([g]) * 3 for p, g in zip(ours, ref)) else "differs")
PY
