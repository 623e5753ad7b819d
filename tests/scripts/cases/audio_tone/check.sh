# Measures what the program played with sox: the leading silence is cut, then the first tone is
# measured within 0.1-0.6 s and the second within 2.4-2.9 s (each lasts 1.6 s, so the gap between
# them may reach 0.8 s).
sox out.wav played.wav silence 1 0.01 1% 2>/dev/null
measure() { sox played.wav -n trim "$1" 0.5 remix 1 stat 2>&1 | awk -v k="$2" -F: '$1 ~ k { gsub(/ /, "", $2); print $2 }'; }
f=$(measure 0.1 "Rough")
awk -v f="$f" 'BEGIN { print (f >= 430 && f <= 450) ? "440 Hz" : "frequency " f }'
full=$(measure 0.1 "RMS.*amplitude")
half=$(measure 2.4 "RMS.*amplitude")
awk -v a="$full" -v b="$half" 'BEGIN { print (a > 0.01) ? "heard" : "silent"; r = a > 0 ? b / a : 0; print (r > 0.45 && r < 0.55) ? "half" : "ratio " r }'
