# The pulled PCM against FFmpeg's decoding of the same file to 16-bit stereo at 44100 Hz: over the
# first second, once the starts are aligned, no sample differs by more than 1.
set -euo pipefail
ffmpeg -hide_banner -loglevel error -i av.mp4 -f s16le -ac 2 -ar 44100 out/reference.raw
/usr/bin/python3 - <<'PY'
import array
got = array.array("h", open("out/pulled.raw", "rb").read())
want = array.array("h", open("out/reference.raw", "rb").read())
second = 44100 * 2
# A wrong shift differs by more than 1 within its first samples, so each test stops at once there.
def aligned(shift):
    a, b = (got[shift:], want) if shift >= 0 else (got, want[-shift:])
    return min(len(a), len(b)) >= second and all(abs(a[i] - b[i]) <= 1 for i in range(second))
print("pulled samples", "enough" if len(got) >= second else len(got))
print("worst difference after alignment", "at most 1" if any(aligned(s) for s in range(-4096, 4097, 2)) else "more than 1")
PY
