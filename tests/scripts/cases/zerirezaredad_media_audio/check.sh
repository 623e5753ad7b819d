# The pulled PCM against FFmpeg's decoding of the same file to 16-bit stereo at 44100 Hz: over the
# first second, once the starts are aligned, no sample differs by more than 1.
set -euo pipefail
ffmpeg -hide_banner -loglevel error -i av.mp4 -f s16le -ac 2 -ar 44100 out/reference.raw
/usr/bin/python3 - <<'PY'
import array
got = array.array("h", open("out/pulled.raw", "rb").read())
want = array.array("h", open("out/reference.raw", "rb").read())
second = 44100 * 2
def worst(shift):
    a, b = (got[shift:], want) if shift >= 0 else (got, want[-shift:])
    n = min(second, len(a), len(b))
    return max(abs(a[i] - b[i]) for i in range(n)) if n == second else 1 << 20
best = min((worst(s), s) for s in range(-4096, 4097, 2))
print("pulled samples", "enough" if len(got) >= second else len(got))
print("worst difference after alignment", "at most 1" if best[0] <= 1 else best)
PY
