# The tone after the leading silence: its rough frequency and that it was heard.
sox out.wav played.wav silence 1 0.01 1% 2>/dev/null
stat() { sox played.wav -n trim 0.1 0.5 remix 1 stat 2>&1 | awk -v k="$1" -F: '$1 ~ k { gsub(/ /, "", $2); print $2 }'; }
awk -v f="$(stat Rough)" -v a="$(stat 'RMS.*amplitude')" \
  'BEGIN { print (f >= 430 && f <= 450) ? "440 Hz" : "frequency " f; print (a > 0.01) ? "heard" : "silent" }'
