# The right channel of what was played must be louder than the left.
rms() { sox out.wav -n remix "$1" stat 2>&1 | awk -F: '$1 ~ /RMS.*amplitude/ { gsub(/ /, "", $2); print $2 }'; }
awk -v l="$(rms 1)" -v r="$(rms 2)" 'BEGIN { print (r > 2 * l && r > 0.01) ? "right louder" : "left " l " right " r }'
