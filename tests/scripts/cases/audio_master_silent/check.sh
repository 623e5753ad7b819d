# Nothing louder than the output's dither may have been written.
sox out.wav -n stat 2>&1 | awk -F: '$1 ~ /Maximum amplitude/ { gsub(/ /, "", $2); print ($2 < 0.001) ? "silent" : "heard " $2 }'
