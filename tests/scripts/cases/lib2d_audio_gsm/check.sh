# The script's frames are toast's byte for byte, and its decoding is untoast's.
set -uo pipefail
cmp out/enc.gsm in/f.gsm && echo "frames as toast makes them"
untoast -l -c < in/f.gsm > u.raw
cmp out/dec.raw u.raw && echo "samples as untoast makes them"
