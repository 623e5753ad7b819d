# Three seconds of a 440 Hz tone as 8 kHz 16-bit samples, and libgsm's own frames of it.
set -euo pipefail
mkdir -p in out
sox -n -r 8000 -b 16 -e signed -c 1 in/f.raw synth 3 sine 440
toast -l -c < in/f.raw > in/f.gsm
