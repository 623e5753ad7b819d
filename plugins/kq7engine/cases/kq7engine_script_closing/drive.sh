# drive.sh TREE PID: SIGTERM a second into the parse, then at most 2 s for the program to end
# (its exit status is the runner's to check).
pid="$2"
sleep 1
kill -TERM "$pid"
for ((i = 0; i < 20; i++)); do
  kill -0 "$pid" 2>/dev/null || { echo "ended within 2 s"; exit 0; }
  sleep 0.1
done
echo "still running 2 s after SIGTERM"
