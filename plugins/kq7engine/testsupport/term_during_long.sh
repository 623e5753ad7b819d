# Run by the drive.sh of the cases that end the program during a long native: waits for the
# script's "[long]" line (written just before it starts the native), lets the native run half a
# second, sends SIGTERM and tells whether the program ended within 2 s (the runner then checks
# that its exit status is 0). Usage: term_during_long.sh TREE PID
tree="$1" pid="$2"
for _ in $(seq 300); do
  grep -qx '\[long\]' "$tree"/log/*.log 2>/dev/null && break
  sleep 0.1
done
sleep 0.5
kill -0 "$pid" 2>/dev/null || { echo "the program ended before the signal"; exit 0; }
kill -TERM "$pid"
for _ in $(seq 40); do
  kill -0 "$pid" 2>/dev/null || { echo "the program ended within 2 s"; exit 0; }
  sleep 0.05
done
echo "the program still ran 2 s after SIGTERM"
