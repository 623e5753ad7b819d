# Run by the drive.sh of the cases that end the program during a long native: waits for a line of
# the log (by default the script's "[long]" line, written just before it starts the native), lets
# the native run a while (half a second by default), sends SIGTERM and tells whether the program
# ended within 2 s (the runner then checks that its exit status is 0).
# Usage: term_during_long.sh TREE PID [LINE (an extended regular expression) [SECONDS]]
tree="$1" pid="$2" line="${3:-^\[long\]$}" seconds="${4:-0.5}"
for _ in $(seq 1500); do
  grep -qE "$line" "$tree"/log/*.log 2>/dev/null && break
  sleep 0.02
done
sleep "$seconds"
kill -0 "$pid" 2>/dev/null || { echo "the program ended before the signal"; exit 0; }
kill -TERM "$pid"
for _ in $(seq 40); do
  kill -0 "$pid" 2>/dev/null || { echo "the program ended within 2 s"; exit 0; }
  sleep 0.05
done
echo "the program still ran 2 s after SIGTERM"
